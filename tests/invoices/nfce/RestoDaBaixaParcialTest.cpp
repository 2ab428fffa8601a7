// A store-credit title of a sale received in part leaves its rest as a complementary title "-(P)"
// that belongs to the same sale whichever road received it, so cancelling the sale (its NFC-e at
// SEFAZ, or a sale without a fiscal document) leaves nothing of it owed: the open rest goes with the
// sale, the part received stays on record with its give-back named, and the drawer and the bank
// equal their lines (the books check).
#include "NFCeNotasFixture.h"
#include "invoices/BaixaParcialPorCaminho.h"

#include "app/sessao/DmConexao.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "support/ConferenciaLivros.h"

#include <memory>

using namespace tolv;
using core::Currency;
using test::CaminhoBaixa;
using test::kChaveNFCe;

namespace {

constexpr int kCliente = 10;
constexpr int kCaixa = 3;
constexpr int kConta = 4;

class RestoDaBaixaParcialTest : public test::NFCeNotasFixture
{
protected:
    void SetUp() override
    {
        NFCeNotasFixture::SetUp();
        if (HasFatalFailure())
            return;
        cancelamento = std::make_unique<invoices::TCancelamentoNFCe>(banco(), nfe());
        cancelamento->PedirJustificativa = [](const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("Cliente desistiu da compra no caixa"));
        };
        cancelamento->MostrarSituacao = [](const QString&) {};
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (:P0, 'ANA', '123.456.789-09')"),
                 {kCliente});
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                                "DATA_ABRE_CAIXA) VALUES (:P0, 1, :P1, 'ABERTO', :P2, 0, CURRENT_DATE)"),
                 {kCaixa, app::SessaoUsuario().UsuarioID(), app::TdmConexao::Atual()->NomeTerminal()});
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDOINICIAL, SALDO) VALUES (:P0, 1, 500, 500)"),
                 {kConta});
        responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
        responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
    }

    // A concluded sale of 100,00 on one store-credit title of ANA; an NFC-e authorised (its XML
    // written) or a sale without a fiscal document. The title's code.
    int vendaNoCrediario(int codigo, bool fiscal)
    {
        if (fiscal)
            venda(codigo, {{"NUMERO_NOTAFISCAL", 456},
                           {"NFE_TRANSMITIDO", QStringLiteral("SIM")},
                           {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
                           {"STATUS", QStringLiteral("TRANSMITIDO")},
                           {"NFE_CHAVEACESSO", kChaveNFCe},
                           {"NFE_ARQUIVO", gravarXMLNFCe(QStringLiteral("nfce-456.xml"))},
                           {"ID_CLIENTE", kCliente},
                           {"ID_CAIXA", kCaixa},
                           {"TOTAL_NF", 100.0}});
        else
            venda(codigo, {{"TIPO_NF", QStringLiteral("PDV")},
                           {"MODELO", QVariant()},
                           {"ID_CLIENTE", kCliente},
                           {"ID_CAIXA", kCaixa},
                           {"TOTAL_NF", 100.0}});
        item(codigo, 1, 1, 100);
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, CLIENTE, ESPECIE, DOCUMENTO, DATA, VENCIMENTO, "
                                "VALOR) VALUES (1, :P0, :P1, 'CREDITOLOJA', :P2, CURRENT_DATE, CURRENT_DATE + 30, 100)"),
                 {codigo, kCliente, QStringLiteral("%1-1").arg(codigo)});
        return valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {codigo}).toInt();
    }

    int resto(const QString& documento)
    {
        return valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE DOCUMENTO = :P0"), {documento}).toInt();
    }

    // What ANA still owes, and the titles of the sale's chain as "document|state|paid".
    QString devido()
    {
        return valor(QStringLiteral("SELECT COALESCE(SUM(VALOR_SALDO), 0) FROM FIN_CTARECEBER WHERE CLIENTE = :P0 AND "
                                    "QUITADO = 'NAO'"),
                     {kCliente});
    }
    QStringList cadeia(int codigo)
    {
        return linhas(QStringLiteral("SELECT DOCUMENTO, QUITADO, VALOR_PAGO, COALESCE(IDVENDA, 0) FROM FIN_CTARECEBER "
                                     "WHERE DOCUMENTO STARTING WITH :P0 ORDER BY CODIGO"),
                      {QStringLiteral("%1-1").arg(codigo)});
    }

    // The fixture holds one authorised NFC-e (number 456, its key and XML): a case's cancelled sale
    // leaves them to the next case's.
    void liberarNumero(int codigo)
    {
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 1000 + CODIGO, NFE_CHAVEACESSO = NULL WHERE "
                                "CODIGO = :P0 AND NFE_CHAVEACESSO IS NOT NULL"),
                 {codigo});
    }

    void cancelar(int codigo)
    {
        presenter.answer(true);
        ASSERT_TRUE(cancelamento->Cancelar(codigo)) << caixasNFCe().join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<invoices::TCancelamentoNFCe> cancelamento;
};

