#include "platform/net/CurlSupport.h"
#include "platform/net/TrustStore.h"

#include "platform/crypto/ProvedoresOpenSSL.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace tolv::net::detail {

// The decoded client certificate of a PKCS#12 file (certificate, private key and chain), or a
// certificate whose key stays on a device (then `device` keeps the key and its session).
struct DecodedClientCertificate
{
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    STACK_OF(X509)* chain = nullptr;
    std::shared_ptr<const ClientKeyPair> device;

    ~DecodedClientCertificate()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
        sk_X509_pop_free(chain, X509_free);
    }
};

namespace {

std::once_flag curlInitOnce;
CURLcode curlInitResult = CURLE_OK;

// Adds every certificate of one file to the store: PEM (one or more blocks) or, failing that, DER.
void addCertificateFile(X509_STORE* store, const QByteArray& bytes)
{
    int added = 0;
    {
        BIO* bio = BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size()));
        if (!bio)
            return;
        while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            X509_STORE_add_cert(store, cert); // a certificate already present is not an error
            X509_free(cert);
            ++added;
        }
        BIO_free(bio);
    }
    if (added == 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        if (X509* cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) {
            X509_STORE_add_cert(store, cert);
            X509_free(cert);
        }
    }
    ERR_clear_error(); // the reading attempts leave errors behind that libcurl must not pick up
}

// What decides the content of the trust store: the system bundle (its path, size and time) and
// the names and bytes of the CA folder's certificate files. Reading the few small files of the
// folder costs little next to building a store; a file added, changed or removed gives another key.
struct CaFolderFiles
{
    QByteArray key;
    QList<QByteArray> contents;
};

CaFolderFiles readCaFolder(const QString& folder)
{
    CaFolderFiles result;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(folder.toUtf8());
    const QDir dir(folder);
    if (!folder.isEmpty() && dir.exists()) {
        const QStringList files = dir.entryList({QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer")},
                                                QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            hash.addData(QByteArrayView("\0file\0"));
            hash.addData(name.toUtf8());
            hash.addData(QByteArrayView("\0"));
            hash.addData(bytes);
            result.contents.append(bytes);
        }
    }
    result.key = hash.result();
    return result;
}

QByteArray bundleKey(const QByteArray& bundle)
{
    if (bundle.isEmpty())
        return QByteArrayLiteral("(none)");
    const QFileInfo info(QString::fromLocal8Bit(bundle));
    return bundle + '|' + QByteArray::number(info.size()) + '|'
           + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
}

// One trust store per content of the system bundle and the CA folder, shared by every connection
// (OpenSSL's stores may be used by several connections and threads at once). Rebuilding it for
// each connection was most of the cost of a short SEFAZ request.
class TrustStoreCache
{
public:
    // A new reference to the store for that content; the caller frees it. Null when it cannot be built.
    X509_STORE* storeFor(const QByteArray& bundle, const QByteArray& systemFolder, const QString& caFolder)
    {
        const CaFolderFiles folder = readCaFolder(caFolder);
        const QByteArray key = bundleKey(bundle) + '|' + systemFolder + '|' + folder.key;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!store_ || key != key_) {
            X509_STORE* fresh = X509_STORE_new();
            if (!fresh)
                return nullptr;
            if (!bundle.isEmpty())
                X509_STORE_load_file(fresh, bundle.constData());
            if (!systemFolder.isEmpty())
                X509_STORE_load_path(fresh, systemFolder.constData()); // looked up by hash when needed
            for (const QByteArray& bytes : folder.contents)
                addCertificateFile(fresh, bytes);
            ERR_clear_error();
            // As libcurl sets on its own store: the trusted issuers first, and a trusted
            // intermediate certificate ends a chain.
            X509_STORE_set_flags(fresh, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
            X509_STORE_free(store_);
            store_ = fresh;
            key_ = key;
        }
        X509_STORE_up_ref(store_);
        return store_;
    }

private:
    std::mutex mutex_;
    X509_STORE* store_ = nullptr; // kept for the process's life
    QByteArray key_;
};

TrustStoreCache& trustStores()
{
    static TrustStoreCache* cache = new TrustStoreCache; // never destroyed: used until the process ends
    return *cache;
}

// Decoded client certificates by the digest of their PKCS#12 bytes and password (the password is
// not kept), so a connection does not decrypt the file again; another file or password is
// another entry. Only files that decoded are kept.
class ClientCertificateCache
{
public:
    std::shared_ptr<const DecodedClientCertificate> decode(const ClientCertificate& certificate)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(certificate.pkcs12);
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(certificate.password.toUtf8());
        const QByteArray key = hash.result();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& [k, value] : entries_)
                if (k == key)
                    return value;
        }
        auto decoded = std::make_shared<DecodedClientCertificate>();
        tolv::crypto::carregarProvedoresOpenSSL(); // files written with RC2 or 3DES
        const auto* p = reinterpret_cast<const unsigned char*>(certificate.pkcs12.constData());
        PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(certificate.pkcs12.size()));
        const QByteArray password = certificate.password.toUtf8();
        const bool ok = p12 && PKCS12_parse(p12, password.constData(), &decoded->key, &decoded->cert, &decoded->chain) == 1
                        && decoded->cert && decoded->key && X509_check_private_key(decoded->cert, decoded->key) == 1;
        PKCS12_free(p12);
        ERR_clear_error();
        if (!ok)
            return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.prepend({key, decoded});
        while (entries_.size() > 8)
            entries_.removeLast();
        return decoded;
    }

