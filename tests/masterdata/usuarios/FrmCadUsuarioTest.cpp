// The user register under offscreen Qt on the program's database: a new user's password stored as
// a hash and accepted by the login however it is typed, the password rules, unblocking, a duplicate
// login name, the permission tree's clicks, and a user not saved yet.
#include "masterdata/usuarios/PermissoesFixture.h"

#include "app/configuracao/Criptografia.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/SenhaUsuario.h"
#include "app/sessao/ServicoLogin.h"
#include "app/sessao/SessaoUsuario.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "masterdata/usuarios/FrmCadUsuario.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using tolv::app::TEstadoFormulario;
using tolv::app::TSenhaUsuario;
using tolv::masterdata::TFrmCadUsuario;

namespace {

// The tests drive the real form with keys and clicks, then check the result through SQL on the
// same database. `novo` and `editar` leave the form in an open insert or edit, so a test has to
// save or cancel before it starts another. Messages and questions are collected by the presenter;
// a test clears it before the step whose messages it wants to count, and gives an answer before
// the step that may ask.
class FrmCadUsuarioTest : public tolv::test::PermissoesFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the session of user 1, then the form. A test that
        // needs another user keeps this order: it destroys the form, changes the session and
        // builds the form again.
        PermissoesFixture::SetUp();
        entrar(1);
        frm = std::make_unique<TFrmCadUsuario>();
        frm->resize(1300, 700);
        frm->show();
        // Focus and mouse positions mean little before the window is exposed. A fatal failure here
        // makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }

    void TearDown() override
    {
        // The form has to go while the base fixture's database is still up. Left to the member's
        // destructor, it would outlive PermissoesFixture::TearDown.
        frm.reset();
        PermissoesFixture::TearDown();
    }

    // Sends real key events, so whatever the edit does with typed text takes part in the test. The
    // first key replaces the selected old text; with an empty `texto` no key is sent and the old
    // content stays, so this cannot be used to clear an edit.
    void digitar(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }

    // Opens an insert and fills the four edits without saving. The ASSERT leaves only this helper,
    // not the calling test, so a failed start shows up again in the caller's later checks.
    void novo(const QString& nome, const QString& usuario, const QString& senha, const QString& confirmacao)
    {
        frm->ExecutarNovo();
        ASSERT_EQ(frm->EstadoAtual(), TEstadoFormulario::efInclusao);
        EXPECT_EQ(frm->focusWidget(), frm->edtNome);
        digitar(frm->edtNome, nome);
        digitar(frm->edtUsuario, usuario);
        digitar(frm->edtSenha, senha);
        digitar(frm->edtConfirmaSenha, confirmacao);
    }

    // Edits a user of the list ("Todos" shows the inactive ones too).
    void editar(int codigo)
    {
        frm->TabSet1->setCurrentIndex(2);
        // Editing works on the dataset's current row, so the row is located first. A code that is
        // not in the list stops the helper here, before some other user could be put in edit.
        ASSERT_TRUE(frm->QryCadastro.locate(QStringLiteral("CODIGO"), codigo));
        frm->ExecutarEditar();
        ASSERT_EQ(frm->EstadoAtual(), TEstadoFormulario::efEdicao);
    }

