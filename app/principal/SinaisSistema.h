#pragma once
// Ends the program on the signals a desktop session or a terminal sends (SIGTERM at log-out or
// shutdown, SIGINT, SIGHUP). The signal handler only writes the signal's number to a socket pair;
// a QSocketNotifier reads it in the event loop and calls the given function there, so nothing but
// that one write runs inside the handler. A signal read while an operation writes SEFAZ's answer
// (TRetencao) is handled once the operation ends. One instance per process; its destructor puts
// the default handlers back.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tolv::app {

class TSinaisSistema : public QObject
{
    Q_OBJECT

public:
    explicit TSinaisSistema(std::function<void(int)> AAoReceber, QObject* parent = nullptr);
    ~TSinaisSistema() override;

    // "SIGTERM", "SIGINT", "SIGHUP" (else "sinal <n>").
    static QString NomeSinal(int ASinal);

    // Puts the handlers back in place. The embedded Firebird engine installs handlers of its own
    // for SIGTERM and SIGINT when it is loaded (they shut the engine down and leave the program
    // running): the start-up calls this once the database is connected. Nothing without an
    // instance.
    static void Reinstalar();

private:
    void Ler();

    std::function<void(int)> FAoReceber;
    QSocketNotifier* FNotificador = nullptr;
};

} // namespace tolv::app
