// What an NF-e had received after its issue when it is cancelled at SEFAZ: an instalment the
// customer paid into the bank goes back out of the account it came into (the title then cancelled
// with the others), and a card instalment the acquirer already paid into the bank, alone or in a
// lot with another sale's, stays on record as of a cancelled sale with its money where it is; a
// later reversal of its settlement or of the lot takes out exactly what it holds. The bank always
// equals its lines (the books check).
#include "EventosNFeFixture.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/cartao/BaixaCartao.h"
#include "finance/titulos/BaixaTitulo.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "platform/db/Transaction.h"
#include "support/ConferenciaLivros.h"

#include <QDateTime>

using namespace tolv;
using core::Currency;

namespace {

constexpr int kConta = 4;

class RecebidoAntesDoCancelamentoTest : public test::EventosNFeFixture
{
protected:
    void SetUp() override
    {
        EventosNFeFixture::SetUp();
        if (HasFatalFailure())
            return;
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDOINICIAL, SALDO) VALUES (:P0, 1, 800, 800)"),
                 {kConta});
        // The fixture's card instalments as the NF-e's billing writes them.
        executar(QStringLiteral("UPDATE FIN_CARTAO SET DOCUMENTO = '123/00' || CODIGO, DATA = CURRENT_DATE, QUITADO = 'NAO', "
                                "ESPECIE = 'CARTAO CREDITO', TIPO = 'RECEBER', PARCELA = CODIGO"));
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET DATA = CURRENT_DATE, ESPECIE = 'CREDITOLOJA', "
                                "VENCIMENTO = CURRENT_DATE + 30"));
        responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    }

    QString saldo() { return valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :P0"), {kConta}); }

    // The customer pays the NF-e's instalment into the bank account, through the title settlement.
    void pagarNoBanco()
    {
        const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
        finance::TTituloBaixa titulo =
            baixa.Ler(valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = 1")).toInt());
        titulo.DataPagto = QDate::currentDate();
        titulo.Valores.ValorPago = Currency(3);
        titulo.ContaCredito = kConta;
        ASSERT_TRUE(baixa.Baixar(titulo, finance::TDestinoBaixa::Banco, 0, {}, [](const QString&) { return false; }).Concluida);
    }

    invoices::TRespostaEvento cancelar()
    {
        invoices::TCancelamentoNFe servico(banco(), nfe());
        return servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra"));
    }
};

TEST_F(RecebidoAntesDoCancelamentoTest, AnInstalmentPaidIntoTheBankGoesBackOutOfItWithTheCancellation)
{
    pagarNoBanco();
    ASSERT_EQ(saldo(), QStringLiteral("803"));

    const invoices::TRespostaEvento r = cancelar();
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(r.Devolucao.RecebidoDepois.TitulosBanco, Currency(3));
    EXPECT_TRUE(r.Devolucao.Texto().contains(QStringLiteral("já recebidas no banco (R$ 3,00) foram estornadas")))
        << r.Devolucao.Texto().toStdString();

    // The money left the account it came into, by a line of its own; the title owes nothing.
    EXPECT_EQ(saldo(), QStringLiteral("800"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VLR_CREDITO, VLR_DEBITO, SALDO_ATUAL FROM CONTA_CORRENTE_MOVIMENTO "
                                    "WHERE CTA_CORRENTE = :P0 ORDER BY CODIGO"),
                     {kConta}),
              (QStringList{QStringLiteral("CREDITO|3|0|803"), QStringLiteral("DEBITO|0|3|800")}));
    // kept cancelled, the payment it received on record (its bank lines point at it)
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, VALOR_SALDO, MOTIVO_BAIXA, DATA_PAGTO = CURRENT_DATE, "
                                    "OBSERVACAO CONTAINING 'RECEBIDO R$ 3,00 NO BANCO, ESTORNADO DA CONTA' "
                                    "FROM FIN_CTARECEBER WHERE IDVENDA = 1")),
              QStringList{QStringLiteral("CENCELADO|3|0|999|True|True")});
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// A store-credit title settled in part leaves its remainder as a complementary title "-(P)" of the
// same sale: when the NF-e is cancelled, the remainder is cancelled with it and the customer owes
// nothing of the cancelled NF-e; the part paid stays on record on the parent title.
TEST_F(RecebidoAntesDoCancelamentoTest, APartialSettlementsRemainderIsCancelledWithTheNFe)
{
    const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
    finance::TTituloBaixa titulo =
        baixa.Ler(valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = 1")).toInt());
    titulo.DataPagto = QDate::currentDate();
    titulo.Valores.ValorPago = Currency(1);
    titulo.ContaCredito = kConta;
    // "Sim" to the complementary title of the remainder
    const auto resultado = baixa.Baixar(titulo, finance::TDestinoBaixa::Banco, 0, {}, [](const QString&) { return true; });
    ASSERT_TRUE(resultado.Concluida);
    ASSERT_TRUE(resultado.Complementar);
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, VALOR, QUITADO, IDVENDA FROM FIN_CTARECEBER WHERE CLIENTE = 10 "
                                    "ORDER BY CODIGO")),
              (QStringList{QStringLiteral("123-1|3|SIM|1"), QStringLiteral("123-1-(P)|2|NAO|1")}));

    EXPECT_EQ(cancelar().cStat, 135);
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, QUITADO, VALOR_PAGO, VALOR_SALDO FROM FIN_CTARECEBER WHERE "
                                    "CLIENTE = 10 ORDER BY CODIGO")),
              (QStringList{QStringLiteral("123-1|CENCELADO|1|0"), QStringLiteral("123-1-(P)|CENCELADO|0|0")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(SUM(VALOR_SALDO), 0) FROM FIN_CTARECEBER WHERE CLIENTE = 10 AND "
                                   "QUITADO = 'NAO'")),
              QStringLiteral("0"));
    EXPECT_EQ(saldo(), QStringLiteral("800"));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// The bank's line of an instalment given back names what undid the sale: a cancelled sale as
