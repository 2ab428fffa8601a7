// The authorisation protocol: the nfeProc text from a signed NF-e and its protNFe, the protocol
// built from the object's own values, and the protocol found in stored SEFAZ answers.
#include "fiscal/model/ProcNFe.h"

#include "NFeTestSupport.h"
#include "platform/xml/FiscalXmlDocument.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <functional>

using namespace tolv::fiscal;
using tolv::fiscal::test::FusoFixo;
using tolv::toolkit::ModoFusoHorario;

namespace {

// The two keys differ only in their first two digits, 35 and 13, the state code. Tests rely on
// that: the same document under the other key belongs to another state and must not share a
// protocol or an offset rule.
const QString kChaveSP = QStringLiteral("35240511222333000181550010000000011000000019");
const QString kChaveAM = QStringLiteral("13240511222333000181550010000000011000000019");
const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The least a signed document needs here: one infNFe whose Id is "NFe" plus the key, and a
// Signature with a placeholder value, so nothing in these tests verifies it. cUF is cut from the
// key, which keeps the two in step: kChaveAM gives 13. The three-argument arg() fills the places
// in one pass, so inserted text is not searched for further places.
QString NFeAssinada(const QString& chave)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<NFe xmlns=\"%1\"><infNFe versao=\"4.00\" Id=\"NFe%2\"><ide><cUF>%3</cUF></ide></infNFe>"
                          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>c2ln</SignatureValue>"
                          "</Signature></NFe>")
        .arg(kNamespace, chave, chave.left(2));
}

// The same document from its NFe start tag on. Inside nfeProc it cannot keep its XML declaration,
// since XML allows one only at the very start of the text, so expected values are built from this
// form.
QString NFeSemDeclaracao(const QString& chave)
{
    QString texto = NFeAssinada(chave);
    return texto.mid(texto.indexOf(QStringLiteral("<NFe ")));
}

class ProcNFeTest : public tolv::test::TempHomeTest
{
protected:
    // Writes the text as UTF-8 into the temporary home and returns its full path. Opening with
    // WriteOnly truncates, so a second call with the same name replaces the file. The QFile is
    // destroyed on return, which flushes and closes it before GerarXML reads the path. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    QString Gravar(const QString& nome, const QString& texto)
    {
        QFile arquivo(home.file(nome));
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(texto.toUtf8());
        return arquivo.fileName();
    }

    // A protocol that SEFAZ would return, filled into the object's own values.
    static void ValoresProprios(TProcNFe& proc)
    {
        // chNFe and the paths are left unset on purpose: the key has to come from the document. A
        // test that wants another value must assign it after this call, or it is overwritten here.
        proc.tpAmb = TFiscalTipoAmbiente::taHomologacao;
        proc.verAplic = QStringLiteral("SP_NFE_PL009_V4");
        // No offset is given with the time. GerarXML adds one as text without moving the clock, so
        // 10:20:30 stays 10:20:30 whichever offset follows it.
        proc.dhRecbto = QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30));
        proc.nProt = QStringLiteral("135240000000001");
        proc.digVal = QStringLiteral("abc=");
        proc.cStat = 100;
        proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        proc.Versao = QStringLiteral("4.00");
    }
};

} // namespace

// Both parts are handed over as text, so no file is needed. The result is compared as a whole
// string, which fixes attribute order and the absence of white space, then parsed to show that it
// is well formed.
TEST_F(ProcNFeTest, WrapsTheSignedDocumentAndItsProtocol)
{
    const QString prot = QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
                                        "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%1</chNFe>"
                                        "<dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><nProt>135240000000001</nProt>"
                                        "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                                        "</infProt></protNFe>")
                             .arg(kChaveSP);
    TProcNFe proc;
    proc.XML_NFe = NFeAssinada(kChaveSP);
    proc.XML_prot = prot;
    proc.Versao = QStringLiteral("4.00");
    ASSERT_TRUE(proc.GerarXML());
    // The document loses its own declaration and is otherwise copied byte for byte, as a signature
    // requires; the protocol follows it unchanged.
    const QString esperado = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"%1\">")
                                 .arg(kNamespace) +
                             NFeSemDeclaracao(kChaveSP) + prot + QStringLiteral("</nfeProc>");
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, esperado);

    tolv::xml::TFiscalXmlDocument doc;
    doc.LoadFromXml(proc.Gerador().ArquivoFormatoXML);
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("nfeProc"));
    // ASSERT rather than EXPECT, because the two lines below index the children and need both to
    // exist.
    ASSERT_EQ(doc.Root()->Childrens().Count(), 2);
    EXPECT_EQ(doc.Root()->Childrens().Items(0)->Name(), QStringLiteral("NFe"));
    EXPECT_EQ(doc.Root()->Childrens().Items(1)->Name(), QStringLiteral("protNFe"));
}

