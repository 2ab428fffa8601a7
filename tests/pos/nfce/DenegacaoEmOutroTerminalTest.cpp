// The shop's terminals on one server: a denial of a checkout's NFC-e learnt on another terminal's
// NFC-e management (its F5 or its F4) is recorded there as the checkout records one (the sale
// concluded 'DENEGADO' with its key, the denial's protocol and the document joined to it, kept in
// the NFC-e folders) and the sale's money booked once into its shift, whichever road comes later.
#include "NFCeDoisTerminais.h"

#include "app/banco/TransacaoPropria.h"
#include "app/documentos/RegistroVenda.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "support/ConferenciaLivros.h"

#include <QFileInfo>

namespace tolv::test {
namespace {

enum class Antes { RespostaPerdida, Contingencia };
enum class Via { ManutencaoF5, ManutencaoF4 };

struct CasoDenegacao
{
    const char* nome;
    Antes antes; // how the checkout left the sale
    Via via;     // the road of the other terminal that learns the denial
};

void PrintTo(const CasoDenegacao& caso, std::ostream* os) { *os << caso.nome; }

class DenegacaoEmOutroTerminalTest : public NFCeDoisTerminais, public ::testing::WithParamInterface<CasoDenegacao>
{
protected:
    void SetUp() override
    {
        NFCeDoisTerminais::SetUp();
        if (HasFatalFailure())
            return;
        vendaNoCaixaDoCheckout();
    }
};

TEST_P(DenegacaoEmOutroTerminalTest, RegistradaEContabilizadaUmaVez)
{
    const CasoDenegacao& caso = GetParam();
    lembra->decidir(110, "Uso Denegado: Irregularidade fiscal do emitente");
    if (caso.antes == Antes::RespostaPerdida) {
        // Sent, its answer lost: the sale stays open on its checkout, nothing booked.
        lembra->perderRespostas(1);
        EXPECT_FALSE(criarServico().NFCeEnviar(info()));
        ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
        ASSERT_TRUE(linhasDaVenda().isEmpty());
    } else {
        // Issued offline and concluded: its checkout booked its money.
        conectado(false);
        ASSERT_TRUE(criarServico().NFCeEnviar(info())) << erros.join('\n').toStdString();
        ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("CONTIGENCIA"));
        finance::TRegistraPgtPDV checkout;
        checkout.CarregarParametros();
        ASSERT_EQ(checkout.RegistrarVendasPendentes(), 1);
        conectado(true);
    }
    confirmar();

    // The other terminal's NFC-e management, on its own attachment.
    app::SessaoEmpresa().RecarregarTerminais();
    app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA02"));
    presenter.clear();
    invoices::TTransmissaoNFCe transmissao(*outro, pdv->FiscalNFe1());
    if (caso.via == Via::ManutencaoF5) {
        try {
            transmissao.Transmitir(kVenda, true);
            ADD_FAILURE() << "a denial is told as the outcome of the transmission";
        } catch (const invoices::TNFCeDenegada& e) {
            EXPECT_TRUE(core::messageOf(e).startsWith(QStringLiteral("A SEFAZ denegou a NFC-e nº %1: 110").arg(kNumero)))
                << core::messageOf(e).toStdString();
        }
    } else {
        transmissao.RecuperarTodas({kVenda});
        EXPECT_TRUE(avisos().join('\n').contains(QStringLiteral("A SEFAZ denegou a NFC-e nº %1").arg(kNumero)))
            << avisos().join('\n').toStdString();
    }
    EXPECT_TRUE(transmissao.Denegacao().contains(QStringLiteral("registrado como denegado")));
    // the notice names the drawer the money is in, and is no error
    EXPECT_TRUE(transmissao.Denegacao().contains(
        caso.antes == Antes::Contingencia
            ? QStringLiteral("Os pagamentos da venda já estavam registrados no caixa nº 7 (terminal CAIXA01).")
            : QStringLiteral("Os pagamentos da venda foram registrados no caixa nº 7 (terminal CAIXA01).")))
        << transmissao.Denegacao().toStdString();
    if (caso.via == Via::ManutencaoF4)
        EXPECT_TRUE(avisos().join('\n').contains(QStringLiteral("NFC-e denegada|"))) << avisos().join('\n').toStdString();

    ASSERT_EQ(lembra->documentos().size(), 1);
    const SefazQueLembra::Documento denegado = lembra->documentos().first();
    EXPECT_EQ(denegado.cStat, 110);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
              QStringLiteral("DENEGADO|NAO|110|%1|%2").arg(denegado.chave, denegado.nProt));
    // The document joined to the denial's protocol, in the NFC-e folders, where the sale points.
    const QString arquivo = venda(QStringLiteral("NFE_ARQUIVO"));
    EXPECT_TRUE(GuardaODocumento(arquivo, denegado));
    EXPECT_TRUE(QDir::cleanPath(QFileInfo(arquivo).absolutePath())
                    .startsWith(QDir::cleanPath(app::CaminhosNFCe().value(2)), Qt::CaseInsensitive))
        << arquivo.toStdString();
    EXPECT_EQ(linhasDaVenda(), QStringList{QStringLiteral("7|DINHEIRO|42.3")});

    // The sale's own checkout later: its closing and its opening's recovery book nothing again.
    app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    finance::TRegistraPgtPDV checkout;
    checkout.CarregarParametros();
    checkout.FIDVenda = kVenda;
    EXPECT_FALSE(app::EmTransacaoPropria(banco(), [&](db::Transaction& t) { return checkout.Registrar(t); }));
    EXPECT_EQ(checkout.RegistrarVendasPendentes(), 0);
    EXPECT_EQ(app::TRegistroVenda::Guarda(banco(), kVenda), app::TGuardaVenda::Concluida);
    EXPECT_EQ(linhasDaVenda(), QStringList{QStringLiteral("7|DINHEIRO|42.3")});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(
    Vias, DenegacaoEmOutroTerminalTest,
    ::testing::Values(CasoDenegacao{"RespostaPerdidaManutencaoF5", Antes::RespostaPerdida, Via::ManutencaoF5},
                      CasoDenegacao{"RespostaPerdidaManutencaoF4", Antes::RespostaPerdida, Via::ManutencaoF4},
                      CasoDenegacao{"ContingenciaManutencaoF5", Antes::Contingencia, Via::ManutencaoF5}),
    [](const ::testing::TestParamInfo<CasoDenegacao>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace tolv::test
