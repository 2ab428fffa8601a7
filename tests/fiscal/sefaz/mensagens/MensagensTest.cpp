/*
 * Checks the messages exchanged with the tax authority's services in both directions. Requests are
 * filled field by field, compared with their exact text and validated against the published
 * schemas, the request to void numbers after being signed. Answers go the other way: a literal
 * text is handed to a reader, and the fields it fills are compared one by one. A reader's true
 * means that the text was understood, not that the authority accepted the request, so rejections
 * are read successfully too. Tests that need schemas or a certificate use the fixture; those that
 * just parse are plain tests.
 */
#include "fiscal/sefaz/AssinaturaXmlSupport.h"

#include "fiscal/sefaz/mensagens/ConsReciDFe.h"
#include "fiscal/sefaz/mensagens/ConsSitNFe.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "fiscal/sefaz/mensagens/RetConsReciDFe.h"
#include "fiscal/sefaz/mensagens/RetConsSitNFe.h"
#include "fiscal/sefaz/mensagens/RetEnvDFe.h"
#include "fiscal/sefaz/mensagens/RetInutNFe.h"
#include "platform/xml/FiscalXmlDocument.h"

namespace tolv::fiscal::test {
namespace {

// Holds the whole attribute, not just the address, because TConsReciDFe receives it in that form.
const QString kNs = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

class MensagensTest : public AssinaturaXmlTest
{
protected:
    ::testing::AssertionResult validoNoSchema(const QString& xml, const char* schema)
    {
        TDFeSSL ssl;
        // Picks the libxml2 implementation before Validar is called. The component is local to the
        // call, so validation does not depend on how a test set up its own one for signing.
        ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        QString erro;
        if (ssl.Validar(xml, schemaNFe(schema), erro))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << erro.toStdString();
    }
};

TEST_F(MensagensTest, PedidosDeReciboEDeSituacao)
{
    // The second argument completes the root name, giving consReciNFe, and the version ends up in
    // the versao attribute.
    TConsReciDFe recibo(QStringLiteral("4.00"), QStringLiteral("NFe"), kNs);
    recibo.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    recibo.nRec = QStringLiteral("351000012345678");
    EXPECT_TRUE(recibo.GerarXML());
    // Copied out before the same object is made to generate again with a bad receipt number.
    const QString consReci = recibo.Gerador().ArquivoFormatoXML;
    EXPECT_EQ(consReci, QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                       "<tpAmb>2</tpAmb><nRec>351000012345678</nRec></consReciNFe>"));
    EXPECT_TRUE(validoNoSchema(consReci, "consReciNFe_v4.00.xsd"));

    // Five digits instead of the fifteen used above: a receipt number of the wrong length must
    // make GerarXML return false.
    recibo.nRec = QStringLiteral("12345");
    EXPECT_FALSE(recibo.GerarXML());

    TConsSitNFe situacao;
    situacao.tpAmb = TFiscalTipoAmbiente::taProducao;
    situacao.chNFe = QStringLiteral("35250311222333000181550010000001231102030406");
    situacao.Versao = QStringLiteral("4.00");
    // Here GerarXML returns the text itself, whereas the receipt request returns a success flag
    // and leaves its text in Gerador().
    const QString consSit = situacao.GerarXML();
    EXPECT_EQ(consSit, QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<tpAmb>1</tpAmb><xServ>CONSULTAR</xServ>"
                                      "<chNFe>35250311222333000181550010000001231102030406</chNFe></consSitNFe>"));
    EXPECT_TRUE(validoNoSchema(consSit, "consSitNFe_v4.00.xsd"));
}

