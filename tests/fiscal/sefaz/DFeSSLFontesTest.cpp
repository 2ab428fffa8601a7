/*
 * Covers where TDFeSSL takes its certificate from: bytes, a file, a serial number or an https
 * address with a cache file. Whatever the source, a successful load ends with the bytes in
 * DadosPFX and the path and address cleared, while a failed download leaves the sources in place
 * for another try. Downloads go through the fixture's http object, which supplies status and body
 * and counts the requests. The table of URL cases decides between cache and download by the days
 * left and the age of the file.
 */
#include "SefazTestSupport.h"

#include <QDateTime>

#include <optional>

namespace tolv::fiscal::test {
namespace {

TEST_F(SefazTest, CargaDeArquivoPassaOsBytesParaDadosPFX)
{
    const QByteArray bytes = pki().pfx(Titular::Empresa);
    const QString arquivo = gravar(home.file(QStringLiteral("certificado.pfx")), bytes);
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.setArquivoPFX(arquivo);
    ssl.setSenha(TestPki::senhaA1());
    ssl.CarregarCertificado();
    // The path is cleared once its content is in DadosPFX, so a later load works from the bytes
    // and no longer needs the file.
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_EQ(ssl.DadosPFX(), bytes);
    EXPECT_EQ(ssl.SSLCryptClass().CertPFXData(), bytes);
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
}

TEST_F(SefazTest, NumeroSerieSemBrancosEmMaiusculas)
{
    TDFeSSL ssl;
    ssl.setArquivoPFX(QStringLiteral("/tmp/x.pfx"));
    // Choosing a serial number replaces the file as the source, hence the empty path expected
    // below.
    ssl.setNumeroSerie(QStringLiteral(" ab cd 12 "));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("ABCD12"));
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
}

TEST_F(SefazTest, MesmaSenhaMantemOCertificadoOutraDescarrega)
{
    TDFeSSL ssl;
    carregarBytes(ssl, Titular::Empresa);
    ssl.CarregarCertificado();
    // Setting the password already in use must not cost a reload; a different one, further down,
    // unloads the certificate at once.
    ssl.setSenha(TestPki::senhaA1());
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.Senha(), TestPki::senhaA1());
    ssl.setSenha("outra");
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.Senha(), QByteArray("outra"));
}

TEST_F(SefazTest, FontesQueFaltamOuNaoSuportadas)
{
    struct Caso
    {
        const char* nome;
        // Prepares the sources of a fresh object. The last row's lambda captures inexistente by
        // reference, which is valid because that string outlives the loop.
        std::function<void(TDFeSSL&)> preparar;
        QString erro;
    };
    const QString inexistente = home.file(QStringLiteral("nao-existe.pfx"));
    const Caso casos[] = {
        {"nenhuma fonte", [](TDFeSSL&) {}, "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"},
        {"serie no OpenSSL", [](TDFeSSL& s) { s.setNumeroSerie(QStringLiteral("0A")); },
         "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL"},
        {"arquivo inexistente", [&](TDFeSSL& s) { s.setArquivoPFX(inexistente); },
         "Arquivo: " + inexistente + " não encontrado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Created anew for each row, as sources set by one case would otherwise remain for the
        // next.
        TDFeSSL ssl;
        ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        c.preparar(ssl);
        EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }), c.erro);
        EXPECT_FALSE(ssl.CertificadoLido());
    }
}

TEST_F(SefazTest, OperacoesDaBaseNaoSuportadas)
{
    // No library is selected, so the calls reach the base class, whose name appears in the
    // messages.
    TDFeSSL ssl;
    EXPECT_EQ(erroDe([&] { ssl.LerCertificadosStore(); }), QStringLiteral("\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass"));
    EXPECT_EQ(erroDe([&] { ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA1); }),
              QStringLiteral("\"CalcHash\" não suportado em: TDFeSSLCryptClass"));
    // Any content will do: it only gets the load past the check for a missing source and on to the
    // class that should read it.
    ssl.setDadosPFX("x");
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass"));
}

// ---- A PFX at an address, with its cache file ---------------------------------------------------

const QString kURL = QStringLiteral("https://certificados.example/loja.pfx");

// One combination of cache file and server answer. cacheDeOntem matters only when cache is set;
// without baixado the body stays empty; carregado is used only when erro is empty.
struct CasoURL
{
    const char* nome;
    std::optional<Titular> cache;  // the cache file's certificate, none: no file
    bool cacheDeOntem;
    int status;
    std::optional<Titular> baixado;
    int pedidos;
    QString erro;                  // empty: loads
    std::optional<Titular> carregado;
};
void PrintTo(const CasoURL& c, std::ostream* os) { *os << c.nome; }

class CertificadoPorURL : public SefazTest, public ::testing::WithParamInterface<CasoURL> {};

