/*
 * Takes NF-e and NFC-e documents through signing, validation, loading, file naming and mailing,
 * and checks both the returned values and the state left behind. Each test builds its own
 * TFiscalNFe, prepares it and works on the documents in its list, mostly loaded by carregar. The
 * signing tests depend on order: schemas are installed first, and a document is signed before it
 * is validated. Expected failures are caught as text through erroDe, so the exact wording of those
 * messages is part of what is checked.
 */
#include "NFeComponenteSupport.h"

#include "platform/net/DIVuZize.h"
#include "support/SmtpSink.h"

#include <QBuffer>

namespace tolv::fiscal::test {
namespace {

// The 44 digits read as state 35, year and month 2503, CNPJ 11222333000181, model 55, series 001,
// number 000000123, emission type 1, code 10203040 and check digit 6. Tests that compare file
// names or signature references break if the fixture's key changes without this constant.
const QString kChaveNFe = QStringLiteral("35250311222333000181550010000001231102030406");
const QString kCRLF = QStringLiteral("\r\n");

// ---- Signing and validation ---------------------------------------------------------------------

TEST_F(NFeComponenteTest, NFeAssinadaValidaEConferida)
{
    instalarSchemas();
    TFiscalNFe nfe;
    preparar(nfe);
    NotaFiscal& nota = carregar(nfe, "escritor-nfe55-minima.xml");
    nfe.NotasFiscais().Assinar();
    nfe.NotasFiscais().Validar();

    const QString xml = nota.XMLAssinado();
    // Signing has to replace the original text too, because XMLOriginal is the text that the mail
    // test finds attached.
    EXPECT_EQ(nota.XMLOriginal(), xml);
    // The space after the name matters: without it the count would also take in SignatureValue and
    // SignatureMethod.
    EXPECT_EQ(ocorrencias(xml, QStringLiteral("<Signature ")), 1);
    // The object's signature fields must agree with the text, since the QR code code reads
    // DigestValue from the object and not from the XML.
    const TSignature& assinatura = nota.NFe().signature;
    EXPECT_EQ(assinatura.URI, QStringLiteral("#NFe") + kChaveNFe);
    EXPECT_EQ(assinatura.DigestValue, valorDe(xml, QStringLiteral("DigestValue")));
    EXPECT_EQ(assinatura.SignatureValue, valorDe(xml, QStringLiteral("SignatureValue")));
    EXPECT_EQ(assinatura.X509Certificate.toLatin1(), pki().derBase64(Titular::Empresa));
    // On failure the message carries ErroValidacao, so the reason for a rejected signature shows
    // in the test output. The list version below hands its reason back through the erros argument
    // instead.
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao().toStdString();
    QString erros;
    EXPECT_TRUE(nfe.NotasFiscais().VerificarAssinatura(erros)) << erros.toStdString();
    EXPECT_TRUE(xmlsecAceita(xml));

    // Saved in the NF-e folder of the settings under its key.
    const QString arquivo = nota.CalcularNomeArquivoCompleto();
    // Nothing in this test asks for a save, so the file must have been written while signing and
    // validating. The comparison is byte for byte in UTF-8, so an added byte order mark would fail
    // it.
    EXPECT_EQ(ler(arquivo), xml.toUtf8());
}

TEST_F(NFeComponenteTest, NFCeComQRCodeAntesDaAssinatura)
{
    instalarSchemas();
    TFiscalNFe nfe;
    preparar(nfe, TnfModeloDF::moNFCe);
    // Switches off the saving that the previous test relies on; this one reads the document in
    // memory only.
    nfe.Configuracoes().Arquivos().Salvar = false;
    NotaFiscal& nota = carregar(nfe, "escritor-nfce65-minima.xml");
    nota.Assinar();
    nota.Validar();

    const QString xml = nota.XMLAssinado();
    const QString qrCode = nota.NFe().infNFeSupl.qrCode;
    // After p= come the key, QR version 2, environment 2 and the CSC identifier 1, separated by
    // bars. The hash that follows is checked separately further down.
    EXPECT_TRUE(qrCode.startsWith(QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") +
                                  kChaveNFCe + QStringLiteral("|2|2|1|")))
        << qrCode.toStdString();
    EXPECT_EQ(nota.NFe().infNFeSupl.urlChave,
              QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
    // The hash can be a constant because, for a document issued online, version 2 takes it from
    // the key, the codes and the CSC, not from the digest. The same value appears in the QR code
    // tests, which use a digest set by hand.
    EXPECT_TRUE(xml.contains(QStringLiteral("|2|2|1|EFB3F4C442F630CBFE5854291BDB91F674B062BF")));
    // Checks position as well as presence: infNFeSupl has to sit directly before Signature, with
    // nothing between them.
    EXPECT_TRUE(xml.contains(QStringLiteral("NFCeConsultaPublica</urlChave></infNFeSupl><Signature ")));
    EXPECT_EQ(valorDe(xml, QStringLiteral("DigestValue")), nota.NFe().signature.DigestValue);
    EXPECT_EQ(nota.XMLOriginal(), xml);
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao().toStdString();
    EXPECT_TRUE(xmlsecAceita(xml));
}

TEST_F(NFeComponenteTest, FalhaDeSchemaGuardaOsDoisTextos)
{
    instalarSchemas();
    TFiscalNFe nfe;
    preparar(nfe);
    NotaFiscal& nota = carregar(nfe, "escritor-nfe55-minima.xml");
    // An empty issuer name breaks the schema but does not stop the document from being signed, so
    // the failure surfaces in Validar.
    nota.NFe().Emit.xNome.clear();
    nota.Assinar();
    // Stops here if there are no alerts, because the expected short text below is built from them.
    // Signing has already filled them, before any call to Validar.
    ASSERT_FALSE(nota.Alertas().isEmpty());

    const QString curto = QStringLiteral("Falha na validação dos dados da nota: 123") + kCRLF + nota.Alertas();
    // While ExibirErroSchema is on, the exception carries the complete text, and the document
    // keeps the short one beside it.
    const QString completo = erroDe([&] { nota.Validar(); });
    EXPECT_EQ(completo, nota.ErroValidacaoCompleto());
    EXPECT_EQ(nota.ErroValidacao(), curto);
    EXPECT_TRUE(nota.ErroValidacaoCompleto().startsWith(curto + kCRLF));
    // The 2 is the length of the CRLF after the short text, so a strictly greater size proves that
    // schema detail follows the line break.
    EXPECT_GT(nota.ErroValidacaoCompleto().size(), curto.size() + 2);

    // The option changes only which text is raised. With it off, the same failure raises the short
    // text.
    nfe.Configuracoes().Geral().ExibirErroSchema = false;
    EXPECT_EQ(erroDe([&] { nota.Validar(); }), curto);

    // A root without an NFe fails before there is anything to compare with the schema. The option
    // is still off, so the raised text is again the short one, while the reason stands at the end
    // of the complete text. Checking the signature of such a text returns false.
    nota.setXMLOriginal(QStringLiteral("<outro/>"));
    const QString semNFe = erroDe([&] { nota.Validar(); });
    EXPECT_EQ(semNFe, nota.ErroValidacao());
    EXPECT_TRUE(nota.ErroValidacaoCompleto().endsWith(QStringLiteral("NFe não encontrada no XML")));
    EXPECT_FALSE(nota.VerificarAssinatura());
}

TEST_F(NFeComponenteTest, RegrasIguaisListadasUmaVez)
{
    TFiscalNFe nfe;
    preparar(nfe);
    QString erros;
    // An empty list passes the business rules, in contrast to the signature check at the end of
    // this test, which fails on one.
    EXPECT_TRUE(nfe.NotasFiscais().ValidarRegrasdeNegocios(erros));
    // Both rounds load the same fixture and push the issue date 30 days ahead, so the two
    // documents break the rules with identical texts.
    for (int i = 0; i < 2; ++i)
        carregar(nfe, "escritor-nfe55-minima.xml").NFe().Ide.dEmi = QDateTime::currentDateTime().addDays(30);
    EXPECT_FALSE(nfe.NotasFiscais().ValidarRegrasdeNegocios(erros));
    const QString texto = nfe.NotasFiscais()[0].ErroRegrasdeNegocios();
    ASSERT_FALSE(texto.isEmpty());
    // Two documents with the same text give that text once, followed by one CRLF, and not twice.
    EXPECT_EQ(erros, texto + kCRLF);

    EXPECT_FALSE(TFiscalNFe().NotasFiscais().VerificarAssinatura(erros));
    EXPECT_EQ(erros, QStringLiteral("Nenhuma NFe carregada"));
}

// ---- Loading --------------------------------------------------------------------------------------

TEST_F(NFeComponenteTest, CarregaTresDocumentosDeUmArquivo)
{
    TFiscalNFe nfe;
    preparar(nfe);
    QString processada = documentoEscritor("nfce-qrcode.xml").trimmed();
    // indexOf gives the position of the question mark and the 2 covers both characters of the
    // mark, so the text now starts after the declaration. Copies can then be joined under a single
    // declaration.
    processada.remove(0, processada.indexOf(QStringLiteral("?>")) + 2);
    // A line break separates the first two documents and nothing separates the last two, so
    // splitting must not depend on white space.
    const QString arquivo = gravar(home.file(QStringLiteral("entrada/tres.xml")),
                                   (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + processada +
                                    QStringLiteral("\n") + processada + processada)
                                       .toUtf8());
    ASSERT_TRUE(nfe.NotasFiscais().LoadFromFile(arquivo));
    ASSERT_EQ(nfe.NotasFiscais().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nfe.NotasFiscais()[i].NomeArq(), arquivo);
        // All three entries have the same key, which shows that loading does not drop duplicates.
        EXPECT_EQ(nfe.NotasFiscais()[i].NumID(), QStringLiteral("41250645821744000105650010000000881202506110"));
        // The protocol must stay with each document, so the split has to keep what follows the
        // closing NFe tag.
        EXPECT_TRUE(nfe.NotasFiscais()[i].XMLOriginal().contains(QStringLiteral("<protNFe")));
    }
}

TEST_F(NFeComponenteTest, CarregaNFeComMarcaDeOrdemSemDeclaracao)
{
    TFiscalNFe nfe;
    preparar(nfe);
    // The three bytes are the UTF-8 byte order mark, put directly before the document's first tag.
    const QString arquivo = gravar(home.file(QStringLiteral("entrada/bom.xml")),
                                   QByteArrayLiteral("\xEF\xBB\xBF") + documentoEscritor("escritor-nfe55-minima.xml").toUtf8());
    ASSERT_TRUE(nfe.NotasFiscais().LoadFromFile(arquivo));
    const NotaFiscal& nota = nfe.NotasFiscais()[0];
    EXPECT_EQ(nota.NumID(), kChaveNFe);
    // The mark must be gone and a declaration must stand in front of the root, with nothing in
    // between.
    EXPECT_TRUE(nota.XMLOriginal().startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe")));
    EXPECT_EQ(nota.NFe().Emit.CNPJCPF, QStringLiteral("11222333000181"));
}

TEST_F(NFeComponenteTest, ArquivoSemNFeNaoCarrega)
{
    // Separates two outcomes: well-formed XML with no NFe in it returns false, while an NFe whose
    // content cannot be read raises. In both cases the count stays as it was.
    TFiscalNFe nfe;
    preparar(nfe);
    const QString vazio = gravar(home.file(QStringLiteral("entrada/outro.xml")), "<retConsStatServ/>");
    EXPECT_FALSE(nfe.NotasFiscais().LoadFromFile(vazio));
    carregar(nfe, "escritor-nfe55-minima.xml");
    EXPECT_FALSE(nfe.NotasFiscais().LoadFromFile(vazio)); // also with a document already there
    QBuffer stream;
    stream.setData("<retConsStatServ/>");
    stream.open(QIODevice::ReadOnly);
    EXPECT_FALSE(nfe.NotasFiscais().LoadFromStream(stream));
    EXPECT_EQ(nfe.NotasFiscais().Count(), 1);

    // A document that does not read raises and leaves nothing behind.
    EXPECT_ANY_THROW(nfe.NotasFiscais().LoadFromString(QStringLiteral("<NFe><outro/></NFe>")));
    EXPECT_EQ(nfe.NotasFiscais().Count(), 1);
}

// ---- Files ----------------------------------------------------------------------------------------

TEST_F(NFeComponenteTest, NomeCompletoDoArquivo)
{
    TFiscalNFe nfe;
    preparar(nfe);
    NotaFiscal& nota = carregar(nfe, "escritor-nfe55-minima.xml");

    const QString padrao = nota.CalcularNomeArquivoCompleto();
    EXPECT_TRUE(padrao.startsWith(nfe.Configuracoes().Arquivos().PathSalvar())) << padrao.toStdString();
    // QFileInfo::path drops the final slash, so one is added back to match GetPathNFe. The folder
    // is that of the current date, not of the document's issue date in March 2025.
    EXPECT_EQ(QFileInfo(padrao).path() + QLatin1Char('/'),
              nfe.Configuracoes().Arquivos().GetPathNFe(QDateTime::currentDateTime(), QStringLiteral("11222333000181"),
                                                         nota.NFe().Emit.IE, 55));
    EXPECT_EQ(QFileInfo(padrao).fileName(), kChaveNFe + QStringLiteral("-nfe.xml"));

    struct Caso
    {
        QString nome, pasta, esperado;
    };
    // In order: a name with its own path ignores the folder; a bare name goes into the folder,
    // which is trimmed and given a slash; an empty name becomes the key plus the suffix, without
    // doubling the slash already there.
    const Caso casos[] = {
        {QStringLiteral("/dados/nota.xml"), QStringLiteral("/outra"), QStringLiteral("/dados/nota.xml")},
        {QStringLiteral("nota.xml"), QStringLiteral(" /saida "), QStringLiteral("/saida/nota.xml")},
        {QString(), QStringLiteral("/saida/"), QStringLiteral("/saida/") + kChaveNFe + QStringLiteral("-nfe.xml")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(nota.CalcularNomeArquivoCompleto(c.nome, c.pasta), c.esperado) << c.nome.toStdString();

    // The ID turns into a file name, so one that is too short, contains path separators or is
    // empty must raise instead of producing a path.
    for (const QString& id : {QStringLiteral("NFe123"), QStringLiteral("NFe../../../../etc/passwd"), QString()}) {
        nota.NFe().infNFe.ID = id;
        EXPECT_EQ(erroDe([&] { nota.CalcularNomeArquivoCompleto(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"))
            << id.toStdString();
    }
}

TEST_F(NFeComponenteTest, GravarListaComNomeDeixaUmArquivoPorDocumento)
{
    TFiscalNFe nfe;
    preparar(nfe);
    carregar(nfe, "escritor-nfe55-minima.xml");
    carregar(nfe, "escritor-nfce65-minima.xml");
    const QString pasta = home.file(QStringLiteral("saida"));
    // The given name can serve only one document. The first takes it and the second falls back to
    // its key in the same folder, otherwise it would overwrite the first.
    ASSERT_TRUE(nfe.NotasFiscais().GravarXML(pasta + QStringLiteral("/nota.xml")));

    EXPECT_EQ(nfe.NotasFiscais()[0].NomeArq(), pasta + QStringLiteral("/nota.xml"));
    EXPECT_EQ(nfe.NotasFiscais()[1].NomeArq(), pasta + QLatin1Char('/') + kChaveNFCe + QStringLiteral("-nfe.xml"));
    EXPECT_TRUE(ler(pasta + QStringLiteral("/nota.xml")).contains(kChaveNFe.toLatin1()));
    EXPECT_TRUE(ler(nfe.NotasFiscais()[1].NomeArq()).contains(kChaveNFCe.toLatin1()));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 2);
}

// ---- Mail -----------------------------------------------------------------------------------------

TEST_F(NFeComponenteTest, EmailComXmlEPdfDoImpresso)
{
    using tolv::net::test::parseMail;
    tolv::net::test::SmtpSink sink;
    tolv::net::TDIVuZize mail;
    mail.Configuracao.host = QStringLiteral("127.0.0.1");
    mail.Configuracao.port = sink.port();
    mail.Configuracao.security = tolv::net::SmtpSecurity::InsecurePlain; // the local sink only
    mail.DeEmail = QStringLiteral("loja@exemplo.com.br");

    TFiscalNFe nfe;
    preparar(nfe, TnfModeloDF::moNFCe);
    NotaFiscal& nota = carregar(nfe, "escritor-nfce65-minima.xml");
    // Sending without a mail component raises, so this check has to come before setMAIL.
    EXPECT_EQ(erroDe([&] { nota.EnviarEmail(QStringLiteral("c@exemplo.com"), QStringLiteral("NFC-e")); }),
              QStringLiteral("Componente DIVuZize não associado"));
    nfe.setMAIL(&mail);

    // No printout linked: only the XML goes.
    nota.EnviarEmail(QStringLiteral("c@exemplo.com"), QStringLiteral("NFC-e"), {QStringLiteral("Segue.")}, true);
    ASSERT_EQ(sink.mails().size(), 1);
    auto partes = parseMail(sink.mails().last().data);
    // One part is the message text and the other the XML, so index 1 below is the attachment.
    ASSERT_EQ(partes.parts.size(), 2);
    EXPECT_TRUE(partes.parts[1].header("Content-Disposition").contains((kChaveNFCe + QStringLiteral("-nfe.xml")).toLatin1()));
    EXPECT_EQ(partes.parts[1].body, nota.XMLOriginal().toUtf8());
    // The component must be back to idle after sending, or it would still look busy to its caller.
    EXPECT_EQ(nfe.Status(), TStatusFiscalNFe::stIdle);

    // With a printout: its PDF goes too and is deleted afterwards unless kept.
    DANFeTeste danfe;
    // The content need not be a real PDF: it is only compared byte for byte with the attachment.
    danfe.arquivoPDF = gravar(home.file(QStringLiteral("pdf/danfce.pdf")), "%PDF-1.4");
    nfe.setDANFE(&danfe);
    nota.EnviarEmail(QStringLiteral("c@exemplo.com"), QStringLiteral("NFC-e"), {QStringLiteral("Segue.")}, true, {}, {}, {}, false);
    ASSERT_EQ(sink.mails().size(), 2);
    partes = parseMail(sink.mails().last().data);
    // The PDF comes after the text and the XML, hence index 2 below.
    ASSERT_EQ(partes.parts.size(), 3);
    EXPECT_EQ(partes.parts[2].body, QByteArray("%PDF-1.4"));
    // The printout must be asked for its PDF exactly once and for nothing else.
    EXPECT_EQ(danfe.chamadas, QStringList{QStringLiteral("PDF")});
    EXPECT_FALSE(QFile::exists(danfe.arquivoPDF));
}

} // namespace
} // namespace tolv::fiscal::test