TEST_F(MensagensTest, PedidoDeInutilizacaoPorCNPJOuCPF)
{
    struct Caso
    {
        const char* documento;
        int cUF;
        const char* id;
        const char* elemento;
        const char* schema;
    };
    // The id is ID, the state, two digits of the year, the document in 14 digits, model, series in
    // 3 and both numbers in 9: 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43. A CPF is padded, so
    // 12345678909 becomes 00012345678909 there, while its own element keeps the 11 digits. The MT_
    // schema goes with the CPF, not with the state: the last case uses it with 35.
    const Caso casos[] = {
        {"11222333000181", 35, "ID35261122233300018155001000000010000000020", "<CNPJ>11222333000181</CNPJ>",
         "inutNFe_v4.00.xsd"},
        {"123.456.789-09", 51, "ID51260001234567890955001000000010000000020", "<CPF>12345678909</CPF>",
         "MT_inutNFe_v4.00.xsd"},
        {"12345678909", 35, "ID35260001234567890955001000000010000000020", "<CPF>12345678909</CPF>",
         "MT_inutNFe_v4.00.xsd"},
    };
    TDFeSSL ssl;
    // Readies the component for signing once; the cases then share it.
    prepararFacade(ssl);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        TinutNFe inut;
        inut.tpAmb = TFiscalTipoAmbiente::taHomologacao;
        inut.cUF = c.cUF;
        // The full year is given, but the id and the ano element both carry 26.
        inut.ano = 2026;
        inut.CNPJ = QString::fromLatin1(c.documento);
        inut.modelo = 55;
        inut.serie = 1;
        inut.nNFIni = 10;
        inut.nNFFin = 20;
        // The ampersand must come out as &amp; in the text, or the request would not be
        // well-formed.
        inut.xJust = QStringLiteral("Numeracao pulada & nao usada");
        inut.Versao = QStringLiteral("4.00");
        const QString xml = inut.GerarXML();
        EXPECT_EQ(inut.ID(), QString::fromLatin1(c.id));
        EXPECT_EQ(inut.ID().size(), 43);
        EXPECT_EQ(xml, QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"") +
                           QString::fromLatin1(c.id) + QStringLiteral("\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>") +
                           QString::number(c.cUF) + QStringLiteral("</cUF><ano>26</ano>") + QString::fromLatin1(c.elemento) +
                           QStringLiteral("<mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>20</nNFFin>"
                                          "<xJust>Numeracao pulada &amp; nao usada</xJust></infInut></inutNFe>"));
        // The layout requires the signature, so the schema check runs on the signed text and the
        // exact comparison on the unsigned one.
        const QString assinado = ssl.Assinar(xml, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
        EXPECT_TRUE(validoNoSchema(assinado, c.schema));
    }
}

TEST(MensagensRespostas, RetornoDoEnvioDeLote)
{
    struct Caso
    {
        const char* xml;
        bool lido;
        int cStat;
        const char* nRec;
        int tMed;
    };
    // A rejection (225) is read like a success, with nRec empty and tMed 0 because infRec is
    // absent. The last two cases must fail: an environment of 3 is not accepted, and the other
    // text is cut off before its root closes. Both contain cStat 103, yet the field must stay 0,
    // so a failed reading leaves no half-filled result.
    const Caso casos[] = {
        {"<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009</verAplic>"
         "<cStat>225</cStat><xMotivo>Rejeicao: Falha no Schema XML</xMotivo><cUF>35</cUF></retEnviNFe>",
         true, 225, "", 0},
        {"<retEnviNFe versao=\"4.00\"><tpAmb>2</tpAmb><cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>"
         "<cUF>35</cUF><infRec><nRec>351000012345678</nRec><dhRecbto>2025-03-10T14:30:05-03:00</dhRecbto><tMed>3</tMed></infRec></retEnviNFe>",
         true, 103, "351000012345678", 3},
        {"<retEnviNFe versao=\"4.00\"><tpAmb>3</tpAmb><cStat>103</cStat></retEnviNFe>", false, 0, "", 0},
        {"<retEnviNFe><cStat>103</cStat>", false, 0, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.xml);
        TretEnvDFe ret;
        ret.XmlRetorno = QString::fromUtf8(c.xml);
        EXPECT_EQ(ret.LerXml(), c.lido);
        EXPECT_EQ(ret.cStat, c.cStat);
        EXPECT_EQ(ret.infRec.nRec, QString::fromLatin1(c.nRec));
        EXPECT_EQ(ret.infRec.tMed, c.tMed);
    }
}

QString protNFe(const char* chave, int cStat, const char* xMotivo)
{
    // The status fills both places marked %2, so it also ends the protocol number: 301 gives
    // 13525000000000301, which lets a test tell the protocols apart. The reason is inserted as it
    // is, so callers pass it already escaped.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID135250000000001\"><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic>"
                          "<chNFe>%1</chNFe><dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto><nProt>13525000000000%2</nProt>"
                          "<digVal>q83UQkfR9F6B4bsWx8TfzEQfuO0=</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt></protNFe>")
        .arg(QString::fromLatin1(chave))
        .arg(cStat)
        .arg(QString::fromUtf8(xMotivo));
}

