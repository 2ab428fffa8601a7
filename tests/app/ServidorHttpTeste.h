/*
 * Answers HTTP requests inside the test process, one connection at a time. The constructor has the
 * socket listening and its port known before it starts the thread, so a test can use url() as soon
 * as the object exists. From then on the thread accepts a connection, reads the request's headers,
 * notes the path, asks the route for the answer, writes it and closes the connection. The test's
 * thread and the server's share the list of paths, guarded by the mutex, and the atomic stop flag.
 */
#pragma once
// A plain HTTP server on 127.0.0.1 standing in for the web servers of the update check and the
// lookups: every request gets what the route answers for its path; the paths asked are kept. It
// runs on its own thread and stops when destroyed; reads give up after a few seconds, so no test
// can hang on it.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tolv::test {

struct RespostaHttp
{
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "text/plain; charset=utf-8";
};

class ServidorHttpTeste
{
public:
    using Rota = std::function<RespostaHttp(const QByteArray& caminho)>;

    // The route is called on the server's thread, so state it shares with the test needs its own
    // synchronisation.
    explicit ServidorHttpTeste(Rota rota) : rota_(std::move(rota))
    {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int sim = 1;
        ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        ::listen(escuta_, 8);
        // The bind asked for port 0, which lets the system choose a free one; getsockname reads
        // back which.
        socklen_t tamanho = sizeof endereco;
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        porta_ = ntohs(endereco.sin_port);
        // Started last, because Rodar polls the listening socket at once.
        linha_ = std::thread([this] { Rodar(); });
    }

    ~ServidorHttpTeste()
    {
        // An idle loop sees the flag within its 50 ms poll; the socket is closed only after the
        // join, as the thread still uses it until then.
        parar_ = true;
        linha_.join();
        ::close(escuta_);
    }

    ServidorHttpTeste(const ServidorHttpTeste&) = delete;
    ServidorHttpTeste& operator=(const ServidorHttpTeste&) = delete;

    int porta() const { return porta_; }
    QString url(const QString& caminho) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(porta_).arg(caminho);
    }
    QStringList caminhos() const
    {
        QMutexLocker trava(&mutex_);
        return caminhos_;
    }

    // A port of 127.0.0.1 where nobody listens.
    static int portaFechada()
    {
        // Bound only to learn a free port number, never listened on.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        socklen_t tamanho = sizeof endereco;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        ::close(s);
        return ntohs(endereco.sin_port);
    }

private:
    void Rodar()
    {
        while (!parar_) {
            pollfd p{escuta_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int conexao = ::accept(escuta_, nullptr, nullptr);
            if (conexao < 0)
                continue;
            Atender(conexao);
            ::close(conexao);
        }
    }

    void Atender(int conexao)
    {
        QByteArray pedido;
        // Headers may arrive in several pieces; a silence of 3 seconds or an early close drops the
        // request unrecorded and unanswered.
        while (!pedido.contains("\r\n\r\n")) {
            pollfd p{conexao, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0)
                return;
            char buffer[4096];
            const ssize_t lidos = ::read(conexao, buffer, sizeof buffer);
            if (lidos <= 0)
                return;
            pedido.append(buffer, lidos);
        }
        // "GET /versao.txt HTTP/1.1" gives "/versao.txt"; a line without spaces gives an empty
        // path.
        const QByteArray caminho = pedido.left(pedido.indexOf("\r\n")).split(' ').value(1);
        {
            // Released before the route runs, so the route may itself call caminhos().
            QMutexLocker trava(&mutex_);
            caminhos_ << QString::fromUtf8(caminho);
        }
        const RespostaHttp resposta = rota_(caminho);
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.status) + " X\r\nContent-Type: " + resposta.tipo
                           + "\r\nContent-Length: " + QByteArray::number(resposta.corpo.size())
                           + "\r\nConnection: close\r\n\r\n" + resposta.corpo;
        // One write may take only part of the answer, so the loop resumes after the bytes already
        // sent.
        qsizetype enviados = 0;
        while (enviados < saida.size()) {
            const ssize_t n = ::write(conexao, saida.constData() + enviados, size_t(saida.size() - enviados));
            if (n <= 0)
                return;
            enviados += n;
        }
    }

    Rota rota_;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    mutable QMutex mutex_;
    QStringList caminhos_;
    std::thread linha_;
};

} // namespace tolv::test