// With neither XML_prot nor an answer file set, GerarXML composes protNFe from the object's
// fields. It reads the document from PathNFe, takes the key from it and leaves that key in chNFe,
// and stores the composed text in XML_prot.
TEST_F(ProcNFeTest, ProtocolFromOwnValuesIsEscapedAndCarriesTheStatesOffset)
{
    FusoFixo fuso(ModoFusoHorario::tzManual, QStringLiteral("-03:00"));
    TProcNFe proc;
    proc.PathNFe = Gravar(QStringLiteral("nota.xml"), NFeAssinada(kChaveSP));
    ValoresProprios(proc);
    // Characters that are markup in XML. They must be escaped exactly once: the raw text below
    // shows the entities, and parsing it again gives back this string.
    proc.xMotivo = QStringLiteral("A & B <ok>");
    ASSERT_TRUE(proc.GerarXML()) << proc.Gerador().ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(proc.chNFe, kChaveSP);
    // The numeric nProt is written twice: as it stands in its own element, and with "ID" in front
    // as the Id attribute. No cMsg or xMsg follows xMotivo, since neither was set.
    EXPECT_EQ(proc.XML_prot,
              QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
                             "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%1</chNFe>"
                             "<dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><nProt>135240000000001</nProt>"
                             "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>A &amp; B &lt;ok&gt;</xMotivo>"
                             "</infProt></protNFe>")
                  .arg(kChaveSP));
    tolv::xml::TFiscalXmlDocument doc;
    doc.LoadFromXml(proc.Gerador().ArquivoFormatoXML);
    const auto* infProt = doc.Root()->Childrens().Find(QStringLiteral("protNFe"))->Childrens().Items(0);
    EXPECT_EQ(infProt->Childrens().Find(QStringLiteral("xMotivo"))->Content(), QStringLiteral("A & B <ok>"));

    // A message from SEFAZ comes with its code; an nProt that already holds "ID" is the Id itself.
    TProcNFe comMensagem;
    comMensagem.PathNFe = proc.PathNFe;
    ValoresProprios(comMensagem);
    // Already starts with "ID", so it becomes the Id unchanged instead of turning into "IDID123".
    comMensagem.nProt = QStringLiteral("ID123");
    comMensagem.cMsg = 7;
    comMensagem.xMsg = QStringLiteral("Aviso \"x\"");
    // Version 2.00 writes the time without an offset. Under the same manual zone and with the same
    // dhRecbto, 4.00 above ends in -03:00 and this one stops at 10:20:30. It has to follow
    // ValoresProprios, which sets 4.00.
    comMensagem.Versao = QStringLiteral("2.00");
    ASSERT_TRUE(comMensagem.GerarXML());
    EXPECT_TRUE(comMensagem.XML_prot.contains(QStringLiteral("<infProt Id=\"ID123\">")));
    EXPECT_TRUE(comMensagem.XML_prot.contains(QStringLiteral("<dhRecbto>2024-05-01T10:20:30</dhRecbto>")));
    // The message pair closes infProt, after xMotivo, and its quotes are escaped too.
    EXPECT_TRUE(comMensagem.XML_prot.endsWith(
        QStringLiteral("<cMsg>7</cMsg><xMsg>Aviso &quot;x&quot;</xMsg></infProt></protNFe>")));
}

TEST_F(ProcNFeTest, TimeZoneOfTheAuthorizer)
{
    // In this mode the offset depends on a state, so the cases pair verAplic with a key to show
    // which of the two decides.
    FusoFixo fuso(ModoFusoHorario::tzUF, QString());
    struct Caso { QString verAplic; QString chave; QString offset; };
    // In the first case the sources disagree: SP in verAplic means -03:00, the Amazonas key
    // -04:00, and verAplic wins. The SVRS and SVAN prefixes name shared authorisers, not the
    // issuer's state, and there the expected offset is that of the key: -04:00 for kChaveAM,
    // -03:00 for kChaveSP.
    const Caso casos[] = {
        {QStringLiteral("SP_NFE_PL009_V4"), kChaveAM, QStringLiteral("-03:00")},
        {QStringLiteral("SVRS202405011020"), kChaveAM, QStringLiteral("-04:00")},
        {QStringLiteral("SVAN_4.00"), kChaveSP, QStringLiteral("-03:00")},
        {QStringLiteral("4.0.1"), kChaveAM, QStringLiteral("-04:00")}, // no state in verAplic: the key's
    };
    for (const Caso& caso : casos) {
        TProcNFe proc;
        // Each pass overwrites nota.xml, so the document read always carries the key of the
        // current case.
        proc.PathNFe = Gravar(QStringLiteral("nota.xml"), NFeAssinada(caso.chave));
        ValoresProprios(proc);
        proc.verAplic = caso.verAplic;
        ASSERT_TRUE(proc.GerarXML());
        EXPECT_TRUE(proc.XML_prot.contains(QStringLiteral("<dhRecbto>2024-05-01T10:20:30%1</dhRecbto>").arg(caso.offset)))
            << caso.verAplic.toStdString() << " " << proc.XML_prot.toStdString();
    }
}

