#pragma once
// A serial scale played by the test on a pseudo-terminal pair: the program opens Porta() (the
// slave side), the test's thread reads its requests on the master side and answers every ENQ with
// the next answer given (an empty answer is silence). PortaFechada tells whether nobody holds the
// slave side open.
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace tolv::test {

class BalancaFalsa
{
public:
    BalancaFalsa()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            porta_ = QString::fromLocal8Bit(::ptsname(master_));
        thread_ = std::thread([this] { servir(); });
    }

    ~BalancaFalsa()
    {
        parar_ = true;
        thread_.join();
        if (master_ >= 0)
            ::close(master_);
    }

    // The slave side's path ("/dev/pts/N"); empty when no pair could be made.
    const QString& Porta() const { return porta_; }

    // The frame of a weight answer: STX, the text, ETX.
    static QByteArray Quadro(const QByteArray& texto) { return '\x02' + texto + '\x03'; }

    void Responder(const QByteArray& resposta)
    {
        std::lock_guard lock(mutex_);
        respostas_ << resposta;
    }

    int Pedidos() const { return pedidos_; }

    bool PortaFechada() const
    {
        pollfd p{master_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
    }

private:
    void servir()
    {
        while (!parar_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // no reader on the slave yet
                continue;
            }
            char buf[64];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\x05')
                    continue;
                ++pedidos_;
                QByteArray resposta;
                {
                    std::lock_guard lock(mutex_);
                    if (!respostas_.isEmpty())
                        resposta = respostas_.takeFirst();
                }
                if (!resposta.isEmpty())
                    [[maybe_unused]] auto r = ::write(master_, resposta.constData(), size_t(resposta.size()));
            }
        }
    }

    int master_ = -1;
    QString porta_;
    std::mutex mutex_;
    QList<QByteArray> respostas_;
    std::atomic<int> pedidos_{0};
    std::atomic<bool> parar_{false};
    std::thread thread_;
};

} // namespace tolv::test