TEST(MensagensRespostas, RetornoDaConsultaDeRecibo)
{
    // Left without its closing tag so that each case can append its protocols and then close the
    // root. Calling arg returns a new string, so the template can be filled twice.
    const QString cabeca = QStringLiteral("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                          "<verAplic>SP_NFE</verAplic><nRec>351000012345678</nRec><cStat>%1</cStat>"
                                          "<xMotivo>%2</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto>");
    const QString p1 = protNFe("35250311222333000181550010000000011000000017", 100, "Autorizado o uso da NF-e");
    const QString p2 = protNFe("35250311222333000181550010000000021000000012", 301, "A &amp; B");
    const QString p3 = protNFe("35250311222333000181550010000000031000000018", 100, "Autorizado o uso da NF-e");

    TRetConsReciDFe emProcessamento(QStringLiteral("NFe"));
    // The text does contain a protocol, but with status 105, a batch still being processed, the
    // reader must not collect it.
    emProcessamento.Leitor.Arquivo = cabeca.arg(105).arg(QStringLiteral("Lote em processamento")) + p1 +
                                     QStringLiteral("</retConsReciNFe>");
    EXPECT_TRUE(emProcessamento.LerXML());
    EXPECT_EQ(emProcessamento.cStat, 105);
    EXPECT_EQ(emProcessamento.ProtDFe.Count(), 0);

    TRetConsReciDFe processado(QStringLiteral("NFe"));
    processado.Leitor.Arquivo = cabeca.arg(104).arg(QStringLiteral("Lote processado")) + p1 + p2 + p3 +
                                QStringLiteral("</retConsReciNFe>");
    ASSERT_TRUE(processado.LerXML());
    EXPECT_EQ(processado.versao, QStringLiteral("4.00"));
    EXPECT_EQ(processado.tpAmb, TFiscalTipoAmbiente::taHomologacao);
    EXPECT_EQ(processado.nRec, QStringLiteral("351000012345678"));
    EXPECT_EQ(processado.xMotivo, QStringLiteral("Lote processado"));
    ASSERT_EQ(processado.ProtDFe.Count(), 3);
    const QString textos[] = {p1, p2, p3};
    for (int i = 0; i < 3; ++i) {
        // The fragment is kept exactly as received, escapes included, so it can be stored as the
        // protocol of its invoice. The order of the answers is kept as well.
        EXPECT_EQ(processado.ProtDFe[i].XMLprotDFe, textos[i]) << i;
        // Parsing each fragment by itself proves that the cut took a complete element with both
        // its tags.
        tolv::xml::TFiscalXmlDocument bemFormado;
        EXPECT_NO_THROW(bemFormado.LoadFromXml(processado.ProtDFe[i].XMLprotDFe)) << i;
    }
    const TProtDFeCollectionItem& negado = processado.ProtDFe[1];
    EXPECT_EQ(negado.cStat, 301);
    // The decoded form: the field holds A & B while XMLprotDFe still has &amp;.
    EXPECT_EQ(negado.xMotivo, QStringLiteral("A & B"));
    EXPECT_EQ(negado.chDFe, QStringLiteral("35250311222333000181550010000000021000000012"));
    EXPECT_EQ(negado.nProt, QStringLiteral("13525000000000301"));
    EXPECT_EQ(negado.digVal, QStringLiteral("q83UQkfR9F6B4bsWx8TfzEQfuO0="));
    EXPECT_EQ(negado.Id, QStringLiteral("ID135250000000001"));
    EXPECT_EQ(negado.dhRecbto.date(), QDate(2025, 3, 10));

    TRetConsReciDFe semGrupo(QStringLiteral("NFe"));
    // The status looks right, but the expected root is missing, so the reading must fail instead
    // of picking up loose fields.
    semGrupo.Leitor.Arquivo = QStringLiteral("<outro><cStat>104</cStat></outro>");
    EXPECT_FALSE(semGrupo.LerXML());
}

