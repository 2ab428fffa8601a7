/*
 * Keeps the application's events running in short turns during a wait, while dropping input and
 * postponing window closes. Processar puts the filter on the whole application for one turn, and
 * eventFilter decides what happens to each event in it.
 */
#include "app/log/FiltroEspera.h"

#include "app/log/FrmStatus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace tolv::app {

void TFiltroEspera::Processar(const std::function<void()>& AMostrar)
{
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao)
        return;
    // Installed before AMostrar, so events that showing the window triggers are filtered too.
    aplicacao->installEventFilter(this);
    if (AMostrar)
        AMostrar();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    aplicacao->removeEventFilter(this);
}

bool TFiltroEspera::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    switch (AEvento->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true; // ignored: nothing else starts while the operation waits
    case QEvent::Close:
        // A window closed meanwhile closes once the operation ends.
        if (auto* janela = qobject_cast<QWidget*>(AObjeto);
            janela && janela->isWindow() && janela != TFrmStatus::InstanciaExistente()) {
            // Becomes null if the window is destroyed before the postponed close runs.
            QPointer<QWidget> alvo(janela);
            TRetencao::QuandoLivre([alvo] {
                if (alvo)
                    alvo->close();
            });
            // A close event starts out accepted, so without this the window would close now even
            // though the event was filtered.
            AEvento->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(AObjeto, AEvento);
}

} // namespace tolv::app
