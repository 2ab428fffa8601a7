// The toolbox's choice of an NF-e component's certificate back end from the company's SSL type.
#include "app/utilitarios/CertificadoDigital.h"
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/core/Errors.h"
#include "support/TempHome.h"
#include "support/TestPki.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tolv;
using fiscal::TSSLCryptLib;
using fiscal::TSSLHttpLib;
using fiscal::TSSLLib;
using fiscal::TSSLXmlSignLib;

namespace {

// Adds nothing to TempHomeTest, which gives the tests the `home` folder that the signing test
// fills with PKCS#12 files. Where a component is needed, each test or table row builds its own
// TFiscalNFe, so a back end or TLS choice made by one case cannot carry over to the next.
class CertificadoDigitalTest : public test::TempHomeTest
{
};

TEST_F(CertificadoDigitalTest, BackEndsOfEachSslType)
{
    const struct
    {
        const char* tipo;
        TSSLLib lib;
        TSSLCryptLib crypt;
    } casos[] = {
        {" openssl ", TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL}, // trimmed, case ignored
        {"OPENSSL", TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL},
        {"", TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt},
        {"WinCrypt", TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt},
        {"CAPICOM", TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt}, // the program's store, as WINCRYPT
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        fiscal::TFiscalNFe nfe;
        app::TUtilitariosCertificado::SetCertificadoDigital(nfe, QString::fromLatin1(c.tipo));
        EXPECT_EQ(nfe.Configuracoes().Geral().SSLLib(), c.lib);
        EXPECT_EQ(nfe.SSL().SSLCryptLib(), c.crypt); // the facade follows the settings
        EXPECT_EQ(nfe.SSL().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
        // Only the presence of an HTTP library is required here; which one each type gets is left
        // open.
        EXPECT_NE(nfe.SSL().SSLHttpLib(), TSSLHttpLib::httpNone);
    }
}

TEST_F(CertificadoDigitalTest, UnknownTypeRaisesAndKeepsTheComponent)
{
    fiscal::TFiscalNFe nfe;
    // Start from OpenSSL, which the empty and Windows store types do not give, so the last check
    // can tell a kept back end from one that was reset.
    app::TUtilitariosCertificado::SetCertificadoDigital(nfe, QStringLiteral("OPENSSL"));
    try {
        app::TUtilitariosCertificado::SetCertificadoDigital(nfe, QStringLiteral(" Pkcs11 "));
        // Without this, a call that returned normally would skip the message check unnoticed.
        FAIL() << "sem exceção";
    } catch (const core::ArgumentError& erro) {
        // The message quotes the text as given, not trimmed: one blank of the message and one of "
        // Pkcs11 " make the two after the colon.
        EXPECT_STREQ(erro.what(), "Tipo de SSL não reconhecido:  Pkcs11 ");
    }
    EXPECT_EQ(nfe.SSL().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
}

// A company set to a Windows store keeps working: the program's store (the PKCS#12 files of
// <base>/Certificados) gives the certificate of the company's serial number, and it signs.
TEST_F(CertificadoDigitalTest, StoreTypesSignWithTheCertificateOfTheSerialNumber)
{
    using test::TestPki;
    const TestPki& pki = TestPki::get();
    // QFile::open does not create missing folders, so the folder must exist before the files are
    // written.
    QDir().mkpath(home.file(QStringLiteral("Certificados")));
    // Two companies' certificates lie in the store, and the other company's file comes first by
    // name. Taking simply the first file would sign with the wrong certificate and fail the checks
    // below.
    for (const auto& [nome, titular] : {std::pair{"a-outra.pfx", TestPki::Titular::OutraEmpresa},
                                        std::pair{"b-loja.pfx", TestPki::Titular::Empresa}}) {
        // The file object ends with each turn of the loop, which flushes and closes it before the
        // store is read.
        QFile f(home.file(QStringLiteral("Certificados/") + QLatin1String(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pki.pfx(titular));
    }
    for (const char* tipo : {"", "WINCRYPT", "CAPICOM"}) {
        SCOPED_TRACE(tipo);
        fiscal::TFiscalNFe nfe;
        app::TUtilitariosCertificado::SetCertificadoDigital(nfe, QString::fromLatin1(tipo));
        // The serial number picks the certificate and the password opens its file, so both are set
        // before Assinar.
        nfe.SSL().setNumeroSerie(pki.serie(TestPki::Titular::Empresa));
        nfe.SSL().setSenha(TestPki::senhaA1());
        const QString assinado = nfe.SSL().Assinar(
            QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"ID1\">"
                           "<tpAmb>2</tpAmb></infInut></inutNFe>"),
            QStringLiteral("inutNFe"), QStringLiteral("infInut"));
        EXPECT_TRUE(assinado.contains(QStringLiteral("<SignatureValue>")));
        // The signed XML carries the signer's certificate in base64, which shows whose key was
        // used and not only that a signature exists.
        EXPECT_TRUE(assinado.contains(QString::fromLatin1(pki.derBase64(TestPki::Titular::Empresa))));
        EXPECT_EQ(nfe.SSL().CertNumeroSerie(), pki.serie(TestPki::Titular::Empresa));
    }
}

} // namespace

// The setting is compared as trimmed text, not as a number: " 0 " is production but "00" is not. A
// conversion with toInt would give 0 for "00", "" and "X" alike and send those companies to
// production.
TEST_F(CertificadoDigitalTest, OnlyZeroIsProduction)
{
    using fiscal::TFiscalTipoAmbiente;
    const struct
    {
        const char* valor;
        TFiscalTipoAmbiente ambiente;
    } casos[] = {
        {"0", TFiscalTipoAmbiente::taProducao},     {" 0 ", TFiscalTipoAmbiente::taProducao},
        {"1", TFiscalTipoAmbiente::taHomologacao},  {"", TFiscalTipoAmbiente::taHomologacao},
        {"X", TFiscalTipoAmbiente::taHomologacao},  {"00", TFiscalTipoAmbiente::taHomologacao},
        {"2", TFiscalTipoAmbiente::taHomologacao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(app::TUtilitariosCertificado::AmbienteEmpresa(QString::fromLatin1(c.valor)), c.ambiente);
    }
}

TEST_F(CertificadoDigitalTest, TlsChoiceOfTheCompanysSetting)
{
    const struct
    {
        const char* texto;
        fiscal::TSSLType tipo;
    } casos[] = {
        {"LT_TLSV1_2", fiscal::TSSLType::LT_TLSv1_2},
        {"LT_TLSv1_2", fiscal::TSSLType::LT_all}, // compared exactly
        {"", fiscal::TSSLType::LT_all},
        {"LT_SSLv3", fiscal::TSSLType::LT_all},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        fiscal::TFiscalNFe nfe;
        // Start from a value that no row expects, so LT_all in the result proves that the call
        // assigned it. The last row even names this starting value and still ends in LT_all.
        nfe.Configuracoes().WebServices().setSSLType(fiscal::TSSLType::LT_SSLv3);
        app::TUtilitariosCertificado::SetCertificadoSeguranca(nfe, QString::fromLatin1(c.texto));
        EXPECT_EQ(nfe.Configuracoes().WebServices().SSLType(), c.tipo);
    }
}