TEST(MensagensRespostas, RetornoDaConsultaDeSituacao)
{
    TRetConsSitNFe ret(QStringLiteral("4.00"));
    // The same namespace is bound both as default and to the prefix n, and the protocol uses the
    // prefix. The reader must find the prefixed elements just like the plain ones.
    ret.XmlRetorno = QStringLiteral(
        "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" xmlns:n=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2025-03-10T14:31:00-03:00</dhRecbto><chNFe>35250311222333000181550010000000011000000017</chNFe>"
        "<n:protNFe versao=\"4.00\"><n:infProt><n:tpAmb>2</n:tpAmb><n:verAplic>SP_NFE</n:verAplic>"
        "<n:chNFe>35250311222333000181550010000000011000000017</n:chNFe><n:dhRecbto>2025-03-10T14:30:07-03:00</n:dhRecbto>"
        "<n:nProt>135250000000017</n:nProt><n:digVal>abc=</n:digVal><n:cStat>100</n:cStat>"
        "<n:xMotivo>Autorizado o uso da NF-e</n:xMotivo></n:infProt></n:protNFe></retConsSitNFe>");
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 100);
    EXPECT_EQ(ret.chNfe, QStringLiteral("35250311222333000181550010000000011000000017"));
    EXPECT_EQ(ret.protNFe.nProt, QStringLiteral("135250000000017"));
    EXPECT_EQ(ret.protNFe.digVal, QStringLiteral("abc="));
    EXPECT_EQ(ret.protNFe.cStat, 100);
    EXPECT_EQ(ret.protNFe.chDFe, ret.chNfe);
    // The stored fragment keeps the prefix it arrived with; reading the fields does not rewrite
    // the text.
    EXPECT_TRUE(ret.XMLprotNFe.startsWith(QLatin1String("<n:protNFe")));
    EXPECT_TRUE(ret.XMLprotNFe.endsWith(QLatin1String("</n:protNFe>")));
    // The answer has no cancellation, so that part keeps its initial value.
    EXPECT_EQ(ret.retCancNFe.cStat, 0);

    TRetConsSitNFe rejeitada(QStringLiteral("4.00"));
    // A protocol is present here too, but with status 217, an invoice unknown to the authority, it
    // must be ignored. LerXml still returns true because the answer itself was read.
    rejeitada.XmlRetorno = QStringLiteral("<retConsSitNFe versao=\"4.00\"><tpAmb>2</tpAmb><cStat>217</cStat>"
                                          "<xMotivo>Rejeicao: NF-e nao consta na base de dados da SEFAZ</xMotivo>"
                                          "<protNFe><infProt><nProt>1</nProt></infProt></protNFe></retConsSitNFe>");
    ASSERT_TRUE(rejeitada.LerXml());
    EXPECT_TRUE(rejeitada.protNFe.nProt.isEmpty());
    EXPECT_TRUE(rejeitada.XMLprotNFe.isEmpty());
}

TEST(MensagensRespostas, RetornoDaInutilizacaoGuardado)
{
    TRetInutNFe ret;
    // The stored document holds request and answer, each with an infInut and many equal element
    // names. The two are made to differ, CNPJ against CPF and a reason in the request alone, to
    // show which one a value came from.
    ret.XmlRetorno = QStringLiteral(
        "<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<inutNFe versao=\"4.00\"><infInut Id=\"ID35261122233300018155001000000010000000020\"><tpAmb>2</tpAmb>"
        "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>26</ano><CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie>"
        "<nNFIni>10</nNFIni><nNFFin>20</nNFFin><xJust>Pedido com outro motivo</xJust></infInut></inutNFe>"
        "<retInutNFe versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>102</cStat>"
        "<xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>26</ano><CPF>12345678909</CPF>"
        "<mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>20</nNFFin><dhRecbto>2026-01-05T10:00:00-03:00</dhRecbto>"
        "<nProt>135260000000099</nProt></infInut></retInutNFe></ProcInutNFe>");
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("4.00"));
    EXPECT_EQ(ret.cStat, 102);
    // The CNPJ field takes either document. Getting the CPF proves that the value came from the
    // answer, since the request before it has a CNPJ.
    EXPECT_EQ(ret.CNPJ, QStringLiteral("12345678909"));
    EXPECT_EQ(ret.nProt, QStringLiteral("135260000000099"));
    // The reason stands in the request only, so it must not spill over into the result.
    EXPECT_EQ(ret.xJust, QString());
    EXPECT_EQ(ret.nNFFin, 20);
    EXPECT_EQ(ret.Modelo, 55);
    EXPECT_EQ(ret.dhRecbto.date(), QDate(2026, 1, 5));
}

} // namespace
} // namespace tolv::fiscal::test
