/*
 * Turns process signals into ordinary calls in the event loop. The handler writes the signal
 * number as one byte to a socket pair, the notifier wakes Ler(), and Ler() passes the number to
 * the callback once TRetencao allows it. The descriptors are shared by the whole process, which is
 * why a second live instance is refused.
 */
#include "app/principal/SinaisSistema.h"

#include "app/log/Retencao.h"
#include "platform/core/Errors.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolv::app {

namespace {

constexpr int Sinais[] = {SIGTERM, SIGINT, SIGHUP};
// File-level because a signal handler receives no object; -1 means that no instance exists.
int paresSinal[2] = {-1, -1}; // [0] is read by the notifier, [1] is written by the handler

void aoSinal(int sinal)
{
    // write() may change errno, and the interrupted code may be just about to read its own value.
    const int erroSalvo = errno;
    const unsigned char numero = static_cast<unsigned char>(sinal);
    // A full pipe means a signal is already waiting to be handled: dropping this one is harmless.
    [[maybe_unused]] const ssize_t escrito = ::write(paresSinal[1], &numero, 1);
    errno = erroSalvo;
}

} // namespace

TSinaisSistema::TSinaisSistema(std::function<void(int)> AAoReceber, QObject* parent)
    : QObject(parent)
    , FAoReceber(std::move(AAoReceber))
{
    if (paresSinal[0] >= 0)
        throw core::InvalidOperation(QStringLiteral("Os sinais do sistema já são tratados."));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paresSinal) != 0)
        throw core::InvalidOperation(QStringLiteral("Não foi possível preparar o tratamento de sinais."));
    ::fcntl(paresSinal[1], F_SETFL, ::fcntl(paresSinal[1], F_GETFL) | O_NONBLOCK);
    FNotificador = new QSocketNotifier(paresSinal[0], QSocketNotifier::Read, this);
    connect(FNotificador, &QSocketNotifier::activated, this, &TSinaisSistema::Ler);

    // Last, so that the socket pair and its reader exist before a handler can run.
    Reinstalar();
}

void TSinaisSistema::Reinstalar()
{
    if (paresSinal[1] < 0)
        return;
    struct sigaction acao = {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    // Interrupted system calls that can be restarted resume instead of failing with EINTR.
    acao.sa_flags = SA_RESTART;
    for (const int sinal : Sinais)
        ::sigaction(sinal, &acao, nullptr);
}

TSinaisSistema::~TSinaisSistema()
{
    // The default actions return first, so no handler can write to a descriptor closed below.
    struct sigaction padrao = {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    for (const int sinal : Sinais)
        ::sigaction(sinal, &padrao, nullptr);
    // The notifier must go before the descriptor it watches is closed.
    delete FNotificador;
    ::close(paresSinal[0]);
    ::close(paresSinal[1]);
    paresSinal[0] = paresSinal[1] = -1;
}

QString TSinaisSistema::NomeSinal(int ASinal)
{
    switch (ASinal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("sinal %1").arg(ASinal);
    }
}

void TSinaisSistema::Ler()
{
    unsigned char numero = 0;
    // Takes one signal per activation; the notifier fires again while bytes remain.
    if (::read(paresSinal[0], &numero, 1) != 1)
        return;
    if (!FAoReceber)
        return;
    // A signal that arrives while an operation writes SEFAZ's answer ends the program after it.
    TRetencao::QuandoLivre([this, numero] { FAoReceber(numero); }, this);
}

} // namespace tolv::app