private:
    std::mutex mutex_;
    QList<QPair<QByteArray, std::shared_ptr<const DecodedClientCertificate>>> entries_;
};

ClientCertificateCache& clientCertificates()
{
    static ClientCertificateCache* cache = new ClientCertificateCache;
    return *cache;
}

CURLcode sslContextCallback(CURL*, void* sslContext, void* userData)
{
    auto* context = static_cast<TlsContext*>(userData);
    auto* ctx = static_cast<SSL_CTX*>(sslContext);
    if (!context)
        return CURLE_OK;
    X509_STORE* store = trustStores().storeFor(context->caBundle, context->caSystemFolder, context->caFolder);
    if (!store)
        return CURLE_OUT_OF_MEMORY;
    SSL_CTX_set1_cert_store(ctx, store);
    X509_STORE_free(store);
    if (const DecodedClientCertificate* certificate = context->clientCertificate.get()) {
        X509* cert = certificate->device ? certificate->device->certificate() : certificate->cert;
        EVP_PKEY* key = certificate->device ? certificate->device->key() : certificate->key;
        if (!cert || !key || SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
            ERR_clear_error();
            return CURLE_SSL_CERTPROBLEM;
        }
        for (int i = 0; i < sk_X509_num(certificate->chain); ++i)
            SSL_CTX_add1_chain_cert(ctx, sk_X509_value(certificate->chain, i));
    }
    return CURLE_OK;
}

} // namespace

void ensureCurlGlobalInit()
{
    std::call_once(curlInitOnce, [] { curlInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (curlInitResult != CURLE_OK)
        throw NetError(NetErrorKind::Other, QStringLiteral("Não foi possível iniciar a biblioteca de comunicação (libcurl)."));
}

CurlHandle::CurlHandle()
{
    ensureCurlGlobalInit();
    handle_ = curl_easy_init();
    if (!handle_)
        throw NetError(NetErrorKind::Other, QStringLiteral("Não foi possível iniciar uma conexão (libcurl)."));
    // No signals: time-outs work in any thread.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
}

CurlHandle::~CurlHandle() { curl_easy_cleanup(handle_); }

CurlStringList::~CurlStringList() { curl_slist_free_all(list_); }

void CurlStringList::add(const QByteArray& line)
{
    curl_slist* next = curl_slist_append(list_, line.constData());
    if (!next)
        throw NetError(NetErrorKind::Other, QStringLiteral("Memória insuficiente para montar a mensagem."));
    list_ = next;
}

curl_slist* CurlStringList::release()
{
    curl_slist* list = list_;
    list_ = nullptr;
    return list;
}

void applyTlsPolicy(CURL* curl, TlsContext& context, const ClientCertificate& certificate, TlsMinimum minimum)
{
    curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                     static_cast<long>(minimum == TlsMinimum::Tls13 ? CURL_SSLVERSION_TLSv1_3 : CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The trust store (the bundle libcurl would load, then our CA folder) comes from the cache,
    // which builds it anew when the bundle or the folder changed: a certificate put into the
    // folder counts from the next request on. libcurl itself loads nothing.
    char* bundle = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle)
        context.caBundle = QByteArray(bundle);
    char* systemFolder = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAPATH, &systemFolder) == CURLE_OK && systemFolder)
        context.caSystemFolder = QByteArray(systemFolder);
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    if (certificate.pkcs12.isEmpty() && certificate.keyPair) {
        // The handshake is signed on the device; nothing to decode or to cache.
        auto onDevice = std::make_shared<DecodedClientCertificate>();
        onDevice->device = certificate.keyPair;
        context.clientCertificate = onDevice;
    } else if (certificate.isSet()) {
        context.clientCertificate = clientCertificates().decode(certificate);
        if (!context.clientCertificate)
            throw NetError(NetErrorKind::ClientCertificate,
                           QStringLiteral("Não foi possível usar o certificado digital: senha incorreta ou arquivo inválido."));
    }
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &sslContextCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &context);
}

