/*
 * Holds one certificate with its private key and uses them to digest, sign and verify data through
 * OpenSSL. CarregarPFX and CarregarCertificadoPublico pass what they parsed to AssumirCertificado,
 * which takes ownership and refills the record. CalcHash and ValidarHash both get the digest from
 * Resumo, after loading a certificate if the key or certificate they need is absent, and then sign
 * or verify that digest. FCert, FPrivKey and FSessaoChave belong together and are released here,
 * the key before its session.
 */
#include "fiscal/sefaz/ssl/DFeOpenSSL.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/CertificadoOpenSSL.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/crypto/ProvedoresOpenSSL.h"
#include "platform/net/NetSettings.h"

#include <QIODevice>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

const char* NomeOpenSSL(TSSLDgst Digest)
{
    switch (Digest) {
    case TSSLDgst::dgstMD2: return "md2";
    case TSSLDgst::dgstMD4: return "md4";
    case TSSLDgst::dgstMD5: return "md5";
    case TSSLDgst::dgstRMD160: return "rmd160";
    case TSSLDgst::dgstSHA: return "sha";
    case TSSLDgst::dgstSHA1: return "sha1";
    case TSSLDgst::dgstSHA256: return "sha256";
    case TSSLDgst::dgstSHA512: return "sha512";
    }
    return "";
}

using MdPtr = std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

[[noreturn]] void ErroDigest(const char* Nome)
{
    throw EFiscalDFeException(QStringLiteral("Erro ao carregar Digest: ") + QLatin1String(Nome) + kCRLF +
                              openssl::TextoErroOpenSSL());
}

// Clears the queue first, so that the text in the exception belongs to this fetch. The result is
// never null, because a failure throws.
MdPtr BuscarDigest(const char* Nome)
{
    ERR_clear_error();
    MdPtr md(EVP_MD_fetch(nullptr, Nome, nullptr), &EVP_MD_free);
    if (!md)
        ErroDigest(Nome);
    return md;
}

} // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ADFeSSL)
    : TDFeSSLCryptClass(ADFeSSL)
{
    // The providers are loaded before anything in this object fetches a digest or opens a PFX.
    tolv::crypto::carregarProvedoresOpenSSL();
    Clear();
}

TDFeOpenSSL::~TDFeOpenSSL()
{
    TDFeOpenSSL::DescarregarCertificado();
}

void TDFeOpenSSL::Clear()
{
    TDFeSSLCryptClass::Clear();
    FVersion.clear();
    FOldVersion = false;
}

QString TDFeOpenSSL::Versao()
{
    return OpenSSLVersion();
}

QString TDFeOpenSSL::OpenSSLVersion()
{
    // The version is read once and kept; Clear empties it, so the next call reads it again.
    // 0x10100000 is 1.1.0 in OpenSSL's number format.
    if (FVersion.isEmpty()) {
        FOldVersion = OpenSSL_version_num() < 0x10100000L;
        FVersion = QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
    }
    return FVersion;
}

