#pragma once
// The keys of a payment dialog seen before its focused control, whatever has the focus: a key
// press aimed at any widget of the dialog's own window is offered to the dialog first, which names
// the command it runs (none for a key it leaves to the control). Windows the dialog opens (a
// lookup's search, a message) keep their own keys. A key taken also wins over an application
// shortcut of the same key.
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace tolv::pos {

class TPreviaTeclas : public QObject
{
public:
    using TAcao = std::function<void()>;
    using TAcaoDaTecla = std::function<TAcao(int ATecla)>;

    TPreviaTeclas(QWidget* AJanela, TAcaoDaTecla AAcaoDaTecla)
        : QObject(AJanela), FJanela(AJanela), FAcaoDaTecla(std::move(AAcaoDaTecla))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
    {
        const QEvent::Type tipo = AEvento->type();
        if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride)
            return false;
        auto* alvo = qobject_cast<QWidget*>(AObjeto);
        if (!FJanela || !alvo || alvo->window() != FJanela || !FJanela->isVisible())
            return false;
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const TAcao acao = FAcaoDaTecla(tecla->key());
        if (!acao)
            return false;
        tecla->accept();
        if (tipo == QEvent::KeyPress)
            acao();
        return true;
    }

private:
    QPointer<QWidget> FJanela;
    TAcaoDaTecla FAcaoDaTecla;
};

} // namespace tolv::pos
