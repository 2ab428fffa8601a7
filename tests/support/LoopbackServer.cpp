#include "support/LoopbackServer.h"

#include <QMutexLocker>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tolv::net::test {

namespace {

// This limits a single blocked socket call, not a whole request. The stop flag is not seen during
// such a call, so it also bounds how long a silent client can hold up a read when the server is
// destroyed.
constexpr int kIoTimeoutSeconds = 5;

// Listens on `port` of 127.0.0.1 (0: a free one) and gives back the port taken.
int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen");
    }
    // With port 0 the kernel picks the number during bind, and getsockname is how it becomes
    // known.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

// ---- Connection ----

Connection::Connection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop)
{
    timeval tv{kIoTimeoutSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

Connection::~Connection()
{
    // The close_notify travels through the socket, so it must go out before close. SSL_free leaves
    // the descriptor open because SSL_set_fd does not take it over.
    if (ssl_) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    ::close(fd_);
}

bool Connection::startTls(SSL_CTX* ctx)
{
    ssl_ = SSL_new(ctx);
    SSL_set_fd(ssl_, fd_);
    if (SSL_accept(ssl_) != 1) {
        // OpenSSL's error queue belongs to the thread, which goes on to serve other connections.
        // Resetting ssl_ to null keeps the destructor from shutting down a session that never
        // started.
        ERR_clear_error();
        SSL_free(ssl_);
        ssl_ = nullptr;
        return false;
    }
    return true;
}

QString Connection::peerCommonName() const
{
    if (!ssl_)
        return {};
    // get1 hands over a reference of our own, hence the X509_free below.
    X509* cert = SSL_get1_peer_certificate(ssl_);
    if (!cert)
        return {};
    char cn[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
    X509_free(cert);
    return QString::fromUtf8(cn);
}

// Appends up to 4096 received bytes to buffer_. Stop, end of stream, time-out and error all give
// the same false.
bool Connection::fill()
{
    if (stop_.load())
        return false;
    char chunk[4096];
    int n = 0;
    if (ssl_) {
        n = SSL_read(ssl_, chunk, sizeof chunk);
        if (n <= 0)
            ERR_clear_error();
    } else {
        n = static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
    }
    if (n <= 0)
        return false;
    buffer_.append(chunk, n);
    return true;
}

// Whatever follows the line stays in buffer_ for the next read: from "A\r\nB" the caller gets "A"
// and "B" remains. The 1 MiB limit ends a line that never finishes.
bool Connection::readLine(QByteArray& line)
{
    for (;;) {
        const qsizetype end = buffer_.indexOf("\r\n");
        if (end >= 0) {
            line = buffer_.left(end);
            buffer_.remove(0, end + 2);
            return true;
        }
        if (buffer_.size() > 1024 * 1024 || !fill())
            return false;
    }
}

// Uses the bytes readLine left over first: for n = 10 with 4 buffered, it waits for at least 6
// more. On failure `out` is untouched.
bool Connection::readBytes(qsizetype n, QByteArray& out)
{
    while (buffer_.size() < n)
        if (!fill())
            return false;
    out = buffer_.left(n);
    buffer_.remove(0, n);
    return true;
}

bool Connection::write(const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // 40000 bytes are offered as 16384, 16384 and 7232 when each call takes its whole piece; a
        // shorter write just moves `done` by what was accepted.
        const int chunk = static_cast<int>(std::min<qsizetype>(data.size() - done, 16384));
        const int n = ssl_ ? SSL_write(ssl_, data.constData() + done, chunk)
                           : static_cast<int>(::send(fd_, data.constData() + done, chunk, MSG_NOSIGNAL));
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
        done += n;
    }
    return true;
}

void Connection::drainUntilClosed(int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!stop_.load() && std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        // Reads the raw socket, past any TLS layer, since the content is only thrown away.
        if (::poll(&p, 1, 50) > 0) {
            char c[256];
            if (::recv(fd_, c, sizeof c, MSG_DONTWAIT) <= 0)
                return;
        }
    }
}

bool Connection::relayTo(int port, int maxMs)
{
    const int alvo = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<uint16_t>(port));
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (alvo < 0 || ::connect(alvo, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) != 0) {
        if (alvo >= 0)
            ::close(alvo);
        return false;
    }
    const auto enviar = [](int fd, const char* dados, qsizetype n) {
        for (qsizetype feito = 0; feito < n;) {
            const ssize_t k = ::send(fd, dados + feito, static_cast<size_t>(n - feito), MSG_NOSIGNAL);
            if (k <= 0)
                return false;
            feito += k;
        }
        return true;
    };
    // Bytes the client sent right behind its CONNECT may already be in buffer_; they must reach
    // the target before anything newer.
    bool aberto = enviar(alvo, buffer_.constData(), buffer_.size());
    buffer_.clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (aberto && !stop_.load() && std::chrono::steady_clock::now() < end) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {alvo, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2 && aberto; ++i) {
            // Hang-ups and errors also go on to recv, whose result of 0 or less ends the relay.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char bloco[16384];
            const ssize_t n = ::recv(p[i].fd, bloco, sizeof bloco, 0);
            aberto = n > 0 && enviar(i == 0 ? alvo : fd_, bloco, n);
        }
    }
    ::close(alvo);
    return true;
}

