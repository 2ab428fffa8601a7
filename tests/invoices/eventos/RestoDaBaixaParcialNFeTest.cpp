// The NF-e's receivable received in part on any settlement road leaves its rest as a complementary
// title "-(P)" of the same sale: cancelling the NF-e at SEFAZ leaves nothing of it owed, the part
// received stays on record with its give-back named, and the books are in order.
#include "EventosNFeFixture.h"
#include "invoices/BaixaParcialPorCaminho.h"

#include "invoices/eventos/CancelamentoNFe.h"
#include "support/ConferenciaLivros.h"

using namespace tolv;
using core::Currency;
using test::CaminhoBaixa;

namespace {

class RestoDaBaixaParcialNFeTest : public test::EventosNFeFixture, public ::testing::WithParamInterface<CaminhoBaixa>
{
protected:
    void SetUp() override
    {
        EventosNFeFixture::SetUp();
        if (HasFatalFailure())
            return;
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET DATA = CURRENT_DATE, ESPECIE = 'CREDITOLOJA', "
                                "VENCIMENTO = CURRENT_DATE + 30"));
        responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    }
};

TEST_P(RestoDaBaixaParcialNFeTest, TheRestGoesWithTheCancelledNFe)
{
    SCOPED_TRACE(test::NomeDoCaminho(GetParam()));
    const int titulo = valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = 1")).toInt();
    test::BaixarEmParte(GetParam(), banco(), presenter, titulo, 10, Currency(1), 7);
    ASSERT_FALSE(HasFatalFailure());
    const QString cadeia = QStringLiteral("SELECT DOCUMENTO, QUITADO, VALOR_PAGO, VALOR_SALDO, COALESCE(IDVENDA, 0) "
                                          "FROM FIN_CTARECEBER WHERE CLIENTE = 10 ORDER BY CODIGO");
    EXPECT_EQ(linhas(cadeia), (QStringList{"123-1|SIM|1|0|1", "123-1-(P)|NAO|0|2|1"}));

    invoices::TCancelamentoNFe servico(banco(), nfe());
    EXPECT_EQ(servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")).cStat, 135);

    // Nothing of the cancelled NF-e is owed; the 1,00 received is kept, its give-back named.
    EXPECT_EQ(linhas(cadeia), (QStringList{"123-1|CENCELADO|1|0|1", "123-1-(P)|CENCELADO|0|0|1"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT IIF(OBSERVACAO CONTAINING 'RECEBIDO R$ 1,00 NO CAIXA, DEVOLVIDO PELO CAIXA', "
                                   "'dito', OBSERVACAO) FROM FIN_CTARECEBER WHERE CODIGO = :P0"),
                    {titulo}),
              QStringLiteral("dito"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1 AND TIPO_MOVIMENTO = "
                                   "'DUPLICATA-RE' AND ESTORNADO = 'NAO'")),
              QStringLiteral("0"));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(PorCaminho, RestoDaBaixaParcialNFeTest,
                         ::testing::Values(CaminhoBaixa::Servico, CaminhoBaixa::Dialogo, CaminhoBaixa::TelaDoPDV));

} // namespace
