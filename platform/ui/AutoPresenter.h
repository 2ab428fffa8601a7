#pragma once
// A presenter for tests: answers from a script instead of waiting for a user, and records every
// message, dialog, window and file picker that the code under test asked for.
#include "platform/ui/Presenter.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

namespace tolv::ui {

class AutoPresenter : public Presenter
{
public:
    enum class Kind { Message, Question, Dialog, ShowWindow, HideWindow, OpenFile, SaveFile, Folder };

    struct Shown
    {
        Kind kind = Kind::Message;
        MessageIcon icon = MessageIcon::Information; // messages and questions
        QString title;      // message/question title, window title of dialogs and windows, caption of pickers
        QString text;       // message/question text; for dialogs and windows their label texts, one per line
        QStringList labels; // dialogs and windows: the non-empty texts of their labels, in creation order, as
                            // read (without zero-width spaces); file pickers: the proposed folder (or file
                            // name) and the filter
        QString className;  // dialogs and windows: the widget's class
        int result = 0;     // questions and dialogs: the answer given (1 = Yes / Accepted)
        DefaultAnswer byDefault = DefaultAnswer::Yes; // questions: what Enter would have answered
    };

    // Handler of a scripted dialog: it gets the dialog shown (not modal) and may work it (fill
    // fields, click buttons). When the dialog is still open afterwards, it is closed with the
    // returned code.
    using DialogHandler = std::function<int(QDialog&)>;
    // Handler of a scripted question (or of a dialog that asks one, answered Accepted or Rejected):
    // it runs while the question is on screen (where a test changes what another terminal would
    // change meanwhile) and gives the answer.
    using QuestionHandler = std::function<bool()>;

    // Script, consumed in order. Questions take a Boolean (or a code, Accepted meaning Yes);
    // dialogs take a Boolean (Accepted / Rejected), a code or a handler; pickers take a path.
    // Without a scripted answer questions answer No, dialogs are rejected and pickers cancelled.
    void answer(bool yes);
    void answerCode(int code);
    void answerDialog(DialogHandler handler);
    void answerQuestion(QuestionHandler handler);
    void answerPath(const QString& path);
    int pendingAnswers() const { return int(answers_.size()); }

    // Modeless windows (the wait window) really shown and hidden as well as recorded, so a test can
    // look at them while the code under test runs; off by default.
    void setShowWindows(bool show) { showWindows_ = show; }

    const QList<Shown>& shown() const { return shown_; }
    QList<Shown> shown(Kind kind) const;
    void clear() { shown_.clear(); }

    void message(MessageIcon icon, const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text, DefaultAnswer byDefault = DefaultAnswer::Yes) override;
    int execDialog(QDialog& dialog) override;
    void showWindow(QWidget& window) override;
    void hideWindow(QWidget& window) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString existingFolder(const QString& caption, const QString& folder) override;

private:
    struct Answer
    {
        enum class Type { Code, Handler, Question, Path } type = Type::Code;
        int code = 0;
        DialogHandler handler;
        QuestionHandler question;
        QString path;
    };

    bool takeAnswer(Answer& answer);
    QString takePath(Kind kind, const QString& caption, const QStringList& proposed);
    Shown describe(Kind kind, QWidget& window) const;

    std::deque<Answer> answers_;
    QList<Shown> shown_;
    bool showWindows_ = false;
};

} // namespace tolv::ui
