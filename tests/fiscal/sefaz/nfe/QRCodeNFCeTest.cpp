/*
 * Checks the addresses written into an NFC-e's QR code for versions 1 to 3, online and offline,
 * and the public consultation address. The fixture loads one document and gives it a fixed digest,
 * so many addresses can be compared as whole constants; the tests then change its key, state,
 * recipient, layout or CSC. The address can be built from the document or from its values passed
 * one by one through porValores, and the tests show where both agree and where version 3 makes
 * them differ.
 */
#include "NFeComponenteSupport.h"

#include "fiscal/sefaz/componente/CatalogoServicos.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

namespace tolv::fiscal::test {
namespace {

// Where the digest enters the QR text, it is the characters of this Base64 string that are written
// in hexadecimal, not the bytes it encodes: q83U becomes 71383355.
const QString kDigest = QStringLiteral("q83UQkfR9F6B4bsWx8TfzEQfuO0=");
const QString kURLSP = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
// The same document issued offline (tpEmis 9 in the key).
const QString kChaveOffline = QStringLiteral("35250311222333000181650020000004569506070800");

class QRCodeNFCeTest : public NFeComponenteTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run before the component is prepared. The digest is set by hand
        // because these tests do not sign the document, and nota only refers to the document
        // loaded into nfe.
        NFeComponenteTest::SetUp();
        preparar(nfe, TnfModeloDF::moNFCe);
        nota = &carregar(nfe, "escritor-nfce65-minima.xml");
        nota->NFe().signature.DigestValue = kDigest;
    }
    TNFe& doc() { return nota->NFe(); }
    // The QR text from the document's values passed one by one.
    QString porValores(const TNFe& d, const QString& destinatario = {})
    {
        // The recipient is a separate argument and is not read from d, so a caller that sets Dest
        // must pass the same number here. The QR version is not passed either: it comes from the
        // settings.
        return nfe.GetURLQRCode(d.Ide.cUF, d.Ide.tpAmb, d.infNFe.ID, destinatario, d.Ide.dEmi,
                                d.Total.ICMSTot.vNF.toDouble(), d.Total.ICMSTot.vICMS.toDouble(),
                                d.signature.DigestValue, d.infNFe.Versao);
    }
    TGeralConfNFe& geral() { return nfe.Configuracoes().Geral(); }

    TFiscalNFe nfe;
    NotaFiscal* nota = nullptr;
};

TEST_F(QRCodeNFCeTest, Versao2)
{
    // Online, the text is just the key, version 2, environment 2 and the CSC identifier 1,
    // followed by the hash.
    EXPECT_EQ(nfe.GetURLQRCode(doc()),
              kURLSP + QStringLiteral("?p=35250311222333000181650020000004561506070805|2|2|1|"
                                      "EFB3F4C442F630CBFE5854291BDB91F674B062BF"));

    // The 9 in this key makes the document an offline one. The text then gains the day of issue
    // 10, the total 3.00 and the digest in hexadecimal, placed before the CSC identifier, and the
    // hash changes with them.
    doc().infNFe.ID = QStringLiteral("NFe") + kChaveOffline;
    EXPECT_EQ(nfe.GetURLQRCode(doc()),
              kURLSP + QStringLiteral("?p=35250311222333000181650020000004569506070800|2|2|10|3.00|"
                                      "71383355516b66523946364234627357783854667a455166754f303d|1|"
                                      "E3276FBC1AA91973D60A07575157A268ACADD7AC"));
}

TEST_F(QRCodeNFCeTest, Versao1)
{
    // Version 1 uses named parameters and pads the CSC identifier to 000001, where version 2
    // writes 1. dhEmi is the date text in hexadecimal: 2025 becomes 32303235.
    geral().VersaoQRCode = TnfVersaoQrCode::veqr100;
    // São Paulo: date and digest in lower-case hexadecimal, no recipient.
    EXPECT_EQ(nfe.GetURLQRCode(doc()),
              kURLSP + QStringLiteral("?chNFe=35250311222333000181650020000004561506070805&nVersao=100&tpAmb=2"
                                      "&dhEmi=323032352d30332d31305431343a33303a30302d30333a3030&vNF=3.00&vICMS=0.00"
                                      "&digVal=71383355516b66523946364234627357783854667a455166754f303d&cIdToken=000001"
                                      "&cHashQRCode=B1410EEA00E2BABF8DB52C7410DB96A8F805A776"));

    // Rio de Janeiro: upper case throughout; the recipient's document without punctuation.
    doc().Ide.cUF = 33;
    // The address and the letter case follow Ide.cUF, as the key still starts with 35. Here the
    // recipient adds a cDest parameter, with 123.456.789-09 reduced to its digits.
    doc().Dest.CNPJCPF = QStringLiteral("123.456.789-09");
    EXPECT_EQ(nfe.GetURLQRCode(doc()),
              QStringLiteral("http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode?chNFe="
                             "35250311222333000181650020000004561506070805&nVersao=100&tpAmb=2&cDest=12345678909"
                             "&dhEmi=323032352D30332D31305431343A33303A30302D30333A3030&vNF=3.00&vICMS=0.00"
                             "&digVal=71383355516B66523946364234627357783854667A455166754F303D&cIdToken=000001"
                             "&cHashQRCode=30613D6BD4E8047F3B2253C01C5F532DF151D5E0"));
}

