// The NFC-e security-code service against the fake SEFAZ: the request of each operation, the codes
// of the answer, the status each operation needs, the refusals before anything is sent, and no
// code written to a file.
#include "ServicosNFeSupport.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/webservices/AdministrarCSCNFCe.h"
#include "fiscal/sefaz/webservices/WebServices.h"

namespace tolv::fiscal::test {
namespace {

// The same code is sent in the requests and returned by the fake, so one search string covers both
// directions when the saved files are checked.
const QString kCodigo = QStringLiteral("A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6");

// Builds the whole SOAP answer around one status. The indOp inside stays 1 whatever operation was
// asked, so the tests tell operations apart by cStat alone. With dados left empty the answer
// carries no codes.
QByteArray respostaCSC(int cStat, const QByteArray& xMotivo, const QByteArray& dados = {})
{
    return tolv::test::envelopeResposta(
        "<admCscNFCeResult xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe\"><retAdmCscNFCe " + kNsNFe +
        " versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" +
        xMotivo + "</xMotivo>" + dados + "</retAdmCscNFCe></admCscNFCeResult>");
}

class AdministrarCSCTest : public ServicosNFeTest
{
protected:
    void SetUp() override
    {
        ServicosNFeTest::SetUp();
        // The base SetUp has to run first. This service is then set up for NFC-e, the model these
        // codes belong to.
        preparar(TnfModeloDF::moNFCe, {QStringLiteral("AdministrarCSCNFCe")});
        // Both saving switches are on so that finding no code in the XML files means something;
        // with saving off, that check would pass for free.
        nfe.Configuracoes().Geral().Salvar = true;
        nfe.Configuracoes().WebServices().Salvar = true;
    }
    TAdministrarCSCNFCe& csc() { return nfe.WebServices().AdministrarCSCNFCe(); }
};

TEST_F(AdministrarCSCTest, OperacoesEnviamSeuPedidoELeemOsCodigos)
{
    struct Caso
    {
        TnfIndOperacao operacao;
        int cStat;
        const char* indOp;
        // Tells whether the request must carry the dadosCsc group with the id and the code.
        bool levaDados;
    };
    // Each operation succeeds with its own status: 150 for the query, 151 for a new code, 152 for
    // a revocation. Only the revocation sends dadosCsc.
    const Caso casos[] = {
        {TnfIndOperacao::ioConsultaCSC, 150, "1", false},
        {TnfIndOperacao::ioNovoCSC, 151, "2", false},
        {TnfIndOperacao::ioRevogaCSC, 152, "3", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.indOp);
        // Two dadosCsc groups show that the answer is read as a list. The loop repeats the same
        // answer, so codes left over from an earlier pass would make the count below 4 instead of
        // 2.
        responder("AdministrarCSCNFCe",
                  respostaCSC(c.cStat, "Processado",
                              "<dadosCsc><idCsc>000001</idCsc><codigoCsc>" + kCodigo.toUtf8() +
                                  "</codigoCsc></dadosCsc><dadosCsc><idCsc>000002</idCsc><codigoCsc>OUTRO</codigoCsc>"
                                  "</dadosCsc>"));
        // The fake keeps the requests of earlier passes, so the new one is found by comparing with
        // the count taken before the call.
        const int antes = pedidosEm("AdministrarCSCNFCe").size();

        // The formatted CNPJ must reach the request as its first eight digits, 11222333. The id
        // and the code are passed for every operation, so the query and the new code must also
        // leave them out.
        EXPECT_TRUE(nfe.AdministrarCSC(QStringLiteral("11.222.333/0001-81"), c.operacao, 1, kCodigo));

        const QStringList pedidos = pedidosEm("AdministrarCSCNFCe");
        ASSERT_EQ(pedidos.size(), antes + 1);
        const QString pedido = pedidos.last();
        EXPECT_TRUE(pedido.contains(QStringLiteral("<admCscNFCe versao=\"")));
        EXPECT_TRUE(pedido.contains(QStringLiteral("<tpAmb>2</tpAmb><indOp>") + QLatin1String(c.indOp) +
                                    QStringLiteral("</indOp><raizCNPJ>11222333</raizCNPJ>")))
            << pedido.toStdString();
        // Comparing with levaDados checks both ways: the group must be present for the revocation
        // and absent for the other two. The id 1 goes out padded to six digits, 000001.
        EXPECT_EQ(pedido.contains(QStringLiteral("<dadosCsc><idCsc>000001</idCsc><codigoCsc>") + kCodigo +
                                  QStringLiteral("</codigoCsc></dadosCsc>")),
                  c.levaDados);
        EXPECT_EQ(csc().cStat(), c.cStat);
        ASSERT_EQ(csc().dadosCsc().size(), 2);
        EXPECT_EQ(csc().dadosCsc()[0].idCsc, QStringLiteral("000001"));
        EXPECT_EQ(csc().dadosCsc()[0].codigoCsc, kCodigo);
        EXPECT_EQ(csc().dadosCsc()[1].codigoCsc, QStringLiteral("OUTRO"));
    }
    const auto& recebidos = sefaz.pedidos();
    // The quotation marks are part of the header value.
    EXPECT_EQ(recebidos.last().header("SOAPAction"),
              QByteArray("\"http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe/admCscNFCe\""));
    // The codes are secrets: no request or answer reaches a file, even with saving on.
    for (const QString& arquivo : arquivos(QStringLiteral(".xml")))
        EXPECT_FALSE(ler(arquivo).contains(kCodigo.toUtf8())) << arquivo.toStdString();
    for (const QString& linha : log)
        EXPECT_FALSE(linha.contains(kCodigo));
}

TEST_F(AdministrarCSCTest, StatusDeOutraOperacaoFalhaComOMotivo)
{
    // 150 is the success status of a query. A request for a new code needs 151, so this answer
    // counts as a failure and its xMotivo becomes the error text.
    responder("AdministrarCSCNFCe", respostaCSC(150, "Consulta realizada"));
    EXPECT_EQ(erroDe([&] { nfe.AdministrarCSC(QStringLiteral("11222333"), TnfIndOperacao::ioNovoCSC); }),
              QStringLiteral("Consulta realizada"));

    responder("AdministrarCSCNFCe", respostaCSC(464, "Rejeicao: CSC nao pode ser revogado"));
    // From here the error is marked as handled, so the call returns false instead of raising and
    // the reason is read from the log.
    tratarErros();
    EXPECT_FALSE(nfe.AdministrarCSC(QStringLiteral("11222333"), TnfIndOperacao::ioRevogaCSC, 2, QStringLiteral("X")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERRO: Rejeicao: CSC nao pode ser revogado"))) << log.join('\n').toStdString();
}

TEST_F(AdministrarCSCTest, PedidoInvalidoNaoSaiDaMaquina)
{
    // An answer is ready on purpose: if a request slipped out it would be answered and recorded,
    // and the empty list checked at the end would catch it.
    responder("AdministrarCSCNFCe", respostaCSC(150, "Consulta realizada"));
    // Four digits are too few for the eight-digit root.
    EXPECT_EQ(erroDe([&] { nfe.AdministrarCSC(QStringLiteral("1122"), TnfIndOperacao::ioConsultaCSC); }),
              QStringLiteral("Raiz do CNPJ inválida: 1122"));
    // A revocation needs both an id other than zero and a code that is not empty; lacking either
    // one gives the same message.
    EXPECT_EQ(erroDe([&] { nfe.AdministrarCSC(QStringLiteral("11222333"), TnfIndOperacao::ioRevogaCSC, 0, kCodigo); }),
              QStringLiteral("Informe o identificador e o código do CSC a revogar"));
    EXPECT_EQ(erroDe([&] { nfe.AdministrarCSC(QStringLiteral("11222333"), TnfIndOperacao::ioRevogaCSC, 1, QString()); }),
              QStringLiteral("Informe o identificador e o código do CSC a revogar"));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    // A refusal must also leave the component idle, or it would seem busy to the next call.
    EXPECT_EQ(nfe.Status(), TStatusFiscalNFe::stIdle);
}

} // namespace
} // namespace tolv::fiscal::test