    // The stored password text as it is in the row, so that two reads can be compared to tell
    // whether a save rewrote it.
    QString senhaDe(int codigo)
    {
        return valor(QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = :P0"), {codigo});
    }

    // Tries a login in company 1 with a service object of its own, so nothing kept in the object
    // passes from one try to the next. A failed try is not free of effects: three wrong passwords
    // in a row block the user, as a test below relies on.
    bool login(const QString& usuario, const QString& senha)
    {
        tolv::app::TServicoLogin servico;
        // The result is kept before the session is handed back to user 1; a successful login would
        // otherwise leave the form working under the user just tried.
        const bool entrou = servico.Entrar(usuario, senha, 1);
        entrar(1); // back to the administrator working the register
        return entrou;
    }

    // Finds a category, a screen of it, or one right of the screen. `direito` counts from 1: 1
    // Visualizar, 2 Incluir, 3 Editar, 4 Excluir; 0 gives the screen's node. So ("Cadastros",
    // "Clientes", 2) is child 1 of Clientes, its Incluir. Returns null when the category or the
    // screen is not found. The tests look a node up again after a click instead of keeping the
    // pointer.
    QTreeWidgetItem* no(const QString& categoria, const QString& titulo = {}, int direito = 0)
    {
        QTreeWidget* arvore = frm->TreeViewPermissoes;
        for (int i = 0; i < arvore->topLevelItemCount(); ++i) {
            QTreeWidgetItem* c = arvore->topLevelItem(i);
            // The icon is part of the node's text, so the comparison includes it; a change of icon
            // in the form makes every lookup return null.
            if (c->text(0) != QStringLiteral("📁 ") + categoria)
                continue;
            if (titulo.isEmpty())
                return c;
            for (int j = 0; j < c->childCount(); ++j)
                if (c->child(j)->text(0) == QStringLiteral("📋 ") + titulo)
                    return direito ? c->child(j)->child(direito - 1) : c->child(j);
        }
        return nullptr;
    }

    // A click on a node's label, as the user makes it.
    void clicar(QTreeWidgetItem* alvo)
    {
        ASSERT_NE(alvo, nullptr);
        QTreeWidget* arvore = frm->TreeViewPermissoes;
        // Scrolling to the item also expands its closed parents. Without it a right under a closed
        // screen would have an empty rectangle and the click would land elsewhere.
        arvore->scrollToItem(alvo);
        const QRect r = arvore->visualItemRect(alvo);
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget. It starts after the indentation, which puts a point 20 pixels in on the
        // label and away from the expand arrow.
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 20, r.center().y()));
    }

    // Owned here and not by a parent widget, so that a test can destroy it and build another under
    // a different session.
    std::unique_ptr<TFrmCadUsuario> frm;
};

