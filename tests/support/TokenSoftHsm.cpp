/*
 * Builds a SoftHSM2 token on disk for a test and takes objects out of a PKCS#12 to put in it. The
 * constructor writes a configuration file, points SOFTHSM2_CONF at it and then has the token
 * initialised and filled through libp11; the destructor puts the variable back. Failures don't
 * throw: the first failing step leaves its text in erro_. deP12 hands out references that the
 * caller keeps until liberar, so they must outlive the constructor call that stores them.
 */
#include "support/TokenSoftHsm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libp11.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace tolv::test {

namespace {

const char* const kPinOficial = "12345678";

// Takes the oldest queued OpenSSL error and drops the rest. The text is never empty, even with
// code 0, which matters because callers read an empty text as success.
QString textoErro(const char* passo)
{
    const unsigned long erro = ERR_get_error();
    ERR_clear_error();
    return QStringLiteral("%1: erro %2 (razão %3)")
        .arg(QLatin1String(passo))
        .arg(erro, 0, 16)
        .arg(ERR_GET_REASON(erro), 0, 16);
}

// Writes the token through the module; an empty text on success.
QString gravarToken(const std::vector<TokenSoftHsm::Objeto>& objetos)
{
    PKCS11_CTX* ctx = PKCS11_CTX_new();
    if (PKCS11_CTX_load(ctx, TokenSoftHsm::modulo().toLocal8Bit().constData()) != 0) {
        PKCS11_CTX_free(ctx);
        return textoErro("carregar o módulo");
    }
    QString erro;
    PKCS11_SLOT* leitoras = nullptr;
    unsigned n = 0;
    if (PKCS11_enumerate_slots(ctx, &leitoras, &n) != 0 || n == 0) {
        erro = textoErro("ler as leitoras");
    } else if (PKCS11_init_token(leitoras[0].token, kPinOficial, TokenSoftHsm::rotulo().toUtf8().constData()) != 0) {
        erro = textoErro("iniciar o token");
    } else {
        // The module moves an initialised token to a slot of its own: read the leitoras again.
        PKCS11_release_all_slots(ctx, leitoras, n);
        // Cleared because the list was just released: if the second enumeration fails, the release
        // at the end must not see the old pointer.
        leitoras = nullptr;
        n = 0;
        PKCS11_SLOT* slot = nullptr;
        if (PKCS11_enumerate_slots(ctx, &leitoras, &n) == 0)
            for (unsigned i = 0; i < n && !slot; ++i)
                if (leitoras[i].token && leitoras[i].token->initialized)
                    slot = &leitoras[i];
        const QByteArray pin = TokenSoftHsm::pin();
        // Each step needs the one before: the officer login allows setting the user PIN, and
        // private keys can only be stored in a user session. The first failure skips the remaining
        // steps.
        if (!slot)
            erro = textoErro("achar o token iniciado");
        else if (PKCS11_open_session(slot, 1) != 0 || PKCS11_login(slot, 1, kPinOficial) != 0)
            erro = textoErro("entrar como oficial");
        else if (PKCS11_init_pin(slot->token, pin.constData()) != 0)
            erro = textoErro("definir o PIN");
        else if (PKCS11_logout(slot) != 0 || PKCS11_login(slot, 0, pin.constData()) != 0)
            erro = textoErro("entrar como usuário");
        for (const auto& objeto : objetos) {
            // Also protects slot, which is null only when erro is already set.
            if (!erro.isEmpty())
                break;
            // Copies, because libp11 takes writable pointers. Key and certificate get the same id,
            // which is how they are matched on the token.
            QByteArray id = objeto.id;
            QByteArray rotulo = objeto.rotulo;
            auto* idBytes = reinterpret_cast<unsigned char*>(id.data());
            // With a key, a successful store falls through to the certificate; without one, only
            // the certificate is written.
            if (objeto.chave && PKCS11_store_private_key(slot->token, objeto.chave, rotulo.data(), idBytes, id.size()) != 0)
                erro = textoErro("gravar a chave");
            else if (PKCS11_store_certificate(slot->token, objeto.certificado, rotulo.data(), idBytes, id.size(), nullptr) != 0)
                erro = textoErro("gravar o certificado");
        }
        if (slot)
            PKCS11_logout(slot);
    }
    if (leitoras)
        PKCS11_release_all_slots(ctx, leitoras, n);
    PKCS11_CTX_unload(ctx);
    PKCS11_CTX_free(ctx);
    ERR_clear_error();
    return erro;
}

} // namespace