bool TDFeOpenSSL::OpenSSLOldVersion()
{
    // FOldVersion is set as a side effect of OpenSSLVersion, so that call has to come first.
    OpenSSLVersion();
    return FOldVersion;
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX()
{
    if (!CarregarPFX(FpDFeSSL.DadosPFX()))
        throw EFiscalDFeException(QStringLiteral("Erro ao ler informações do Certificado.") + kCRLF +
                                  QStringLiteral("Provavelmente a senha está errada") + kCRLF +
                                  openssl::TextoErroOpenSSL());
}

bool TDFeOpenSSL::CarregarPFX(const QByteArray& Dados)
{
    // The old key goes before the read, so no key is left after a failure. The queue is then
    // emptied so that CarregarCertificadoDeDadosPFX reports this read's error.
    LiberarChave();
    ERR_clear_error();
    X509* cert = nullptr;
    EVP_PKEY* chave = nullptr;
    if (!openssl::LerPFX(Dados, FpDFeSSL.Senha(), cert, chave))
        return false;
    AssumirCertificado(cert, chave);
    return true;
}

void TDFeOpenSSL::LiberarChave()
{
    EVP_PKEY_free(FPrivKey);
    FPrivKey = nullptr;
    FSessaoChave.reset(); // after the key: a key on a device needs its session until freed
}

void TDFeOpenSSL::AssumirCertificado(X509* Cert, EVP_PKEY* Chave, std::shared_ptr<void> Sessao)
{
    // Cert and Chave must not be the pointers already held, since those are freed first. Chave is
    // null for a public certificate.
    X509_free(FCert);
    LiberarChave();
    FCert = Cert;
    FPrivKey = Chave;
    FSessaoChave = std::move(Sessao);
    openssl::PreencherDadosCertificado(*FpDadosCertificado, FCert);
}

std::shared_ptr<const tolv::net::ClientKeyPair> TDFeOpenSSL::ChaveCliente()
{
    CarregarCertificadoSeNecessario();
    // A key read from a PFX has no session and gives an empty result here; the transport uses the
    // PFX bytes for it.
    if (!FSessaoChave || !FCert || !FPrivKey)
        return {};
    return std::make_shared<const tolv::net::ClientKeyPair>(FCert, FPrivKey, FSessaoChave);
}

void TDFeOpenSSL::DescarregarCertificado()
{
    LiberarChave();
    X509_free(FCert);
    FCert = nullptr;
    TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const QByteArray& DadosX509Base64)
{
    DescarregarCertificado();
    const QByteArray der = QByteArray::fromBase64(DadosX509Base64);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    ERR_clear_error();
    if (!cert)
        return false;
    // Without a key the certificate serves for verifying; a request to sign makes CalcHash load
    // one first.
    AssumirCertificado(cert, nullptr);
    return true;
}

QByteArray TDFeOpenSSL::Resumo(QIODevice& AStream, TSSLDgst Digest, const char*& Nome)
{
    Nome = NomeOpenSSL(Digest);
    MdPtr md = BuscarDigest(Nome);
    MdCtxPtr ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) != 1)
        ErroDigest(Nome);

    // Reading starts at the beginning wherever the caller left the stream. Blocks of 32768 bytes
    // keep memory use flat: 70000 bytes can be read as 32768, 32768 and 4464.
    AStream.seek(0);
    const qint64 tamanho = AStream.size();
    qint64 total = 0;
    QByteArray bloco(32768, '\0');
    while (total < tamanho) {
        const qint64 lidos = AStream.read(bloco.data(), bloco.size());
        if (lidos <= 0)
            break;
        EVP_DigestUpdate(ctx.get(), bloco.constData(), static_cast<size_t>(lidos));
        total += lidos;
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &n) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(resumo), static_cast<qsizetype>(n));
}

QByteArray TDFeOpenSSL::CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina)
{
    if (Assina && !FPrivKey)
        CarregarCertificado();
    const char* nome = nullptr;
    const QByteArray resumo = Resumo(AStream, Digest, nome);
    if (!Assina || resumo.isEmpty())
        return resumo;

    // PKCS #1 v1.5 signature of the digest (with its DigestInfo), most significant byte first.
    MdPtr md = BuscarDigest(nome);
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, FPrivKey, nullptr), &EVP_PKEY_CTX_free);
    // EVP_PKEY_sign is called twice: with a null buffer it only reports the greatest length, 256
    // for a 2048-bit RSA key, and then it signs. The second call may lower tamanho, so the result
    // is cut to it.
    size_t tamanho = 0;
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_signature_md(ctx.get(), md.get()) != 1
        || EVP_PKEY_sign(ctx.get(), nullptr, &tamanho,
                         reinterpret_cast<const unsigned char*>(resumo.constData()), resumo.size()) != 1) {
        ERR_clear_error();
        return {};
    }
    QByteArray assinatura(static_cast<qsizetype>(tamanho), '\0');
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                      reinterpret_cast<const unsigned char*>(resumo.constData()), resumo.size()) != 1) {
        ERR_clear_error();
        return {};
    }
    assinatura.resize(static_cast<qsizetype>(tamanho));
    return assinatura;
}

bool TDFeOpenSSL::ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    if (Assinado && !FCert)
        CarregarCertificado();
    const char* nome = nullptr;
    const QByteArray resumo = Resumo(AStream, Digest, nome);
    // A digest that failed is empty and must not count as equal to an empty Hash.
    if (!Assinado)
        return !resumo.isEmpty() && resumo == Hash;

    MdPtr md = BuscarDigest(nome);
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, X509_get0_pubkey(FCert), nullptr), &EVP_PKEY_CTX_free);
    const bool ok = ctx && EVP_PKEY_verify_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_signature_md(ctx.get(), md.get()) == 1
                    && EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(Hash.constData()),
                                       static_cast<size_t>(Hash.size()),
                                       reinterpret_cast<const unsigned char*>(resumo.constData()),
                                       static_cast<size_t>(resumo.size())) == 1;
    // A signature that does not match can leave errors in the queue, which would turn up in a
    // later message.
    ERR_clear_error();
    return ok;
}

} // namespace tolv::fiscal
