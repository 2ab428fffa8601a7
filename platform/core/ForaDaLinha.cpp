/*
 * Runs a piece of work on a helper thread while a local event loop keeps the calling thread
 * serving its events.
 */
#include "platform/core/ForaDaLinha.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>
#include <thread>

namespace tolv::core {

void ExecutarForaDaLinha(const std::function<void()>& ATrabalho)
{
    if (!QCoreApplication::instance()) {
        ATrabalho();
        return;
    }
    QEventLoop laco;
    std::exception_ptr falha;
    std::thread trabalhador([&] {
        try {
            ATrabalho();
        } catch (...) {
            falha = std::current_exception();
        }
        // Queued to this thread, so a quit posted before exec() has started still ends the loop.
        QMetaObject::invokeMethod(&laco, [&laco] { laco.quit(); }, Qt::QueuedConnection);
    });
    laco.exec();
    trabalhador.join();
    if (falha)
        std::rethrow_exception(falha);
}

} // namespace tolv::core
