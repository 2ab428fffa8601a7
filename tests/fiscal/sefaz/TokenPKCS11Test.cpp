// Certificates on a card or token through its PKCS#11 module, against a SoftHSM2 token made by
// each test and holding the company holder's key and certificate with its authorities: the store
// lists them beside the files, loads them by serial with the PIN, signs on the token and presents
// them to the fake SEFAZ.
#include "AssinaturaXmlSupport.h"
#include "support/FakeSefaz.h"
#include "support/TokenSoftHsm.h"

#include "fiscal/sefaz/ssl/DFeWinCrypt.h"
#include "fiscal/sefaz/ssl/FonteTokenPKCS11.h"

#include <QDir>
#include <optional>

namespace tolv::fiscal::test {
namespace {

using tolv::test::TokenSoftHsm;

// The base folder's store holds the other company's PFX; the token holds the company holder
// with its authorities; config.ini names the token's module.
class TokenNoRepositorio : public AssinaturaXmlTest
{
protected:
    void SetUp() override
    {
        AssinaturaXmlTest::SetUp();
        ASSERT_FALSE(TokenSoftHsm::modulo().isEmpty()) << "o módulo do SoftHSM2 falta: scripts/setup instala softhsm2";
        auto objetos = TokenSoftHsm::deP12(pki().pfx(Titular::Empresa), TestPki::senhaA1());
        ASSERT_EQ(objetos.size(), 3u);
        token = std::make_unique<TokenSoftHsm>(home.file(QStringLiteral("softhsm")), objetos);
        TokenSoftHsm::liberar(objetos);
        ASSERT_EQ(token->erro(), QString());
        gravar(home.file(QStringLiteral("Certificados/b-outra.pfx")), pki().pfx(Titular::OutraEmpresa));
        apontarModulos(TokenSoftHsm::modulo());
        TFonteTokenPKCS11::DefinirPedidoPIN([this](const QString& titular, const QString& rotulo) {
            pedidosPIN << titular + QLatin1Char('|') + rotulo;
            return respostaPIN;
        });
    }
    void TearDown() override
    {
        TFonteTokenPKCS11::DefinirPedidoPIN({});
        TDFeWinCrypt::DefinirEscolhaCertificado({});
        AssinaturaXmlTest::TearDown();
    }

    void apontarModulos(const QString& modulos)
    {
        gravar(home.file(QStringLiteral("config.ini")), "[Certificados]\nModulosPKCS11=" + modulos.toUtf8() + '\n');
    }

    // A facade on the store with the token's certificate chosen by serial, nothing else set.
    void doToken(TDFeSSL& ssl)
    {
        ssl.setSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        ssl.setNumeroSerie(pki().serie(Titular::Empresa));
    }

    std::unique_ptr<TokenSoftHsm> token;
    QStringList pedidosPIN;
    std::optional<QByteArray> respostaPIN = TokenSoftHsm::pin();
};

TEST_F(TokenNoRepositorio, ListaOTitularDoTokenAoLadoDoArquivo)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    ssl.setSenha(TestPki::senhaA1());
    ssl.LerCertificadosStore();
    const TListaCertificados& lista = ssl.ListaCertificados();
    ASSERT_EQ(lista.Count(), 2); // the token's authorities are not listed
    EXPECT_EQ(lista.Objects(0).NumeroSerie(), pki().serie(Titular::OutraEmpresa));
    EXPECT_EQ(lista.Objects(0).Tipo(), TSSLTipoCertificado::tpcA1);
    const TDadosCertificado& doToken = lista.Objects(1);
    EXPECT_EQ(doToken.NumeroSerie(), pki().serie(Titular::Empresa));
    EXPECT_EQ(doToken.RazaoSocial(), QStringLiteral("LOJA TESTE LTDA"));
    EXPECT_EQ(doToken.CNPJ(), QStringLiteral("11222333000181"));
    EXPECT_EQ(doToken.Certificadora(), QStringLiteral("AC TESTE"));
    EXPECT_EQ(doToken.DERBase64().toLatin1(), pki().derBase64(Titular::Empresa));
    EXPECT_EQ(doToken.Tipo(), TSSLTipoCertificado::tpcA3);
    EXPECT_TRUE(pedidosPIN.isEmpty()); // listing needs no PIN
    EXPECT_TRUE(dynamic_cast<TDFeWinCrypt&>(ssl.SSLCryptClass()).AvisosStore().isEmpty());
}

struct CasoModulo
{
    const char* nome;
    QString modulo;       // "%1" is the base folder
    QString aviso;
};
void PrintTo(const CasoModulo& c, std::ostream* os) { *os << c.nome; }

class ModuloQueNaoServe : public TokenNoRepositorio, public ::testing::WithParamInterface<CasoModulo>
{};

// A module that cannot be used is told in the chooser; the files are still listed and a file
// certificate still loads.
TEST_P(ModuloQueNaoServe, AvisaEListaOsArquivos)
{
    const CasoModulo& c = GetParam();
    gravar(home.file(QStringLiteral("nao-e-modulo.so")), "texto");
    const QString modulo = c.modulo.arg(home.path());
    apontarModulos(modulo);
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    QStringList avisos;
    int listados = 0;
    TDFeWinCrypt::DefinirEscolhaCertificado([&](const TListaCertificados& lista, const QStringList& a) {
        listados = lista.Count();
        avisos = a;
        return lista.Objects(0).NumeroSerie();
    });
    ssl.setSenha(TestPki::senhaA1());
    EXPECT_EQ(ssl.SelecionarCertificado(), pki().serie(Titular::OutraEmpresa));
    EXPECT_EQ(listados, 1);
    EXPECT_EQ(avisos, QStringList{c.aviso.arg(modulo)});
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);