TEST_F(FrmCadUsuarioTest, NewUserPasswordIsStoredAsAHashTheLoginAcceptsInAnyCase)
{
    novo(QStringLiteral("caixa um"), QStringLiteral("caixa1"), QStringLiteral("Loja#2024"), QStringLiteral("Loja#2024"));
    // The login name was typed in small letters; the edit itself turns it into capitals, before
    // any save.
    EXPECT_EQ(frm->edtUsuario->text(), QStringLiteral("CAIXA1"));
    frm->edtNome->setFocus();
    QTest::keyClick(frm->edtNome, Qt::Key_Tab);
    EXPECT_EQ(frm->focusWidget(), frm->edtUsuario);
    QTest::keyClick(frm->edtUsuario, Qt::Key_Tab);
    EXPECT_EQ(frm->focusWidget(), frm->edtSenha);
    EXPECT_EQ(frm->edtSenha->text(), QStringLiteral("LOJA#2024"));
    EXPECT_EQ(frm->edtSenha->echoMode(), QLineEdit::Password);
    // The first call shows the passwords and the click below hides them again, so one handler does
    // both ways. The caption names the next action: "Ocultar" while the text is visible, "Exibir"
    // while it is masked.
    frm->btnExibirClick();
    EXPECT_EQ(frm->edtConfirmaSenha->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(frm->btnExibir->text(), QStringLiteral("Ocultar"));
    frm->btnExibir->click();
    EXPECT_EQ(frm->edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(frm->btnExibir->text(), QStringLiteral("Exibir"));

    frm->ExecutarSalvar();
    ASSERT_EQ(frm->EstadoAtual(), TEstadoFormulario::efNavegacao) << avisos().join(QLatin1Char('\n')).toStdString();
    const QStringList linha =
        linhas(QStringLiteral("SELECT CODIGO, NOME, USERNAME, ATIVO, BLOQUEADO, SENHA FROM CAD_USUARIO "
                              "WHERE USERNAME = 'CAIXA1'"))
            .value(0)
            .split(QLatin1Char('|'));
    // The row comes as one text with its columns joined by '|'. Six parts mean that the hash holds
    // no '|' itself; part 0 is the code, parts 1 to 4 the plain columns and part 5 the password.
    ASSERT_EQ(linha.size(), 6);
    EXPECT_EQ(linha.mid(1, 4), QStringList({"CAIXA UM", "CAIXA1", "SIM", "NAO"}));
    const QString senha = linha[5];
    // Neither the password as typed nor its form in capitals may be found in the column, and the
    // column may not be what TCriptografia::Criptografar makes of either.
    for (const QString& texto : {QStringLiteral("Loja#2024"), QStringLiteral("LOJA#2024")}) {
        EXPECT_FALSE(senha.contains(texto, Qt::CaseInsensitive));
        EXPECT_NE(senha, tolv::app::TCriptografia::Criptografar(texto));
    }
    EXPECT_TRUE(senha.startsWith(QStringLiteral("pbkdf2-sha256$")));

    EXPECT_TRUE(login(QStringLiteral("caixa1"), QStringLiteral("loja#2024")));
    // Besides the case, a blank after the password is ignored. The next login differs by one digit
    // and must fail, which shows that the match is not simply lenient.
    EXPECT_TRUE(login(QStringLiteral("CAIXA1"), QStringLiteral("LOJA#2024 ")));
    EXPECT_FALSE(login(QStringLiteral("caixa1"), QStringLiteral("Loja#2025")));

    // Editing starts with both edits empty: no stored password is shown.
    editar(linha[0].toInt());
    EXPECT_TRUE(frm->edtSenha->text().isEmpty());
    EXPECT_TRUE(frm->edtConfirmaSenha->text().isEmpty());
}

// The cases run on one form and one database, so each must end in navigation for the next to
// start. The stored password of user 5 may change only in the last case, which lets the checks
// after the loop tell the empty pair from the new one.
TEST_F(FrmCadUsuarioTest, PasswordRules)
{
    const QString antiga = senhaDe(5);
    const struct
    {
        const char* nome;
        bool novoUsuario;
        const char* senha;
        const char* confirmacao;
        const char* mensagem; // empty: saved
        // Read only for refused cases. Only the missing confirmation expects the focus somewhere
        // other than the password edit.
        bool focoNaSenha;
    } casos[] = {
        {"new user without a password", true, "", "", "Digite a senha!", true},
        {"new user, blanks only", true, "  ", "  ", "Digite a senha!", true},
        {"new user, no confirmation", true, "abc", "", "confirme a senha!", false},
        {"new user, different edits", true, "abc", "abd", "Senhas são diferentes!\nSenhas devem ser iguais!", true},
        {"existing user, different edits", false, "abc", "abd", "Senhas são diferentes!\nSenhas devem ser iguais!", true},
        {"existing user, both empty", false, "", "", "", false},
        {"existing user, a new pair", false, "nova1", "nova1", "", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        presenter.clear();
        const QString antes = senhaDe(5);
        // `contar` takes the whole SELECT here. The count shows later that a refused insert left
        // no row, which is also why each new-user case can use the login name "novo" again.
        const int usuarios = contar(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO"));
        if (caso.novoUsuario) {
            novo(QStringLiteral("Novo"), QStringLiteral("novo"), QString::fromUtf8(caso.senha),
                 QString::fromUtf8(caso.confirmacao));
        } else {
            // The password edits are empty when an edit starts, so typing an empty text below
            // leaves them empty, which is what the "both empty" case needs.
            editar(5);
            digitar(frm->edtSenha, QString::fromUtf8(caso.senha));
            digitar(frm->edtConfirmaSenha, QString::fromUtf8(caso.confirmacao));
        }
        frm->ExecutarSalvar();
        const QString mensagem = QString::fromUtf8(caso.mensagem);
        if (!mensagem.isEmpty()) {
            EXPECT_EQ(avisos(), QStringList{QStringLiteral("Informação|") + mensagem});
            EXPECT_NE(frm->EstadoAtual(), TEstadoFormulario::efNavegacao);
            // Compares two booleans, so the check works both ways: it also fails when the password
            // edit has the focus in the case that expects it elsewhere.
            EXPECT_EQ(frm->focusWidget() == frm->edtSenha, caso.focoNaSenha);
            EXPECT_EQ(senhaDe(5), antes);
            EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO")), usuarios);
            // The yes is given before the cancel, since a question is answered inside the call
            // that asks it.
            presenter.answer(true);
            frm->ExecutarCancelar();
        } else {
            EXPECT_EQ(frm->EstadoAtual(), TEstadoFormulario::efNavegacao);
        }
        ASSERT_EQ(frm->EstadoAtual(), TEstadoFormulario::efNavegacao);
    }
    // Both empty kept the old hash; the new pair replaced it.
    const QString nova = senhaDe(5);
    EXPECT_NE(nova, antiga);
    // The pair was typed as "nova1". The hash must match that text directly and then, through the
    // whole login, its form in capitals.
    EXPECT_TRUE(TSenhaUsuario::Confere(QStringLiteral("nova1"), nova));
    EXPECT_TRUE(login(QStringLiteral("joao"), QStringLiteral("NOVA1")));
}

TEST_F(FrmCadUsuarioTest, EditingKeepsTheOldHashWhenBothEditsAreEmpty)
{
    const QString antiga = senhaDe(5);
    editar(5);
    // Changing the name gives the save something to write, so the unchanged hash below is not just
    // the result of a save that did nothing.
    digitar(frm->edtNome, QStringLiteral("joao da silva"));
    frm->ExecutarSalvar();
    EXPECT_EQ(frm->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("JOAO DA SILVA"));
    EXPECT_EQ(senhaDe(5), antiga);
}

TEST_F(FrmCadUsuarioTest, SavingNotBlockedClearsTheFailedLoginsAndTheLoginSucceeds)
{
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM', TENTATIVAS_LOGIN = 3, "
                            "DATA_BLOQUEIO = CURRENT_DATE WHERE CODIGO = 5"));
    // "x" is the user's right password, as the login at the end shows, so it is the block alone
    // that refuses this one.
    EXPECT_FALSE(login(QStringLiteral("joao"), QStringLiteral("x")));
    editar(5);
    EXPECT_TRUE(frm->rgBloqueado->buttons().at(0)->isChecked()); // "Sim"
    ASSERT_EQ(frm->rgBloqueado->buttons().at(1)->text(), QStringLiteral("Não"));
    frm->rgBloqueado->buttons().at(1)->click();
    frm->ExecutarSalvar();
    // The three columns change together, from SIM, 3 and a date to NAO, 0 and null. Clearing
    // BLOQUEADO alone would leave the old failures counted.
    EXPECT_EQ(linhas(QStringLiteral("SELECT BLOQUEADO, TENTATIVAS_LOGIN, DATA_BLOQUEIO FROM CAD_USUARIO WHERE CODIGO = 5")),
              QStringList{"NAO|0|<null>"});
    EXPECT_TRUE(login(QStringLiteral("joao"), QStringLiteral("x")));
}

// The register was put in edit before the login blocked the user (it still shows "Não"): saved as
// shown, it would lift a block it never showed. The save is refused in words, nothing written; read
// again, the row shows the block, and "Não" saved then unblocks and the user logs in again.
TEST_F(FrmCadUsuarioTest, ARegisterOpenedBeforeTheLoginsBlockSavesOnlyOnceReadAgain)
{
    // The login's wait is replaced by one that returns at once, so the wrong passwords below do
    // not slow the test. The setting is shared by all service objects, so the earlier wait is kept
    // and put back at the end.
    const auto anterior = tolv::app::TServicoLogin::DefinirEspera([](int) {});
    editar(5);
    // The third wrong password sets the block. The form is in edit all this time and its row is
    // not refreshed.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(login(QStringLiteral("joao"), QStringLiteral("errada")));
    ASSERT_EQ(valor(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("SIM"));
    EXPECT_TRUE(frm->rgBloqueado->buttons().at(1)->isChecked()); // "Não", as read before the block
    presenter.clear();
    frm->ExecutarSalvar();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("alterado em outro terminal"))) << avisos()[0].toStdString();
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("Usuário Bloqueado: Sim"))) << avisos()[0].toStdString();
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("abra-o de novo"))) << avisos()[0].toStdString();
    EXPECT_EQ(frm->EstadoAtual(), TEstadoFormulario::efEdicao);
    EXPECT_EQ(valor(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("SIM"));

    presenter.answer(true);
    frm->ExecutarCancelar();
    // Selecting the tab that is already current changes nothing. Going to tab 0 first makes the
    // return to tab 2 in `editar` a real change, and the row is then read with the block in it.
    frm->TabSet1->setCurrentIndex(0);
    editar(5);
    EXPECT_TRUE(frm->rgBloqueado->buttons().at(0)->isChecked()); // "Sim", read again
    frm->rgBloqueado->buttons().at(1)->click();
    presenter.clear();
    frm->ExecutarSalvar();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Sucesso|Registro alterado com sucesso!")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT BLOQUEADO, TENTATIVAS_LOGIN, DATA_BLOQUEIO FROM CAD_USUARIO WHERE CODIGO = 5")),
              QStringList{"NAO|0|<null>"});
    EXPECT_TRUE(login(QStringLiteral("joao"), QStringLiteral("x")));
    tolv::app::TServicoLogin::DefinirEspera(anterior);
}

