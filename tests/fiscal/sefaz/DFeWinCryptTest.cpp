/*
 * Runs TDFeSSL with cryWinCrypt against a folder of PFX files that serves as the certificate
 * store. The fixture fills the folder and sets the password; the tests then list the store, load
 * by serial number, let a chooser callback pick, or sign straight away. Listing alone loads
 * nothing: a certificate becomes current through its serial, given by the caller or returned by
 * the chooser. The chooser is set by a static call and is cleared after each test.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/ssl/DFeWinCrypt.h"
#include "fiscal/sefaz/ssl/DadosCertificado.h"

#include <QDir>

namespace tolv::fiscal::test {
namespace {

// The base folder's store holds two files the password opens and one it does not; its CA folder
// holds a PFX too, which the store does not read.
class RepositorioCertificados : public SefazTest
{
protected:
    void SetUp() override
    {
        SefazTest::SetUp();
        // The a, b, c prefixes matter: the tests index the list in the order of the file names.
        arquivoEmpresa = gravar(home.file(QStringLiteral("Certificados/a-loja.pfx")), pki().pfx(Titular::Empresa));
        arquivoOutra = gravar(home.file(QStringLiteral("Certificados/b-outra.p12")), pki().pfx(Titular::OutraEmpresa));
        gravar(home.file(QStringLiteral("Certificados/c-fulano.pfx")), pki().pfx(Titular::PessoaFisica, "outra senha"));
        // Uses the default password of the test PKI, so only its place in the CA folder keeps it
        // off the list.
        gravar(home.file(QStringLiteral("Certificados/CA/d-raiz.pfx")), pki().pfx(Titular::DigitoErrado));
        gravar(home.file(QStringLiteral("Certificados/leiame.txt")), "não é certificado");
        ssl.setSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        ssl.setSenha(TestPki::senhaA1());
    }
    void TearDown() override
    {
        // The callback is shared between tests, and one of them captures a local variable by
        // reference; leaving it set would keep a dangling reference.
        TDFeWinCrypt::DefinirEscolhaCertificado({});
        SefazTest::TearDown();
    }

    TDFeSSL ssl;
    QString arquivoEmpresa;
    QString arquivoOutra;
};

TEST_F(RepositorioCertificados, ListaOsQueASenhaAbre)
{
    ssl.LerCertificadosStore();
    const TListaCertificados& lista = ssl.ListaCertificados();
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Objects(0).NumeroSerie(), pki().serie(Titular::Empresa));
    EXPECT_EQ(lista.Objects(1).NumeroSerie(), pki().serie(Titular::OutraEmpresa));
    EXPECT_EQ(lista.Objects(1).RazaoSocial(), QStringLiteral("OUTRA LOJA LTDA"));
    EXPECT_EQ(lista.Objects(1).Tipo(), TSSLTipoCertificado::tpcA1);
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST_F(RepositorioCertificados, ArquivoSemSenhaTambemEntra)
{
    // The PFX has an empty password while ssl holds a different one, so the store must also try
    // opening files without a password. Its "e-" name puts it third, at index 2.
    gravar(home.file(QStringLiteral("Certificados/e-sem-senha.pfx")), pki().pfx(Titular::Vence16Dias, QByteArray()));
    ssl.LerCertificadosStore();
    ASSERT_EQ(ssl.ListaCertificados().Count(), 3);
    EXPECT_EQ(ssl.ListaCertificados().Objects(2).NumeroSerie(), pki().serie(Titular::Vence16Dias));
}

TEST_F(RepositorioCertificados, CarregaPeloNumeroDeSerie)
{
    // Lowercased on purpose: a serial must be found whatever the case of its hex letters.
    ssl.setNumeroSerie(pki().serie(Titular::OutraEmpresa).toLower());
    ssl.CarregarCertificado();
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11444777000161"));
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);
    // The certificate comes from a file, so its exact PFX bytes are available and there is no
    // Windows context to return.
    EXPECT_EQ(ssl.SSLCryptClass().CertPFXData(), ler(arquivoOutra));
    EXPECT_EQ(ssl.SSLCryptClass().CertContextWinApi(), nullptr);
}

TEST_F(RepositorioCertificados, SerieDesconhecida)
{
    // The error below shows the serial as "0A0B": blanks are dropped and letters raised before the
    // search.
    ssl.setNumeroSerie(QStringLiteral("0a 0b"));
    // The message names the folder looked in.
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("Certificado Série: \"0A0B\", não encontrado!\r\nProcurado em: a pasta %1 (arquivos .pfx e .p12).")
                  .arg(QDir::toNativeSeparators(home.file(QStringLiteral("Certificados")))));
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST_F(RepositorioCertificados, EscolhaCarregaOEscolhido)
{
    int mostrados = 0;
    // The chooser gets the listed certificates and answers with a serial number, not an index.
    // SelecionarCertificado then stores that serial and loads the certificate in one step.
    TDFeWinCrypt::DefinirEscolhaCertificado([&](const TListaCertificados& lista, const QStringList&) {
        mostrados = lista.Count();
        return lista.Objects(1).NumeroSerie();
    });
    EXPECT_EQ(ssl.SelecionarCertificado(), pki().serie(Titular::OutraEmpresa));
    EXPECT_EQ(mostrados, 2);
    EXPECT_EQ(ssl.NumeroSerie(), pki().serie(Titular::OutraEmpresa));
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertRazaoSocial(), QStringLiteral("OUTRA LOJA LTDA"));
}

TEST_F(RepositorioCertificados, EscolhaCancelada)
{
    // An empty serial means the user cancelled: no error is raised, nothing is loaded and the
    // stored serial stays empty.
    TDFeWinCrypt::DefinirEscolhaCertificado([](const TListaCertificados&, const QStringList&) { return QString(); });
    EXPECT_EQ(ssl.SelecionarCertificado(), QString());
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
}

// A PFX dropped into the store is found by its serial and signs, with no file configured.
TEST_F(RepositorioCertificados, AssinaComCertificadoDoRepositorio)
{
    ssl.setNumeroSerie(pki().serie(Titular::Empresa));
    const QByteArray texto = "<infNFe Id=\"NFe1\"/>";
    // With just a serial set, the signing call itself searches the store and loads the match. The
    // empty ArquivoPFX below confirms that no file path was filled in along the way.
    const QByteArray assinatura = ssl.CalcHash(texto, TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary, true);
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
    EXPECT_TRUE(ssl.ValidarHash(texto, TSSLDgst::dgstSHA256, assinatura, true));
    EXPECT_EQ(ssl.SSLCryptClass().CertPFXData(), ler(arquivoEmpresa));
}

TEST_F(RepositorioCertificados, Rmd160Recusado)
{
    // No certificate is chosen here, so the refusal comes from the digest alone.
    EXPECT_EQ(erroDe([&] { ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstRMD160); }),
              QStringLiteral("Digest dgstRMD160 não suportado em TDFeWinCrypt"));
}

} // namespace
} // namespace tolv::fiscal::test
