// A checkout's sale whose NFC-e answer was lost, set aside "com os seus pagamentos" and authorised
// later by the NFC-e management (its F5 or its F4), on the sale's terminal or on another one, with the
// sale's shift open or closed meanwhile: its payments are booked exactly once. Into its own shift
// while open; a closed shift takes nothing after its closing, so they go into the open shift of the
// sale's terminal, or, with none open there, the next opening of that checkout books them; the
// operator is told where. The sale's own checkout books nothing again, and the books check.
#include "NFCeDoisTerminais.h"

#include "app/banco/TransacaoPropria.h"
#include "app/documentos/RegistroVenda.h"
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "support/ConferenciaLivros.h"

namespace tolv::test {
namespace {

enum class Turno { Aberto, FechadoSemOutro, FechadoComOutroAberto };
enum class Via { ManutencaoF5, ManutencaoF4 };

struct CasoSeparada
{
    const char* nome;
    Turno turno;
    bool outroTerminal; // the management on CAIXA02 (else on the sale's own CAIXA01)
    Via via;
    int caixaDaLinha;      // the shift that holds the sale's line in the end
    const char* dito;      // what the management tells of the payments
};

void PrintTo(const CasoSeparada& caso, std::ostream* os) { *os << caso.nome; }

class SeparadaAutorizadaDepoisTest : public NFCeDoisTerminais, public ::testing::WithParamInterface<CasoSeparada>
{
protected:
    void SetUp() override
    {
        NFCeDoisTerminais::SetUp();
        if (HasFatalFailure())
            return;
        vendaNoCaixaDoCheckout();
    }

