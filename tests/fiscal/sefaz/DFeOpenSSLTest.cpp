/*
 * Loads generated test certificates through TDFeSSL with OpenSSL selected and checks the holder,
 * issuer and validity data read from them. The usual path is to select the library, hand over the
 * PFX bytes and the password, and then call CarregarCertificado; the values are available after
 * that. Wrong passwords, certificates without a private key and the helpers in the openssl
 * namespace are covered as well, the latter without a TDFeSSL object.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/ssl/CertificadoOpenSSL.h"
#include "fiscal/sefaz/ssl/DFeOpenSSL.h"
#include "fiscal/sefaz/ssl/DadosCertificado.h"

#include <QDate>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace tolv::fiscal::test {
namespace {

// One certificate and the data expected from it. cnpj also takes the 11-digit CPF of a person,
// because CertCNPJ returns either; legado selects the PFX made by pfxLegado().
struct CasoTitular
{
    const char* nome;
    Titular titular;
    bool legado;
    QString cnpj;
    QString razaoSocial;
    int diasDeValidade; // from today to the expiry date
};
void PrintTo(const CasoTitular& c, std::ostream* os) { *os << c.nome; }

class DadosDoTitular : public SefazTest, public ::testing::WithParamInterface<CasoTitular> {};

TEST_P(DadosDoTitular, LidosDoPfx)
{
    const CasoTitular& c = GetParam();
    TDFeSSL ssl;
    // Has to come before the load: without a chosen library TDFeSSL works with a base class that
    // cannot read a PFX.
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.setDadosPFX(c.legado ? pki().pfxLegado(c.titular) : pki().pfx(c.titular));
    ssl.setSenha(TestPki::senhaA1());
    ssl.CarregarCertificado();

    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertCNPJ(), c.cnpj);
    EXPECT_EQ(ssl.CertRazaoSocial(), c.razaoSocial);
    // The short name of the certifier: the issuer's CN checked below is "AC TESTE RFB v5", of
    // which only "AC TESTE" is returned.
    EXPECT_EQ(ssl.CertCertificadora(), QStringLiteral("AC TESTE"));
    EXPECT_EQ(ssl.CertNumeroSerie(), pki().serie(c.titular));
    EXPECT_EQ(ssl.CertNumeroSerie(), ssl.CertNumeroSerie().toUpper());
    EXPECT_EQ(ssl.DadosCertificado().DERBase64().toLatin1(), pki().derBase64(c.titular));
    // Counts calendar days, so the time of day does not matter; the next check makes sure that the
    // date is a local one.
    EXPECT_EQ(QDate::currentDate().daysTo(ssl.CertDataVenc().date()), c.diasDeValidade);
    EXPECT_EQ(ssl.CertDataVenc().timeSpec(), Qt::LocalTime);
    EXPECT_LT(ssl.DadosCertificado().DataInicioValidade(), QDateTime::currentDateTime());
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);
    // 40 characters is the length of a 20-byte digest in hexadecimal.
    EXPECT_EQ(ssl.DadosCertificado().ThumbPrint().size(), 40);
    EXPECT_TRUE(ssl.CertIssuerName().endsWith(QStringLiteral("CN=AC TESTE RFB v5")));
}

// DigitoErrado carries another number in its CN, yet the CNPJ expected is the same as for Empresa,
// because the certificate's own field wins. The 16 and 15 day rows confirm the expiry dates that
// the download tests rely on.
INSTANTIATE_TEST_SUITE_P(
    Titulares, DadosDoTitular,
    ::testing::Values(
        CasoTitular{"empresaComCadeia", Titular::Empresa, false, "11222333000181", "LOJA TESTE LTDA", 365},
        CasoTitular{"cnpjDoOutroNome", Titular::DigitoErrado, false, "11222333000181", "LOJA DIGITO ERRADO", 365},
        CasoTitular{"pessoaFisica", Titular::PessoaFisica, false, "12345678909", "FULANO DE TAL", 365},
        CasoTitular{"pfxLegadoRc2e3Des", Titular::Empresa, true, "11222333000181", "LOJA TESTE LTDA", 365},
        CasoTitular{"vence16Dias", Titular::Vence16Dias, false, "11222333000181", "LOJA TESTE LTDA", 16},
        CasoTitular{"vence15Dias", Titular::Vence15Dias, false, "11222333000181", "LOJA TESTE LTDA", 15}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(SefazTest, SenhaErradaDaAsDuasLinhasEAdaBiblioteca)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.setDadosPFX(pki().pfx(Titular::Empresa));
    ssl.setSenha("errada");
    const QString erro = erroDe([&] { ssl.CarregarCertificado(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral(
        "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\nError: ")))
        << erro.toStdString();
    // The fixed prefix has 83 characters, so more than 90 means that at least 8 characters of the
    // library's own text follow it.
    EXPECT_GT(erro.size(), 90);
    EXPECT_FALSE(ssl.CertificadoLido());
    // A failed load must leave no certificate data behind.
    EXPECT_TRUE(ssl.DadosCertificado().NumeroSerie().isEmpty());
}

TEST_F(SefazTest, CertificadoPublicoSemChave)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_TRUE(ssl.CarregarCertificadoPublico(pki().derBase64(Titular::OutraEmpresa)));
    // The data can be read, but without a private key the certificate does not count as loaded for
    // use.
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11444777000161")); // no source is asked for
    // Text that holds no certificate and empty input both return false instead of raising an
    // error.
    EXPECT_FALSE(ssl.CarregarCertificadoPublico(QByteArray("bm90IGEgY2VydGlmaWNhdGU=")));
    EXPECT_FALSE(ssl.CarregarCertificadoPublico(QByteArray()));
}

// The holder of a certificate carried in a signature: the ICP-Brasil field first (e-CNPJ, else the
// CPF of an e-CPF), the CN's "NAME:CNPJ" only without one.
TEST_F(SefazTest, TitularDoCertificadoDeUmaAssinatura)
{
    X509* cliente = nullptr;
    EVP_PKEY* chave = nullptr;
    // On success both objects belong to the caller, who frees them below. The assertion leaves the
    // test before either pointer is used.
    ASSERT_TRUE(openssl::LerPFX(pki().clienteP12(), TestPki::clienteSenha().toUtf8(), cliente, chave));
    unsigned char* der = nullptr;
    // With a null pointer passed in, i2d_X509 allocates the buffer itself and returns its length;
    // the buffer has to be released with OPENSSL_free, after the bytes were copied out.
    const int tamanho = i2d_X509(cliente, &der);
    const QByteArray soNoCN = QByteArray(reinterpret_cast<const char*>(der), tamanho).toBase64();
    OPENSSL_free(der);
    X509_free(cliente);
    EVP_PKEY_free(chave);

    // soNoCN comes from the client certificate, which lacks the ICP-Brasil field and so covers the
    // fallback to the CN. A line break inside the Base64 is tolerated, and unusable input gives an
    // empty document.
    const struct
    {
        const char* nome;
        QByteArray base64;
        QString documento;
    } casos[] = {
        {"e-CNPJ", pki().derBase64(Titular::Empresa), QStringLiteral("11222333000181")},
        {"the field over a CN with another number", pki().derBase64(Titular::DigitoErrado), QStringLiteral("11222333000181")},
        {"another company", pki().derBase64(Titular::OutraEmpresa), QStringLiteral("11444777000161")},
        {"e-CPF", pki().derBase64(Titular::PessoaFisica), QStringLiteral("12345678909")},
        {"only the CN", soNoCN, QStringLiteral("11222333000181")},
        {"with line breaks", pki().derBase64(Titular::OutraEmpresa).insert(64, "\n"), QStringLiteral("11444777000161")},
        {"not a certificate", QByteArray("bm90IGEgY2VydGlmaWNhdGU="), QString()},
        {"nothing", QByteArray(), QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(openssl::CNPJCPFDoTitular(c.base64), c.documento) << c.nome;
}

TEST_F(SefazTest, VersaoDaBiblioteca)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // The downcast is valid only because cryOpenSSL was selected one line earlier.
    auto& openSSL = static_cast<TDFeOpenSSL&>(ssl.SSLCryptClass());
    EXPECT_TRUE(openSSL.Versao().startsWith(QStringLiteral("OpenSSL 3")));
    EXPECT_FALSE(openSSL.OpenSSLOldVersion());
}

} // namespace
} // namespace tolv::fiscal::test
