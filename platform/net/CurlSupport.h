#pragma once
// What the HTTPS and mail clients share on top of libcurl: the one-time global initialisation,
// the TLS policy (TLS 1.2 or newer, verified server against the system bundle plus the CA folder
// <base>/Certificados/CA), the proxy, and the translation of libcurl's codes into NetError.
// Internal to platform/net.
#include "platform/net/NetError.h"
#include "platform/net/NetSettings.h"

#include <QByteArray>
#include <QString>

#include <memory>

typedef void CURL;
struct curl_slist;

namespace tolv::net::detail {

// curl_global_init once per process; safe to call from any thread, any number of times.
void ensureCurlGlobalInit();

// An easy handle that is cleaned up with its owner.
class CurlHandle
{
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return handle_; }

private:
    CURL* handle_;
};

// A libcurl string list (headers, recipients) built line by line; frees the list unless released.
class CurlStringList
{
public:
    CurlStringList() = default;
    ~CurlStringList();
    CurlStringList(const CurlStringList&) = delete;
    CurlStringList& operator=(const CurlStringList&) = delete;

    void add(const QByteArray& line);
    curl_slist* get() const { return list_; }
    bool isEmpty() const { return list_ == nullptr; }
    // Hands the list over to a new owner (curl_mime_headers with take ownership).
    curl_slist* release();

private:
    curl_slist* list_ = nullptr;
};

struct DecodedClientCertificate;

// The state the TLS set-up callback reads; must outlive the transfer.
struct TlsContext
{
    QString caFolder;
    QByteArray caBundle;                                               // set by applyTlsPolicy
    QByteArray caSystemFolder;                                         // set by applyTlsPolicy
    std::shared_ptr<const DecodedClientCertificate> clientCertificate; // set by applyTlsPolicy
};

// TLS 1.2 (or the given newer) minimum, server certificate and host name verified, the CA folder's
// certificates added to the system store, and the client certificate when given. The store and
// the decoded certificate are kept between connections while the bundle, the folder's files and
// the certificate's bytes and password stay the same. Raises NetError ClientCertificate when the
// certificate cannot be decoded (wrong password, damaged file).
void applyTlsPolicy(CURL* curl, TlsContext& context, const ClientCertificate& certificate,
                    TlsMinimum minimum = TlsMinimum::Tls12);

// The proxy, or none at all (an empty host also ignores the environment's proxy variables).
void applyProxy(CURL* curl, const ProxySettings& proxy);

// "scheme://host:port" of a URL, without user information, path or query: the form that goes
// into messages.
QString peerOf(const QString& url);

// The NetError for a failed transfer. `detail` is libcurl's error buffer (may be empty);
// `verifyResult` the server certificate's verification result, when that failed.
NetError errorFor(int curlCode, const char* detail, const QString& peer, int verifyResult = 0);

} // namespace tolv::net::detail
