// Signing the writer's documents with the libxml2 signer, checked by the schema, by our own
// verification and by xmlsec1.
#include "AssinaturaXmlSupport.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace tolv::fiscal::test {
namespace {

// The access keys of the writer's NF-e 55 and NFC-e 65.
const QString kChave55 = QStringLiteral("35250311222333000181550010000001231102030406");
// The access key is also the Id of infNFe behind the literal NFe, which is what the signature's
// Reference has to name. The two keys differ by model: the digits after the CNPJ 11222333000181
// are 55 here above and 65 in this one.
const QString kChave65 = QStringLiteral("35250311222333000181650020000004561506070805");

// One row pairs a fixture document and a digest choice with what the signed text must then show.
// The algorithm URIs are spelled out in full, so a signer that changes only one of the two methods
// fails its row.
struct CasoAssinatura
{
    const char* nome;
    const char* arquivo;
    QString chave;
    TSSLDgst digest;
    QString metodoAssinatura;
    QString metodoDigest;
    // Length of DigestValue in Base64, where each started group of 3 bytes gives 4 characters: the
    // 20 bytes of SHA-1 make 7 groups and 28 characters, the 32 bytes of SHA-256 make 11 groups
    // and 44.
    int tamanhoDigest;
    bool validoNoSchema; // the layout's schema fixes RSA-SHA1
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it a failing row is printed as raw bytes.
void PrintTo(const CasoAssinatura& c, std::ostream* os) { *os << c.nome; }

class AssinaDocumentoDoEscritor : public AssinaturaXmlTest, public ::testing::WithParamInterface<CasoAssinatura>
{};

// Each row is signed once and the same text then goes through three kinds of check: its literal
// shape, the schema where the row allows it, and the two verifiers.
TEST_P(AssinaDocumentoDoEscritor, ReferenciaLugarSchemaEXmlsec)
{
    const CasoAssinatura& c = GetParam();
    TDFeSSL ssl;
    prepararFacade(ssl);
    ssl.setSSLDgst(c.digest);
    const QString assinado = assinarNFe(ssl, documentoEscritor(c.arquivo));

    // The space after the name matters: it keeps SignatureValue and SignatureMethod out of the
    // count.
    EXPECT_EQ(ocorrencias(assinado, QStringLiteral("<Signature ")), 1);
    EXPECT_EQ(ocorrencias(assinado, QStringLiteral("<Reference URI=\"#NFe") + c.chave + QStringLiteral("\">")), 1);
    // The signature must be the last child of NFe, with nothing after the root, not even a line
    // break.
    EXPECT_TRUE(assinado.endsWith(QStringLiteral("</Signature></NFe>")));
    EXPECT_FALSE(assinado.contains(QLatin1Char('\n')));
    EXPECT_FALSE(assinado.contains(QLatin1Char('\r')));
    EXPECT_FALSE(assinado.startsWith(QStringLiteral("<?xml")));
    // The method elements are expected with a separate end tag, never self-closed, so the search
    // string includes it.
    EXPECT_TRUE(assinado.contains(QStringLiteral("<SignatureMethod Algorithm=\"") + c.metodoAssinatura +
                                  QStringLiteral("\"></SignatureMethod>")));
    EXPECT_TRUE(assinado.contains(QStringLiteral("<DigestMethod Algorithm=\"") + c.metodoDigest +
                                  QStringLiteral("\"></DigestMethod>")));
    EXPECT_EQ(valorDe(assinado, QStringLiteral("DigestValue")).size(), c.tamanhoDigest);
    // An exact comparison, so the certificate has to be the holder's own and its Base64 must carry
    // no line breaks or PEM header.
    EXPECT_EQ(valorDe(assinado, QStringLiteral("X509Certificate")).toLatin1(), pki().derBase64(Titular::Empresa));

    QString msg;
    if (c.validoNoSchema)
        EXPECT_TRUE(ssl.Validar(assinado, schemaNFe(), msg)) << msg.toStdString();
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, QStringLiteral("infNFe"))) << msg.toStdString();
    // Besides the digest and the signature value, this needs the certificate to chain up to the
    // issuers taken from the holder's PFX, which are the only ones handed over as trusted.
    EXPECT_TRUE(xmlsecAceita(assinado));
}

const QString kRsaSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
const QString kSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
// The SHA-256 identifiers come from two different W3C namespaces, xmldsig-more for the signature
// and xmlenc for the digest, so neither can be built from the other by swapping the ending.
const QString kRsaSha256 = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
const QString kSha256 = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");

