/*
 * Exercises TDFeSSL through its public calls: digests, HMACs, signatures made with a certificate,
 * the CNPJ check, and the choice of crypt and XML signing back ends. A test usually builds its own
 * TDFeSSL, picks a crypt library or hands it certificate bytes, then compares the result with a
 * known value or with the exact text of the error raised. The XML signing tests run under
 * BackEnds, which puts a test signer into a factory table reached through static calls. That table
 * outlives any single TDFeSSL, so the fixture has to empty the entry again.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/ssl/DFeSSLXmlSignClass.h"
#include "platform/toolkit/Documentos.h"

#include <QBuffer>
#include <QRegularExpression>

namespace tolv::fiscal::test {
namespace {

struct CasoDigest
{
    const char* nome;
    TSSLDgst digest;
    TSSLHashOutput saida;
    QByteArray esperado;
};
// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of a raw dump of the struct.
void PrintTo(const CasoDigest& c, std::ostream* os) { *os << c.nome; }

class DigestDeAbc : public SefazTest, public ::testing::WithParamInterface<CasoDigest> {};

// A plain digest needs a crypt library but no certificate, so none is loaded here.
TEST_P(DigestDeAbc, NaSaidaPedida)
{
    const CasoDigest& c = GetParam();
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), c.digest, c.saida), c.esperado);
    // A list is hashed as lines that each end in CRLF, the last one included: {"abc"} must give
    // the digest of the five bytes "abc\r\n", not that of "abc".
    EXPECT_EQ(ssl.CalcHash(QStringList{QStringLiteral("abc")}, c.digest, c.saida),
              ssl.CalcHash(QByteArray("abc\r\n"), c.digest, c.saida));
}

// Each case hashes the same three bytes, so only algorithm and output form vary. The 20 bytes of a
// SHA-1 come out as 40 hex digits, 28 Base64 characters or the raw bytes. The comparison is case
// sensitive, which fixes outHexa to capital letters. The lambda turns nome into the test's name,
// so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, DigestDeAbc,
    ::testing::Values(
        CasoDigest{"sha1Hexa", TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        CasoDigest{"sha1Base64", TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64, "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
        CasoDigest{"sha256Hexa", TSSLDgst::dgstSHA256, TSSLHashOutput::outHexa,
                   "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        CasoDigest{"sha256Base64", TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64,
                   "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
        CasoDigest{"sha1Binario", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary,
                   QByteArray::fromHex("A9993E364706816ABA3E25717850C26C9CD0D89D")}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(SefazTest, HmacDoRfc4231Caso1)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    const QByteArray chave(20, '\x0b');
    // CalcHMAC returns raw bytes. QByteArray::toHex writes lower case, hence the small letters
    // here against the capitals that CalcHash gives for outHexa.
    EXPECT_EQ(ssl.CalcHMAC("Hi There", chave, TSSLDgst::dgstSHA256).toHex(),
              QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
    EXPECT_EQ(ssl.CalcHMAC("Hi There", chave, TSSLDgst::dgstSHA512).toHex(),
              QByteArray("87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
                         "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"));
}

TEST_F(SefazTest, AssinaturaConfereEFalhaComUmByteTrocado)
{
    TDFeSSL ssl;
    // Only hands the certificate over; nothing here loads it explicitly. The first CalcHash that
    // signs does that, as the CertificadoLido check below shows.
    carregarBytes(ssl, Titular::Empresa);
    const QByteArray texto = "<infNFe Id=\"NFe1\">conteudo</infNFe>";
    // The last argument asks for a signature with the certificate's private key instead of a bare
    // digest. The result is as long as the RSA key, 2048 / 8 = 256 bytes, where a SHA-1 alone
    // would be 20.
    const QByteArray assinatura = ssl.CalcHash(texto, TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true);
    EXPECT_EQ(assinatura.size(), 256); // RSA 2048
    EXPECT_TRUE(ssl.CertificadoLido()); // loaded on demand
    EXPECT_TRUE(ssl.ValidarHash(texto, TSSLDgst::dgstSHA1, assinatura, true));
    QByteArray alterado = texto;
    // Index 5 is the F of "<infNFe", so the text becomes "<infNXe" at the same length: the
    // signature must fail on content alone.
    alterado[5] = 'X';
    EXPECT_FALSE(ssl.ValidarHash(alterado, TSSLDgst::dgstSHA1, assinatura, true));
    const QByteArray sha256 = ssl.CalcHash(texto, TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64, true);
    // ValidarHash takes the signature as raw bytes, so one produced as Base64 has to be decoded
    // first.
    EXPECT_TRUE(ssl.ValidarHash(texto, TSSLDgst::dgstSHA256, QByteArray::fromBase64(sha256), true));
}

// Without the signing argument ValidarHash compares digests. An extra byte after or before the
// right 20 must fail, which rules out a comparison by prefix, suffix or containment.
TEST_F(SefazTest, ResumoConfereSoExato)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    const QByteArray resumo = ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary);
    EXPECT_TRUE(ssl.ValidarHash(QByteArray("abc"), TSSLDgst::dgstSHA1, resumo));
    EXPECT_FALSE(ssl.ValidarHash(QByteArray("abc"), TSSLDgst::dgstSHA1, resumo + "X"));
    EXPECT_FALSE(ssl.ValidarHash(QByteArray("abc"), TSSLDgst::dgstSHA1, "X" + resumo));
}

TEST_F(SefazTest, EntradasInvalidasDosResumos)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // Empty input is an error, not the well-defined digest of zero bytes. Callers must therefore
    // check for content before hashing.
    EXPECT_EQ(erroDe([&] { ssl.CalcHash(QByteArray(), TSSLDgst::dgstSHA1); }), QStringLiteral("Stream vazio"));
    // The cast selects the QIODevice overload, whose null check has a message of its own, apart
    // from the one for empty data.
    EXPECT_EQ(erroDe([&] { ssl.CalcHash(static_cast<QIODevice*>(nullptr), TSSLDgst::dgstSHA1); }),
              QStringLiteral("Stream inválido"));
    EXPECT_EQ(erroDe([&] { ssl.ValidarHash(QByteArray("abc"), TSSLDgst::dgstSHA1, QByteArray()); }),
              QStringLiteral("Hash vazio"));
    // Only the fixed start of the message is compared; what follows "Error: " is left open, and
    // the whole text is printed if the check fails.
    const QString erro = erroDe([&] { ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao carregar Digest: sha\r\nError: "))) << erro.toStdString();
}

TEST_F(SefazTest, ResumoDeArquivo)
{
    const QString arquivo = gravar(home.file(QStringLiteral("abc.txt")), "abc");
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // Gives the digest of "abc" in memory, so the file's bytes are hashed as they stand, with no
    // line end added as happens for a string list.
    EXPECT_EQ(ssl.CalcHashArquivo(arquivo, TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa),
              QByteArray("A9993E364706816ABA3E25717850C26C9CD0D89D"));
}

// ---- CNPJ of the document against the certificate's ---------------------------------------------

TEST_F(SefazTest, CnpjDoDocumentoContraODoCertificado)
{
    TDFeSSL ssl;
    carregarBytes(ssl, Titular::Empresa);
    // Another branch of the certificate's company: same first eight digits, branch 0002 instead of
    // 0001, and check digits worked out so that the number itself is valid. It must pass, since
    // only the root has to agree.
    const QString filial = QStringLiteral("112223330002") + tolv::toolkit::CalcularDigitosCNPJ(u"112223330002");
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(filial));
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(QStringLiteral("123.456.789-09")));
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(QStringLiteral("987.654.321-00"))); // CPFs go unchecked
    // A valid CNPJ with a different root, 11444777 against 11222333. It is written with
    // punctuation, which must not keep the comparison from being made.
    EXPECT_EQ(erroDe([&] { ssl.ValidarCNPJCertificado(QStringLiteral("11.444.777/0001-61")); }),
              QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    // The root matches the certificate's, but the check digits are 00 where 81 would be right. The
    // number's own validity is thus tested too, and the text from ValidarCNPJ is passed on after
    // the prefix.
    EXPECT_EQ(erroDe([&] { ssl.ValidarCNPJCertificado(QStringLiteral("11222333000100")); }),
              QStringLiteral("Erro CNPJ Documento: ") + tolv::toolkit::ValidarCNPJ(u"11222333000100"));
}

// ---- Back ends ----------------------------------------------------------------------------------

// A signer that marks what it signed, and exposes the digest reader of the base.
class AssinadorTeste : public TDFeSSLXmlSignClass
{
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
    using TDFeSSLXmlSignClass::ObterDigestDaAssinatura;
    // Drops the XML declaration and appends an empty Signature element, so a result shows whether
    // the signer ran. As the declaration is lost here, one found in the final text must have been
    // put back by TDFeSSL.
    QString Assinar(const QString& ConteudoXML, const QString&, const QString&, const QString&, const QString&,
                    const QString&, const QString&, const QString&) override
    {
        QString texto = ConteudoXML;
        // Anchored at the start, so only a leading declaration goes: "<?xml version=\"1.0\"?><a/>"
        // becomes "<a/>".
        texto.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
        return texto + QStringLiteral("<Signature/>");
    }
};

// Registers AssinadorTeste for xsLibXml2 before each test and removes it afterwards. A test still
// has to select xsLibXml2 on its own TDFeSSL to get this signer.
class BackEnds : public SefazTest
{
protected:
    void SetUp() override
    {
        SefazTest::SetUp();
        TDFeSSL::DefinirFabricaAssinador(TSSLXmlSignLib::xsLibXml2,
                                         [](TDFeSSL& ssl) { return std::make_unique<AssinadorTeste>(ssl); });
    }
    void TearDown() override
    {
        // An empty function takes the factory out; left in place, it would serve later tests in
        // the same process.
        TDFeSSL::DefinirFabricaAssinador(TSSLXmlSignLib::xsLibXml2, {});
        SefazTest::TearDown();
    }
};

TEST_F(BackEnds, IndisponiveisRecusadosEOAnteriorContinua)
{
    TDFeSSL ssl;
    carregarBytes(ssl, Titular::Empresa);
    ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);

    // A refused library must leave the object as it was. Reading the property back is not enough,
    // so the test also signs and verifies to prove that the earlier back end still works with its
    // certificate.
    EXPECT_EQ(erroDe([&] { ssl.setSSLCryptLib(TSSLCryptLib::cryCapicom); }),
              QStringLiteral("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}"));
    EXPECT_EQ(ssl.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    const QByteArray assinatura = ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true);
    EXPECT_TRUE(ssl.ValidarHash(QByteArray("abc"), TSSLDgst::dgstSHA1, assinatura, true));

    EXPECT_EQ(erroDe([&] { ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsMsXml); }),
              QStringLiteral("Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"));
    EXPECT_EQ(ssl.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    // The same proof for the XML side: the appended element shows that the earlier signer is still
    // the one called.
    EXPECT_EQ(ssl.Assinar(QStringLiteral("<a/>"), QStringLiteral("a"), QStringLiteral("a")),
              QStringLiteral("<a/><Signature/>"));
}

TEST_F(BackEnds, AssinarGuardaADeclaracaoUtf8)
{
    TDFeSSL ssl;
    ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(ssl.Assinar(declaracao + QStringLiteral("<a/>"), QStringLiteral("a"), QStringLiteral("a")),
              declaracao + QStringLiteral("<a/><Signature/>"));
}

TEST_F(BackEnds, AntesDeAssinar)
{
    TDFeSSL ssl;
    ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    // A handler that leaves the XML unchanged does not replace signing, so the signer still runs
    // and adds its element.
    ssl.setAntesDeAssinar([](QString&, const QString&, const QString&, const QString&, const QString&, const QString&) {});
    EXPECT_EQ(ssl.Assinar(QStringLiteral("<a/>"), {}, {}), QStringLiteral("<a/><Signature/>"));
    // Once the handler changes the XML, its text is taken as the signed result. No "<Signature/>"
    // is appended, which shows that the signer was skipped.
    ssl.setAntesDeAssinar([](QString& xml, const QString&, const QString&, const QString&, const QString&,
                             const QString&) { xml = QStringLiteral("<assinado/>"); });
    EXPECT_EQ(ssl.Assinar(QStringLiteral("<a/>"), {}, {}), QStringLiteral("<assinado/>"));
}

// No XML library is selected, so calls reach the base class even though the fixture has registered
// a signer for xsLibXml2.
TEST_F(BackEnds, BasesSemImplementacao)
{
    TDFeSSL ssl;
    EXPECT_EQ(erroDe([&] { ssl.Assinar(QStringLiteral("<a/>"), {}, {}); }),
              QStringLiteral("TDFeSSLXmlSignClass.Assinar, não implementado"));
    // Starts non-empty so that the check below proves Validar clears the message even when it
    // raises an error.
    QString msg = QStringLiteral("x");
    EXPECT_EQ(erroDe([&] { ssl.Validar(QStringLiteral("<a/>"), QString(), msg); }),
              QStringLiteral("Arquivo de Schema não especificado"));
    EXPECT_TRUE(msg.isEmpty());
    // The steps follow the order of Validar's checks: first a schema name, then a file that
    // exists, and last a back end able to validate. Creating the file below is what lets the call
    // reach the third.
    const QString schema = home.file(QStringLiteral("nfe_v4.00.xsd"));
    EXPECT_EQ(erroDe([&] { ssl.Validar(QStringLiteral("<a/>"), schema, msg); }),
              QStringLiteral("Arquivo \r\n") + schema + QStringLiteral("\r\nNão encontrado"));
    gravar(schema, "<xs:schema/>");
    EXPECT_EQ(erroDe([&] { ssl.Validar(QStringLiteral("<a/>"), schema, msg); }),
              QStringLiteral("\"Validar\" não suportado em: TDFeSSLXmlSignClass"));
    EXPECT_EQ(erroDe([&] { ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsMsXmlCapicom); }),
              QStringLiteral("Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de "
                             "compilação {$DEFINE DFE_SEM_MSXML}"));
}

// The digest is chosen from the part of the Algorithm URI after '#', ignoring case: "RSA-SHA512"
// gives dgstSHA512. The samples leave Signature and SignedInfo unclosed, so the reader must not
// require a complete document.
TEST(ObterDigestDaAssinatura, PeloAlgoritmoDoSignatureMethod)
{
    struct Caso
    {
        QString algoritmo;
        TSSLDgst digest;
    };
    const Caso casos[] = {
        {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", TSSLDgst::dgstSHA1},
        {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", TSSLDgst::dgstSHA256},
        {"http://www.w3.org/2001/04/xmldsig-more#RSA-SHA512", TSSLDgst::dgstSHA512},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.algoritmo.toStdString());
        const QString xml = "<Signature><SignedInfo><SignatureMethod Algorithm=\"" + c.algoritmo + "\"/>";
        EXPECT_EQ(AssinadorTeste::ObterDigestDaAssinatura(xml), c.digest);
    }
    EXPECT_EQ(erroDe([] { AssinadorTeste::ObterDigestDaAssinatura(QStringLiteral("<Signature/>")); }),
              QStringLiteral("Não foi possível recuperar o \"Digest Algorithm\" do XML"));
    // Here the element is found but its algorithm is not known, so the error quotes the fragment,
    // "rsa-md5", instead of reporting that nothing could be read.
    EXPECT_EQ(erroDe([] {
                  AssinadorTeste::ObterDigestDaAssinatura(QStringLiteral(
                      "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-md5\"/>"));
              }),
              QStringLiteral("Digest Algorithm, \"rsa-md5\" não suportado"));
}

} // namespace
} // namespace tolv::fiscal::test