    // The token's serial is not found, and the message says why.
    ssl.setNumeroSerie(pki().serie(Titular::Empresa));
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("Certificado Série: \"%1\", não encontrado!\r\nProcurado em: a pasta %2 (arquivos .pfx e "
                             ".p12); os cartões e tokens do módulo %3.\r\n")
                      .arg(pki().serie(Titular::Empresa), QDir::toNativeSeparators(home.file(QStringLiteral("Certificados"))),
                           modulo) +
                  c.aviso.arg(modulo));
}

INSTANTIATE_TEST_SUITE_P(
    Modulos, ModuloQueNaoServe,
    ::testing::Values(
        CasoModulo{"inexistente", QStringLiteral("%1/nao-existe/libtoken.so"),
                   QStringLiteral("Módulo PKCS#11 do certificado A3 não encontrado: %1")},
        CasoModulo{"naoEhBiblioteca", QStringLiteral("%1/nao-e-modulo.so"),
                   QStringLiteral("Não foi possível carregar o módulo PKCS#11 do certificado A3: %1\r\n"
                                  "Verifique se o arquivo é a biblioteca PKCS#11 do cartão ou token.")}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TokenNoRepositorio, CarregaPelaSerieComOPINPedido)
{
    TDFeSSL ssl;
    doToken(ssl);
    ssl.CarregarCertificado();
    EXPECT_EQ(pedidosPIN, QStringList{QStringLiteral("LOJA TESTE LTDA|") + TokenSoftHsm::rotulo()});
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA3);
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
    EXPECT_TRUE(ssl.SSLCryptClass().CertPFXData().isEmpty());
    EXPECT_NE(ssl.SSLCryptClass().ChaveCliente(), nullptr);
}

TEST_F(TokenNoRepositorio, PINDaSenhaNaoPergunta)
{
    TDFeSSL ssl;
    doToken(ssl);
    ssl.setSenha(TokenSoftHsm::pin());
    ssl.CarregarCertificado();
    EXPECT_TRUE(pedidosPIN.isEmpty());
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA3);
}

// A refused PIN gives the token's message, signs nothing, and is not presented again: the
// facade's Senha is emptied, so the next attempt asks the user.
TEST_F(TokenNoRepositorio, PINErradoNaoAssinaNemRepete)
{
    TDFeSSL ssl;
    doToken(ssl);
    ssl.setSenha("0000");
    const QString xml = documentoEscritor("escritor-nfce65-minima.xml");
    QString assinado;
    EXPECT_EQ(erroDe([&] { assinado = assinarNFe(ssl, xml); }),
              QStringLiteral("O cartão não pode ser acessado porque o PIN errado foi apresentado."));
    EXPECT_TRUE(assinado.isEmpty());
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_TRUE(ssl.Senha().isEmpty());
    EXPECT_TRUE(pedidosPIN.isEmpty());

    respostaPIN = QByteArray("9999");
    EXPECT_EQ(erroDe([&] { ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary, true); }),
              QStringLiteral("O cartão não pode ser acessado porque o PIN errado foi apresentado."));
    EXPECT_EQ(pedidosPIN.size(), 1); // asked once, not retried

    respostaPIN.reset();
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }), QStringLiteral("PIN do certificado não informado."));
    EXPECT_EQ(pedidosPIN.size(), 2);
}

struct CasoDigest
{
    const char* nome;
    TSSLDgst digest;
};
void PrintTo(const CasoDigest& c, std::ostream* os) { *os << c.nome; }

class AssinaNoToken : public TokenNoRepositorio, public ::testing::WithParamInterface<CasoDigest>
{};

