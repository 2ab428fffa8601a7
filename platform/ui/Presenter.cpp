/*
 * Holds the process-wide presenter and an optional action to run before a modal. A null current
 * pointer stands for the built-in presenter, which is created on first use.
 */
#include "platform/ui/Presenter.h"

#include "platform/ui/AntesDoModal.h"
#include "platform/ui/QtPresenter.h"

#include <atomic>
#include <utility>

namespace tolv::ui {

namespace {

QtPresenter& qtPresenter()
{
    static QtPresenter instance;
    return instance;
}

std::atomic<Presenter*> current{nullptr};

std::function<void()>& acaoAntesDoModal()
{
    static std::function<void()> acao;
    return acao;
}

} // namespace

Presenter::~Presenter() = default;

void definirAntesDoModal(std::function<void()> acao)
{
    acaoAntesDoModal() = std::move(acao);
}

void antesDoModal()
{
    if (const std::function<void()>& acao = acaoAntesDoModal())
        acao();
}

Presenter& presenter()
{
    Presenter* p = current.load();
    return p ? *p : qtPresenter();
}

Presenter* setPresenter(Presenter* replacement)
{
    // Returns null when the default was active, so handing the result back restores it.
    return current.exchange(replacement);
}

QString displayText(const QString& text)
{
    QString result = text;
    // Pairs go first; otherwise "a\r\nb" would end up with two line breaks.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace tolv::ui