// A block, a deactivation or a level set on another terminal after this form read the row is
// never written back by its save, whatever column the save changes.
TEST_F(FrmCadUsuarioTest, AStateSetOnAnotherTerminalSurvivesASaveOfTheStaleRow)
{
    struct Caso
    {
        const char* mudanca;
        const char* palavras;
        const char* estado; // ATIVO|BLOQUEADO|NIVEL kept
    } casos[] = {
        {"UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "Usuário Bloqueado: Sim", "SIM|SIM|USUARIO"},
        {"UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5", "Usuário Ativo: Não", "NAO|NAO|USUARIO"},
        {"UPDATE CAD_USUARIO SET NIVEL = 'ADMIN' WHERE CODIGO = 5", "Nível: ADMIN", "SIM|NAO|ADMIN"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mudanca);
        // Each case starts again from SIM, NAO, USUARIO and the original name, whatever the case
        // before it left in the row.
        executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO', NIVEL = 'USUARIO', "
                                "NOME = 'Nome de joao' WHERE CODIGO = 5"));
        frm->TabSet1->setCurrentIndex(0);
        editar(5);
        digitar(frm->edtNome, QStringLiteral("joao silva"));
        // The order matters: the form has read the row and holds a typed name before the other
        // terminal's change arrives. Made before `editar`, the change would simply be read and
        // there would be no conflict.
        executar(QString::fromUtf8(caso.mudanca)); // the other terminal
        presenter.clear();
        frm->ExecutarSalvar();
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos()[0].contains(QStringLiteral("alterado em outro terminal"))) << avisos()[0].toStdString();
        EXPECT_TRUE(avisos()[0].contains(QString::fromUtf8(caso.palavras))) << avisos()[0].toStdString();
        // The name is checked along with the state: the typed "joao silva" must not arrive either,
        // so the refused save writes no part of the row.
        EXPECT_EQ(linhas(QStringLiteral("SELECT ATIVO, BLOQUEADO, NIVEL, NOME FROM CAD_USUARIO WHERE CODIGO = 5")),
                  QStringList{QString::fromUtf8(caso.estado) + QStringLiteral("|Nome de joao")});
        presenter.answer(true);
        frm->ExecutarCancelar();
    }
}

