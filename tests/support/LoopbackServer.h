#pragma once
// A server on 127.0.0.1 for the network tests: accepts connections one after another on its own
// thread and hands each to a handler, over plain TCP or TLS. It stops by itself after its lifetime
// (and at destruction); reads and writes give up after a few seconds, so no test can hang on it.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace tolv::net::test {

class Connection
{
public:
    Connection(int fd, const std::atomic<bool>& stop);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // TLS handshake as the server; false when it fails.
    bool startTls(SSL_CTX* ctx);
    bool tlsActive() const { return ssl_ != nullptr; }
    // Common name of the client certificate, empty without one.
    QString peerCommonName() const;

    // A line without its CR LF; false at end of stream, on error or time-out.
    bool readLine(QByteArray& line);
    bool readBytes(qsizetype n, QByteArray& out);
    bool write(const QByteArray& data);
    // Holds the connection open, answering nothing, until the client leaves or the server stops.
    void stayQuiet();
    // Ends the connection with a reset (no TLS close, no orderly end of stream) when it is closed.
    void resetOnClose();
    // Reads and drops what the client sends until it leaves, at most maxMs.
    void drainUntilClosed(int maxMs);
    // Plain connections only: connects to `port` on 127.0.0.1 and carries bytes both ways (what
    // was already read first) until either side leaves or maxMs pass; false when it cannot connect.
    // A tunnelling proxy answers CONNECT with this.
    bool relayTo(int port, int maxMs);

private:
    bool fill();

    int fd_;
    SSL* ssl_ = nullptr;
    const std::atomic<bool>& stop_;
    QByteArray buffer_;
};

class LoopbackServer
{
public:
    using Handler = std::function<void(Connection&)>;

    // With a TLS context every connection starts with the TLS handshake (the context is taken over
    // and freed with the server); failed handshakes are counted and the connection dropped. It
    // listens on a free port unless given one.
    explicit LoopbackServer(Handler handler, SSL_CTX* tls = nullptr, int lifetimeMs = 20000, int port = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_.load(); }
    int failedHandshakes() const { return failedHandshakes_.load(); }

    // A port on 127.0.0.1 where nobody listens.
    static int closedPort();

private:
    void run(int lifetimeMs);

    Handler handler_;
    SSL_CTX* tls_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> failedHandshakes_{0};
    std::thread thread_;
};

// ---- HTTP over the loopback server ----

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The first header of that name (case-insensitive), empty when missing.
QByteArray headerIn(const HeaderList& headers, const QByteArray& name);

struct SeenRequest
{
    QByteArray method;
    QByteArray target;
    HeaderList headers;
    QByteArray body;
    QString clientCertificate; // common name, empty without one
    QByteArray header(const QByteArray& name) const;
};

struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool sendLength = true;    // false: the end of the body is the end of the connection
    HeaderList headers;
    bool stayQuiet = false;    // answer nothing and hold the connection (a server past its time-out)
};

// Answers each request with what the route gives and keeps every request seen.
class FakeHttpServer
{
public:
    using Route = std::function<FakeResponse(const SeenRequest&)>;
    explicit FakeHttpServer(Route route, SSL_CTX* tls = nullptr, int lifetimeMs = 20000, int port = 0);

    int port() const { return server_.port(); }
    QString baseUrl() const; // "https://127.0.0.1:<port>" (http without TLS)
    QList<SeenRequest> requests() const;
    int failedHandshakes() const { return server_.failedHandshakes(); }

private:
    void handle(Connection& connection);

    Route route_;
    bool tls_;
    mutable QMutex mutex_;
    QList<SeenRequest> requests_;
    LoopbackServer server_;
};

} // namespace tolv::net::test
