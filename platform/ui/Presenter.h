#pragma once
// Everything that waits for the user or shows itself outside a screen goes through one presenter:
// the standard message boxes, modal dialogs, the modeless windows of long operations (the wait
// window) and the file pickers. The program runs with QtPresenter (the real dialogs); tests put an
// AutoPresenter in its place, which answers from a script and records what was shown, so no test
// ever blocks on a dialog.
#include <QString>

class QDialog;
class QWidget;

namespace tolv::ui {

// Icon and sound of a standard message box.
enum class MessageIcon { Information, Warning, Error, Question };

// The answer Enter gives a question. A question whose Yes destroys or lets in what cannot be
// taken back defaults to No.
enum class DefaultAnswer { Yes, No };

class Presenter
{
public:
    virtual ~Presenter();

    // A standard message box with one OK button. An empty title keeps the application's name.
    virtual void message(MessageIcon icon, const QString& title, const QString& text) = 0;
    // A standard Yes/No question; true for Yes.
    virtual bool question(const QString& title, const QString& text, DefaultAnswer byDefault = DefaultAnswer::Yes) = 0;

    // Runs a dialog modally and returns its result code (QDialog::Accepted / Rejected or the
    // code given to done()).
    virtual int execDialog(QDialog& dialog) = 0;

    // Shows a modeless window (not waiting for it) in front of the others, or hides it.
    virtual void showWindow(QWidget& window) = 0;
    virtual void hideWindow(QWidget& window) = 0;

    // File pickers; an empty text when the user cancels. `filter` uses Qt's filter syntax
    // ("XML (*.xml);;Todos (*.*)").
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString existingFolder(const QString& caption, const QString& folder) = 0;
};

// The process-wide current presenter: the one set last, else a QtPresenter.
Presenter& presenter();
// Makes `replacement` current (nullptr returns to the QtPresenter) and returns the one it replaces.
// The caller keeps ownership and must restore the previous one before destroying its presenter.
Presenter* setPresenter(Presenter* replacement);

// Puts a presenter in place for one scope (a test) and restores the previous one afterwards.
class ScopedPresenter
{
public:
    explicit ScopedPresenter(Presenter& replacement) : previous_(setPresenter(&replacement)) {}
    ~ScopedPresenter() { setPresenter(previous_); }
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

private:
    Presenter* previous_;
};

// Qt's texts take "\n" as line break; the program's messages carry CR LF.
QString displayText(const QString& text);

} // namespace tolv::ui