// The last active administrator is neither deactivated nor demoted by his row's save; with another
// administrator in force, he is.
TEST_F(FrmCadUsuarioTest, TheLastActiveAdministratorIsNeitherDeactivatedNorDemoted)
{
    // User 1 deactivates himself, the only administrator.
    editar(1);
    frm->rgAtivo->buttons().at(1)->click(); // "Não"
    presenter.clear();
    frm->ExecutarSalvar();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("único administrador ativo"))) << avisos()[0].toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT ATIVO FROM CAD_USUARIO WHERE CODIGO = 1")), QStringLiteral("SIM"));
    presenter.answer(true);
    frm->ExecutarCancelar();

    // An administrator of another code, user 1 gone inactive: neither demoted nor deactivated.
    criarUsuario(9, QStringLiteral("chefe"), QStringLiteral("x"), QStringLiteral("ADMIN"));
    // Written directly in the database, this leaves user 9 as the only active administrator.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 1"));
    frm.reset();
    entrar(9);
    frm = std::make_unique<TFrmCadUsuario>();
    frm->show();
    editar(9);
    // The level is set on the form's dataset, so the save sees a demotion and no other change.
    frm->QryCadastro.setValue(QStringLiteral("NIVEL"), QStringLiteral("USUARIO"));
    presenter.clear();
    frm->ExecutarSalvar();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("único administrador ativo"))) << avisos()[0].toStdString();
    // The level goes back to ADMIN in the same open edit, so the next refusal can come only from
    // the deactivation.
    frm->QryCadastro.setValue(QStringLiteral("NIVEL"), QStringLiteral("ADMIN"));
    frm->rgAtivo->buttons().at(1)->click();
    presenter.clear();
    frm->ExecutarSalvar();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("único administrador ativo"))) << avisos()[0].toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ATIVO, NIVEL FROM CAD_USUARIO WHERE CODIGO = 9")), QStringList{"SIM|ADMIN"});

    // Another administrator in force (user 1 active again, who is one by his code): it goes.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM' WHERE CODIGO = 1"));
    presenter.clear();
    // The edit is still open with "Não" chosen from before. The same save that was refused now
    // passes, and only because user 1 counts again.
    frm->ExecutarSalvar();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Sucesso|Registro alterado com sucesso!")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT ATIVO, NIVEL FROM CAD_USUARIO WHERE CODIGO = 9")), QStringList{"NAO|ADMIN"});
}

