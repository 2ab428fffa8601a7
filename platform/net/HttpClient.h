#pragma once
// HTTPS requests for every network caller of the program (SEFAZ web services, update check,
// postcode and company lookups).
//
// Each request opens its own connection, closed when the request ends, so a connection the server
// dropped is never used again; a request whose connection was closed or reset before any byte of it
// was sent goes once more on a new connection (it cannot have reached the server). The server is always verified: TLS 1.2 or newer, the
// certificate chained to the system bundle or to a certificate in <base>/Certificados/CA, and the
// host name matching. Plain "http" is accepted only where a caller's setting asks for it; other
// schemes are refused, and redirects are not followed.
//
// A transfer that fails raises NetError (time-out, refused connection, TLS or certificate failure,
// answer too large, ...). An HTTP error status is not a transfer failure: the response carries it,
// and requireSuccess() turns it into a NetError of kind HttpStatus.
#include "platform/net/NetSettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>

namespace tolv::net {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpSettings
{
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 60000;           // the whole request, connection included; 0: no limit
    qint64 maxResponseBytes = 16 * 1024 * 1024;
    ProxySettings proxy;
    ClientCertificate clientCertificate;  // sent when the server asks for one
    TlsMinimum minimumTls = TlsMinimum::Tls12;
    bool httpsOnly = false;               // refuse a plain "http" address (ArgumentError)
    QByteArray userAgent = "Tolv ERP Fiscal";
    // When set, raising it from another thread stops the request within a fraction of a second
    // (NetError kind Cancelled).
    std::shared_ptr<const std::atomic_bool> cancel;
};

enum class HttpMethod { Get, Post };

struct HttpRequest
{
    HttpMethod method = HttpMethod::Get;
    QString url;
    HttpHeaders headers;   // names and values without CR or LF
    QByteArray body;       // POST only
};

struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;   // of the final answer, in the order received
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
    // The first header of that name (case-insensitive), empty when missing.
    QByteArray header(const QByteArray& name) const;
    // Raises NetError kind HttpStatus unless the status is 2xx.
    void requireSuccess() const;
};

class HttpClient
{
public:
    explicit HttpClient(HttpSettings settings = {});

    const HttpSettings& settings() const { return settings_; }
    void setSettings(const HttpSettings& settings) { settings_ = settings; }

    HttpResponse get(const QString& url, const HttpHeaders& headers = {}) const;
    HttpResponse post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                      const HttpHeaders& headers = {}) const;
    // Raises ArgumentError for a URL that is not http(s) or a header with CR, LF or NUL, NetError
    // for a failed transfer. Safe to call from several threads at once.
    HttpResponse send(const HttpRequest& request) const;

private:
    // One attempt on a new connection; `notSent` tells a failure before any byte of the request left.
    HttpResponse transfer(const HttpRequest& request, bool& notSent) const;

    HttpSettings settings_;
};

} // namespace tolv::net
