/*
 * Checks what the component answers from its own tables, settings and links, without sending
 * anything to SEFAZ. The first test calls static functions alone; the others build components, and
 * those that depend on model, state or environment go through preparar first. Schema files and
 * service addresses are looked up after instalarSchemas has filled the test's folder. The printing
 * tests rely on DANFeTeste, which records its calls, and on the rule that component and printout
 * point at each other, so a change or destruction on one side must clear the other.
 */
#include "NFeComponenteSupport.h"

namespace tolv::fiscal::test {
namespace {

TEST(FiscalNFeTabelas, AutorizacaoSchemasECodigos)
{
    // The answer depends on version, model and code together: with code 13, version 3.10 is
    // refused for moNFCe but accepted for moNFe, and moNFCe is accepted from 4.00.
    EXPECT_FALSE(TFiscalNFe::EhAutorizacao(TnfVersaoDF::ve310, TnfModeloDF::moNFCe, 13));
    EXPECT_TRUE(TFiscalNFe::EhAutorizacao(TnfVersaoDF::ve400, TnfModeloDF::moNFCe, 13));
    EXPECT_FALSE(TFiscalNFe::EhAutorizacao(TnfVersaoDF::ve300, TnfModeloDF::moNFe, 35));
    EXPECT_TRUE(TFiscalNFe::EhAutorizacao(TnfVersaoDF::ve310, TnfModeloDF::moNFe, 13));

    struct Caso
    {
        const char* xml;
        TSchemaNFe schema;
    };
    // The event number is read with the spaces around it ignored. The root element decides first:
    // a tpEvento inside an NFe does not make it an event. An unknown root falls back to schNfe.
    const Caso casos[] = {
        {"<evento><infEvento><tpEvento>110110</tpEvento></infEvento></evento>", TSchemaNFe::schEnvCCe},
        {"<evento><infEvento><tpEvento> 110111 </tpEvento></infEvento></evento>", TSchemaNFe::schEnvEventoCancNFe},
        {"<evento><infEvento><tpEvento>210240</tpEvento></infEvento></evento>", TSchemaNFe::schEnvConfRecebto},
        {"<evento><infEvento><tpEvento>110140</tpEvento></infEvento></evento>", TSchemaNFe::schEnvEPEC},
        {"<NFe><infNFe Id=\"x\"><tpEvento>110111</tpEvento></infNFe></NFe>", TSchemaNFe::schNfe},
        {"<inutNFe><infInut/></inutNFe>", TSchemaNFe::schInutNFe},
        {"<outro/>", TSchemaNFe::schNfe},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TFiscalNFe::IdentificaSchema(QString::fromLatin1(c.xml)), c.schema) << c.xml;

    EXPECT_TRUE(TFiscalNFe::CstatConfirmada(150));
    // 101 counts as cancelled just below, so it must not count as confirmed as well.
    EXPECT_FALSE(TFiscalNFe::CstatConfirmada(101));
    for (int c : {101, 135, 151, 155})
        EXPECT_TRUE(TFiscalNFe::CstatCancelada(c)) << c;
    EXPECT_FALSE(TFiscalNFe::CstatCancelada(100));
}

TEST_F(NFeComponenteTest, NomesDeSchemaEServicos)
{
    TFiscalNFe nfe;
    preparar(nfe, TnfModeloDF::moNFCe);
    EXPECT_EQ(nfe.GetNomeModeloDFe(), QStringLiteral("NFCe"));
    EXPECT_EQ(nfe.NomeServicoToNomeSchema(QStringLiteral("NfeAutorizacao")), QStringLiteral("Nfe"));
    EXPECT_EQ(nfe.NomeServicoToNomeSchema(QStringLiteral("RecepcaoEvento")), QStringLiteral("envEvento"));
    // A service without a schema gives an empty name, not an error.
    EXPECT_EQ(nfe.NomeServicoToNomeSchema(QStringLiteral("URL-QRCode")), QString());

    // The model enters the name for EPEC but not for the correction letter, though the component
    // is set to NFCe in both calls. Version 1.0 is written as 1.00, and version 0 gives no name.
    EXPECT_TRUE(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.0).endsWith(QStringLiteral("/e110140NFCe_v1.00.xsd")));
    EXPECT_TRUE(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schEnvCCe, 1.0).endsWith(QStringLiteral("/e110110_v1.00.xsd")));
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schEnvCCe, 0), QString());

    // The event names above came out while the folder had no files yet; from here on it holds the
    // installed ones.
    instalarSchemas();
    EXPECT_EQ(QFileInfo(nfe.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.0)).fileName(), QStringLiteral("nfe_v4.00.xsd"));
    EXPECT_EQ(nfe.GerarNomeArqSchema(TLayOut::LayNFeURLQRCode, 4.0), QString());
}