// Every settlement road × both cancellation roads of the NFC-e management: the rest is the sale's
// and nothing of the cancelled sale stays owed; the 60,00 received is kept on record, given back by
// the drawer and named so.
TEST_F(RestoDaBaixaParcialTest, TheRestOfAPartialSettlementGoesWithTheSaleOnEveryRoad)
{
    const CaminhoBaixa caminhos[] = {CaminhoBaixa::Servico, CaminhoBaixa::Dialogo, CaminhoBaixa::TelaDoPDV};
    int codigo = 60;
    for (const bool fiscal : {true, false}) {
        for (const CaminhoBaixa caminho : caminhos) {
            SCOPED_TRACE(std::string(test::NomeDoCaminho(caminho)) + (fiscal ? " / NFC-e" : " / venda não fiscal"));
            ++codigo;
            const int titulo = vendaNoCrediario(codigo, fiscal);
            presenter.clear();
            test::BaixarEmParte(caminho, banco(), presenter, titulo, kCliente, Currency(60), kCaixa);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(cadeia(codigo), (QStringList{QStringLiteral("%1-1|SIM|60|%1").arg(codigo),
                                                   QStringLiteral("%1-1-(P)|NAO|0|%1").arg(codigo)}));
            EXPECT_EQ(devido(), QStringLiteral("40"));

            presenter.clear();
            cancelar(codigo);
            EXPECT_EQ(devido(), QStringLiteral("0"));
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE DOCUMENTO STARTING WITH :P0 AND "
                                           "QUITADO = 'NAO'"),
                            {QStringLiteral("%1-1").arg(codigo)}),
                      QStringLiteral("0"));
            EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, IIF(OBSERVACAO CONTAINING 'RECEBIDO R$ 60,00 NO "
                                            "CAIXA, DEVOLVIDO PELO CAIXA', 'dito', 'mudo') FROM FIN_CTARECEBER WHERE CODIGO = :P0"),
                             {titulo}),
                      QStringList{QStringLiteral("CENCELADO|60|dito")});
            // the drawer gave back what the title brought in
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0 AND ESTORNADO = 'NAO' "
                                           "AND TIPO_MOVIMENTO = 'DUPLICATA-RE'"),
                            {codigo}),
                      QStringLiteral("0"));
            liberarNumero(codigo);
        }
    }
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// A rest received in part again (60 of 100, then 20 of the 40): its own rest is the sale's too,
// and the NFC-e's cancellation leaves none of the chain owed.
TEST_F(RestoDaBaixaParcialTest, TheRestOfARestGoesWithTheSaleToo)
{
    const int titulo = vendaNoCrediario(70, true);
    test::BaixarEmParte(CaminhoBaixa::Servico, banco(), presenter, titulo, kCliente, Currency(60), kCaixa);
    test::BaixarEmParte(CaminhoBaixa::Dialogo, banco(), presenter, resto(QStringLiteral("70-1-(P)")), kCliente,
                        Currency(20), kCaixa);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(cadeia(70), (QStringList{"70-1|SIM|60|70", "70-1-(P)|SIM|20|70", "70-1-(P)-(P)|NAO|0|70"}));
    EXPECT_EQ(devido(), QStringLiteral("20"));

    cancelar(70);
    EXPECT_EQ(devido(), QStringLiteral("0"));
    EXPECT_EQ(cadeia(70), (QStringList{"70-1|CENCELADO|60|70", "70-1-(P)|CENCELADO|20|70"}));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// The rest received into the bank, then the sale cancelled: the bank's credit goes back out once,
// on a debit line of its own, the cashier is told, and the rest stays cancelled with what it received.
TEST_F(RestoDaBaixaParcialTest, ARestReceivedIntoTheBankIsGivenBackOnceWhenTheSaleIsCancelled)
{
    for (const bool fiscal : {true, false}) {
        SCOPED_TRACE(fiscal ? "NFC-e" : "venda não fiscal");
        const int codigo = fiscal ? 80 : 81;
        const int titulo = vendaNoCrediario(codigo, fiscal);
        test::BaixarEmParte(CaminhoBaixa::Servico, banco(), presenter, titulo, kCliente, Currency(60), kCaixa);
        ASSERT_FALSE(HasFatalFailure());
        const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
        finance::TTituloBaixa r = baixa.Ler(resto(QStringLiteral("%1-1-(P)").arg(codigo)));
        r.DataPagto = QDate::currentDate();
        r.Valores.ValorPago = Currency(40);
        r.ContaCredito = kConta;
        ASSERT_TRUE(baixa.Baixar(r, finance::TDestinoBaixa::Banco, 0, {}, [](const QString&) { return true; }).Concluida);
        ASSERT_EQ(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :P0"), {kConta}),
                  QStringLiteral("540"));

        presenter.clear();
        cancelar(codigo);
        EXPECT_EQ(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :P0"), {kConta}),
                  QStringLiteral("500"));
        EXPECT_TRUE(caixasNFCe().join(QLatin1Char('\n')).contains(QStringLiteral("já recebidas no banco (R$ 40,00) foram "
                                                                                  "estornadas")))
            << caixasNFCe().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(cadeia(codigo), (QStringList{QStringLiteral("%1-1|CENCELADO|60|%1").arg(codigo),
                                               QStringLiteral("%1-1-(P)|CENCELADO|40|%1").arg(codigo)}));
        liberarNumero(codigo);
    }
    // Each credit given back once, by a line of its own.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VLR_CREDITO, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = :P0 "
                                    "ORDER BY CODIGO"),
                     {kConta}),
              (QStringList{"CREDITO|40|0", "DEBITO|0|40", "CREDITO|40|0", "DEBITO|0|40"}));
    EXPECT_EQ(devido(), QStringLiteral("0"));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// The receivables screen's history lists a title kept with its cancelled sale for what it received;