// The last argument turns nome into the test's suffix, as in
// Documentos/AssinaDocumentoDoEscritor.ReferenciaLugarSchemaEXmlsec/nfe55Sha1. GoogleTest accepts
// only letters, digits and underscores there, and each name must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Documentos, AssinaDocumentoDoEscritor,
    ::testing::Values(
        CasoAssinatura{"nfe55Sha1", "escritor-nfe55-minima.xml", kChave55, TSSLDgst::dgstSHA1, kRsaSha1, kSha1, 28, true},
        CasoAssinatura{"nfce65Sha1", "escritor-nfce65-minima.xml", kChave65, TSSLDgst::dgstSHA1, kRsaSha1, kSha1, 28,
                       true},
        CasoAssinatura{"nfe55Sha256", "escritor-nfe55-minima.xml", kChave55, TSSLDgst::dgstSHA256, kRsaSha256, kSha256,
                       44, false},
        CasoAssinatura{"nfce65Sha256", "escritor-nfce65-minima.xml", kChave65, TSSLDgst::dgstSHA256, kRsaSha256,
                       kSha256, 44, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AssinaturaXmlTest, ReassinarDeixaUmaAssinatura)
{
    TDFeSSL ssl;
    prepararFacade(ssl);
    const QString primeira = assinarNFe(ssl, documentoEscritor("escritor-nfe55-minima.xml"));
    // The input already carries a Signature, which has to be replaced and not joined by a second
    // one. The result can equal the first text because the digest covers infNFe alone, and the old
    // Signature stands outside it.
    const QString segunda = assinarNFe(ssl, primeira);
    EXPECT_EQ(ocorrencias(segunda, QStringLiteral("<Signature ")), 1);
    EXPECT_EQ(segunda, primeira); // PKCS #1 v1.5 signatures are deterministic
}

struct CasoDeclaracao
{
    const char* nome;
    QString declaracao;
    // Holds just the declaration; the test adds the start of the NFe tag itself. An empty value
    // therefore means that the signed text opens directly with the root element.
    QString esperada; // how the signed text begins
};
void PrintTo(const CasoDeclaracao& c, std::ostream* os) { *os << c.nome; }

class DeclaracaoDoAssinado : public AssinaturaXmlTest, public ::testing::WithParamInterface<CasoDeclaracao>
{};

TEST_P(DeclaracaoDoAssinado, Utf8GuardaASuaAsOutrasSaem)
{
    const CasoDeclaracao& c = GetParam();
    TDFeSSL ssl;
    prepararFacade(ssl);
    // The declaration is glued in front of the fixture, which works only while the fixture has
    // none of its own, since XML allows a single declaration at the very start.
    const QString assinado = assinarNFe(ssl, c.declaracao + documentoEscritor("escritor-nfe55-minima.xml"));
    EXPECT_TRUE(assinado.startsWith(c.esperada + QStringLiteral("<NFe xmlns="))) << assinado.left(80).toStdString();
    EXPECT_TRUE(xmlsecAceita(assinado));
}

// A UTF-8 declaration comes back character for character, including single quotes and lower case.
// The ISO-8859-1 one is dropped together with the line break after it, so that row expects the
// same beginning as the row without a declaration.
INSTANTIATE_TEST_SUITE_P(
    Declaracoes, DeclaracaoDoAssinado,
    ::testing::Values(
        CasoDeclaracao{"utf8EmMinusculas", QStringLiteral("<?xml version='1.0' encoding='utf-8'?>"),
                       QStringLiteral("<?xml version='1.0' encoding='utf-8'?>")},
        CasoDeclaracao{"utf8", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")},
        CasoDeclaracao{"iso88591", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"), QString()},
        CasoDeclaracao{"semDeclaracao", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AssinaturaXmlTest, TextoIdentadoAssinaSemQuebrasEConfere)
{
    QString identado = documentoEscritor("escritor-nfe55-minima.xml").trimmed();
    // Every place where two tags touch gets CR LF and three spaces. The next replacement then puts
    // LF and a tab in front of that after ide, so one gap mixes both kinds of line break.
    identado.replace(QStringLiteral("><"), QStringLiteral(">\r\n   <"));
    identado.replace(QStringLiteral("<ide>"), QStringLiteral("<ide>\n\t"));
    TDFeSSL ssl;
    prepararFacade(ssl);
    const QString assinado = assinarNFe(ssl, identado);
    EXPECT_FALSE(assinado.contains(QLatin1Char('\n')));
    EXPECT_FALSE(assinado.contains(QLatin1Char('\r')));
    // The whitespace must go before the digest is computed. Were it removed from the text only
    // after signing, the output would still have no breaks, but both verifications would fail.
    EXPECT_TRUE(xmlsecAceita(assinado));
    QString msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, QStringLiteral("infNFe"))) << msg.toStdString();
}

TEST_F(AssinaturaXmlTest, ElementosVaziosComInicioEFimSemMudarOResto)
{
    TDFeSSL ssl;
    prepararFacade(ssl);
    // The name of the parent is left empty here, and the Signature is still expected inside the
    // root, right after infLote.
    const QString assinado = ssl.Assinar(
        QStringLiteral("<lote xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infLote Id=\"L1\"><vazio/><texto>Açaí &amp; "
                       "café</texto></infLote></lote>"),
        QString(), QStringLiteral("infLote"));
    // The self-closed vazio must come out as a start and an end tag, while the escaped ampersand
    // and the accented letters stay as they were.
    EXPECT_TRUE(assinado.startsWith(QStringLiteral("<lote xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infLote "
                                                   "Id=\"L1\"><vazio></vazio><texto>Açaí &amp; café</texto></infLote>"
                                                   "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")))
        << assinado.toStdString();
    EXPECT_TRUE(xmlsecAceita(assinado, QStringLiteral("infLote")));

    // The library's own writing elsewhere in the program is as it was.
    const QByteArray outro("<a><b/></a>");
    // Parsed and dumped after the signing above on purpose: libxml2 keeps some output settings
    // globally, and one left changed by the signer would turn the self-closed b into a tag pair
    // here.
    xmlDocPtr doc = xmlReadMemory(outro.constData(), int(outro.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemory(doc, &texto, &tamanho);
    // The dump also carries an XML declaration, hence a search and not an equality. QByteArray
    // copies the buffer, which belongs to the caller and is released with xmlFree.
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(texto), tamanho).contains("<a><b/></a>"));
    xmlFree(texto);
    xmlFreeDoc(doc);
}

// The signed element keeps what its ancestors give it in canonical form: every namespace in scope
// (used or not) and the inherited xml: attributes, as any verifier reads them.
TEST_F(AssinaturaXmlTest, ElementoAninhadoHerdaNamespacesEAtributosXml)
{
    TDFeSSL ssl;
    prepararFacade(ssl);
    // The prefix x is declared and never used, and xml:lang sits two levels above evento. Both
    // enter the canonical form of infEvento, so a signer that digests the element as it stands
    // alone gets a value the verifiers reject.
    const QString assinado = ssl.Assinar(
        QStringLiteral("<env:Envelope xmlns:env=\"urn:env\" xmlns:x=\"urn:nao-usado\" xml:lang=\"pt\"><env:Body>"
                       "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento Id=\"ID1\">"
                       "<tpEvento>110111</tpEvento></infEvento></evento></env:Body></env:Envelope>"),
        QStringLiteral("evento"), QStringLiteral("infEvento"));
    // The Signature goes into evento, the named parent, and not at the end of the outer Envelope.
    EXPECT_TRUE(assinado.contains(QStringLiteral("</infEvento><Signature ")));
    EXPECT_TRUE(xmlsecAceita(assinado, QStringLiteral("infEvento")));
    QString msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, QStringLiteral("infEvento"))) << msg.toStdString();
}

TEST_F(AssinaturaXmlTest, SemRaizOuElementoDestinoFalham)
{
    TDFeSSL ssl;
    prepararFacade(ssl);
    // The tags are never closed, so parsing fails before any element is looked up. Only the fixed
    // prefix of the message is compared, not what follows the arrow.
    EXPECT_TRUE(erroDe([&] { ssl.Assinar(QStringLiteral("<NFe><infNFe Id=\"NFe1\">"), QStringLiteral("NFe"),
                                         QStringLiteral("infNFe")); })
                    .startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ")));
    EXPECT_EQ(erroDe([&] {
                  // Well-formed text, but it has no element called outro to sign.
                  ssl.Assinar(QStringLiteral("<NFe><infNFe Id=\"NFe1\"/></NFe>"), QStringLiteral("NFe"),
                              QStringLiteral("outro"));
              }),
              QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
    EXPECT_EQ(erroDe([&] {
                  ssl.Assinar(QStringLiteral("<NFe><infNFe Id=\"NFe1\"/></NFe>"), QStringLiteral("NFe"),
                              QStringLiteral("infNFe"), {}, {}, {}, {}, {});
                  // Here infNFe exists but the root is lote, so there is no NFe to receive the
                  // Signature.
                  ssl.Assinar(QStringLiteral("<lote><infNFe Id=\"NFe1\"/></lote>"), QStringLiteral("NFe"),
                              QStringLiteral("infNFe"));
              }),
              QStringLiteral("Nenhum elemento encontrado"));
}

} // namespace
} // namespace tolv::fiscal::test
