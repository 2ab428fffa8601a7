#include "platform/ui/Presenter.h"

#include "platform/ui/QtPresenter.h"

#include <atomic>

namespace tolv::ui {

namespace {

QtPresenter& qtPresenter()
{
    static QtPresenter instance;
    return instance;
}

std::atomic<Presenter*> current{nullptr};

} // namespace

Presenter::~Presenter() = default;

Presenter& presenter()
{
    Presenter* p = current.load();
    return p ? *p : qtPresenter();
}

Presenter* setPresenter(Presenter* replacement)
{
    return current.exchange(replacement);
}

QString displayText(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace tolv::ui