// The explicit values give what the document gives for versions 1 and 2, online and offline, in
// lower- and upper-case states, with and without a recipient.
TEST_F(QRCodeNFCeTest, PorValoresIgualAoDoDocumento)
{
    struct Caso
    {
        TnfVersaoQrCode versao;
        bool offline;
        int cUF;
        const char* cpf;
    };
    // Version 3 is left out because there the two ways give different texts, as the next test
    // shows.
    const Caso casos[] = {
        {TnfVersaoQrCode::veqr100, false, 35, ""},  {TnfVersaoQrCode::veqr100, false, 33, "12345678909"},
        {TnfVersaoQrCode::veqr200, false, 35, ""},  {TnfVersaoQrCode::veqr200, true, 35, ""},
        {TnfVersaoQrCode::veqr200, true, 33, ""},   {TnfVersaoQrCode::veqr000, false, 35, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.versao) << (c.offline ? " offline " : " ") << c.cUF);
        // The document is shared by the rounds, so each one sets version, state, recipient and key
        // again; an empty cpf clears the previous recipient.
        geral().VersaoQRCode = c.versao;
        doc().Ide.cUF = c.cUF;
        doc().Dest.CNPJCPF = QString::fromLatin1(c.cpf);
        doc().infNFe.ID = QStringLiteral("NFe") + (c.offline ? kChaveOffline
                                                             : QStringLiteral("35250311222333000181650020000004561506070805"));
        EXPECT_EQ(porValores(doc(), QString::fromLatin1(c.cpf)), nfe.GetURLQRCode(doc()));
    }
}

// Version 3 from values keeps the CSC hash of version 2 and writes "3" in the version field.
TEST_F(QRCodeNFCeTest, PorValoresVersao3TemHashDoCSC)
{
    geral().VersaoQRCode = TnfVersaoQrCode::veqr300;
    const QString texto = QStringLiteral("35250311222333000181650020000004561506070805|3|2|");
    // The hash is SHA-1, in upper-case hexadecimal, over the text, the identifier 1 and the CSC.
    // The CSC goes into the hash but must not appear in the address.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((texto + QStringLiteral("1") + geral().CSC()).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .toUpper());
    EXPECT_EQ(porValores(doc()), kURLSP + QStringLiteral("?p=") + texto + QStringLiteral("1|") + hash);

    doc().infNFe.Versao = 3.10; // the layout brings it down to version 1
    EXPECT_TRUE(porValores(doc()).startsWith(kURLSP + QStringLiteral("?chNFe=")));
}

TEST_F(QRCodeNFCeTest, VersaoAjustadaPeloLayout)
{
    // Layout 3.10 brings version 2 down to veqr000, while layout 4.00 raises veqr000 to veqr100
    // and leaves veqr300 as it is.
    EXPECT_EQ(TFiscalNFe::AjustarVersaoQRCode(TnfVersaoQrCode::veqr200, TnfVersaoDF::ve310), TnfVersaoQrCode::veqr000);
    EXPECT_EQ(TFiscalNFe::AjustarVersaoQRCode(TnfVersaoQrCode::veqr000, TnfVersaoDF::ve400), TnfVersaoQrCode::veqr100);
    EXPECT_EQ(TFiscalNFe::AjustarVersaoQRCode(TnfVersaoQrCode::veqr300, TnfVersaoDF::ve400), TnfVersaoQrCode::veqr300);

    doc().infNFe.Versao = 3.10; // version 1 whatever is configured
    EXPECT_TRUE(nfe.GetURLQRCode(doc()).startsWith(kURLSP + QStringLiteral("?chNFe=")));
}