    // The sale's checkout (CAIXA01) opened again: its pending payments.
    int aberturaDoCheckout()
    {
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        finance::TRegistraPgtPDV checkout;
        checkout.CarregarParametros();
        return checkout.RegistrarVendasPendentes();
    }
};

TEST_P(SeparadaAutorizadaDepoisTest, PagamentosRegistradosUmaVez)
{
    const CasoSeparada& caso = GetParam();
    // Sent, its answer lost: the checkout sets it aside with its payments, nothing booked.
    lembra->perderRespostas(1);
    EXPECT_FALSE(criarServico().NFCeEnviar(info()));
    app::TRegistroVenda::Separar(banco(), kVenda);
    ASSERT_EQ(venda(QStringLiteral("STATUS, PDV_SEPARADA")), QStringLiteral("ABERTO|SIM"));
    ASSERT_TRUE(linhasDaVenda().isEmpty());
    // Nothing to book while it is not concluded.
    EXPECT_EQ(aberturaDoCheckout(), 0);
    if (caso.turno != Turno::Aberto) {
        // The shift closes (the drawer's cash without the sale's); with another shift of the user on
        // the sale's terminal opened after it in one of the cases.
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO', DATA_FECHA_CAIXA = CURRENT_DATE WHERE ID = 7"));
        if (caso.turno == Turno::FechadoComOutroAberto)
            executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                    "VALUES (8, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
    }
    confirmar();

    app::SessaoEmpresa().RecarregarTerminais();
    app::SessaoEmpresa().DefinirTerminalAtivo(caso.outroTerminal ? QStringLiteral("CAIXA02") : QStringLiteral("CAIXA01"));
    presenter.clear();
    invoices::TTransmissaoNFCe transmissao(caso.outroTerminal ? *outro : banco(), pdv->FiscalNFe1());
    if (caso.via == Via::ManutencaoF5)
        EXPECT_TRUE(transmissao.Transmitir(kVenda, true)) << avisos().join('\n').toStdString();
    else
        transmissao.RecuperarTodas({kVenda});
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO")), QStringLiteral("TRANSMITIDO|SIM|100"));
    // told where the payments are, in words
    EXPECT_EQ(transmissao.Pagamentos(), QString::fromUtf8(caso.dito));
    EXPECT_TRUE(avisos().join('\n').contains(QString::fromUtf8(caso.dito))) << avisos().join('\n').toStdString();

    if (caso.turno == Turno::FechadoSemOutro) {
        EXPECT_TRUE(linhasDaVenda().isEmpty()) << "a closed shift takes nothing after its closing";
        // The sale's checkout opens its next shift: the payments go into it.
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (8, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
        confirmar();
        EXPECT_EQ(aberturaDoCheckout(), 1);
    }
    EXPECT_EQ(linhasDaVenda(), QStringList{QStringLiteral("%1|DINHEIRO|42.3").arg(caso.caixaDaLinha)});
    EXPECT_EQ(venda(QStringLiteral("ID_CAIXA")), QString::number(caso.caixaDaLinha));
    // the line carries its shift's terminal, whichever terminal's management booked it
    EXPECT_EQ(linhas(QStringLiteral("SELECT DISTINCT NOME_TERMINAL FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              QStringList{QStringLiteral("CAIXA01")});

    // Every other road later books nothing again: the checkout's opening and closing, the
    // management's recovery.
    EXPECT_EQ(aberturaDoCheckout(), 0);
    finance::TRegistraPgtPDV checkout;
    checkout.CarregarParametros();
    checkout.FIDVenda = kVenda;
    if (caso.turno == Turno::Aberto)
        EXPECT_FALSE(app::EmTransacaoPropria(banco(), [&](db::Transaction& t) { return checkout.Registrar(t); }));
    const finance::TDestinoPagamentos destino = app::EmTransacaoPropria(
        banco(), [&](db::Transaction& t) { return checkout.RegistrarConcluida(t, finance::TContextoCaixa::DaSessao()); });
    EXPECT_FALSE(destino.Agora);
    EXPECT_EQ(destino.Caixa, caso.caixaDaLinha);
    invoices::TTransmissaoNFCe depois(banco(), pdv->FiscalNFe1());
    depois.RecuperarTodas({kVenda});
    EXPECT_EQ(linhasDaVenda(), QStringList{QStringLiteral("%1|DINHEIRO|42.3").arg(caso.caixaDaLinha)});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SeparadaAutorizadaDepoisTest,
    ::testing::Values(
        CasoSeparada{"TurnoAbertoMesmoTerminalF5", Turno::Aberto, false, Via::ManutencaoF5, 7,
                     "Os pagamentos da venda foram registrados no caixa nº 7 (terminal CAIXA01)."},
        CasoSeparada{"TurnoAbertoOutroTerminalF4", Turno::Aberto, true, Via::ManutencaoF4, 7,
                     "Os pagamentos da venda foram registrados no caixa nº 7 (terminal CAIXA01)."},
        CasoSeparada{"TurnoFechadoOutroTerminalF5", Turno::FechadoSemOutro, true, Via::ManutencaoF5, 8,
                     "O caixa nº 7 da venda já foi fechado e não há caixa aberto no terminal CAIXA01: os pagamentos "
                     "da venda serão registrados no próximo caixa aberto no terminal CAIXA01."},
        CasoSeparada{"TurnoFechadoOutroTerminalF4", Turno::FechadoSemOutro, true, Via::ManutencaoF4, 8,
                     "O caixa nº 7 da venda já foi fechado e não há caixa aberto no terminal CAIXA01: os pagamentos "
                     "da venda serão registrados no próximo caixa aberto no terminal CAIXA01."},
        CasoSeparada{"TurnoFechadoMesmoTerminalComCaixaAbertoF5", Turno::FechadoComOutroAberto, false,
                     Via::ManutencaoF5, 8,
                     "O caixa nº 7 da venda já foi fechado: os pagamentos da venda foram registrados no caixa nº 8 "
                     "(terminal CAIXA01)."}),
    [](const ::testing::TestParamInfo<CasoSeparada>& i) { return std::string(i.param.nome); });

// A sale set aside whose shift closes before it is concluded: the closing names it (its money is
// not in the closing's figures); the NFC-e management on another terminal concludes it with no
// shift open on its terminal (owed); the cashier opens the next shift inside the checkout (Shift+A,
// the shift opening's write): the payments are booked in that shift as it opens, so its closing
// counts them; no later road books them again, and the books check.
class SeparadaDevidaAoCaixaFechadoTest : public NFCeDoisTerminais
{
protected:
    void SetUp() override
    {
        NFCeDoisTerminais::SetUp();
        if (HasFatalFailure())
            return;
        vendaNoCaixaDoCheckout();
    }

    // The user's shift closed by the closing's write, counted as it calculates.
    finance::TFechamentoCaixa fechar(int caixa)
    {
        finance::TFechamentoCaixa fechamento(banco(), finance::TContextoCaixa::DaSessao());
        finance::TDadosFechamento dados;
        dados.IdCaixa = caixa;
        dados.DataFechamento = QDate::currentDate();
        dados.Resumo = fechamento.CarregarDados(caixa);
        dados.SaldoInformado = dados.Resumo.SaldoCalculado;
        fechamento.Fechar(dados);
        return fechamento;
    }
};

TEST_F(SeparadaDevidaAoCaixaFechadoTest, RegistradaNaAberturaDoProximoCaixaDoTerminal)
{
    lembra->perderRespostas(1);
    EXPECT_FALSE(criarServico().NFCeEnviar(info()));
    app::TRegistroVenda::Separar(banco(), kVenda);
    ASSERT_EQ(venda(QStringLiteral("STATUS, PDV_SEPARADA")), QStringLiteral("ABERTO|SIM"));

    // The closing of shift 7 names the set-aside sale still owed to it.
    const finance::TFechamentoCaixa fechamento = fechar(7);
    ASSERT_EQ(fechamento.Separadas().size(), 1);
    EXPECT_EQ(fechamento.Separadas().first().Venda, kVenda);
    EXPECT_FALSE(fechamento.Separadas().first().Concluida);
    EXPECT_TRUE(valor(QStringLiteral("SELECT OBS_FECHAMENTO FROM CAIXA WHERE ID = 7"))
                    .contains(QStringLiteral("venda 1, NFC-e nº %1 (R$ 50,00, separada").arg(kNumero)))
        << valor(QStringLiteral("SELECT OBS_FECHAMENTO FROM CAIXA WHERE ID = 7")).toStdString();
    confirmar();

    // Concluded by the management of the other terminal, with no shift open on CAIXA01: owed.
    app::SessaoEmpresa().RecarregarTerminais();
    app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA02"));
    invoices::TTransmissaoNFCe transmissao(*outro, pdv->FiscalNFe1());
    transmissao.RecuperarTodas({kVenda});
    ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
    EXPECT_TRUE(linhasDaVenda().isEmpty());

    // The cashier opens the next shift inside the checkout: the opening's write books the sale.
    app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    finance::TAberturaCaixa abertura(banco(), finance::TContextoCaixa::DaSessao());
    finance::TDadosAbertura dados;
    dados.Data = QDate::currentDate();
    const int caixa = abertura.Abrir(dados);
    EXPECT_EQ(abertura.VendasRegistradas(),
              QStringList{QStringLiteral("Venda 1: O caixa nº 7 da venda já foi fechado: os pagamentos da venda foram "
                                         "registrados no caixa nº %1 (terminal CAIXA01).")
                              .arg(caixa)});
    EXPECT_EQ(linhasDaVenda(), QStringList{QStringLiteral("%1|DINHEIRO|42.3").arg(caixa)});
    EXPECT_EQ(venda(QStringLiteral("ID_CAIXA")), QString::number(caixa));

    // That shift's closing counts the money, and names no set-aside sale.
    const finance::TFechamentoCaixa segundo = fechar(caixa);
    EXPECT_TRUE(segundo.Separadas().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT VLR_CAIXA_DINHEIRO FROM CAIXA WHERE ID = :P0"), {caixa}), QStringLiteral("42.3"));

    // No later road books it again.
    finance::TRegistraPgtPDV checkout;
    checkout.CarregarParametros();
    EXPECT_EQ(checkout.RegistrarVendasPendentes(), 0);
    EXPECT_EQ(linhasDaVenda().size(), 1);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

} // namespace
} // namespace tolv::test