void Connection::resetOnClose()
{
    // Linger with a zero wait makes close send a reset and discard unsent data.
    const linger abortive{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    if (ssl_) {
        SSL_free(ssl_); // without its close_notify
        ssl_ = nullptr;
    }
}

void Connection::stayQuiet()
{
    // There is no time limit here, and the accept thread stays occupied, so other clients wait
    // until this one leaves or the server stops.
    while (!stop_.load()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char c[256];
            if (::recv(fd_, c, sizeof c, MSG_DONTWAIT) <= 0)
                return; // the client left
        }
    }
}

// ---- LoopbackServer ----

LoopbackServer::LoopbackServer(Handler handler, SSL_CTX* tls, int lifetimeMs, int port)
    : handler_(std::move(handler)), tls_(tls), port_(port)
{
    ::signal(SIGPIPE, SIG_IGN); // a client that leaves early must not end the test run
    // Listening starts before the thread exists, so a failure throws to the caller, and clients
    // can connect as soon as the constructor returns.
    listenFd_ = listenOnLoopback(port_);
    thread_ = std::thread([this, lifetimeMs] { run(lifetimeMs); });
}

LoopbackServer::~LoopbackServer()
{
    // The thread uses the listening socket and the TLS context, so both are released only after
    // the join.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    ::close(listenFd_);
    if (tls_)
        SSL_CTX_free(tls_);
}

int LoopbackServer::closedPort()
{
    int port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

void LoopbackServer::run(int lifetimeMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetimeMs);
    // The lifetime is checked between connections; a handler already running is not cut short by
    // it.
    while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Counted before the handshake, so connections() includes the failed ones.
        ++connections_;
        Connection connection(fd, stop_);
        if (tls_ && !connection.startTls(tls_)) {
            ++failedHandshakes_;
            // As a real server, close only once the client has left (or after a while): under
            // TLS 1.3 a refused client certificate reaches the client as an alert at its first
            // read, which a connection reset before it would hide.
            connection.drainUntilClosed(2000);
            continue;
        }
        handler_(connection);
    }
}

// ---- HTTP ----

QByteArray headerIn(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QByteArray SeenRequest::header(const QByteArray& name) const { return headerIn(headers, name); }

// server_ is the last member, so the route, mutex and list exist before its thread can call
// handle, and outlive that thread at destruction.
FakeHttpServer::FakeHttpServer(Route route, SSL_CTX* tls, int lifetimeMs, int port)
    : route_(std::move(route)), tls_(tls != nullptr), server_([this](Connection& c) { handle(c); }, tls, lifetimeMs, port)
{
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

QList<SeenRequest> FakeHttpServer::requests() const
{
    const QMutexLocker lock(&mutex_);
    return requests_;
}

void FakeHttpServer::handle(Connection& connection)
{
    SeenRequest request;
    QByteArray line;
    if (!connection.readLine(line))
        return;
    // A request line needs method, target and version; with fewer parts the connection closes
    // unanswered and unrecorded.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 3)
        return;
    request.method = parts[0];
    request.target = parts[1];
    while (connection.readLine(line) && !line.isEmpty()) {
        // Only the first colon splits: "Host: a:80" gives "Host" and "a:80".
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // A missing or non-numeric length converts to 0, which leaves the body empty.
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (length > 0 && !connection.readBytes(length, request.body))
        return;
    request.clientCertificate = connection.peerCommonName();
    {
        // Stored before the answer goes out, so a client holding its response finds the request in
        // requests(). The lock ends before the route runs, which lets a route call requests()
        // itself.
        const QMutexLocker lock(&mutex_);
        requests_.append(request);
    }

    const FakeResponse response = route_(request);
    if (response.stayQuiet) {
        connection.stayQuiet();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    if (response.sendLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [n, v] : response.headers)
        out += n + ": " + v + "\r\n";
    out += "Connection: close\r\n\r\n" + response.body;
    connection.write(out);
}

} // namespace tolv::net::test