// The rights tree of a manager who has the user register's rights, then is blocked, deactivated or
// stripped of them on another terminal while the register stays open here: every change is refused
// at its write, in words, and no right is written (not even his own).
TEST_F(FrmCadUsuarioTest, ATreeOfAUserStoppedAfterOpeningWritesNoRight)
{
    // The first two cases stop the user himself; the third leaves him active and takes away only
    // his right to edit.
    struct Caso
    {
        const char* mudanca;
        const char* palavras;
    } casos[] = {
        {"UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 7", "está bloqueado"},
        {"UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 7", "foi desativado"},
        {"UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'NAO' WHERE IDUSUARIO = 7",
         "alterar as permissões dos usuários"},
    };
    criarUsuario(7, QStringLiteral("gerente"), QStringLiteral("x"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mudanca);
        executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO"));
        executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO' WHERE CODIGO = 7"));
        inserirDireito(7, 1, QStringLiteral("FrmCadUsuario"), QStringLiteral("SIM"));
        // The form of the earlier case is destroyed before the session changes, so the new one is
        // opened by user 7 while he still has his rights.
        frm.reset();
        entrar(7);
        frm = std::make_unique<TFrmCadUsuario>();
        frm->resize(1300, 700);
        frm->show();
        editar(7); // his own row: the rights he would give himself
        const QStringList antes = direitos(7);
        executar(QString::fromUtf8(caso.mudanca));
        // Read after the change, because the third case alters the rights row itself: the clicks
        // must leave the rights as the other terminal set them, not as they were when the form
        // opened.
        const QStringList depois = direitos(7);

        presenter.clear();
        clicar(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"), 1));
        presenter.answer(true);
        clicar(no(QStringLiteral("Cadastros")));
        frm->BtnLimpaTudo->click();  // "Liberar Tudo"
        frm->SpeedButton1->click();  // "Bloquear Tudo"
        frm->BtnCadastraPermissoes->click();
        const QStringList recusas = avisos();
        // One refusal for each action: the tick on a right, the click on the category and the
        // three buttons. A total of five also shows that no action is refused twice or passes in
        // silence.
        ASSERT_EQ(recusas.size(), 5) << recusas.join(QLatin1Char('\n')).toStdString();
        for (const QString& recusa : recusas) {
            EXPECT_TRUE(recusa.startsWith(QStringLiteral("Erro|"))) << recusa.toStdString();
            EXPECT_TRUE(recusa.contains(QString::fromUtf8(caso.palavras))) << recusa.toStdString();
        }
        EXPECT_EQ(direitos(7), depois);
        EXPECT_EQ(direitos(7).size(), antes.size());
        // Counted over the whole table, so a right written for another user or company would be
        // noticed too.
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO")), 1);
    }
}

TEST_F(FrmCadUsuarioTest, DuplicateLoginNameIgnoringCaseIsRefused)
{
    novo(QStringLiteral("outro joao"), QStringLiteral("Joao"), QStringLiteral("abc"), QStringLiteral("abc"));
    frm->ExecutarSalvar();
    EXPECT_EQ(frm->EstadoAtual(), TEstadoFormulario::efInclusao);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_TRUE(avisos().last().contains(QStringLiteral("Erro ao salvar registro: "))) << avisos().last().toStdString();
    // The two users are the administrator and joao; the refused insert added none.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO")), 2);
}

TEST_F(FrmCadUsuarioTest, TreeClicksGrantTheScreenRightsOfTheUserInTheSelectedCompany)
{
    editar(5);
    QTreeWidget* arvore = frm->TreeViewPermissoes;
    ASSERT_EQ(arvore->topLevelItemCount(), 7);
    QTreeWidgetItem* cadastros = no(QStringLiteral("Cadastros"));
    ASSERT_NE(cadastros, nullptr);
    EXPECT_TRUE(cadastros->isExpanded());
    EXPECT_FALSE(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"))->isExpanded());
    EXPECT_EQ(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"), 1)->text(0), QStringLiteral("☐ Visualizar"));

    // A right: created with every right 'NAO', then granted; the screen's node expanded and selected.
    clicar(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"), 1));
    // The text reads screen, company, then Visualizar, Incluir, Editar and Excluir. The tick on
    // Visualizar creates the row and turns on just that one.
    EXPECT_EQ(direitos(), QStringList{"FrmCadClientes|1|SIM|NAO|NAO|NAO"});
    EXPECT_TRUE(avisos().isEmpty());
    QTreeWidgetItem* clientes = no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"));
    EXPECT_TRUE(clientes->isExpanded());
    EXPECT_EQ(arvore->currentItem(), clientes);
    EXPECT_EQ(clientes->child(0)->text(0), QStringLiteral("☑ Visualizar"));
    EXPECT_EQ(clientes->child(1)->text(0), QStringLiteral("☐ Incluir"));

    // A category with a row asks to remove; answered yes, this company's rows of it go.
    inserirDireito(5, 2, QStringLiteral("FrmCadFornecedor"), QStringLiteral("SIM"));
    presenter.answer(true);
    clicar(no(QStringLiteral("Cadastros")));
    EXPECT_EQ(perguntas(),
              QStringList{"Confirmar Remoção em Massa|Deseja REMOVER todas as permissões da categoria \"Cadastros\"?"});
    // The row of company 2 belongs to a screen of the same category and stays, which shows that
    // the removal is limited to the selected company.
    EXPECT_EQ(direitos(), QStringList{"FrmCadFornecedor|2|SIM|SIM|SIM|SIM"});

    // Then it asks to grant, and every screen of it gets the four rights.
    presenter.answer(true);
    clicar(no(QStringLiteral("Cadastros")));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5 AND IDEMPRESA = 1 AND "
                                    "PERMISSAO_EXCLUIR = 'SIM'")),
              contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE CATEGORIA = 'Cadastros'")));
    EXPECT_EQ(no(QStringLiteral("Cadastros"), QStringLiteral("Bancos"), 4)->text(0), QStringLiteral("☑ Excluir"));

    // "Bloquear Tudo" over the buttons.
    frm->SpeedButton1->click();
    EXPECT_EQ(no(QStringLiteral("Cadastros"), QStringLiteral("Bancos"), 4)->text(0), QStringLiteral("☐ Excluir"));
    // There is no filter by company here, so the row of company 2, granted above, has to be off as
    // well: "Bloquear Tudo" reaches further than the click on a category.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE PERMISSAO_VISUALIZAR = 'SIM'")), 0);

    // The user row's own save leaves the rights as they are.
    frm->ExecutarSalvar();
    EXPECT_EQ(frm->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_EQ(arvore->topLevelItemCount(), 0);
    // Blocking turned the rights off without deleting rows: one for each screen of Cadastros in
    // company 1, plus the one of company 2. The save of the user adds and removes none.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5")),
              contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE CATEGORIA = 'Cadastros'")) + 1);
}

TEST_F(FrmCadUsuarioTest, ThreeTicksInARowAreThreeQuietGrantsAndTheTreeStaysAsItWas)
{
    editar(5);
    QTreeWidget* arvore = frm->TreeViewPermissoes;
    // The administrator opens two screens of two categories and closes a third category.
    no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"))->setExpanded(true);
    no(QStringLiteral("Financeiro"), QStringLiteral("Contas a Receber"))->setExpanded(true);
    no(QStringLiteral("Estoque"))->setExpanded(false);

    // Three ticks, one after another, with nothing answered in between.
    clicar(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"), 1));
    // The row of Clientes exists since the first tick, so this one adds Incluir to it and must
    // keep Visualizar: one row with SIM, SIM, NAO, NAO.
    clicar(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"), 2));
    clicar(no(QStringLiteral("Financeiro"), QStringLiteral("Contas a Receber"), 3));

    EXPECT_EQ(direitos(), QStringList({"FrmCadClientes|1|SIM|SIM|NAO|NAO", "FrmContaReceber|1|NAO|NAO|SIM|NAO"}));
    EXPECT_TRUE(avisos().isEmpty());
    EXPECT_TRUE(perguntas().isEmpty());
    EXPECT_TRUE(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"))->isExpanded());
    EXPECT_TRUE(no(QStringLiteral("Financeiro"), QStringLiteral("Contas a Receber"))->isExpanded());
    EXPECT_FALSE(no(QStringLiteral("Estoque"))->isExpanded());
    EXPECT_FALSE(no(QStringLiteral("Cadastros"), QStringLiteral("Fornecedores"))->isExpanded());
    // The selection follows the last tick to its screen, while the nodes opened or closed by hand
    // stay as they were.
    EXPECT_EQ(arvore->currentItem(), no(QStringLiteral("Financeiro"), QStringLiteral("Contas a Receber")));
    EXPECT_EQ(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"), 2)->text(0), QStringLiteral("☑ Incluir"));
    EXPECT_EQ(no(QStringLiteral("Financeiro"), QStringLiteral("Contas a Receber"), 3)->text(0), QStringLiteral("☑ Editar"));
}

TEST_F(FrmCadUsuarioTest, UnsavedUserOnlyHearsToSelectOne)
{
    novo(QStringLiteral("Novo"), QStringLiteral("novo"), QString(), QString());
    ASSERT_GT(frm->TreeViewPermissoes->topLevelItemCount(), 0);
    // A yes is ready in case a question comes up, so a wrongly asked one would go on to write
    // rights and be caught by the last check.
    presenter.answer(true);
    clicar(no(QStringLiteral("Cadastros")));
    clicar(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes")));
    clicar(no(QStringLiteral("Cadastros"), QStringLiteral("Clientes"), 1));
    frm->SpeedButton1->click();
    frm->BtnLimpaTudo->click();
    frm->BtnCadastraPermissoes->click();
    // Six actions, six equal messages: the clicks on a category, a screen and a right, then the
    // three buttons.
    EXPECT_EQ(avisos(), QStringList(6, QStringLiteral("Informação|Selecione um usuário primeiro!")));
    EXPECT_TRUE(perguntas().isEmpty());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO")), 0);
}

// Needs no database and no form, only the registry. The screen is registered with the leading T,
// while the rights rows in the tests above name it "FrmCadUsuario".
TEST(RegistroTelasCadastrosTest, UserRegisterIsOpenedByItsClassName)
{
    tolv::app::TRegistroTelas registro;
    tolv::masterdata::RegistrarTelasCadastros(registro);
    EXPECT_TRUE(registro.Registrada(QStringLiteral("TFrmCadUsuario")));
}

} // namespace