void applyProxy(CURL* curl, const ProxySettings& proxy)
{
    const QByteArray host = proxy.host.trimmed().toUtf8();
    curl_easy_setopt(curl, CURLOPT_PROXY, host.constData()); // "" turns the environment's proxy off
    if (host.isEmpty())
        return;
    if (proxy.port > 0)
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
    if (!proxy.user.isEmpty()) {
        const QByteArray user = proxy.user.toUtf8();
        const QByteArray password = proxy.password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
}

QString peerOf(const QString& url)
{
    const QUrl u(url);
    if (!u.isValid() || u.host().isEmpty())
        return QStringLiteral("(endereço inválido)");
    QString peer = u.scheme() + QStringLiteral("://") + u.host();
    if (u.port() > 0)
        peer += QLatin1Char(':') + QString::number(u.port());
    return peer;
}

NetError errorFor(int code, const char* detail, const QString& peer, int verifyResult)
{
    const QString extra = detail && *detail ? QStringLiteral(" (%1)").arg(QString::fromUtf8(detail).trimmed()) : QString();
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OPERATION_TIMEDOUT:
        return NetError(NetErrorKind::TimedOut, QStringLiteral("Tempo esgotado na comunicação com %1.").arg(peer));
    case CURLE_COULDNT_CONNECT:
        return NetError(NetErrorKind::ConnectionRefused,
                        QStringLiteral("Não foi possível conectar a %1: conexão recusada ou servidor inacessível.").arg(peer));
    case CURLE_COULDNT_RESOLVE_HOST:
        return NetError(NetErrorKind::HostNotFound, QStringLiteral("Servidor não encontrado: %1.").arg(peer));
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetError(NetErrorKind::Proxy, QStringLiteral("Servidor proxy não encontrado."));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return NetError(NetErrorKind::ServerCertificate,
                        QStringLiteral("O certificado do servidor %1 não é confiável. Verifique a data do computador e os "
                                       "certificados da pasta Certificados/CA.%2").arg(peer, extra),
                        0, verifyResult);
    case CURLE_SSL_CERTPROBLEM:
        return NetError(NetErrorKind::ClientCertificate,
                        QStringLiteral("Não foi possível usar o certificado digital: senha incorreta ou arquivo inválido.%1").arg(extra));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return NetError(NetErrorKind::Tls, QStringLiteral("Falha na conexão segura (TLS) com %1.%2").arg(peer, extra));
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        // A TLS alert of the server (e.g. our certificate refused, under TLS 1.3 only seen at the
        // first read) is a TLS failure, not a broken connection.
        if (detail && (std::strstr(detail, "alert") || std::strstr(detail, "SSL_")))
            return NetError(NetErrorKind::Tls, QStringLiteral("Falha na conexão segura (TLS) com %1.%2").arg(peer, extra));
        break;
    case CURLE_USE_SSL_FAILED:
        return NetError(NetErrorKind::TlsUnavailable,
                        QStringLiteral("O servidor %1 não oferece conexão segura (STARTTLS).").arg(peer));
    case CURLE_LOGIN_DENIED:
        return NetError(NetErrorKind::LoginDenied, QStringLiteral("Usuário ou senha recusados pelo servidor %1.").arg(peer));
    case CURLE_FILESIZE_EXCEEDED:
        return NetError(NetErrorKind::ResponseTooLarge,
                        QStringLiteral("A resposta de %1 passou do tamanho máximo permitido.").arg(peer));
    default:
        break;
    }
    return NetError(NetErrorKind::Other, QStringLiteral("Falha na comunicação com %1: %2%3")
                                             .arg(peer, QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code))), extra));
}

} // namespace tolv::net::detail

namespace tolv::net {

X509_STORE* trustStore(const QString& caFolder)
{
    detail::ensureCurlGlobalInit();
    detail::CurlHandle curl;
    QByteArray bundle, systemFolder;
    char* valor = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CAINFO, &valor) == CURLE_OK && valor)
        bundle = QByteArray(valor);
    valor = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CAPATH, &valor) == CURLE_OK && valor)
        systemFolder = QByteArray(valor);
    return detail::trustStores().storeFor(bundle, systemFolder, caFolder);
}

} // namespace tolv::net