QString TokenSoftHsm::modulo()
{
    for (const char* caminho : {"/usr/lib/softhsm/libsofthsm2.so", "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so"})
        if (QFileInfo(QString::fromLatin1(caminho)).isFile())
            return QString::fromLatin1(caminho);
    return {};
}

TokenSoftHsm::TokenSoftHsm(const QString& pasta, const std::vector<Objeto>& objetos)
{
    // Saved before any early return, so the destructor can restore it on every path. The flag
    // tells an unset variable from an empty one.
    tinhaConf_ = qEnvironmentVariableIsSet("SOFTHSM2_CONF");
    confAnterior_ = qgetenv("SOFTHSM2_CONF");
    if (modulo().isEmpty()) {
        erro_ = QStringLiteral("SoftHSM2 não está instalado (o pacote softhsm2 vem de scripts/setup)");
        return;
    }
    const QString tokens = QDir(pasta).filePath(QStringLiteral("tokens"));
    QDir().mkpath(tokens);
    const QString conf = QDir(pasta).filePath(QStringLiteral("softhsm2.conf"));
    QFile arquivo(conf);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        erro_ = QStringLiteral("não gravou ") + conf;
        return;
    }
    arquivo.write("directories.tokendir = " + tokens.toUtf8() + "\nobjectstore.backend = file\nlog.level = ERROR\n");
    arquivo.close();
    qputenv("SOFTHSM2_CONF", conf.toLocal8Bit());
    erro_ = gravarToken(objetos);
}

TokenSoftHsm::~TokenSoftHsm()
{
    if (tinhaConf_)
        qputenv("SOFTHSM2_CONF", confAnterior_);
    else
        qunsetenv("SOFTHSM2_CONF");
}

std::vector<TokenSoftHsm::Objeto> TokenSoftHsm::deP12(const QByteArray& p12, const QByteArray& senha)
{
    std::vector<Objeto> objetos;
    const auto* p = reinterpret_cast<const unsigned char*>(p12.constData());
    PKCS12* pkcs12 = d2i_PKCS12(nullptr, &p, static_cast<long>(p12.size()));
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    if (pkcs12 && PKCS12_parse(pkcs12, senha.constData(), &chave, &cert, &cadeia) == 1) {
        // The references from PKCS12_parse pass to the vector.
        objetos.push_back({cert, chave, QByteArray("\x01", 1), "titular"});
        for (int i = 0; i < sk_X509_num(cadeia); ++i) {
            X509* ac = sk_X509_value(cadeia, i);
            // The vector needs its own reference, since the whole chain is released below.
            X509_up_ref(ac);
            // Ids start at 0x10, clear of the holder's 0x01: the second authority gets 0x11 and
            // "autoridade 1".
            objetos.push_back({ac, nullptr, QByteArray(1, char(0x10 + i)), "autoridade " + QByteArray::number(i)});
        }
    }
    sk_X509_pop_free(cadeia, X509_free);
    PKCS12_free(pkcs12);
    ERR_clear_error();
    return objetos;
}

void TokenSoftHsm::liberar(std::vector<Objeto>& objetos)
{
    for (auto& objeto : objetos) {
        X509_free(objeto.certificado);
        // Authorities have a null key, which EVP_PKEY_free ignores.
        EVP_PKEY_free(objeto.chave);
    }
    objetos.clear();
}

} // namespace tolv::test
