// The login dialog under offscreen Qt, on a database with the program's schema.
#include "app/SessaoTestSupport.h"

#include "app/sessao/FrmLogin.h"
#include "app/configuracao/InfFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using tolv::app::SessaoEmpresa;
using tolv::app::SessaoUsuario;
using tolv::app::TfrmLogin;
using tolv::ui::AutoPresenter;

namespace {

// Plays the user at the login window by sending key presses and clicks to its real widgets, then
// checks the fields, the focus, the dialog result and the user and company sessions. Confirmation
// questions go to a scripted presenter, so a test sets the answer before the key or click that
// raises the question. The dialog object is built with the fixture, before any rows exist, and is
// shown only once the companies, the user and the last-used company are stored.
class FrmLoginTest : public tolv::test::SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarEmpresa(2, QStringLiteral("Loja Dois"), QStringLiteral("Londrina"));
        criarUsuario(5, QStringLiteral("maria"), QStringLiteral("certa"));
        // Company 2 is stored as the last one used, so a dialog that simply picked the first entry
        // would be noticed.
        tolv::app::TInfFile(tolv::app::TInfFile::CaminhoConfigIni()).GravarUltimaEmpresa(2);
        dialogo.show();
        dialogo.activateWindow();
    }

    void TearDown() override
    {
        // The dialog is a member and outlives this method, so it is hidden before the base fixture
        // takes down what it works on.
        dialogo.hide();
        SessaoFixture::TearDown();
    }

    // Returns the texts of all confirmation dialogs shown so far, oldest included, so the count
    // grows through a test and is not reset between questions.
    QStringList confirmacoes() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(AutoPresenter::Kind::Dialog))
            textos << d.text;
        return textos;
    }

    TfrmLogin dialogo;
};

TEST_F(FrmLoginTest, ShowsTheCompaniesWithTheLastOneChosen)
{
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Login - Tolv ERP Fiscal"));
    ASSERT_EQ(dialogo.cbxEmpresa->count(), 2);
    // Entries are built as the code in brackets, the name, then the city in brackets.
    EXPECT_EQ(dialogo.cbxEmpresa->currentText(), QStringLiteral("(2) Loja Dois (Londrina)"));
    EXPECT_EQ(dialogo.EmpresaEscolhida(), 2);
    EXPECT_EQ(dialogo.edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialogo.edtUsuario->placeholderText(), QStringLiteral("Digite seu usuário"));
    EXPECT_EQ(dialogo.focusWidget(), dialogo.edtUsuario);
    EXPECT_EQ(dialogo.btnEntrar->text(), QStringLiteral("ENTRAR"));
}

TEST_F(FrmLoginTest, EnterMovesFromUserToPasswordAndLogsIn)
{
    QTest::keyClick(dialogo.edtUsuario, Qt::Key_Return); // blank user: stays
    EXPECT_EQ(dialogo.focusWidget(), dialogo.edtUsuario);

    QTest::keyClicks(dialogo.edtUsuario, QStringLiteral("maria"));
    QTest::keyClick(dialogo.edtUsuario, Qt::Key_Return);
    EXPECT_EQ(dialogo.focusWidget(), dialogo.edtSenha);

    QTest::keyClicks(dialogo.edtSenha, QStringLiteral("certa"));
    QTest::keyClick(dialogo.edtSenha, Qt::Key_Return);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" / ").toStdString();
    EXPECT_EQ(SessaoUsuario().UsuarioID(), 5);
    // The company was never touched in this test, so the login must have used the preselected one.
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().EMPRESA, 2);
    EXPECT_EQ(dialogo.UsuarioID(), 5);
    EXPECT_EQ(dialogo.EmpresaID(), 2);
}