// cancelled, a denied NF-e as denied.
TEST_F(RecebidoAntesDoCancelamentoTest, TheBankLineNamesADeniedSaleAsDenied)
{
    pagarNoBanco();
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '302' WHERE CODIGO = :P0"), {kVenda});
    app::EmTransacaoPropria(banco(), [](db::Transaction& t) { app::DesfazerRecebidoDepoisDaVenda(t, kVenda); });
    const QString historico = linhas(QStringLiteral("SELECT HISTORICO FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = :P0 "
                                                    "AND DC = 'DEBITO'"),
                                     {kConta})
                                  .value(0);
    EXPECT_TRUE(historico.endsWith(QStringLiteral("| VENDA %1 DENEGADA").arg(kVenda))) << historico.toStdString();
    EXPECT_EQ(saldo(), QStringLiteral("800"));
}

TEST_F(RecebidoAntesDoCancelamentoTest, SettledCardInstalmentsStayOnRecordAndTheirReversalsTakeOutWhatTheyHold)
{
    // Another sale's instalment of 50,00, settled in one lot with the NF-e's second instalment.
    nota(2, 124, QStringLiteral("100"), xml);
    executar(QStringLiteral("UPDATE VENDAS SET NFE_CHAVEACESSO = NULL WHERE CODIGO = 2")); // only its card matters here
    executar(QStringLiteral("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, VALOR, DOCUMENTO, DATA, QUITADO, ESPECIE) "
                            "VALUES (3, 1, 2, 50, '124/001', CURRENT_DATE, 'NAO', 'CARTAO CREDITO')"));
    const finance::TBaixaCartao cartoes(banco(), finance::TContextoCaixa::DaSessao());
    finance::TParcelaCartao sozinha = cartoes.Ler(1);
    sozinha.DataPagto = QDate::currentDate();
    sozinha.Conta = kConta;
    finance::TBaixaCartao::CalcularLiquido(sozinha);
    cartoes.Baixar(sozinha);
    const finance::TLoteCartao lote =
        cartoes.BaixarLote({2, 3}, QDate::currentDate(), kConta, Currency::fromDouble(51.5), QDateTime::currentDateTime());
    ASSERT_EQ(saldo(), QStringLiteral("853"));

    const invoices::TRespostaEvento r = cancelar();
    EXPECT_EQ(r.cStat, 135);
    // Kept with their money, named as of a cancelled sale; the customer is told where the refund goes.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, QUITADO, STATUS_TRANSACAO FROM FIN_CARTAO WHERE IDVENDA = 1 ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|SIM|VENDA CANCELADA"), QStringLiteral("2|SIM|VENDA CANCELADA")}));
    EXPECT_EQ(r.Devolucao.RecebidoDepois.CartoesBaixados.size(), 2);
    EXPECT_TRUE(r.Devolucao.Texto().contains(QStringLiteral("ficam registradas como de venda cancelada")))
        << r.Devolucao.Texto().toStdString();
    EXPECT_EQ(saldo(), QStringLiteral("853"));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));

    // The settlement of the one alone reversed: its 1,50 leaves, and so does the row.
    cartoes.Estornar(1);
    EXPECT_EQ(saldo(), QStringLiteral("851.5"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE CODIGO = 1")), QStringLiteral("0"));

    // The lot reversed: it takes out the 51,50 it holds; the other sale's instalment is open again.
    const finance::TLoteCartao desfeito = cartoes.EstornarLote(lote.Documento);
    EXPECT_EQ(desfeito.Quantidade, 2);
    EXPECT_EQ(saldo(), QStringLiteral("800"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, QUITADO FROM FIN_CARTAO ORDER BY CODIGO")),
              QStringList{QStringLiteral("3|NAO")});
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

} // namespace