TEST_F(ProcNFeTest, ProtocolFromStoredAnswers)
{
    const QString nota = Gravar(QStringLiteral("nota.xml"), NFeAssinada(kChaveSP));
    // A protocol for another key, placed before ours in the receipt. Taking the first protNFe
    // found would give nProt 999, so the match has to be made on chNFe.
    const QString outro = QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><nProt>999</nProt>"
                                         "</infProt></protNFe>")
                              .arg(kChaveAM);
    // infProt has a namespace but no Id, which is how the test sees that the Id is added without
    // disturbing the attribute already there.
    const QString nosso = QStringLiteral("<protNFe versao=\"4.00\"><infProt xmlns=\"%1\"><chNFe>%2</chNFe>"
                                         "<nProt>135240000000001</nProt><cStat>100</cStat></infProt></protNFe>")
                              .arg(kNamespace, kChaveSP);
    TProcNFe recibo;
    recibo.PathNFe = nota;
    recibo.Versao = QStringLiteral("4.00");
    recibo.PathRetConsReciNFe = Gravar(QStringLiteral("recibo.xml"),
                                       QStringLiteral("<retConsReciNFe><cStat>104</cStat>") + outro + nosso +
                                           QStringLiteral("</retConsReciNFe>"));
    ASSERT_TRUE(recibo.GerarXML()) << recibo.Gerador().ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(recibo.nProt, QStringLiteral("135240000000001"));
    // The stored protocol is kept as text, with only the Id inserted ahead of xmlns. The copy made
    // by QString(nosso) is needed because replace() changes the string in place and nosso is
    // const.
    EXPECT_EQ(recibo.XML_prot, QString(nosso).replace(QStringLiteral("<infProt "),
                                                      QStringLiteral("<infProt Id=\"ID135240000000001\" ")));
    tolv::xml::TFiscalXmlDocument doc;
    EXPECT_NO_THROW(doc.LoadFromXml(recibo.Gerador().ArquivoFormatoXML));

    TProcNFe situacao;
    situacao.PathNFe = nota;
    situacao.Versao = QStringLiteral("4.00");
    // The answer repeats several tags outside and inside protNFe. The two receipt times differ,
    // 11:00:00 outside and 10:20:30 inside, so the expected text shows that the inner block was
    // used. Both %1 places are filled by the one arg() call.
    situacao.PathRetConsSitNFe = Gravar(
        QStringLiteral("situacao.xml"),
        QStringLiteral("<retConsSitNFe versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>100</cStat>"
                       "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2024-05-01T11:00:00-03:00</dhRecbto><chNFe>%1</chNFe>"
                       "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic>"
                       "<chNFe>%1</chNFe><dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><nProt>135240000000001</nProt>"
                       "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                       "</infProt></protNFe></retConsSitNFe>")
            .arg(kChaveSP));
    ASSERT_TRUE(situacao.GerarXML()) << situacao.Gerador().ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(situacao.XML_prot,
              QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
                             "<verAplic>SP_NFE</verAplic><chNFe>%1</chNFe><dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto>"
                             "<nProt>135240000000001</nProt><digVal>abc=</digVal><cStat>100</cStat>"
                             "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                  .arg(kChaveSP));
    EXPECT_NO_THROW(doc.LoadFromXml(situacao.Gerador().ArquivoFormatoXML));
}

// Each case prepares a fresh object, and GerarXML must return false, list exactly the expected
// alerts in that order and keep the earlier output.
TEST_F(ProcNFeTest, FailuresAreAlertsAndLeaveTheOutputAlone)
{
    struct Caso { std::function<void(TProcNFe&)> preparar; QStringList alertas; };
    const QString nota = Gravar(QStringLiteral("nota.xml"), NFeAssinada(kChaveSP));
    const QString reciboAlheio =
        Gravar(QStringLiteral("recibo.xml"), QStringLiteral("<r><protNFe><infProt><chNFe>%1</chNFe><nProt>1</nProt>"
                                                            "</infProt></protNFe></r>")
                                                 .arg(kChaveAM));
    // The key matches here, but nProt holds only a blank, which counts as no number.
    const QString reciboSemProtocolo =
        Gravar(QStringLiteral("recibo2.xml"), QStringLiteral("<r><protNFe><infProt><chNFe>%1</chNFe><nProt> </nProt>"
                                                             "</infProt></protNFe></r>")
                                                  .arg(kChaveSP));
    // Shared by three cases: a receipt for another key, a receipt with a blank number, and a
    // document given as text with no source for a protocol at all.
    const QString semProtocolo = QStringLiteral("TAG: ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado.");
    // The first case shows that checking goes on after a failure: the missing document, the key
    // that could not be read from it and the absent answer files are reported together. The
    // lambdas capture by reference and run in the loop below, while the locals they use still
    // exist.
    const Caso casos[] = {
        {[&](TProcNFe& p) { p.PathNFe = home.file(QStringLiteral("falta.xml")); },
         {QStringLiteral("TAG: ID:XR04/NFE(NFE) - Arquivo não encontrado."),
          QStringLiteral("TAG: ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado."),
          QStringLiteral("TAG: ID:XR06/RECIBO/SITUAÇÃO(RECIBO/SITUAÇÃO) - Arquivo não encontrado.")}},
        {[&](TProcNFe& p) {
             p.PathNFe = nota;
             // The alert names the source that was set: PROTOCOLO for a receipt path, SITUAÇÃO for
             // a situation path, and both words when neither is given.
             p.PathRetConsReciNFe = home.file(QStringLiteral("falta.xml"));
         },
         {QStringLiteral("TAG: ID:XR06/PROTOCOLO(PROTOCOLO) - Arquivo não encontrado.")}},
        {[&](TProcNFe& p) {
             p.PathNFe = nota;
             p.PathRetConsSitNFe = home.file(QStringLiteral("falta.xml"));
         },
         {QStringLiteral("TAG: ID:XR06/SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado.")}},
        {[&](TProcNFe& p) {
             p.PathNFe = nota;
             p.PathRetConsReciNFe = reciboAlheio; // no protocol of this key: a failure, not a silent success
         },
         {semProtocolo}},
        {[&](TProcNFe& p) {
             p.PathNFe = nota;
             p.PathRetConsReciNFe = reciboSemProtocolo;
         },
         {semProtocolo}},
        {[&](TProcNFe& p) {
             // Text that holds no NFe element, as the lower-case name does not match. A protocol
             // alone cannot make up for it, and the alert speaks of a missing value, not a missing
             // file, because no path was involved.
             p.XML_NFe = QStringLiteral("<nfe/>");
             p.XML_prot = QStringLiteral("<protNFe/>");
         },
         {QStringLiteral("TAG: ID:XR04/NFE(NFE) - Nenhum valor informado.")}},
        {[&](TProcNFe& p) { p.XML_NFe = NFeAssinada(kChaveSP); }, {semProtocolo}},
    };
    for (const Caso& caso : casos) {
        TProcNFe proc;
        proc.Versao = QStringLiteral("4.00");
        // A marker instead of an empty text, so that output cleared by a failed run can be told
        // from output left alone.
        proc.Gerador().ArquivoFormatoXML = QStringLiteral("antes");
        caso.preparar(proc);
        EXPECT_FALSE(proc.GerarXML());
        EXPECT_EQ(proc.Gerador().ListaDeAlertas, caso.alertas);
        EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, QStringLiteral("antes"));
    }
}

TEST(ProcNFe, AssignCopiesEverythingButTheGenerator)
{
    TProcNFe origem;
    origem.PathNFe = QStringLiteral("a");
    origem.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    origem.dhRecbto = QDateTime(QDate(2024, 5, 1), QTime(1, 2, 3));
    origem.cStat = 100;
    origem.cMsg = 5;
    origem.xMsg = QStringLiteral("m");
    origem.XML_prot = QStringLiteral("p");
    // Set only on the source: the copy must begin with a generator of its own that holds no text,
    // while the seven fields above carry over.
    origem.Gerador().ArquivoFormatoXML = QStringLiteral("g");
    TProcNFe copia(origem);
    EXPECT_EQ(copia.PathNFe, origem.PathNFe);
    EXPECT_EQ(copia.tpAmb, origem.tpAmb);
    EXPECT_EQ(copia.dhRecbto, origem.dhRecbto);
    EXPECT_EQ(copia.cStat, 100);
    EXPECT_EQ(copia.cMsg, 5);
    EXPECT_EQ(copia.xMsg, QStringLiteral("m"));
    EXPECT_EQ(copia.XML_prot, QStringLiteral("p"));
    EXPECT_EQ(copia.Gerador().ArquivoFormatoXML, QString());
}