TEST_F(QRCodeNFCeTest, Versao3AssinadaOffline)
{
    geral().VersaoQRCode = TnfVersaoQrCode::veqr300;
    geral().setCSC(QString()); // version 3 needs no CSC
    // Online, version 3 built from the document ends after the environment, with no identifier and
    // no hash.
    EXPECT_EQ(nfe.GetURLQRCode(doc()), kURLSP + QStringLiteral("?p=35250311222333000181650020000004561506070805|3|2"));

    doc().infNFe.ID = QStringLiteral("NFe") + kChaveOffline;
    doc().Dest.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    const QString qr = nfe.GetURLQRCode(doc());
    // The offline text holds the day 10, the total 3.00, a 1 and the recipient's digits. This is
    // exactly what is signed: the bar before the signature is not part of it.
    const QString texto = kChaveOffline + QStringLiteral("|3|2|10|3.00|1|11222333000181");
    ASSERT_TRUE(qr.startsWith(kURLSP + QStringLiteral("?p=") + texto + QLatin1Char('|'))) << qr.toStdString();

    // The signature is the holder's: its certificate's public key checks it.
    const QByteArray assinatura = QByteArray::fromBase64(qr.mid(qr.lastIndexOf(QLatin1Char('|')) + 1).toLatin1());
    // The key is borrowed from the certificate and must not be freed here, whereas the context
    // below belongs to this test.
    EVP_PKEY* chave = X509_get0_pubkey(pki().certificado(Titular::Empresa));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const QByteArray dados = texto.toUtf8();
    ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, chave), 1);
    // Returns 1 only when the signature matches. The text is passed unhashed, as EVP computes the
    // SHA-1 itself.
    EXPECT_EQ(EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(assinatura.constData()),
                               static_cast<size_t>(assinatura.size()),
                               reinterpret_cast<const unsigned char*>(dados.constData()),
                               static_cast<size_t>(dados.size())),
              1);
    EVP_MD_CTX_free(ctx);
}

TEST_F(QRCodeNFCeTest, EnderecoComParametroNaoRecebeOutro)
{
    // Changes the built-in catalogue so that São Paulo's address already ends in ?p=, which the
    // address builder must then not add again.
    nfe.Configuracoes().WebServices().Params = CatalogoEmbutido(QStringLiteral("FiscalNFeServicos"))
                                                   .replace(QStringLiteral("URL-QRCode=") + kURLSP,
                                                            QStringLiteral("URL-QRCode=") + kURLSP + QStringLiteral("?p="));
    const QString qr = nfe.GetURLQRCode(doc());
    EXPECT_TRUE(qr.startsWith(kURLSP + QStringLiteral("?p=3525"))) << qr.toStdString();
    EXPECT_EQ(qr.count(QStringLiteral("?p=")), 1);
}

TEST_F(QRCodeNFCeTest, SemCSCNaoHaQRCode)
{
    geral().setCSC(QString());
    const QString mensagem = QStringLiteral(
        "CSC da NFC-e não informado: informe o CSC e o seu identificador nas configurações da empresa.");
    for (TnfVersaoQrCode versao : {TnfVersaoQrCode::veqr100, TnfVersaoQrCode::veqr200, TnfVersaoQrCode::veqr300}) {
        geral().VersaoQRCode = versao;
        // Version 3 from the document works online without a CSC, so it is skipped here. From
        // values it still needs the CSC for its hash, so porValores must raise for all three
        // versions.
        if (versao != TnfVersaoQrCode::veqr300) {
            EXPECT_EQ(erroDe([&] { nfe.GetURLQRCode(doc()); }), mensagem);
        }
        EXPECT_EQ(erroDe([&] { porValores(doc()); }), mensagem);
    }
}

TEST_F(QRCodeNFCeTest, EnderecoDeConsulta)
{
    // The address depends on state and environment. The São Paulo one is the same that signing
    // writes into urlChave.
    EXPECT_EQ(nfe.GetURLConsultaNFCe(35, TFiscalTipoAmbiente::taHomologacao, 4.0),
              QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
    EXPECT_EQ(nfe.GetURLConsultaNFCe(41, TFiscalTipoAmbiente::taProducao, 4.0),
              QStringLiteral("http://www.fazenda.pr.gov.br/nfce/consulta"));
}

} // namespace
} // namespace tolv::fiscal::test