// The NFC-e signed on the token is the one the same holder's PFX gives (PKCS #1 v1.5 is
// deterministic), and our check and xmlsec1 accept it.
TEST_P(AssinaNoToken, NFCeIgualAoA1EConferida)
{
    TDFeSSL ssl;
    doToken(ssl);
    ssl.setSSLDgst(GetParam().digest);
    const QString xml = documentoEscritor("escritor-nfce65-minima.xml");
    const QString assinado = assinarNFe(ssl, xml);
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA3);

    TDFeSSL a1;
    prepararFacade(a1);
    a1.setSSLDgst(GetParam().digest);
    EXPECT_EQ(assinado, assinarNFe(a1, xml));

    QString msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, QStringLiteral("infNFe"))) << msg.toStdString();
    EXPECT_TRUE(xmlsecAceita(assinado));

    const QByteArray texto = "<infNFe Id=\"NFe1\"/>";
    const QByteArray assinatura = ssl.CalcHash(texto, GetParam().digest, TSSLHashOutput::outBinary, true);
    EXPECT_EQ(assinatura, a1.CalcHash(texto, GetParam().digest, TSSLHashOutput::outBinary, true));
    EXPECT_TRUE(ssl.ValidarHash(texto, GetParam().digest, assinatura, true));
}

INSTANTIATE_TEST_SUITE_P(Digests, AssinaNoToken,
                         ::testing::Values(CasoDigest{"sha1", TSSLDgst::dgstSHA1}, CasoDigest{"sha256", TSSLDgst::dgstSHA256}),
                         [](const auto& info) { return std::string(info.param.nome); });

// While one component holds the token's certificate, another loads it without the PIN; when both
// have unloaded, the token is logged out and the PIN is asked again.
TEST_F(TokenNoRepositorio, OutroComponenteNaoPedeOPINDeNovo)
{
    auto primeiro = std::make_unique<TDFeSSL>();
    doToken(*primeiro);
    primeiro->CarregarCertificado();
    {
        TDFeSSL segundo;
        doToken(segundo);
        segundo.CarregarCertificado();
        EXPECT_EQ(pedidosPIN.size(), 1);
        EXPECT_FALSE(segundo.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true).isEmpty());
    }
    EXPECT_FALSE(primeiro->CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true).isEmpty());
    primeiro.reset();

    TDFeSSL terceiro;
    doToken(terceiro);
    terceiro.CarregarCertificado();
    EXPECT_EQ(pedidosPIN.size(), 2);
}

// The real transport to the fake SEFAZ, which demands a client certificate: the token's
// certificate is presented and the handshake signed on the token.
class TokenNaSefaz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TokenSoftHsm::modulo().isEmpty()) << "o módulo do SoftHSM2 falta: scripts/setup instala softhsm2";
        auto objetos = TokenSoftHsm::deP12(pki().pfx(Titular::Empresa), TestPki::senhaA1());
        token = std::make_unique<TokenSoftHsm>(home.file(QStringLiteral("softhsm")), objetos);
        TokenSoftHsm::liberar(objetos);
        ASSERT_EQ(token->erro(), QString());
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), pki().caPem());
        gravar(home.file(QStringLiteral("config.ini")),
               "[Certificados]\nModulosPKCS11=" + TokenSoftHsm::modulo().toUtf8() + '\n');
    }

    tolv::test::TempHome home;
    std::unique_ptr<TokenSoftHsm> token;
};

TEST_F(TokenNaSefaz, ApresentaOCertificadoDoToken)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    ssl.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl.setNumeroSerie(pki().serie(Titular::Empresa));
    ssl.setSenha(TokenSoftHsm::pin());
    ssl.setTimeOut(10000);
    for (TSSLType tipo : {TSSLType::LT_TLSv1_2, TSSLType::LT_TLSv1_3}) {
        ssl.setSSLType(tipo);
        tolv::test::FakeSefaz sefaz;
        sefaz.responder("/ws/NFeStatusServico4.asmx", {200, "<retorno>ok</retorno>"});
        QString texto = QStringLiteral("<consStatServ/>");
        EXPECT_EQ(ssl.Enviar(texto, sefaz.url("/ws/NFeStatusServico4.asmx"), QStringLiteral("urn:x")),
                  QStringLiteral("<retorno>ok</retorno>"));
        ASSERT_EQ(sefaz.pedidos().size(), 1);
        EXPECT_EQ(sefaz.pedidos().first().clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
    }
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA3);
    EXPECT_TRUE(ssl.SSLCryptClass().CertPFXData().isEmpty());
}

} // namespace
} // namespace tolv::fiscal::test
