/*
 * Plays the user from a queue: the answer methods push entries, and a question, dialog or file
 * picker takes the front one, while messages and modeless windows take none. Calls are recorded in
 * shown_ with what the user would have read. Those that stand for waiting on the user run
 * antesDoModal() first. An answer of the wrong kind throws, and has by then left the queue.
 */
#include "platform/ui/AutoPresenter.h"

#include "platform/core/Errors.h"
#include "platform/ui/AntesDoModal.h"

#include <QDialog>
#include <QLabel>

namespace tolv::ui {

namespace {

core::InvalidOperation wrongAnswer(const char* expected)
{
    return core::InvalidOperation(QStringLiteral("Resposta automática inadequada: esperava-se %1.")
                                      .arg(QLatin1String(expected)));
}

} // namespace

void AutoPresenter::answer(bool yes)
{
    // Accepted is 1 and Rejected is 0, so a Boolean becomes an ordinary code entry in the queue.
    answerCode(yes ? QDialog::Accepted : QDialog::Rejected);
}

void AutoPresenter::answerCode(int code)
{
    Answer a;
    a.code = code;
    answers_.push_back(std::move(a));
}

void AutoPresenter::answerDialog(DialogHandler handler)
{
    Answer a;
    a.type = Answer::Type::Handler;
    a.handler = std::move(handler);
    answers_.push_back(std::move(a));
}

void AutoPresenter::answerQuestion(QuestionHandler handler)
{
    Answer a;
    a.type = Answer::Type::Question;
    a.question = std::move(handler);
    answers_.push_back(std::move(a));
}

void AutoPresenter::answerPath(const QString& path)
{
    Answer a;
    a.type = Answer::Type::Path;
    a.path = path;
    answers_.push_back(std::move(a));
}

QList<AutoPresenter::Shown> AutoPresenter::shown(Kind kind) const
{
    QList<Shown> result;
    for (const Shown& s : shown_)
        if (s.kind == kind)
            result.append(s);
    return result;
}

// Moves the front entry out before the caller acts on it, so a handler that opens another dialog
// gets the next answer in line. False means the script has run out and the caller uses its
// default.
bool AutoPresenter::takeAnswer(Answer& answer)
{
    if (answers_.empty())
        return false;
    answer = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

AutoPresenter::Shown AutoPresenter::describe(Kind kind, QWidget& window) const
{
    Shown s;
    s.kind = kind;
    s.title = window.windowTitle();
    s.className = QString::fromLatin1(window.metaObject()->className());
    // findChildren searches the whole widget tree, so labels inside nested panels are collected
    // too.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // As the user reads it: without the zero-width spaces that let a long word wrap.
        const QString texto = QString(label->text()).remove(QChar(0x200B));
        if (!texto.isEmpty())
            s.labels.append(texto);
    }
    s.text = s.labels.join(QLatin1Char('\n'));
    return s;
}

void AutoPresenter::message(MessageIcon icon, const QString& title, const QString& text)
{
    antesDoModal();
    Shown s;
    s.kind = Kind::Message;
    s.icon = icon;
    s.title = title;
    s.text = text;
    s.result = QDialog::Accepted;
    shown_.append(s);
}

bool AutoPresenter::question(const QString& title, const QString& text, DefaultAnswer byDefault)
{
    antesDoModal();
    Shown s;
    s.kind = Kind::Question;
    s.byDefault = byDefault;
    s.icon = MessageIcon::Question;
    s.title = title;
    s.text = text;
    Answer a;
    if (takeAnswer(a)) {
        // The handler runs before the question is recorded, so whatever it makes the presenter
        // show comes earlier in shown_.
        if (a.type == Answer::Type::Question)
            s.result = a.question() ? QDialog::Accepted : QDialog::Rejected;
        else if (a.type != Answer::Type::Code)
            throw wrongAnswer("Sim ou Não");
        else
            s.result = a.code;
    } else {
        s.result = QDialog::Rejected;
    }
    shown_.append(s);
    // Only Accepted counts as yes; another scripted code is recorded as given and read as no.
    return s.result == QDialog::Accepted;
}

int AutoPresenter::execDialog(QDialog& dialog)
{
    antesDoModal();
    // Shown without a nested loop so that it lays itself out and fills its labels as on screen.
    dialog.show();
    Shown s = describe(Kind::Dialog, dialog);
    // The entry goes in before the handler runs, so nested dialogs are recorded after it. An index
    // is kept, not a reference, because their appends may reallocate the list.
    const qsizetype index = shown_.size();
    shown_.append(s);

    Answer a;
    int code = QDialog::Rejected;
    if (takeAnswer(a)) {
        switch (a.type) {
        case Answer::Type::Code: code = a.code; break;
        case Answer::Type::Handler: code = a.handler(dialog); break;
        // A question the program asks in a box of its own.
        case Answer::Type::Question: code = a.question() ? QDialog::Accepted : QDialog::Rejected; break;
        case Answer::Type::Path: throw wrongAnswer("uma resposta de diálogo");
        }
    }
    // A handler that clicks a button may already have closed the dialog; then the dialog's own
    // result wins over the code the handler returned.
    if (dialog.isVisible())
        dialog.done(code);
    else
        code = dialog.result();
    shown_[index].result = code;
    return code;
}

void AutoPresenter::showWindow(QWidget& window)
{
    shown_.append(describe(Kind::ShowWindow, window));
    if (showWindows_) {
        window.show();
        window.raise();
    }
}

void AutoPresenter::hideWindow(QWidget& window)
{
    shown_.append(describe(Kind::HideWindow, window));
    if (showWindows_)
        window.hide();
}

QString AutoPresenter::takePath(Kind kind, const QString& caption, const QStringList& proposed)
{
    Shown s;
    s.kind = kind;
    s.title = caption;
    s.labels = proposed;
    Answer a;
    if (takeAnswer(a)) {
        if (a.type != Answer::Type::Path)
            throw wrongAnswer("um caminho");
        s.text = a.path;
    }
    shown_.append(s);
    // Without a scripted answer the text is still null here, which stands for a cancelled picker.
    return s.text;
}

QString AutoPresenter::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    antesDoModal();
    return takePath(Kind::OpenFile, caption, {folder, filter});
}

QString AutoPresenter::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    antesDoModal();
    return takePath(Kind::SaveFile, caption, {folder, filter});
}

QString AutoPresenter::existingFolder(const QString& caption, const QString& folder)
{
    antesDoModal();
    return takePath(Kind::Folder, caption, {folder});
}

} // namespace tolv::ui