TEST_P(CertificadoPorURL, CacheOuDownload)
{
    const CasoURL& c = GetParam();
    const QString cache = home.file(QStringLiteral("cache/loja.pfx"));
    QByteArray bytesCache;
    if (c.cache) {
        bytesCache = pki().pfx(*c.cache);
        gravar(cache, bytesCache);
        if (c.cacheDeOntem) {
            // The age of the cache is taken from its modification time, so the file is dated back
            // one day. Qt can change the time only while the file is open.
            QFile arquivo(cache);
            ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
            ASSERT_TRUE(arquivo.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
    }
    http.status = c.status;
    if (c.baixado)
        http.corpo = pki().pfx(*c.baixado);

    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl.setURLPFX(kURL);
    // With an address set as well, this path names the cache file and is not a source that has to
    // exist.
    ssl.setArquivoPFX(cache);
    ssl.setSenha(TestPki::senhaA1());

    if (!c.erro.isEmpty()) {
        EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }), c.erro);
        EXPECT_EQ(http.pedidos, c.pedidos);
        EXPECT_FALSE(ssl.CertificadoLido());
        EXPECT_TRUE(ssl.DadosCertificado().NumeroSerie().isEmpty());
        // The sources stay as they were: the next load asks the address again.
        EXPECT_EQ(ssl.URLPFX(), kURL);
        EXPECT_EQ(ssl.ArquivoPFX(), cache);
        EXPECT_TRUE(ssl.DadosPFX().isEmpty());
        // A failed download must not touch the cache. In the row without a cache file both sides
        // are empty.
        EXPECT_EQ(ler(cache), bytesCache);
        return;
    }
    ssl.CarregarCertificado();
    EXPECT_EQ(http.pedidos, c.pedidos);
    if (c.pedidos > 0) {
        EXPECT_EQ(http.urls.first(), kURL);
        EXPECT_EQ(http.metodos.first(), QStringLiteral("GET"));
        // The certificate is still being fetched, so the request cannot present it. The option is
        // switched off for the download and must be on again afterwards, as the next line checks.
        EXPECT_FALSE(http.usavaCertificado);
        EXPECT_TRUE(ssl.UseCertificateHTTP());
        EXPECT_EQ(ler(cache), http.corpo); // the cache is rewritten with the download
    } else {
        EXPECT_EQ(ler(cache), bytesCache);
    }
    // The serial number tells which certificate was loaded; the CNPJ could not, since several of
    // the test certificates share it.
    EXPECT_EQ(ssl.CertNumeroSerie(), pki().serie(*c.carregado));
    EXPECT_TRUE(ssl.URLPFX().isEmpty());
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_EQ(ssl.DadosPFX(), c.pedidos > 0 ? http.corpo : bytesCache);
}

// Built from kURL, which must stay defined above: objects in one source file are initialised in
// the order of their definitions.
const QString kErroHttp = QStringLiteral("Http erro 404, baixando Certificado de ") + kURL;
const QString kErroCnpj = QStringLiteral("CNPJ do Certificado obtido de ") + kURL + QStringLiteral(" é diferente do CNPJ atual");
const QString kErroInvalido = QStringLiteral("Certificado obtido de ") + kURL + QStringLiteral(" é inválido");

// With 16 days left yesterday's cache is used without a request; with 15 it is downloaded again,
// unless the file was written just now. For "outroCnpj" the cache belongs to 11222333000181 and
// the download to 11444777000161, so the new certificate is refused. An empty body fails as
// invalid even with status 200.
INSTANTIATE_TEST_SUITE_P(
    Casos, CertificadoPorURL,
    ::testing::Values(
        CasoURL{"cache16Dias", Titular::Vence16Dias, true, 200, Titular::Empresa, 0, {}, Titular::Vence16Dias},
        CasoURL{"cache15DiasDeOntem", Titular::Vence15Dias, true, 200, Titular::Empresa, 1, {}, Titular::Empresa},
        CasoURL{"cache15DiasDeHoje", Titular::Vence15Dias, false, 200, Titular::Empresa, 0, {}, Titular::Vence15Dias},
        CasoURL{"semCache", std::nullopt, false, 200, Titular::Empresa, 1, {}, Titular::Empresa},
        CasoURL{"status404", Titular::Vence15Dias, true, 404, Titular::Empresa, 1, kErroHttp, std::nullopt},
        CasoURL{"outroCnpj", Titular::Vence15Dias, true, 200, Titular::OutraEmpresa, 1, kErroCnpj, std::nullopt},
        CasoURL{"corpoVazio", std::nullopt, false, 200, std::nullopt, 1, kErroInvalido, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(SefazTest, URLSemHttpsRecusadaSemPedido)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl.setURLPFX(QStringLiteral("http://certificados.example/loja.pfx"));
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("O endereço do certificado deve usar https: http://certificados.example/loja.pfx"));
    // The refusal has to come before any request, so that nothing is fetched over plain http.
    EXPECT_EQ(http.pedidos, 0);
}

TEST_F(SefazTest, DownloadDeOutraSenhaEhInvalido)
{
    // The download itself succeeds, but its PFX does not open with the password set below. The
    // error then names the address instead of giving the usual wrong-password text.
    http.corpo = pki().pfx(Titular::Empresa, "outra senha");
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl.setURLPFX(kURL);
    ssl.setSenha(TestPki::senhaA1());
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }), kErroInvalido);
}

} // namespace
} // namespace tolv::fiscal::test
