#pragma once
// The presenter of the running program: Qt's message boxes, modal dialogs and file dialogs.
#include "platform/ui/Presenter.h"

namespace tolv::ui {

class QtPresenter : public Presenter
{
public:
    void message(MessageIcon icon, const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text, DefaultAnswer byDefault = DefaultAnswer::Yes) override;
    int execDialog(QDialog& dialog) override;
    void showWindow(QWidget& window) override;
    void hideWindow(QWidget& window) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString existingFolder(const QString& caption, const QString& folder) override;
};

} // namespace tolv::ui