TEST_F(NFeComponenteTest, EnderecoDoServicoPelaFormaDeEmissao)
{
    instalarSchemas();
    TFiscalNFe nfe;
    preparar(nfe);
    // Has to come after preparar, which selects homologation.
    nfe.Configuracoes().WebServices().Ambiente = TFiscalTipoAmbiente::taProducao;
    double versao = 0;
    QString url;
    nfe.LerServicoDeParams(TLayOut::LayNfeAutorizacao, versao, url);
    EXPECT_EQ(url, QStringLiteral("https://nfe.fazenda.sp.gov.br/ws/nfeautorizacao4.asmx"));

    // The state stays SP; changing the emission form alone moves the address from the state's
    // service to the national virtual SEFAZ.
    nfe.Configuracoes().Geral().setFormaEmissao(TFiscalTipoEmissao::teSVCAN);
    nfe.LerServicoDeParams(TLayOut::LayNfeAutorizacao, versao, url);
    EXPECT_EQ(url, QStringLiteral("https://www.sefazvirtual.fazenda.gov.br/NFeAutorizacao4/NFeAutorizacao4.asmx"));
    EXPECT_DOUBLE_EQ(versao, 4.0);
    EXPECT_EQ(nfe.LerVersaoDeParams(TLayOut::LayNfeStatusServico), QStringLiteral("4.00"));
}

TEST_F(NFeComponenteTest, ChaveDeContingencia)
{
    TFiscalNFe nfe;
    TNFe doc;
    doc.Ide.tpNF = TTipoNFe::tnSaida;
    doc.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
    doc.Ide.dEmi = QDateTime(QDate(2025, 3, 5), QTime(10, 0), QTimeZone(-3 * 3600));
    doc.Total.ICMSTot.vNF = tolv::core::Currency::parse(QStringLiteral("1234.56"));

    // A foreign recipient gives 99 as the state and fourteen zeros for the CNPJ; the letters of
    // idEstrangeiro stay out of the key.
    doc.Dest.EnderDest.UF = QStringLiteral("EX");
    doc.Dest.idEstrangeiro = QStringLiteral("A123");
    EXPECT_EQ(nfe.GerarChaveContingencia(doc), QStringLiteral("992000000000000000000000012345622050"));

    // The recipient's CNPJ as a screen stores it: its punctuation does not enter the key.
    doc.Dest.EnderDest.UF = QStringLiteral("SP");
    doc.Dest.EnderDest.cMun = 3550308;
    doc.Dest.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    doc.Total.ICMSTot.vICMS = tolv::core::Currency::parse(QStringLiteral("10.00"));
    const QString chave = nfe.GerarChaveContingencia(doc);
    // Reads as 35, 2 for the emission form, the CNPJ, 1234.56 as 00000000123456, 1 for ICMS
    // present, 2 for no ICMS-ST, day 05 and check digit 9. The digits before it, weighted 2 to 9
    // from the right, add up to 321; 321 mod 11 is 2, and 11 - 2 is 9.
    EXPECT_EQ(chave, QStringLiteral("352112223330001810000000012345612059"));
    EXPECT_EQ(chave.size(), 36);

    doc.Ide.tpEmis = TFiscalTipoEmissao::teNormal;
    // mid(2, 1) is the digit right after the two of the state: 0 for normal emission, where the
    // contingency form gave 2.
    EXPECT_EQ(nfe.GerarChaveContingencia(doc).mid(2, 1), QStringLiteral("0"));
}