// its reversal is refused in words, nothing written.
TEST_F(RestoDaBaixaParcialTest, TheHistoryListsAKeptTitleAndRefusesItsReversal)
{
    const int titulo = vendaNoCrediario(90, false);
    test::BaixarEmParte(CaminhoBaixa::Servico, banco(), presenter, titulo, kCliente, Currency(60), kCaixa);
    ASSERT_FALSE(HasFatalFailure());
    cancelar(90);

    finance::TFrmContaReceber frm;
    frm.show();
    test::EscolherCliente(frm, kCliente);
    ASSERT_FALSE(HasFatalFailure());
    frm.btnHistorico->click();
    ASSERT_TRUE(frm.QryHistorico.locate(QStringLiteral("CODIGO"), titulo));
    EXPECT_EQ(frm.QryHistorico.value(QStringLiteral("QUITADO")).toString(), QStringLiteral("CENCELADO"));

    const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
    try {
        baixa.Estornar(baixa.Ler(titulo), kCaixa, {}, [](const QString&) { return true; });
        ADD_FAILURE() << "a kept title was reversed";
    } catch (const finance::TRecusaBaixa& e) {
        EXPECT_TRUE(e.Mensagem.startsWith(QStringLiteral("Este título foi cancelado com a sua venda"))) << e.Mensagem.toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO FROM FIN_CTARECEBER WHERE CODIGO = :P0"), {titulo}),
              QStringList{QStringLiteral("CENCELADO|60")});
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

} // namespace
