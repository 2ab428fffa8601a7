// The NF-e writer's document frame, header groups and item groups: golden documents byte for byte,
// schema validation, the key and its code, the alert list, and golden fragments of the special
// product groups.
//
// The tax, totals and closing groups have builders of their own; here a writer with fixed stand-in
// elements for them keeps these tests about the frame (and the documents schema-valid).
#include "NFeTestSupport.h"
#include "fiscal/model/NFeXmlReader.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Gtin.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tolv::fiscal;
using namespace tolv::fiscal::test;
using tolv::core::Currency;

namespace {

// ---- stand-ins for the groups built elsewhere -------------------------------------------------

// The item tax, totals and closing groups fixed; ISSQN, IBSCBS (when asked) and protNFe as markers
// that show where the frame puts them.
class EscritorComSubstitutos : public EscritorFechamentoFixo<EscritorImpostosFixos>
{
public:
    using EscritorFechamentoFixo::EscritorFechamentoFixo;

    // The marker is written as <marcador/> but comes out as <marcador></marcador>, so the expected
    // strings in the tax group test use the long form.
    TNoXml GerarDetImpostoISSQN(int) override
    {
        return Fragmento(*this, QStringLiteral("ISSQN"), QStringLiteral("<marcador/>"));
    }
    // A null node stands for no group at all. With the flag off, the golden documents keep to the
    // groups the fixed builders give, and the marker cannot get in the way of schema validation.
    TNoXml GerarDetImpostoIBSCBS(int) override
    {
        return marcarIBSCBS ? Fragmento(*this, QStringLiteral("IBSCBS"), QStringLiteral("<marcador/>")) : nullptr;
    }
    // The text is the word marcador and not the protocol number in the model, so the frame test
    // proves where the element stands and nothing about its contents.
    TNoXml GerarProtNFe() override
    {
        return Fragmento(*this, QStringLiteral("protNFe"), QStringLiteral("<infProt><nProt>marcador</nProt></infProt>"));
    }

    // Read while the document is being generated, so it has to be set between building the writer
    // and calling Gerar.
    bool marcarIBSCBS = false;
};

// ---- documents ----------------------------------------------------------------------------------

void PreencherItem(TDetCollectionItem& det, int nItem)
{
    // The base filling comes first and only the CFOP is then replaced, with a dotted form. The
    // schema takes digits only, so a document that validates also shows that the dot was dropped.
    PreencherItemBase(det, nItem);
    det.Prod.CFOP = QStringLiteral("5.102");
}

// A complete, valid NF-e 55 of one item (simplified-regime emitter, consumer recipient), its
// numbers written with their punctuation.
void PreencherNFe55(TNFe& nfe)
{
    PreencherCabecalhoNFe55(nfe);
    // An NFC-e does not keep this exit date: PreencherNFCe65 clears it again.
    nfe.Ide.dSaiEnt = DataHora(2025, 3, 10, 15, 0, 0);

    TEmit& emitente = nfe.Emit;
    // The key carries these same digits without punctuation, 11222333000181, at positions 6 to 19
    // counted from zero.
    emitente.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    emitente.xFant = QStringLiteral("LOJA EXEMPLO");
    emitente.EnderEmit.fone = QStringLiteral("(11) 3333-4444");
    emitente.IE = QStringLiteral("110.042.490.114");

    TDest& dest = nfe.Dest;
    // Eleven digits once the punctuation is gone, which makes it a CPF and not a CNPJ: the writer
    // picks the element from the number itself.
    dest.CNPJCPF = QStringLiteral("123.456.789-09");
    dest.EnderDest.xCpl = QStringLiteral("APTO 12");
    dest.Email = QStringLiteral("cliente@example.com");

    // Item number 1 is what the alert test looks for as <det nItem="1">.
    PreencherItem(nfe.Det.New(), 1);
}

// A valid NFC-e 65 of one item, in homologation, without an identified consumer.
void PreencherNFCe65(TNFe& nfe)
{
    // The consumer NF-e is the starting point and is then turned into an NFC-e. After TornarNFCe65
    // the recipient has no CPF or CNPJ left, which the recipient test relies on for its case
    // without a dest element.
    PreencherNFe55(nfe);
    TornarNFCe65(nfe);
    nfe.Ide.dSaiEnt = QDateTime();
    nfe.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    // 1058 is Brazil's country code. A foreign code here would make the recipient one abroad, as
    // the foreign recipient test shows with 2496.
    nfe.Dest.EnderDest.cPais = 1058;
}

// ---- helpers ------------------------------------------------------------------------------------

class NFeXmlWriterTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so this is constructed again before
    // every test body. The Amazonas test changes the global time zone setting and does not put it
    // back itself.
    FusoFixo fuso;
};

// Generates with the default options and drops the writer, so a test that needs the alerts, the
// key or an option builds its own. The model is taken by reference and keeps what generation
// writes into it, such as the key and the replaced names.
QString Gerar(TNFe& nfe)
{
    EscritorComSubstitutos w(nfe);
    return Gerar(w);
}

} // namespace

// ---- golden documents ------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTest, GoldenDocumentsByteForByteWithValidKeysNoAlertsAndSchemaValid)
{
    struct Caso
    {
        const char* fixture;
        // A plain function pointer is enough because these lambdas capture nothing. The alert
        // table below needs std::function, since one of its cases captures.
        void (*preencher)(TNFe&);
        QString chave;
    };
    const Caso casos[] = {
        {"escritor-nfe55-minima.xml", [](TNFe& n) { PreencherNFe55(n); }, kChave55},
        {"escritor-nfce65-minima.xml",
         [](TNFe& n) {
             PreencherNFCe65(n);
             // The QR code is filled apart from PreencherNFCe65, so the QR code test can put in
             // one of its own before this one.
             PreencherQRCode(n);
         },
         kChave65},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fixture);
        // A new model for each case, because generation changes the one it is given.
        TNFe nfe;
        c.preencher(nfe);
        // Must come before generation: the schema wants a signature, and with the default option
        // one is written only when the model already holds its values.
        Assinar(nfe);
        EscritorComSubstitutos w(nfe);
        const QString xml = Gerar(w);

        EXPECT_EQ(S(xml), S(LerFixture(QString::fromLatin1(c.fixture))));
        EXPECT_EQ(w.ChaveNFe(), c.chave);
        EXPECT_TRUE(tolv::toolkit::ValidarChaveAcesso(w.ChaveNFe()));
        // From here on the checks are on the model: generation leaves the prefixed key, the check
        // digit and the signature reference in it. A caller can read them after Gerar without
        // parsing the XML.
        EXPECT_EQ(nfe.infNFe.ID, QStringLiteral("NFe") + c.chave);
        // The check digit is the last of the key's 44 digits.
        EXPECT_EQ(nfe.Ide.cDV, c.chave.right(1).toInt());
        EXPECT_EQ(nfe.signature.URI, QStringLiteral("#NFe") + c.chave);
        EXPECT_EQ(w.ObterNomeArquivo(), c.chave + QStringLiteral("-nfe.xml"));
        EXPECT_EQ(S(w.ListaDeAlertas()), "");
        EXPECT_EQ(S(ErrosEsquema(xml)), "");

        // generating again gives the same text
        EXPECT_EQ(Gerar(w), xml);
    }
}