TEST_F(NFeComponenteTest, LigacaoComOImpressoNosDoisSentidos)
{
    TFiscalNFe nfe;
    TFiscalNFe outro;
    // Held by pointer so that the test can destroy it while it is still linked.
    auto danfe = std::make_unique<DANFeTeste>();

    nfe.setDANFE(danfe.get());
    EXPECT_EQ(danfe->FiscalNFe(), &nfe);
    // A new document takes its print type from the linked printout.
    EXPECT_EQ(nfe.NotasFiscais().Add().NFe().Ide.tpImp, TFiscalTipoImpressao::tiNFCe);

    danfe->setFiscalNFe(&outro); // moving the printout unlinks the first component
    EXPECT_EQ(outro.DANFE(), danfe.get());
    EXPECT_EQ(nfe.DANFE(), nullptr);

    DANFeTeste segundo;
    outro.setDANFE(&segundo);
    EXPECT_EQ(danfe->FiscalNFe(), nullptr);
    EXPECT_EQ(segundo.FiscalNFe(), &outro);

    // Linking the first printout again must release segundo, which is checked further down.
    outro.setDANFE(danfe.get());
    danfe.reset(); // a destroyed printout is never called
    EXPECT_EQ(outro.DANFE(), nullptr);
    EXPECT_EQ(erroDe([&] { outro.NotasFiscais().Imprimir(); }), QStringLiteral("Componente DANFE não associado."));
    EXPECT_EQ(erroDe([&] { outro.ImprimirEvento(); }), QStringLiteral("Componente DANFE não associado."));
    EXPECT_EQ(segundo.FiscalNFe(), nullptr);

    {
        // Lives just for this block, so its destructor runs while segundo still points at it.
        TFiscalNFe passageiro;
        segundo.setFiscalNFe(&passageiro);
        EXPECT_EQ(passageiro.DANFE(), &segundo);
    }
    EXPECT_EQ(segundo.FiscalNFe(), nullptr); // nor is a destroyed component
}

TEST_F(NFeComponenteTest, ImpressaoDaListaEDoDocumento)
{
    TFiscalNFe nfe;
    preparar(nfe, TnfModeloDF::moNFCe);
    NotaFiscal& primeira = carregar(nfe, "escritor-nfce65-minima.xml");
    // primeira is still used after this second Add, so adding a document must not move the earlier
    // ones.
    NotaFiscal& segunda = carregar(nfe, "escritor-nfce65-minima.xml");
    // The message names DANFCe because the model is NFCe.
    EXPECT_EQ(erroDe([&] { segunda.Imprimir(); }), QStringLiteral("Componente DANFCe não associado."));

    DANFeTeste danfe;
    nfe.setDANFE(&danfe);
    // Printing the list is one call with a null document, not one call per document; printing a
    // single document passes that document.
    nfe.NotasFiscais().Imprimir();
    segunda.ImprimirPDF();
    // The zero-based position of segunda in the list.
    EXPECT_EQ(danfe.IndexImpressaoIndividual, 1);
    primeira.Imprimir();
    EXPECT_EQ(danfe.chamadas, (QStringList{QStringLiteral("DANFE"), QStringLiteral("PDF"), QStringLiteral("DANFE")}));
    EXPECT_EQ(danfe.documentos, (QList<const TNFe*>{nullptr, &segunda.NFe(), &primeira.NFe()}));
}

TEST_F(NFeComponenteTest, StatusDoEnvioDeEmail)
{
    TFiscalNFe nfe;
    QList<TStatusFiscalNFe> vistos;
    nfe.OnStatusChange = [&](TFiscalDFe& d) { vistos << static_cast<TFiscalNFe&>(d).Status(); };
    // The sending fails, yet the status has to return to idle: both changes are seen despite the
    // exception.
    EXPECT_THROW(nfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("x")), EFiscalDFeException);
    EXPECT_EQ(vistos, (QList<TStatusFiscalNFe>{TStatusFiscalNFe::stNFeEmail, TStatusFiscalNFe::stIdle}));
    nfe.SetStatus(TStatusFiscalNFe::stIdle);
    EXPECT_EQ(vistos.size(), 2); // no change, no call
}

} // namespace
} // namespace tolv::fiscal::test
