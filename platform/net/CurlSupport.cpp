#include "platform/net/CurlSupport.h"

#include "platform/crypto/ProvedoresOpenSSL.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstring>
#include <mutex>

namespace tolv::net::detail {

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

void addCaFolder(X509_STORE* store, const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList files = dir.entryList({QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer")},
                                            QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        addCertificateFile(store, file.readAll());
    }
}

CURLcode sslContextCallback(CURL*, void* sslContext, void* userData)
{
    auto* context = static_cast<TlsContext*>(userData);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (store && context && !context->caFolder.isEmpty())
        addCaFolder(store, context->caFolder);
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
    // The store is filled per connection (system bundle by libcurl, then our CA folder), so a
    // certificate put into the folder counts from the next request on.
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &sslContextCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &context);
    if (certificate.isSet()) {
        tolv::crypto::carregarProvedoresOpenSSL(); // client certificates written with RC2 or 3DES
        curl_blob blob{};
        blob.data = const_cast<char*>(certificate.pkcs12.constData());
        blob.len = static_cast<size_t>(certificate.pkcs12.size());
        blob.flags = CURL_BLOB_COPY;
        curl_easy_setopt(curl, CURLOPT_SSLCERT_BLOB, &blob);
        curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "P12");
        const QByteArray password = certificate.password.toUtf8(); // copied by libcurl
        curl_easy_setopt(curl, CURLOPT_KEYPASSWD, password.constData());
    }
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