TEST_F(FrmLoginTest, AWrongPasswordClearsThePasswordOnly)
{
    QTest::keyClicks(dialogo.edtUsuario, QStringLiteral("maria"));
    QTest::keyClicks(dialogo.edtSenha, QStringLiteral("errada"));
    QTest::mouseClick(dialogo.btnEntrar, Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList({"Senha incorreta"}));
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_EQ(dialogo.edtUsuario->text(), QStringLiteral("maria"));
    // Only the password is emptied and it gets the focus, so the user can retype it at once.
    EXPECT_EQ(dialogo.edtSenha->text(), QString());
    EXPECT_EQ(dialogo.focusWidget(), dialogo.edtSenha);
    // The button must be back to its normal text and enabled after a failure, or a second try
    // would be impossible.
    EXPECT_EQ(dialogo.btnEntrar->text(), QStringLiteral("ENTRAR"));
    EXPECT_TRUE(dialogo.btnEntrar->isEnabled());
}

TEST_F(FrmLoginTest, AShortUserNameIsRefusedAndFocused)
{
    // Two characters, one below the minimum of three. The password typed here is the right one and
    // must remain in its field, since the refusal concerns the user name alone.
    QTest::keyClicks(dialogo.edtUsuario, QStringLiteral("ma"));
    QTest::keyClicks(dialogo.edtSenha, QStringLiteral("certa"));
    QTest::keyClick(dialogo.edtSenha, Qt::Key_Return);
    EXPECT_EQ(mensagens(), QStringList({"O usuário deve ter pelo menos 3 caracteres"}));
    EXPECT_EQ(dialogo.focusWidget(), dialogo.edtUsuario);
    EXPECT_EQ(dialogo.edtSenha->text(), QStringLiteral("certa"));
    EXPECT_TRUE(dialogo.isVisible());
}

TEST_F(FrmLoginTest, EscapeAsksToLeave)
{
    QTest::keyClicks(dialogo.edtUsuario, QStringLiteral("maria"));
    QTest::keyClicks(dialogo.edtSenha, QStringLiteral("abc"));

    // Refusing to leave must keep the window open with both fields as typed.
    presenter.answer(false);
    QTest::keyClick(dialogo.edtSenha, Qt::Key_Escape);
    EXPECT_EQ(confirmacoes().size(), 1);
    EXPECT_TRUE(confirmacoes().first().contains(QStringLiteral("Deseja realmente sair do sistema?")));
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_EQ(dialogo.edtUsuario->text(), QStringLiteral("maria"));
    EXPECT_EQ(dialogo.edtSenha->text(), QStringLiteral("abc"));

    presenter.answer(true);
    // Escape is sent to the company list this time, showing that the question does not depend on
    // which field has the focus.
    QTest::keyClick(dialogo.cbxEmpresa, Qt::Key_Escape);
    EXPECT_EQ(confirmacoes().size(), 2);
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
}

TEST_F(FrmLoginTest, CancelAndCloseEndTheSessionsBeforeAsking)
{
    // Logs in through the dialog's service rather than its button, which leaves the window open
    // with both sessions active.
    ASSERT_TRUE(dialogo.Servico().Entrar(QStringLiteral("maria"), QStringLiteral("certa"), 1));
    presenter.answer(false);
    QTest::mouseClick(dialogo.btnFechar, Qt::LeftButton);
    // The answer was no and the window stays, yet both sessions are already closed: they end
    // before the question, so declining does not bring the login back.
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
    EXPECT_FALSE(SessaoEmpresa().EmpresaSelecionada());
    EXPECT_TRUE(dialogo.isVisible());

    presenter.answer(true);
    QTest::mouseClick(dialogo.btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
}

TEST_F(FrmLoginTest, PasswordToggleAndForgottenPasswordLink)
{
    // The label works as a switch: one click shows the password and changes the symbol, and the
    // next click restores both.
    QTest::mouseClick(dialogo.lblMostrarSenha, Qt::LeftButton);
    EXPECT_TRUE(dialogo.SenhaVisivel());
    EXPECT_EQ(dialogo.edtSenha->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialogo.lblMostrarSenha->text(), QStringLiteral("👁🗨"));
    QTest::mouseClick(dialogo.lblMostrarSenha, Qt::LeftButton);
    EXPECT_EQ(dialogo.edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialogo.lblMostrarSenha->text(), QStringLiteral("👁"));

    QTest::mouseClick(dialogo.lblEsqueceuSenha, Qt::LeftButton);
    EXPECT_EQ(mensagens(),
              QStringList({"Entre em contato com o administrador do sistema para recuperar sua senha."}));
}

} // namespace