// ---- the alert list ----------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTest, BadDataGivesTheseAlertsAndTheDocumentIsStillWritten)
{
    const QString descGTIN = QStringLiteral("GTIN (Global Trade Item Number) do produto");
    const QString descGTINTrib = QStringLiteral("GTIN (Global Trade Item Number) da unidade tributável");
    // Weights 1 and 3 in turn over 789100031550 add up to 73, so the check digit that reaches 80
    // is 7. The 8 here makes the code invalid.
    const QString gtinErrado = QStringLiteral("7891000315508");
    struct Caso
    {
        const char* nome;
        // Receives the options as well as the model, because some checks run only when an option
        // asks for them.
        std::function<void(TNFe&, TNFeXmlWriterOptions&)> alterar;
        QStringList alertas;
    };
    // Each case changes one thing in a valid document and lists all the alerts expected from it.
    // For the municipality, 355030 gives 3+1+5+0+3+0 = 12 and so the digit 8: 3550308 is valid and
    // 3550309 is not.
    const Caso casos[] = {
        {"valid document", [](TNFe&, TNFeXmlWriterOptions&) {}, {}},
        {"empty emitter name", [](TNFe& n, TNFeXmlWriterOptions&) { n.Emit.xNome.clear(); },
         {Alerta("C03", "xNome", QStringLiteral("Razão social ou Nome"), kNenhum)}},
        {"municipality code with a wrong check digit",
         [](TNFe& n, TNFeXmlWriterOptions&) { n.Ide.cMunFG = 3550309; },
         {Alerta("B12", "cMunFG", QStringLiteral("Código do Município de Ocorrência do Fato Gerador"), kInvalido)}},
        {"unknown emitter UF", [](TNFe& n, TNFeXmlWriterOptions&) { n.Emit.EnderEmit.UF = QStringLiteral("XX"); },
         {Alerta("C12", "UF", QStringLiteral("Sigla da UF"), kInvalido)}},
        {"emitter IE checked only when asked",
         [](TNFe& n, TNFeXmlWriterOptions& o) {
             // The valid number of the base document ends in 4, so only the last check digit is
             // off. The same value comes back in the next case without the option and raises
             // nothing.
             n.Emit.IE = QStringLiteral("110.042.490.115");
             o.ValidarInscricoes = true;
         },
         {Alerta("C17", "IE", QStringLiteral("Inscrição Estadual do Emitente"), kInvalido)}},
        {"bad IE unchecked by default",
         [](TNFe& n, TNFeXmlWriterOptions&) { n.Emit.IE = QStringLiteral("110.042.490.115"); }, {}},
        {"referenced documents",
         [](TNFe& n, TNFeXmlWriterOptions&) {
             // The first 43 digits are kept and the check digit is overwritten with 0. The length
             // stays 44, so it is the digit that fails and not the shape of the key.
             n.Ide.NFref.New().refNFe = kChave55.left(43) + QLatin1Char('0');
             // A second, separate entry in the list, so the two kinds of reference are checked
             // independently within one document.
             TRefNF& nf = n.Ide.NFref.New().RefNF;
             nf.cUF = 35;
             // Year 25, month 13: four digits as the field wants, but no such month. With model 3
             // below it gives two alerts, while the state, CNPJ, series and number raise none.
             nf.AAMM = QStringLiteral("2513");
             nf.CNPJ = QStringLiteral("11222333000181");
             nf.modelo = 3;
             nf.serie = 1;
             nf.nNF = 10;
         },
         {Alerta("BA02", "refNFe", QStringLiteral("Chave de acesso da NF-e referenciada"), kInvalido),
          Alerta("BA05", "AAMM", QStringLiteral("Ano e Mês de emissão"), QStringLiteral("Periodo inválido")),
          Alerta("BA07", "mod", QStringLiteral("Modelo do Documento Fiscal"),
                 QStringLiteral("Modelo de documento inválido"))}},
        {"GTIN with a wrong check digit (SEM GTIN is never checked)",
         [&](TNFe& n, TNFeXmlWriterOptions&) {
             // The message expected for this field is whatever ValidarGTIN returns for the code,
             // so the test follows the toolkit's wording instead of holding a copy of it.
             n.Det[0].Prod.cEAN = gtinErrado;
             n.Det[0].Prod.cEANTrib = QStringLiteral("SEM GTIN");
         },
         {Alerta("I03", "cEAN", descGTIN, tolv::toolkit::ValidarGTIN(gtinErrado))}},
        {"empty GTIN before December 2018",
         [](TNFe& n, TNFeXmlWriterOptions&) { n.Ide.dEmi = DataHora(2018, 11, 30, 10); },
         {Alerta("I03", "cEAN", descGTIN, kNenhum), Alerta("I12", "cEANTrib", descGTINTrib, kNenhum)}},
        {"eleven parties allowed to download",
         [](TNFe& n, TNFeXmlWriterOptions&) {
             // One more than the maximum of 10. The alert is raised once for the whole list, not
             // for the entry that goes over.
             for (int i = 0; i < 11; ++i)
                 n.autXML.New().CNPJCPF = QStringLiteral("11222333000181");
         },
         {Alerta("G50", "autXML", QStringLiteral("Autorização para obter XML"),
                 QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 10"))}},
        {"no emission date (so no SEM GTIN either)",
         [](TNFe& n, TNFeXmlWriterOptions&) { n.Ide.dEmi = QDateTime(); },
         {Alerta("B09", "dhEmi", QStringLiteral("Data e hora de emissão do Documento Fiscal"), kNenhum),
          Alerta("I03", "cEAN", descGTIN, kNenhum), Alerta("I12", "cEANTrib", descGTINTrib, kNenhum)}},
        {"invalid RECOPI number",
         [](TNFe& n, TNFeXmlWriterOptions&) { n.Det[0].Prod.nRECOPI = QStringLiteral("12345678901234567890"); },
         {Alerta("LB01", "nRECOPI", QStringLiteral("Número do RECOPI"), kInvalido)}},
        {"recipient's SUFRAMA registration checked when asked",
         [](TNFe& n, TNFeXmlWriterOptions& o) {
             // Weights 9 down to 2 over 12345678 add up to 156, which leaves 2 when divided by 11,
             // so the check digit would be 9 and not 0.
             n.Dest.ISUF = QStringLiteral("123456780");
             // The same option turns on the check of the emitter's IE. The base document's IE
             // passes it, so the SUFRAMA number is the only thing reported.
             o.ValidarInscricoes = true;
         },
         {Alerta("E18", "ISUF", QStringLiteral("Inscrição na SUFRAMA"), kInvalido)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        PreencherNFe55(nfe);
        // The writer is built before the change is made, because the change needs its options. It
        // works on the caller's model, so what is altered afterwards still reaches the document.
        EscritorComSubstitutos w(nfe);
        c.alterar(nfe, w.Opcoes());
        const QString xml = Gerar(w);
        // The whole list is compared, in order: an extra alert fails the case as surely as a
        // missing one. The first row, a valid document with no alerts, is the baseline for the
        // others.
        EXPECT_EQ(S(w.ListaDeAlertas()), S(c.alertas));
        EXPECT_TRUE(xml.contains(QLatin1String("<det nItem=\"1\">")));
    }
}

// ---- document frame ----------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTest, ProtocolMakesNfeProcTheRootWithNFeThenProtNFe)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    // Signing before both generations lets the closing check below see </Signature></NFe> directly
    // followed by the protocol.
    Assinar(nfe);
    // Kept for the last check, which skips the opening NFe tag and looks for all the rest,
    // unchanged, inside nfeProc. The trim takes off any white space around the text, so the checks
    // on start and end can be exact.
    const QString semProtocolo = Gerar(nfe).trimmed();
    EXPECT_TRUE(semProtocolo.startsWith(QLatin1String("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe ")));

    // The protocol number alone switches the root from NFe to nfeProc. Nothing else in the model
    // changes between the two generations.
    nfe.procNFe.nProt = QStringLiteral("135250000000001");
    const QString xml = Gerar(nfe).trimmed();
    EXPECT_TRUE(xml.startsWith(QLatin1String("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                             "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe ")))
        << qPrintable(xml.left(200));
    EXPECT_TRUE(xml.endsWith(QLatin1String("</Signature></NFe><protNFe><infProt><nProt>marcador</nProt></infProt>"
                                           "</protNFe></nfeProc>")));
    // the NFe inside is the document without protocol
    EXPECT_TRUE(xml.contains(semProtocolo.mid(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">").size())));
}

// The local alias S stands for the enum and hides the text helper of the same name, so the
// comparisons in this test are made on plain values.
TEST_F(NFeXmlWriterTest, SignatureIsWrittenAsTheOptionSays)
{
    using S = TFiscalTagAssinatura;
    struct Caso
    {
        S opcao;
        bool assinada;
        bool escrita;
    };
    // Four options, each for an unsigned and a signed document. Only the last option drops a
    // signature that the model holds and writes one where there is none.
    const Caso casos[] = {
        {S::taSempre, false, true},           {S::taSempre, true, true},
        {S::taNunca, false, false},           {S::taNunca, true, false},
        {S::taSomenteSeAssinada, false, false}, {S::taSomenteSeAssinada, true, true},
        {S::taSomenteParaNaoAssinada, false, true}, {S::taSomenteParaNaoAssinada, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::Message() << int(c.opcao) << " assinada " << c.assinada);
        TNFe nfe;
        PreencherNFe55(nfe);
        if (c.assinada)
            Assinar(nfe);
        EscritorComSubstitutos w(nfe);
        // The option is read during generation, so it is set on the writer before Gerar.
        w.Opcoes().GerarTagAssinatura = c.opcao;
        const QString xml = Gerar(w);
        EXPECT_EQ(xml.contains(QLatin1String("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")), c.escrita);
        // The reference to the key is filled in only along with a written signature. In the other
        // cases it stays empty in the model, even when the document was signed.
        EXPECT_EQ(nfe.signature.URI, c.escrita ? QStringLiteral("#NFe") + kChave55 : QString());
    }

    // one value missing is not a signed document
    TNFe nfe;
    PreencherNFe55(nfe);
    Assinar(nfe);
    // The default option is in force here. With the certificate gone the other values do not count
    // as a signature, and the element is left out whole instead of being written in part.
    nfe.signature.X509Certificate.clear();
    EXPECT_FALSE(Gerar(nfe).contains(QLatin1String("<Signature")));
}

TEST_F(NFeXmlWriterTest, QrCodeOfVersionOneGoesInAsCdataLaterVersionsAsText)
{
    TNFe nfce;
    PreencherNFCe65(nfce);
    // The address has & between its parameters, which plain XML text would have to escape. Inside
    // CDATA they stand as they are, so the expected element holds v1 unchanged.
    const QString v1 = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?chNFe=") + kChave65 +
                       QStringLiteral("&nVersao=100&tpAmb=2&dhEmi=") + QString(50, QLatin1Char('a'));
    nfce.infNFeSupl.qrCode = v1;
    nfce.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    EXPECT_EQ(S(Trecho(Gerar(nfce), QStringLiteral("qrCode"))), S(QStringLiteral("<qrCode><![CDATA[") + v1 + QStringLiteral("]]></qrCode>")));

    // Replaces the first QR code with one of a later form. The expected text is the model's value
    // with no escaping, so that value must hold no character XML would escape.
    PreencherQRCode(nfce);
    EXPECT_EQ(S(Trecho(Gerar(nfce), QStringLiteral("qrCode"))), S(QStringLiteral("<qrCode>") + nfce.infNFeSupl.qrCode + QStringLiteral("</qrCode>")));

    // Without a QR code the whole supplementary group goes, not just this element. The
    // consultation address is not cleared here and does not keep the group alive.
    nfce.infNFeSupl.qrCode.clear();
    EXPECT_FALSE(Gerar(nfce).contains(QLatin1String("infNFeSupl")));
}

TEST_F(NFeXmlWriterTest, RecipientGroupByModelAndIdentification)
{
    // The dest column is used by the model 65 rows only. The model 55 row leaves it empty and is
    // checked apart, by how its element starts.
    struct Caso
    {
        const char* nome;
        int modelo;
        std::function<void(TDest&)> alterar;
        QString dest; // the expected dest element, "" for none
    };
    const QString homolog = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    const Caso casos[] = {
        {"NFC-e without consumer", 65, [](TDest&) {}, QString()},
        {"NFC-e with CPF", 65, [](TDest& d) { d.CNPJCPF = QStringLiteral("12345678909"); },
         QStringLiteral("<dest><CPF>12345678909</CPF><xNome>") + homolog +
             QStringLiteral("</xNome><indIEDest>9</indIEDest></dest>")},
        {"NFC-e to a foreigner", 65, [](TDest& d) { d.idEstrangeiro = QStringLiteral("AB123456"); },
         QStringLiteral("<dest><idEstrangeiro>AB123456</idEstrangeiro><xNome>") + homolog +
             QStringLiteral("</xNome><indIEDest>9</indIEDest></dest>")},
        // A buyer abroad with no document: the foreign identification empty, as the layout allows.
        {"NFC-e to UF EX", 65, [](TDest& d) { d.EnderDest.UF = QStringLiteral("EX"); },
         QStringLiteral("<dest><idEstrangeiro></idEstrangeiro><xNome>") + homolog +
             QStringLiteral("</xNome><indIEDest>9</indIEDest></dest>")},
        {"NF-e always has one", 55, [](TDest&) {}, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        // Every row starts from an NFC-e in homologation without an identified consumer, and the
        // model number is changed afterwards. That is why the fixed homologation name is expected
        // even where the row sets only a CPF.
        PreencherNFCe65(nfe);
        nfe.Ide.modelo = c.modelo;
        c.alterar(nfe.Dest);
        // Trecho gives an empty string when the element is not there, which is how the first row
        // asserts that dest is absent.
        const QString dest = Trecho(Gerar(nfe), QStringLiteral("dest"));
        // An NF-e must have a recipient, so one without identification gets a CNPJ of fourteen
        // zeros where an NFC-e would drop the group. Only the start is compared, since other
        // elements follow the name.
        if (c.modelo == 55)
            EXPECT_TRUE(dest.startsWith(QLatin1String("<dest><CNPJ>00000000000000</CNPJ><xNome>") + homolog))
                << qPrintable(dest);
        else
            EXPECT_EQ(S(dest), S(c.dest));
    }
}

TEST_F(NFeXmlWriterTest, ForeignRecipientIsWrittenAbroadWhateverTheModelHolds)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    TDest& d = nfe.Dest;
    // With neither CPF nor CNPJ, and no foreign document either, idEstrangeiro is written empty.
    d.CNPJCPF.clear();
    // The country code alone makes the recipient foreign. The São Paulo municipality and state set
    // below contradict it on purpose and must come out as 9999999, EXTERIOR and EX.
    d.EnderDest.cPais = 2496; // United States
    d.EnderDest.xPais = QStringLiteral("ESTADOS UNIDOS");
    d.EnderDest.cMun = 3550308;
    d.EnderDest.xMun = QStringLiteral("SAO PAULO");
    d.EnderDest.UF = QStringLiteral("SP");
    // A postal code of zero is left out of the address, not written as zeros.
    d.EnderDest.CEP = 0;
    d.indIEDest = TindIEDest::inNaoContribuinte;
    d.Email.clear();
    EscritorComSubstitutos w(nfe);
    const QString xml = Gerar(w);
    EXPECT_EQ(S(Trecho(xml, QStringLiteral("dest"))), S(QStringLiteral("<dest><idEstrangeiro></idEstrangeiro><xNome>CONSUMIDOR DE TESTE</xNome><enderDest>"
                             "<xLgr>AVENIDA PAULISTA</xLgr><nro>1000</nro><xCpl>APTO 12</xCpl>"
                             "<xBairro>BELA VISTA</xBairro><cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"
                             "<cPais>2496</cPais><xPais>ESTADOS UNIDOS</xPais></enderDest>"
                             "<indIEDest>9</indIEDest></dest>")));
    EXPECT_EQ(S(w.ListaDeAlertas()), "");
    // The first text was generated unsigned, enough for comparing the group. The schema needs the
    // signature, so the document is signed and generated again before it is validated.
    Assinar(nfe);
    EXPECT_EQ(S(ErrosEsquema(Gerar(nfe))), "");
}

TEST_F(NFeXmlWriterTest, HomologationRenamesTheRecipientOfBothModelsAndOnlyTheFirstNFCeItem)
{
    struct Caso
    {
        int modelo;
        QString primeiro;
    };
    const QString homologProd = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    // Both models get the fixed recipient name, but only the NFC-e has its product description
    // replaced, and only in the first item.
    for (const Caso& c : {Caso{55, QStringLiteral("CANETA AZUL")}, Caso{65, homologProd}}) {
        SCOPED_TRACE(c.modelo);
        TNFe nfe;
        PreencherNFe55(nfe);
        // Only the number is changed, without TornarNFCe65, so the NFC-e row still has an
        // identified consumer whose name can be replaced.
        nfe.Ide.modelo = c.modelo;
        nfe.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
        PreencherItem(nfe.Det.New(), 2);
        // The returned text is ignored: the checks are on the model, where generation overwrites
        // the names. A caller who wants the real ones back has to keep a copy.
        Gerar(nfe);
        EXPECT_EQ(nfe.Dest.xNome, QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
        EXPECT_EQ(nfe.Det[0].Prod.xProd, c.primeiro);
        EXPECT_EQ(nfe.Det[1].Prod.xProd, QStringLiteral("CANETA AZUL"));
    }
}

TEST_F(NFeXmlWriterTest, StateRegistrationsAreWrittenAsDigitsExceptIsento)
{
    // The exemption word is trimmed and put in capitals, while a number loses its punctuation.
    // Stripping everything to digits would turn ISENTO into an empty value.
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("110.042.490.114"), QStringLiteral("<IE>110042490114</IE>")},
        {QStringLiteral("ISENTO"), QStringLiteral("<IE>ISENTO</IE>")},
        {QStringLiteral(" isento "), QStringLiteral("<IE>ISENTO</IE>")},
    };
    for (const auto& [ie, escrito] : casos) {
        SCOPED_TRACE(qPrintable(ie));
        TNFe nfe;
        PreencherNFe55(nfe);
        nfe.Emit.IE = ie;
        nfe.Dest.IE = ie;
        // The recipient's registration depends on this indicator: the exempt one at the end of the
        // test makes the writer leave it out.
        nfe.Dest.indIEDest = TindIEDest::inContribuinte;
        const QString xml = Gerar(nfe);
        EXPECT_TRUE(Trecho(xml, QStringLiteral("emit")).contains(escrito));
        EXPECT_TRUE(Trecho(xml, QStringLiteral("dest")).contains(escrito));
    }

    // an exempt recipient never carries an IE
    TNFe nfe;
    PreencherNFe55(nfe);
    // A valid number is set so that its absence can come only from the indicator.
    nfe.Dest.IE = QStringLiteral("110042490114");
    nfe.Dest.indIEDest = TindIEDest::inIsento;
    EXPECT_FALSE(Trecho(Gerar(nfe), QStringLiteral("dest")).contains(QLatin1String("<IE>")));
}

TEST_F(NFeXmlWriterTest, ElevenAutXmlEntriesAreAllWritten)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    // The same person eleven times: repeated entries are neither merged nor cut off at the maximum
    // of 10. Going over it costs one alert and the document is still complete.
    for (int i = 0; i < 11; ++i)
        nfe.autXML.New().CNPJCPF = QStringLiteral("123.456.789-09");
    EscritorComSubstitutos w(nfe);
    const QString xml = Gerar(w);
    EXPECT_EQ(xml.count(QLatin1String("<autXML><CPF>12345678909</CPF></autXML>")), 11);
    EXPECT_EQ(w.ListaDeAlertas().size(), 1);
}

TEST_F(NFeXmlWriterTest, LayoutVersionChoosesTheDecimalFormatsAndTheGroupsWritten)
{
    using T = TFiscalTipoCampo;
    struct Caso
    {
        double versao;
        int modelo;
        T valor4ou2;
        T valor10ou4;
        QString vUnCom;
        bool pag;
    };
    // The 4-or-2 decimal format changes at 3.10 and the 10-or-4 one between 1.10 and 3.00, so 3.00
    // has a mixed pair. Payment is written for both models at 4.00, but at 3.10 only for the
    // NFC-e.
    const Caso casos[] = {
        {4.00, 55, T::tcDe4, T::tcDe10, QStringLiteral("<vUnCom>1.5000000000</vUnCom>"), true},
        {3.10, 55, T::tcDe4, T::tcDe10, QStringLiteral("<vUnCom>1.5000000000</vUnCom>"), false},
        {3.10, 65, T::tcDe4, T::tcDe10, QStringLiteral("<vUnCom>1.5000000000</vUnCom>"), true},
        {3.00, 55, T::tcDe2, T::tcDe10, QStringLiteral("<vUnCom>1.5000000000</vUnCom>"), false},
        {1.10, 55, T::tcDe2, T::tcDe4, QStringLiteral("<vUnCom>1.5000</vUnCom>"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.versao);
        TNFe nfe;
        PreencherNFe55(nfe);
        nfe.infNFe.Versao = c.versao;
        nfe.Ide.modelo = c.modelo;
        EscritorComSubstitutos w(nfe);
        const QString xml = Gerar(w);
        EXPECT_EQ(w.FormatoValor4ou2(), c.valor4ou2);
        EXPECT_EQ(w.FormatoValor10ou4(), c.valor10ou4);
        // Comparing doubles is exact here because 3.10 and 3.1 are the same literal value.
        EXPECT_EQ(w.Usar_tcDe4(), c.versao >= 3.1);
        EXPECT_TRUE(xml.contains(c.vUnCom));
        EXPECT_EQ(xml.contains(QLatin1String("<pag>")), c.pag);
        // Two fixed decimals, so the version 4.0 reads 4.00 and 1.1 reads 1.10 in the attribute.
        EXPECT_TRUE(xml.contains(QStringLiteral("versao=\"%1\"").arg(c.versao, 0, 'f', 2)));
    }
}

// ---- the access key ------------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTest, ZeroCodeDrawsOneThatStandsInTheKeyAndInTheModel)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    // Zero means no code has been chosen yet, so the writer draws one while it builds the key.
    nfe.Ide.cNF = 0;
    EscritorComSubstitutos w(nfe);
    const QString xml = Gerar(w);
    const QString chave = w.ChaveNFe();
    EXPECT_TRUE(tolv::toolkit::ValidarChaveAcesso(chave));
    EXPECT_NE(nfe.Ide.cNF, 0);
    // Key and model must agree: if the drawn code stayed in the key only, the cNF element would
    // contradict it and the next generation would draw another.
    EXPECT_EQ(nfe.Ide.cNF, tolv::toolkit::ExtrairCodigoNumericoChave(chave));
    // Padded to eight digits, the width it has in the key: a drawn 1234 would read 00001234.
    EXPECT_TRUE(xml.contains(QStringLiteral("<cNF>%1</cNF>").arg(nfe.Ide.cNF, 8, 10, QLatin1Char('0'))));
    // the drawn code is kept: generating again gives the same document
    EXPECT_EQ(Gerar(w), xml);
}

TEST_F(NFeXmlWriterTest, DocumentReadBackKeepsItsKeyEvenWithACodeOfZeros)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    // The other arguments repeat the base document's state, date, CNPJ, model, series and number,
    // so the key belongs to this document. The -2 gives a code of zeros, which the next line
    // confirms before anything is built on it.
    const QString chaveZero = tolv::toolkit::MontarChaveAcesso(35, nfe.Ide.dEmi, u"11222333000181", 55, 1, 123, 1, -2);
    // The key is 2 digits of state, 4 of year and month, 14 of CNPJ, 2 of model, 3 of series, 9 of
    // number and 1 of emission type, so the 8-digit code starts at 35.
    ASSERT_EQ(chaveZero.mid(35, 8), QStringLiteral("00000000"));
    nfe.infNFe.ID = QStringLiteral("NFe") + chaveZero;
    nfe.Ide.cNF = 0;
    EscritorComSubstitutos w(nfe);
    Gerar(w);
    // A key already in the model that fits the document wins over drawing a code, even though cNF
    // is 0. Otherwise reading a document and writing it again would change its identity.
    EXPECT_EQ(w.ChaveNFe(), chaveZero);
    EXPECT_EQ(nfe.Ide.cNF, 0);

    // the same key on a different document (a copy given a new number) is not kept
    nfe.Ide.nNF = 124;
    // The ID still holds the key for number 123, which no longer fits. The zero code then means
    // none chosen again, and a new one is drawn.
    Gerar(w);
    EXPECT_NE(w.ChaveNFe().mid(35, 8), QStringLiteral("00000000"));
    // The number takes nine digits from position 25, after state, month, CNPJ, model and series.
    EXPECT_EQ(w.ChaveNFe().mid(25, 9), QStringLiteral("000000124"));
    EXPECT_NE(nfe.Ide.cNF, 0);
}

TEST_F(NFeXmlWriterTest, IssuedByTheTaxAuthorityTheKeyCarriesTheAuthorityCnpj)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    TAvulsa& av = nfe.Avulsa;
    // With this group filled, its CNPJ takes the emitter's place in the key. The emit element
    // stays in the document, and avulsa is written between it and dest.
    av.CNPJ = QStringLiteral("46.377.222/0001-29");
    av.xOrgao = QStringLiteral("SEFAZ SP");
    av.matr = QStringLiteral("12345");
    av.xAgente = QStringLiteral("AGENTE FISCAL");
    av.UF = QStringLiteral("SP");
    av.repEmi = QStringLiteral("POSTO FISCAL");
    av.vDAR = Currency::fromDouble(12.5);
    EscritorComSubstitutos w(nfe);
    const QString xml = Gerar(w);
    EXPECT_EQ(w.ChaveNFe().mid(6, 14), QStringLiteral("46377222000129"));
    EXPECT_TRUE(xml.contains(QLatin1String("</emit><avulsa><CNPJ>46377222000129</CNPJ><xOrgao>SEFAZ SP</xOrgao>"
                                           "<matr>12345</matr><xAgente>AGENTE FISCAL</xAgente><UF>SP</UF>"
                                           "<vDAR>12.50</vDAR><repEmi>POSTO FISCAL</repEmi></avulsa><dest>")));
}

TEST_F(NFeXmlWriterTest, FileNameIsMadeOfAWellFormedKeyOnly)
{
    TNFe nfe;
    // The static form works on a model alone: nothing is generated, and the name is made from the
    // ID without its NFe prefix.
    nfe.infNFe.ID = QStringLiteral("NFe") + kChave55;
    EXPECT_EQ(TNFeXmlWriter::ObterNomeArquivo(nfe), kChave55 + QStringLiteral("-nfe.xml"));
    // No ID, a path after the prefix, and a key of only four digits. Each gives an empty name, so
    // a caller has to be ready for one.
    for (const QString& id : {QString(), QStringLiteral("NFe../../etc/passwd"), QStringLiteral("NFe3525")}) {
        nfe.infNFe.ID = id;
        EXPECT_EQ(S(TNFeXmlWriter::ObterNomeArquivo(nfe)), "") << qPrintable(id);
    }
}

TEST_F(NFeXmlWriterTest, AddressesAreCompletedAndStreetNumbersPaddedWhenAsked)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    nfe.Emit.EnderEmit.cMun = 0;              // looked up by name and UF
    // Padded to three digits with the option on, 7 becoming 007. Without it the second half of the
    // test gets the 7 back.
    nfe.Emit.EnderEmit.nro = QStringLiteral("7");
    nfe.Dest.EnderDest.xMun.clear();          // looked up by code, which also gives the UF
    nfe.Dest.EnderDest.UF.clear();
    nfe.Dest.EnderDest.cMun = 3304557;
    EscritorComSubstitutos w(nfe);
    // Has to be on before generation. The lookups then fill in the missing municipality data ahead
    // of the checks, which is why no alert is left for the code of 0.
    w.Opcoes().NormatizarMunicipios = true;
    w.Opcoes().AjustarTagNro = true;
    const QString xml = Gerar(w);
    EXPECT_TRUE(Trecho(xml, QStringLiteral("enderEmit"))
                    .contains(QLatin1String("<nro>007</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>")));
    // The city's name comes from the lookup table, in its spelling, and the state from the same
    // entry.
    EXPECT_TRUE(Trecho(xml, QStringLiteral("enderDest"))
                    .contains(QLatin1String("<cMun>3304557</cMun><xMun>Rio de Janeiro</xMun><UF>RJ</UF>")))
        << qPrintable(Trecho(xml, QStringLiteral("enderDest")));
    EXPECT_EQ(S(w.ListaDeAlertas()), "");

    // without the options the model's values go as they are
    TNFe nfe2;
    PreencherNFe55(nfe2);
    nfe2.Emit.EnderEmit.nro = QStringLiteral("7");
    // Without the lookup the zero is written at the full width of seven digits, and it is reported
    // as the single alert of this document.
    nfe2.Emit.EnderEmit.cMun = 0;
    EscritorComSubstitutos w2(nfe2);
    const QString xml2 = Gerar(w2);
    EXPECT_TRUE(Trecho(xml2, QStringLiteral("enderEmit")).contains(QLatin1String("<nro>7</nro>")));
    EXPECT_TRUE(Trecho(xml2, QStringLiteral("enderEmit")).contains(QLatin1String("<cMun>0000000</cMun>")));
    EXPECT_EQ(w2.ListaDeAlertas().size(), 1);
}

// ---- items ----------------------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTest, EmptyGtinBecomesSemGtinFromDecember2018AtLayout400)
{
    struct Caso
    {
        const char* nome;
        double versao;
        QDateTime emissao;
        QString cEAN;
    };
    // The comparison is strict: a document issued exactly at this instant keeps its empty GTIN,
    // and one a millisecond later gets the text.
    const QDateTime inicio = DataHora(2018, 12, 1);
    const Caso casos[] = {
        {"2 December 2018", 4.0, DataHora(2018, 12, 2), QStringLiteral("SEM GTIN")},
        {"30 November 2018", 4.0, DataHora(2018, 11, 30), QString()},
        {"the very instant", 4.0, inicio, QString()},
        {"one millisecond later", 4.0, inicio.addMSecs(1), QStringLiteral("SEM GTIN")},
        {"layout 3.10", 3.1, DataHora(2019, 1, 2), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        PreencherNFe55(nfe);
        nfe.infNFe.Versao = c.versao;
        nfe.Ide.dEmi = c.emissao;
        // Blanks count as empty. The taxable unit's code is left as the base item has it, so both
        // kinds of empty value are covered.
        nfe.Det[0].Prod.cEAN = QStringLiteral("  ");
        Gerar(nfe);
        // Read from the model, where the writer puts the replacement text. The trim is for the
        // cases that are not replaced, whose two blanks may still be there.
        EXPECT_EQ(nfe.Det[0].Prod.cEAN.trimmed(), c.cEAN);
        EXPECT_EQ(nfe.Det[0].Prod.cEANTrib.trimmed(), c.cEAN);
    }
}

TEST_F(NFeXmlWriterTest, TaxGroupsInsideImpostoFollowTheItemAndThePurpose)
{
    const QString icms = QStringLiteral("<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>");
    const QString pisCofins = QStringLiteral("<PIS><PISNT><CST>07</CST></PISNT></PIS>"
                                             "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>");
    const QString ibscbs = QStringLiteral("<IBSCBS><marcador></marcador></IBSCBS>");
    const QString issqn = QStringLiteral("<ISSQN><marcador></marcador></ISSQN>");
    const QString vTotTrib = QStringLiteral("<vTotTrib>1.23</vTotTrib>");
    struct Caso
    {
        const char* nome;
        double versao;
        std::function<void(TNFe&)> alterar;
        QString imposto;
    };
    // The order is the approximate tax total, then ICMS or ISSQN, then PIS, COFINS and IBSCBS. A
    // service swaps ICMS for ISSQN, while debit and credit notes keep only the total and IBSCBS,
    // unless the credit is for a return.
    const Caso casos[] = {
        {"goods", 4.0, [](TNFe&) {}, vTotTrib + icms + pisCofins + ibscbs},
        {"service by its situation", 4.0,
         [](TNFe& n) { n.Det[0].Imposto.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribNORMAL; },
         vTotTrib + issqn + pisCofins + ibscbs},
        {"service by its list item", 4.0, [](TNFe& n) { n.Det[0].Imposto.ISSQN.cListServ = QStringLiteral("14.01"); },
         vTotTrib + issqn + pisCofins + ibscbs},
        {"list item alone is no service at 3.00", 3.0,
         [](TNFe& n) { n.Det[0].Imposto.ISSQN.cListServ = QStringLiteral("14.01"); },
         vTotTrib + icms + pisCofins + ibscbs},
        {"debit note", 4.0, [](TNFe& n) { n.Ide.finNFe = TnfFinalidadeNFe::fnDebito; }, vTotTrib + ibscbs},
        {"credit note", 4.0, [](TNFe& n) { n.Ide.finNFe = TnfFinalidadeNFe::fnCredito; }, vTotTrib + ibscbs},
        {"credit note of a return", 4.0,
         [](TNFe& n) {
             // Both fields are needed: the purpose alone, as in the row before, drops ICMS, PIS
             // and COFINS, and the credit type of a return brings them back.
             n.Ide.finNFe = TnfFinalidadeNFe::fnCredito;
             n.Ide.tpNFCredito = TtpNFCredito::tcRetorno;
         },
         vTotTrib + icms + pisCofins + ibscbs},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        PreencherNFe55(nfe);
        nfe.infNFe.Versao = c.versao;
        nfe.Det[0].Imposto.vTotTrib = Currency::fromDouble(1.23);
        c.alterar(nfe);
        EscritorComSubstitutos w(nfe);
        // Off by default; without it the expected strings, which all end with the IBSCBS marker,
        // could not match.
        w.marcarIBSCBS = true;
        EXPECT_EQ(S(Trecho(Gerar(w), QStringLiteral("imposto"))), S(QStringLiteral("<imposto>") + c.imposto + QStringLiteral("</imposto>")));
    }
}

TEST_F(NFeXmlWriterTest, ItemTrailerCarriesAdditionalInformationAndItemValue)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    nfe.Det[0].infAdProd = QStringLiteral("Cor: azul");
    // A whole number in the model, written with two decimals as 3.00, after the additional
    // information and last in the item.
    nfe.Det[0].vItem = 3;
    const QString xml = Gerar(nfe);
    EXPECT_TRUE(xml.contains(QLatin1String("</imposto><infAdProd>Cor: azul</infAdProd><vItem>3.00</vItem></det>")));
}

// ---- special products: golden fragments, each in a schema-valid document -------------------------------

TEST_F(NFeXmlWriterTest, SpecialProductGroupsGoldenFragments)
{
    // The tag says which element is cut out of the finished document and compared with the
    // fragment. The preencher function gets only the product, so a case can change nothing else.
    struct Caso
    {
        const char* nome;
        const char* tag;
        std::function<void(TProd&)> preencher;
        QString fragmento;
    };
    const Caso casos[] = {
        {"import declaration with two additions", "DI",
         [](TProd& p) {
             p.CFOP = QStringLiteral("3102");
             TDICollectionItem& di = p.DI.New();
             di.nDi = QStringLiteral("2512345678");
             di.dDi = DataHora(2025, 2, 20);
             di.xLocDesemb = QStringLiteral("PORTO DE SANTOS");
             di.UFDesemb = QStringLiteral("SP");
             di.dDesemb = DataHora(2025, 2, 25);
             di.tpViaTransp = TnfTipoViaTransp::tvMaritima;
             di.vAFRMM = Currency::fromDouble(150.75);
             di.tpIntermedio = TnfTipoIntermedio::tiContaPropria;
             di.cExportador = QStringLiteral("EXP-001");
             // The first addition has a discount of 0.5, written as 0.50. The second leaves it at
             // zero and its vDescDI element disappears, so both forms are covered.
             TAdiCollectionItem& a1 = di.adi.New();
             a1.nAdicao = 1;
             a1.nSeqAdi = 1;
             a1.cFabricante = QStringLiteral("FAB-9");
             a1.vDescDI = Currency::fromDouble(0.5);
             TAdiCollectionItem& a2 = di.adi.New();
             a2.nAdicao = 1;
             a2.nSeqAdi = 2;
             a2.cFabricante = QStringLiteral("FAB-9");
         },
         QStringLiteral("<DI><nDI>2512345678</nDI><dDI>2025-02-20</dDI><xLocDesemb>PORTO DE SANTOS</xLocDesemb>"
                        "<UFDesemb>SP</UFDesemb><dDesemb>2025-02-25</dDesemb><tpViaTransp>1</tpViaTransp>"
                        "<vAFRMM>150.75</vAFRMM><tpIntermedio>1</tpIntermedio><cExportador>EXP-001</cExportador>"
                        "<adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>FAB-9</cFabricante>"
                        "<vDescDI>0.50</vDescDI></adi><adi><nAdicao>1</nAdicao><nSeqAdic>2</nSeqAdic>"
                        "<cFabricante>FAB-9</cFabricante></adi></DI>")},
        {"batch traceability", "rastro",
         [](TProd& p) {
             TRastroCollectionItem& r = p.rastro.New();
             r.nLote = QStringLiteral("L2025-07");
             // Batch quantities have three decimals, so 12.5 becomes 12.500. The two dates below
             // are written without a time.
             r.qLote = Currency::fromDouble(12.5);
             r.dFab = DataHora(2025, 1, 5);
             r.dVal = DataHora(2026, 1, 5);
             r.cAgreg = QStringLiteral("AG1");
         },
         QStringLiteral("<rastro><nLote>L2025-07</nLote><qLote>12.500</qLote><dFab>2025-01-05</dFab>"
                        "<dVal>2026-01-05</dVal><cAgreg>AG1</cAgreg></rastro>")},
        {"new vehicle", "veicProd",
         [](TProd& p) {
             // A single record inside the product, not a list, so there is no New call as for
             // batches, medicines and weapons.
             TveicProd& v = p.veicProd;
             v.tpOP = TnfTipoOperacao::toVendaConcessionaria;
             v.chassi = QStringLiteral("9BWZZZ377VT004251");
             v.cCor = QStringLiteral("1");
             v.xCor = QStringLiteral("BRANCO");
             v.pot = QStringLiteral("110");
             v.Cilin = QStringLiteral("1600");
             v.pesoL = QStringLiteral("1100");
             v.pesoB = QStringLiteral("1500");
             v.nSerie = QStringLiteral("123456789");
             v.tpComb = QStringLiteral("16");
             v.nMotor = QStringLiteral("MOT123");
             v.CMT = QStringLiteral("1.6");
             v.dist = QStringLiteral("2600");
             v.anoMod = 2025;
             v.anoFab = 2024;
             v.tpPint = QStringLiteral("S");
             v.tpVeic = 6;
             v.espVeic = 1;
             v.VIN = QStringLiteral("N");
             v.condVeic = TnfCondicaoVeiculo::cvAcabado;
             v.cMod = QStringLiteral("123456");
             v.cCorDENATRAN = QStringLiteral("11");
             v.lota = 5;
             // Zero is a real value for this field and is written as 0, unlike the amounts
             // elsewhere that vanish when they are zero.
             v.tpRest = 0;
         },
         QStringLiteral("<veicProd><tpOp>1</tpOp><chassi>9BWZZZ377VT004251</chassi><cCor>1</cCor>"
                        "<xCor>BRANCO</xCor><pot>110</pot><cilin>1600</cilin><pesoL>1100</pesoL>"
                        "<pesoB>1500</pesoB><nSerie>123456789</nSerie><tpComb>16</tpComb><nMotor>MOT123</nMotor>"
                        "<CMT>1.6</CMT><dist>2600</dist><anoMod>2025</anoMod><anoFab>2024</anoFab>"
                        "<tpPint>S</tpPint><tpVeic>6</tpVeic><espVeic>1</espVeic><VIN>N</VIN>"
                        "<condVeic>1</condVeic><cMod>123456</cMod><cCorDENATRAN>11</cCorDENATRAN><lota>5</lota>"
                        "<tpRest>0</tpRest></veicProd>")},
        {"medicine", "med",
         [](TProd& p) {
             TMedCollectionItem& m = p.med.New();
             m.cProdANVISA = QStringLiteral("1234567890123");
             m.vPMC = Currency::fromDouble(45.9);
         },
         QStringLiteral("<med><cProdANVISA>1234567890123</cProdANVISA><vPMC>45.90</vPMC></med>")},
        {"weapon", "arma",
         [](TProd& p) {
             TArmaCollectionItem& a = p.arma.New();
             a.tpArma = TnfTipoArma::taUsoRestrito;
             a.nSerie = QStringLiteral("SER123");
             a.nCano = QStringLiteral("CAN456");
             a.descr = QStringLiteral("PISTOLA CALIBRE .380");
         },
         QStringLiteral("<arma><tpArma>1</tpArma><nSerie>SER123</nSerie><nCano>CAN456</nCano>"
                        "<descr>PISTOLA CALIBRE .380</descr></arma>")},
        {"liquefied petroleum gas, pure", "comb",
         [](TProd& p) {
             TComb& c = p.comb;
             c.cProdANP = 210203001;
             c.descANP = QStringLiteral("GLP");
             // At exactly 100 the share is written with two decimals, 100.00, whereas 60.5 in the
             // next case has four. The two natural gas shares are not set here and still appear,
             // as 0.0000.
             c.pGLP = 100;
             c.vPart = Currency::fromDouble(120.0);
             c.UFcons = QStringLiteral("SP");
         },
         QStringLiteral("<comb><cProdANP>210203001</cProdANP><descANP>GLP</descANP><pGLP>100.00</pGLP>"
                        "<pGNn>0.0000</pGNn><pGNi>0.0000</pGNi><vPart>120.00</vPart><UFCons>SP</UFCons></comb>")},
        {"liquefied petroleum gas, blended, at the pump", "comb",
         [](TProd& p) {
             TComb& c = p.comb;
             c.cProdANP = 210203001;
             c.descANP = QStringLiteral("GLP");
             // The two shares add up to 100: 60.5 + 39.5. The third, left at zero, is written all
             // the same, while vPart, also zero, is left out.
             c.pGLP = Currency::fromDouble(60.5);
             c.pGNn = Currency::fromDouble(39.5);
             c.UFcons = QStringLiteral("SP");
             // The amounts agree with one another: 10 units at 0.1 each make the 1.00 of vCIDE.
             c.CIDE.qBCProd = 10;
             c.CIDE.vAliqProd = Currency::fromDouble(0.1);
             c.CIDE.vCIDE = 1;
             c.encerrante.nBico = 3;
             c.encerrante.nTanque = 1;
             // The pump readings have three decimals and differ by 10, the same quantity as in the
             // CIDE group.
             c.encerrante.vEncIni = Currency::fromDouble(1000.5);
             c.encerrante.vEncFin = Currency::fromDouble(1010.5);
             TorigCombCollectionItem& o = c.origComb.New();
             o.indImport = TindImport::iiNacional;
             o.cUFOrig = 35;
             o.pOrig = 100;
         },
         QStringLiteral("<comb><cProdANP>210203001</cProdANP><descANP>GLP</descANP><pGLP>60.5000</pGLP>"
                        "<pGNn>39.5000</pGNn><pGNi>0.0000</pGNi><UFCons>SP</UFCons><CIDE><qBCProd>10.0000</qBCProd>"
                        "<vAliqProd>0.1000</vAliqProd><vCIDE>1.00</vCIDE></CIDE><encerrante><nBico>3</nBico>"
                        "<nTanque>1</nTanque><vEncIni>1000.500</vEncIni><vEncFin>1010.500</vEncFin></encerrante>"
                        "<origComb><indImport>0</indImport><cUFOrig>35</cUFOrig><pOrig>100.0000</pOrig></origComb>"
                        "</comb>")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        PreencherNFe55(nfe);
        c.preencher(nfe.Det[0].Prod);
        // Each fragment is also validated within its whole document, and the schema wants that
        // document signed.
        Assinar(nfe);
        EscritorComSubstitutos w(nfe);
        const QString xml = Gerar(w);
        EXPECT_EQ(S(Trecho(xml, QString::fromLatin1(c.tag))), S(c.fragmento));
        EXPECT_EQ(S(w.ListaDeAlertas()), "");
        EXPECT_EQ(S(ErrosEsquema(xml)), "");
    }
}

TEST_F(NFeXmlWriterTest, TwoMedicinesAtLayout400AreBothWrittenWithOneAlert)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    // Layout 4.00 allows one medicine group per item. The second is reported but not dropped, so
    // the data in the document stays complete.
    for (int i = 0; i < 2; ++i) {
        TMedCollectionItem& m = nfe.Det[0].Prod.med.New();
        m.cProdANVISA = QStringLiteral("1234567890123");
        m.vPMC = 10;
    }
    EscritorComSubstitutos w(nfe);
    EXPECT_EQ(Gerar(w).count(QLatin1String("<med>")), 2);
    EXPECT_EQ(w.ListaDeAlertas(),
              QStringList{Alerta("K01", "med", QStringLiteral("Detalhamento de Medicamentos"),
                                 QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 1"))});
}

TEST_F(NFeXmlWriterTest, VehicleAtLayout110UsesTheOldTags)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    nfe.infNFe.Versao = 1.10;
    TveicProd& v = nfe.Det[0].Prod.veicProd;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.Cilin = QStringLiteral("1600");
    v.CMT = QStringLiteral("1.6");
    // Filled in on purpose: its absence from the output then comes from the layout and not from an
    // empty value.
    v.cCorDENATRAN = QStringLiteral("11");
    const QString veic = Trecho(Gerar(nfe), QStringLiteral("veicProd"));
    // The same two model fields are written as cilin and CMT at layout 4.00, as the vehicle
    // fragment above shows.
    EXPECT_TRUE(veic.contains(QLatin1String("<CM3>1600</CM3>")));
    EXPECT_TRUE(veic.contains(QLatin1String("<CMKG>1.6</CMKG>")));
    EXPECT_FALSE(veic.contains(QLatin1String("cilin")));
    EXPECT_FALSE(veic.contains(QLatin1String("cCorDENATRAN")));
    EXPECT_FALSE(veic.contains(QLatin1String("lota")));
    EXPECT_FALSE(veic.contains(QLatin1String("tpRest")));
}

TEST_F(NFeXmlWriterTest, GenerationWithoutAFixedOffsetUsesTheSettingOfTheDocumentUF)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    // State, emitter address and both municipality codes move together, since the first two digits
    // of a municipality code are those of its state, here 13.
    nfe.Ide.cUF = 13; // Amazonas, four hours behind UTC
    nfe.Emit.EnderEmit.UF = QStringLiteral("AM");
    nfe.Emit.EnderEmit.cMun = 1302603;
    nfe.Emit.EnderEmit.xMun = QStringLiteral("MANAUS");
    nfe.Ide.cMunFG = 1302603;
    // Replaces the setting the fixture made, so it has to come after the fixture is built and
    // before Gerar. In this mode the offset written with dhEmi follows the state of the document.
    tolv::toolkit::DefinirFusoHorarioGlobal({tolv::toolkit::ModoFusoHorario::tzUF, QString()});
    EXPECT_TRUE(Gerar(nfe).contains(QLatin1String("<dhEmi>2025-03-10T13:30:00-04:00</dhEmi>")));
}

// A control character typed into a description (a backspace from a scanner, say) never reaches
// the document, with accent stripping on or off: the document is read back and the schema takes it.
TEST_F(NFeXmlWriterTest, ControlCharactersInTextNeverReachTheDocument)
{
    for (const bool retirarAcentos : {true, false}) {
        SCOPED_TRACE(retirarAcentos ? "accents stripped" : "accents kept");
        TNFe nfe;
        PreencherNFe55(nfe);
        // The \b is character 8. Written as \x08 it would take in the A of AZUL as one more hex
        // digit and become a different character.
        nfe.Det[0].Prod.xProd = QStringLiteral("CANETA\bAZUL\x01");
        Assinar(nfe);
        EscritorComSubstitutos w(nfe);
        // Stripping accents could remove these characters on its own, so the run with it off
        // proves that they are removed independently of it.
        w.Opcoes().RetirarAcentos = retirarAcentos;
        const QString xml = Gerar(w);
        EXPECT_FALSE(xml.contains(QChar(8)));
        // Both characters are dropped with nothing put in their place, so the two words run
        // together. The exact match also covers the character 1, which the check before it does
        // not look for.
        EXPECT_TRUE(xml.contains(QStringLiteral("<xProd>CANETAAZUL</xProd>")));
        EXPECT_EQ(S(ErrosEsquema(xml)), "");

        TNFe lida;
        TNFeXmlReader leitor(&lida);
        leitor.SetArquivo(xml);
        // An assertion and not an expectation: if the reader throws, the item read on the next
        // line may not exist, and the test has to stop here.
        ASSERT_NO_THROW(leitor.LerXml());
        EXPECT_EQ(lida.Det[0].Prod.xProd, QStringLiteral("CANETAAZUL"));
    }
}
