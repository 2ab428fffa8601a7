#include "platform/core/Errors.h"
#include "platform/ui/AutoPresenter.h"
#include "platform/ui/QtPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using tolv::ui::AutoPresenter;
using tolv::ui::MessageIcon;

namespace {

// A small dialog with a label filled when shown and an OK button.
class SampleDialog : public QDialog
{
public:
    // The label stays empty here and gets its text only in showEvent, so a recorded text proves
    // that the dialog was really shown first.
    SampleDialog()
    {
        setWindowTitle(QStringLiteral("Amostra"));
        label = new QLabel(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Public so that the tests can read the label and click the button; both belong to the dialog
    // through their Qt parent.
    QLabel* label;
    QPushButton* ok;

protected:
    void showEvent(QShowEvent* event) override
    {
        label->setText(QStringLiteral("preenchido ao mostrar"));
        QDialog::showEvent(event);
    }
};

// Presses a key in the modal widget that the code under test is about to open.
void pressInNextModal(Qt::Key key)
{
    // The timer fires in the event loop that the modal window starts, so this must be called
    // before the window opens. The key is captured by value because the function has returned by
    // then.
    QTimer::singleShot(0, [key] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        QTest::keyClick(modal, key);
    });
}

} // namespace

TEST(PresenterTest, ScopedPresenterReplacesAndRestoresTheCurrentOne)
{
    // Remembers the address of the presenter in force at the start, which must be a QtPresenter by
    // default.
    tolv::ui::Presenter* before = &tolv::ui::presenter();
    EXPECT_NE(dynamic_cast<tolv::ui::QtPresenter*>(before), nullptr);
    {
        // Declared before its scope object, so it is destroyed after it and the current presenter
        // never refers to a dead object.
        AutoPresenter outer;
        tolv::ui::ScopedPresenter s1(outer);
        EXPECT_EQ(&tolv::ui::presenter(), &outer);
        {
            AutoPresenter inner;
            tolv::ui::ScopedPresenter s2(inner);
            EXPECT_EQ(&tolv::ui::presenter(), &inner);
        }
        // Ending the inner scope goes back to the presenter that was current before it, not
        // straight to the default one.
        EXPECT_EQ(&tolv::ui::presenter(), &outer);
    }
    EXPECT_EQ(&tolv::ui::presenter(), before);
}

TEST(PresenterTest, DisplayTextTurnsWindowsLineBreaksIntoQtOnes)
{
    // "\r\n" has to become a single break; replacing each character by itself would give two. A
    // lone "\r" counts as a break too.
    EXPECT_EQ(tolv::ui::displayText(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
}

TEST(AutoPresenterTest, AnswersInScriptOrderAndRecordsEverything)
{
    AutoPresenter auto_;
    auto_.answer(true);
    auto_.answer(false);
    auto_.answerPath(QStringLiteral("/tmp/nota.xml"));

    // A message needs no answer and takes none from the queue, so the first true is still there
    // for Q1.
    auto_.message(MessageIcon::Warning, QStringLiteral("T"), QStringLiteral("aviso"));
    EXPECT_TRUE(auto_.question(QStringLiteral("Q1"), QStringLiteral("sim?")));
    EXPECT_FALSE(auto_.question(QStringLiteral("Q2"), QStringLiteral("não?")));
    EXPECT_EQ(auto_.openFileName(QStringLiteral("Abrir"), {}, {}), QStringLiteral("/tmp/nota.xml"));
    // Script exhausted: No and cancel.
    EXPECT_FALSE(auto_.question(QStringLiteral("Q3"), QStringLiteral("?")));
    EXPECT_EQ(auto_.saveFileName(QStringLiteral("Salvar"), {}, {}), QString());
    EXPECT_EQ(auto_.pendingAnswers(), 0);

    const auto& shown = auto_.shown();
    // One message, four requests with scripted or default replies to questions and opening, and
    // the save request make six; requests answered by default are recorded as well.
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[0].kind, AutoPresenter::Kind::Message);
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(shown[0].text, QStringLiteral("aviso"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Q1"));
    EXPECT_EQ(shown[1].result, QDialog::Accepted);
    EXPECT_EQ(shown[2].result, QDialog::Rejected);
    EXPECT_EQ(shown[3].kind, AutoPresenter::Kind::OpenFile);
    EXPECT_EQ(auto_.shown(AutoPresenter::Kind::Question).size(), 3);
}

TEST(AutoPresenterTest, AnswerOfTheWrongKindIsRefused)
{
    AutoPresenter auto_;
    auto_.answerPath(QStringLiteral("/tmp/x"));
    EXPECT_THROW(auto_.question(QStringLiteral("Q"), QStringLiteral("?")), tolv::core::InvalidOperation);
    // The refused path must have left the queue. If it were still in front, the next call would
    // take it as a valid file name and not throw.
    auto_.answer(true);
    EXPECT_THROW(auto_.openFileName(QStringLiteral("Abrir"), {}, {}), tolv::core::InvalidOperation);
}

TEST(AutoPresenterTest, DialogsAreShownWithoutBlockingAndAnswered)
{
    AutoPresenter auto_;
    tolv::ui::ScopedPresenter scope(auto_);

    SampleDialog byCode;
    auto_.answer(true);
    // The scripted true closes the dialog as accepted without anybody clicking.
    EXPECT_EQ(tolv::ui::presenter().execDialog(byCode), QDialog::Accepted);
    EXPECT_FALSE(byCode.isVisible());

    SampleDialog unscripted;
    // With an empty queue a dialog is answered like a question: rejected, so a forgotten answer
    // does not hang the test.
    EXPECT_EQ(tolv::ui::presenter().execDialog(unscripted), QDialog::Rejected);
    EXPECT_FALSE(unscripted.isVisible());

    // A handler works the dialog: its click decides the result, not the returned code.
    SampleDialog byHandler;
    // The handler runs while the dialog is visible. The click calls accept(), and that result wins
    // over the Rejected returned here. The cast holds because the only dialog executed with this
    // answer is a SampleDialog.
    auto_.answerDialog([](QDialog& d) {
        auto* dlg = static_cast<SampleDialog*>(&d);
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(dlg->ok, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(tolv::ui::presenter().execDialog(byHandler), QDialog::Accepted);

    const auto dialogs = auto_.shown(AutoPresenter::Kind::Dialog);
    ASSERT_EQ(dialogs.size(), 3);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Amostra"));
    // The labels are read after showEvent has run; read earlier, this text would be empty.
    EXPECT_EQ(dialogs[0].labels, QStringList{QStringLiteral("preenchido ao mostrar")});
    EXPECT_EQ(dialogs[0].result, QDialog::Accepted);
    EXPECT_EQ(dialogs[1].result, QDialog::Rejected);
    EXPECT_EQ(dialogs[2].result, QDialog::Accepted);
}

TEST(QtPresenterTest, QuestionBoxAnswersYesOnEnterAndNoOnEsc)
{
    tolv::ui::QtPresenter qt;
    // Queued anew before each question, since question() returns only when its box is closed.
    // Enter triggers the default button, Yes, and Esc counts as No.
    pressInNextModal(Qt::Key_Return);
    EXPECT_TRUE(qt.question(QStringLiteral("Pergunta"), QStringLiteral("Continuar?")));
    pressInNextModal(Qt::Key_Escape);
    EXPECT_FALSE(qt.question(QStringLiteral("Pergunta"), QStringLiteral("Continuar?")));
}

TEST(QtPresenterTest, ExecDialogRunsTheDialogModally)
{
    tolv::ui::QtPresenter qt;
    SampleDialog dialog;
    // Runs inside the dialog's own event loop, while execDialog is still waiting. Capturing by
    // reference works because the dialog lives until the end of the test, and the click is what
    // lets execDialog return.
    QTimer::singleShot(0, [&dialog] {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.label->text(), QStringLiteral("preenchido ao mostrar"));
        QTest::mouseClick(dialog.ok, Qt::LeftButton);
    });
    EXPECT_EQ(qt.execDialog(dialog), QDialog::Accepted);
}
