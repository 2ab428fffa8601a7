/*
 * Sends a GET or POST through libcurl and returns status, headers and body, or raises. get and
 * post build an HttpRequest for send, which validates it, runs transfer and repeats it once if the
 * first attempt failed before anything went out. During curl_easy_perform the callbacks fill the
 * response, enforce the size limit and watch the cancel flag through a Transfer local to that
 * attempt. Calls therefore share only settings_, which they read, so setSettings must not run
 * while a request is in progress.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/BasePath.h"
#include "platform/net/CurlSupport.h"

#include <QUrl>

#include <curl/curl.h>

#include <cstring>


namespace tolv::net {

namespace {

struct Transfer
{
    qint64 limit = 0;
    bool tooLarge = false;
    HttpResponse* response = nullptr;
    const std::atomic_bool* cancel = nullptr;
};

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* t = static_cast<Transfer*>(user);
    // No null test is needed: transfer installs this callback only after setting the cancel
    // pointer.
    return t->cancel->load() ? 1 : 0; // non-zero aborts the transfer
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The test comes before the append, so the body never grows past the limit. With a limit of
    // 262144 and 260000 bytes held, a block of 4000 is refused whole. A limit of zero or less
    // means no limit.
    if (t->limit > 0 && t->response->body.size() + static_cast<qint64>(n) > t->limit) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->response->body.append(data, static_cast<qsizetype>(n));
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // libcurl hands over one header line per call, line ending included. Returning anything other
    // than n would abort the transfer.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new status line (after "100 Continue" or a proxy's CONNECT answer): only the final
        // answer's headers are kept.
        t->response->headers.clear();
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    // Splits at the first colon, so a value with colons of its own stays whole. The blank line
    // that ends the headers has none and is skipped.
    if (colon > 0)
        t->response->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return n;
}

bool hasLineBreak(const QByteArray& text)
{
    // CR or LF would start a new header line, and NUL would cut the text short, because libcurl
    // takes headers as C strings.
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

void checkRequest(const HttpRequest& request, bool httpsOnly)
{
    const QUrl url(request.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // https passes in both modes, http only when httpsOnly is false, and a missing host is refused
    // whatever the scheme.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && (httpsOnly || scheme != QLatin1String("http"))))
        throw core::ArgumentError(QStringLiteral("Endereço inválido para uma requisição HTTPS: \"%1\".").arg(detail::peerOf(request.url)));
    for (const auto& [name, value] : request.headers) {
        // A colon in the name would move the point where name and value are split. An empty value
        // is allowed.
        if (name.isEmpty() || hasLineBreak(name) || name.contains(':') || hasLineBreak(value))
            throw core::ArgumentError(QStringLiteral("Cabeçalho HTTP inválido: \"%1\".").arg(QString::fromUtf8(name.left(64))));
    }
}

} // namespace

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

void HttpResponse::requireSuccess() const
{
    if (!isSuccess())
        throw NetError(NetErrorKind::HttpStatus, QStringLiteral("O servidor respondeu com o código HTTP %1.").arg(status), status);
}

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {}

HttpResponse HttpClient::get(const QString& url, const HttpHeaders& headers) const
{
    return send(HttpRequest{HttpMethod::Get, url, headers, {}});
}

HttpResponse HttpClient::post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                              const HttpHeaders& headers) const
{
    HttpRequest request{HttpMethod::Post, url, headers, body};
    if (!contentType.isEmpty())
        request.headers.prepend({QByteArrayLiteral("Content-Type"), contentType});
    return send(request);
}

HttpResponse HttpClient::send(const HttpRequest& request) const
{
    checkRequest(request, settings_.httpsOnly);
    // A connection closed or reset before any byte of the request went out (a server still busy
    // tearing down an earlier, dropped connection) cannot have delivered it: the request goes once
    // more on a new connection. Anything that may have reached the server is never sent again.
    bool notSent = false;
    // The second attempt runs outside the try block, so its error goes straight to the caller.
    // Each attempt has its own time limits.
    try {
        return transfer(request, notSent);
    } catch (const NetError&) {
        if (!notSent)
            throw;
    }
    return transfer(request, notSent);
}

HttpResponse HttpClient::transfer(const HttpRequest& request, bool& notSent) const
{
    // Reset on entry, so that an exit by cancellation or by the size limit never asks for a
    // repeat.
    notSent = false;
    const QString peer = detail::peerOf(request.url);

    // Everything libcurl points at is declared before the handle, so that it outlives it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    Transfer transfer;
    transfer.limit = settings_.maxResponseBytes;
    transfer.response = &response;
    detail::TlsContext tls{core::pathUnderBase(QStringLiteral("Certificados/CA"))};
    detail::CurlHandle handle;
    CURL* curl = handle.get();

    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // A connection of its own, closed when the request ends: nothing is left to be reused dead.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect such as 302 comes back as a normal response, for which isSuccess() is false.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeoutMs));
    // This can refuse an answer by its declared length before reading it; onBody still counts what
    // arrives, for answers that declare none.
    if (settings_.maxResponseBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (!settings_.userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.userAgent.constData());

    detail::applyTlsPolicy(curl, tls, settings_.clientCertificate, settings_.minimumTls);
    detail::applyProxy(curl, settings_.proxy);

    detail::CurlStringList headerList;
    for (const auto& [name, value] : request.headers)
        headerList.add(value.isEmpty() ? name + ';' : name + ": " + value);
    if (request.method == HttpMethod::Post) {
        headerList.add(QByteArrayLiteral("Expect:")); // no "100-continue" round trip
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body contain NUL bytes. libcurl does not copy the data given
        // by CURLOPT_POSTFIELDS, so request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    if (!headerList.isEmpty())
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    if (settings_.cancel) {
        // The raw pointer is valid as long as settings_ holds its shared_ptr.
        transfer.cancel = settings_.cancel.get();
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        // Progress calls are off by default in libcurl; without this line the cancel flag would
        // never be read.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.cancel && transfer.cancel->load())
        throw NetError(NetErrorKind::Cancelled, QStringLiteral("A requisição a %1 foi interrompida.").arg(peer));
    // When onBody refuses a block, libcurl reports only a write error; the flag lets the caller
    // see the real cause. Hence this test precedes the general one.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw NetError(NetErrorKind::ResponseTooLarge,
                       QStringLiteral("A resposta de %1 passou do tamanho máximo permitido (%2 bytes).")
                           .arg(peer).arg(settings_.maxResponseBytes));
    if (code != CURLE_OK) {
        // A repeat needs both counters at zero and one of the codes listed below. A time-out is
        // not among them, so it is never repeated.
        long requestBytes = 0;
        curl_off_t bodyBytes = 0;
        curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
        // A connection reset right after it was made reads as refused; a TLS alert is the server's
        // refusal, not a dropped connection.
        notSent = requestBytes == 0 && bodyBytes == 0 && !std::strstr(errorBuffer, "alert")
                  && (code == CURLE_COULDNT_CONNECT || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SEND_ERROR
                      || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING);
        long verifyResult = 0;
        if (code == CURLE_PEER_FAILED_VERIFICATION)
            curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        throw detail::errorFor(code, errorBuffer, peer, static_cast<int>(verifyResult));
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}

} // namespace tolv::net
