// Voiding a range of numbers against the fake SEFAZ: the signed request, the ProcInutNFe kept and
// written for 102 and 563, and the refusals before anything is sent.
#include "ServicosNFeSupport.h"

#include "fiscal/sefaz/webservices/NFeInutilizacao.h"
#include "fiscal/sefaz/webservices/WebServices.h"

namespace tolv::fiscal::test {
namespace {

// At 37 characters this clears the 15-character minimum that RecusadaAntesDeEnviar checks, so
// tests using it fail only for the reason they are about.
const QString kJustificativa = QStringLiteral("Numeracao pulada por falha no sistema");

// Only cStat and xMotivo vary. The range 10 to 20 and nProt are fixed, so even a rejection carries
// a protocol number, and a test cannot tell success from failure by its presence.
QByteArray respostaInutilizacao(int cStat, const QByteArray& xMotivo)
{
    return tolv::test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4\"><retInutNFe " + kNsNFe +
        " versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo +
        "</xMotivo><cUF>35</cUF><ano>25</ano><CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
        "<nNFFin>20</nNFFin><dhRecbto>2025-03-12T08:00:00-03:00</dhRecbto><nProt>135250000000200</nProt></infInut>"
        "</retInutNFe></nfeResultMsg>");
}

class InutilizacaoTest : public ServicosNFeTest
{
protected:
    void SetUp() override
    {
        // The base fixture must be up first: preparar writes the fake server's address and paths
        // under the test's home folder into the services file.
        ServicosNFeTest::SetUp();
        preparar(TnfModeloDF::moNFe, {QStringLiteral("NfeInutilizacao")});
    }

    // The CNPJ goes in masked on purpose; the ID expected in the first test holds its digits
    // alone.
    bool inutilizar() { return nfe.Inutilizar(QStringLiteral("11.222.333/0001-81"), kJustificativa, 2025, 1, 10, 20); }
};

TEST_F(InutilizacaoTest, Inutilizada102GuardaProcInutNFe)
{
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));

    EXPECT_TRUE(inutilizar());

    const TNFeInutilizacao& inut = nfe.WebServices().Inutilizacao();
    EXPECT_EQ(inut.cStat(), 102);
    EXPECT_EQ(inut.Protocolo(), QStringLiteral("135250000000200"));
    // The ID joins UF 35, year 25, the CNPJ's 14 digits, model 55, series 001, and the first and
    // last numbers padded to nine digits: 000000010 and 000000020.
    EXPECT_EQ(inut.ID(), QStringLiteral("ID35251122233300018155001000000010000000020"));

    const QStringList pedidos = pedidosEm("NfeInutilizacao");
    // Fatal on a wrong count, because the next checks index pedidos[0].
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(validoNoSchema(pedidos[0], "inutNFe_v4.00.xsd"));
    QString erro;
    EXPECT_TRUE(nfe.SSL().VerificarAssinatura(pedidos[0], erro, QStringLiteral("infInut"))) << erro.toStdString();

    const QString proc = inut.XML_ProcInutNFe();
    EXPECT_TRUE(proc.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" "
                                              "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><inutNFe")));
    EXPECT_TRUE(proc.endsWith(QLatin1String("</retInutNFe></ProcInutNFe>")));
    // Request and answer are embedded without XML declarations of their own; a second one inside
    // the root would make the document malformed.
    EXPECT_EQ(proc.count(QLatin1String("<?xml")), 1);

    const QString pasta = nfe.Configuracoes().Arquivos().GetPathInu({}, {}, 55);
    // The file name is the ID without its "ID" prefix, plus the suffix.
    EXPECT_EQ(inut.NomeArquivo(), QDir(pasta).filePath(QStringLiteral("35251122233300018155001000000010000000020-procInutNFe.xml")));
    ASSERT_TRUE(QFileInfo::exists(inut.NomeArquivo()));
    EXPECT_EQ(QString::fromUtf8(ler(inut.NomeArquivo())), proc);
}

TEST_F(InutilizacaoTest, JaInutilizada563GuardaMasFalha)
{
    responder("NfeInutilizacao", respostaInutilizacao(563, "Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa"));

    // No log handler is set yet, so the rejection is raised as an exception. Once tratarErros
    // marks it handled, the same call returns false instead.
    EXPECT_EQ(erroDe([&] { inutilizar(); }), QStringLiteral("Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa"));
    tratarErros();
    EXPECT_FALSE(inutilizar());

    // These values come from the second call: 563 counts as a failure, yet its document is kept
    // and written as for 102.
    const TNFeInutilizacao& inut = nfe.WebServices().Inutilizacao();
    EXPECT_EQ(inut.cStat(), 563);
    EXPECT_FALSE(inut.XML_ProcInutNFe().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(inut.NomeArquivo()));
}

TEST_F(InutilizacaoTest, RejeicaoTratadaPeloLogDaFalso)
{
    responder("NfeInutilizacao", respostaInutilizacao(241, "Rejeicao: Um numero da faixa ja foi utilizado"));
    tratarErros();

    EXPECT_FALSE(inutilizar());
    EXPECT_TRUE(log.contains(QStringLiteral("ERRO: Rejeicao: Um numero da faixa ja foi utilizado")));
    // Unlike 563, a 241 leaves neither document nor file, although the answer has the same nProt.
    EXPECT_TRUE(nfe.WebServices().Inutilizacao().XML_ProcInutNFe().isEmpty());
    EXPECT_TRUE(arquivos(QStringLiteral("-procInutNFe.xml")).isEmpty());
}

TEST_F(InutilizacaoTest, RecusadaAntesDeEnviar)
{
    // Called below nfe.Inutilizar because that call, as used here, takes no model, and model 57
    // has to be passed.
    TWebServices& ws = nfe.WebServices();
    EXPECT_EQ(erroDe([&] { ws.Inutiliza(QStringLiteral("11222333000181"), QStringLiteral("abc"), 2025, 55, 1, 10, 20); }),
              QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletrônica deve ter no "
                             "mínimo 15 caracteres"));
    EXPECT_EQ(erroDe([&] { ws.Inutiliza(QStringLiteral("11222333000181"), QStringLiteral("  "), 2025, 55, 1, 10, 20); }),
              QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletrônica"));
    EXPECT_EQ(erroDe([&] { ws.Inutiliza(QStringLiteral("11222333000181"), kJustificativa, 2025, 57, 1, 10, 20); }),
              QStringLiteral("Modelo Inválido: 57"));
    // The last check digit is 80 instead of 81; the message shows the number already stripped of
    // its mask.
    EXPECT_EQ(erroDe([&] { ws.Inutiliza(QStringLiteral("11.222.333/0001-80"), kJustificativa, 2025, 55, 1, 10, 20); }),
              QStringLiteral("CNPJ: 11222333000180, inválido."));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

} // namespace
} // namespace tolv::fiscal::test
