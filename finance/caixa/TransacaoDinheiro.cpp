#include "finance/caixa/TransacaoDinheiro.h"

#include "app/log/FrmStatus.h"
#include "app/log/Retencao.h"
#include "app/log/SistemaMensagens.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace tolv::finance {

TMovimentoConcorrente::TMovimentoConcorrente() : core::Error(Texto()) {}

QString TMovimentoConcorrente::Texto()
{
    return QStringLiteral("Outro terminal está movimentando este caixa, o cofre ou a conta bancária neste momento.\r"
                          "Nada foi gravado: aguarde alguns segundos e confirme novamente.");
}

namespace TransacaoDinheiro {

QString TextoEspera()
{
    return QStringLiteral("Aguardando outro terminal terminar a movimentação do caixa, do cofre ou da conta "
                          "bancária...");
}

QString TituloEspera()
{
    return QStringLiteral("Aguardando outro terminal");
}

// The shown wait: the status window above the screen that waits, the input filter and the held
// stop requests, for the operation's life.
class TEspera::TJanela : public QObject
{
public:
    TJanela() { app::TSistemaMensagens::MsgEsperar(TituloEspera(), TextoEspera(), true); }
    ~TJanela() override
    {
        try {
            app::TSistemaMensagens::MsgEsperar({}, {}, false);
        } catch (...) {
            // closing the window never replaces the operation's own end
        }
    }

    void Pintar()
    {
        QCoreApplication* aplicacao = QCoreApplication::instance();
        const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
        if (!janela || !janela->isVisible() || janela->lblStatus->text() != TextoEspera())
            app::TSistemaMensagens::MsgEsperar(TituloEspera(), TextoEspera(), true);
        // Only the events processed here are filtered: a message shown after the wait takes the
        // operator's keys as always.
        aplicacao->installEventFilter(this);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        aplicacao->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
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
            return true; // ignored: nothing else starts while the money waits
        case QEvent::Close:
            // A window closed meanwhile closes once the operation ends.
            if (auto* janela = qobject_cast<QWidget*>(AObjeto);
                janela && janela->isWindow() && janela != app::TFrmStatus::InstanciaExistente()) {
                QPointer<QWidget> alvo(janela);
                app::TRetencao::QuandoLivre([alvo] {
                    if (alvo)
                        alvo->close();
                });
                AEvento->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(AObjeto, AEvento);
    }

private:
    app::TRetencao FRetencao;
};

TEspera::TEspera() = default;

TEspera::~TEspera() = default;

void TEspera::Manter()
{
    const QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() != aplicacao->thread())
        return;
    if (!FJanela)
        FJanela = std::make_unique<TJanela>();
    FJanela->Pintar();
}

} // namespace TransacaoDinheiro

} // namespace tolv::finance
