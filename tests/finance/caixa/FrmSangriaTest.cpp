/*
 * Exercises the two dialogs that move cash between a shift and the Cofre or a bank, TFrmSangria
 * for taking it out and TFrmSuprimento for putting it in, along with the rights that guard them
 * and their entries in the screen register. A test creates the shift and the accounts first, shows
 * the form, types a value and the password, and confirms with F2. The outcome is read from the
 * dialog's result, the last notice and the totals kept in the shift's row. Rights are changed in
 * the database before a new session is started and the form is built.
 */
#include "finance/FinanceiroFixture.h"

#include "app/principal/RegistroTelas.h"
#include "app/sessao/SessaoUsuario.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/caixa/FrmSangria.h"
#include "finance/caixa/FrmSuprimento.h"

#include <memory>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace tolv::test {
namespace {

using finance::TFrmSangria;
using finance::TFrmSuprimento;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class FrmSangriaTest : public FinanceiroFixture
{};

TEST_F(FrmSangriaTest, SemCaixaAbertoTerminaAoMostrar)
{
    TFrmSangria frm;
    frm.show();
    // Lets work that was posted while the form was being shown run before its result and
    // visibility are checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().endsWith("|Não há caixa aberto para este operador.")) << avisos().first().toStdString();
    EXPECT_EQ(frm.result(), QDialog::Rejected);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(FrmSangriaTest, ConferenciasAntesDeGravar)
{
    // The shift and the account must exist before the form is shown: without the shift it would
    // end at once, and without the account the combo would be empty.
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    criarCofre(7, "0");
    TFrmSangria frm;
    frm.show();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();
    EXPECT_EQ(frm.IdCaixa(), 20);
    EXPECT_EQ(frm.windowTitle(), "Retirada do Caixa");
    EXPECT_EQ(frm.edtOperadorID->text(), "5");
    EXPECT_EQ(frm.edtOperadorNome->text(), "Maria Caixa");
    EXPECT_TRUE(frm.rbCofre->isChecked());
    EXPECT_EQ(frm.cbxConta->count(), 1);

    // Each row spoils one field and leaves the others good, so the notice has to name that field.
    // "1.234,56" counts as no value because of its thousands separator, while "30,00" is accepted
    // in the tests below, and an index of -1 leaves the combo with no account chosen.
    const struct
    {
        const char* valor;
        const char* senha;
        int conta; // combo index
        const char* aviso;
    } casos[] = {
        {"10", "", 0, "Informe o campo Senha"},
        {"1.234,56", "segredo", 0, "Informe o campo Valor"},
        {"0", "segredo", 0, "Informe o campo Valor"},
        {"10", "errada", 0, "Senha incorreta."},
        {"10", "segredo", -1, "Selecione o BANCO ou COFRE."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aviso);
        presenter.clear();
        frm.edtValor->setText(c.valor);
        // keyClicks() adds to the text already there, so the password of the previous row must be
        // cleared first.
        frm.edtSenha->clear();
        QTest::keyClicks(frm.edtSenha, c.senha);
        frm.cbxConta->setCurrentIndex(c.conta);
        QTest::keyClick(&frm, Qt::Key_F2);
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos().first().endsWith(QString::fromUtf8(c.aviso))) << avisos().first().toStdString();
        // A refusal keeps the dialog open, which is also what lets one form serve the whole table.
        EXPECT_TRUE(frm.isVisible());
    }
    EXPECT_EQ(frm.edtSenha->text(), "SEGREDO"); // shown in upper case
    // Zero rows shows that no refusal wrote a movement, and also that criarCaixa() inserts no
    // opening line; tests that need one add it themselves.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"), "0");
}

TEST_F(FrmSangriaTest, SangriaPeloTecladoMostraOComprovante)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    criarCofre(7, "0");
    TFrmSangria frm;
    frm.show();
    frm.edtValor->setText("30,00");
    // Typed in lower case and displayed in upper case, the password is still accepted.
    QTest::keyClicks(frm.edtSenha, "segredo");
    frm.cbxConta->setCurrentIndex(0);
    QTest::keyClick(&frm, Qt::Key_F2);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    const auto dialogos = presenter.shown(ui::AutoPresenter::Kind::Dialog);
    // An assertion that ends the test, because the first entry is read right below.
    ASSERT_EQ(dialogos.size(), 2);
    EXPECT_TRUE(dialogos[0].labels.join('\n').contains("Comprovante de Sangria") || dialogos[0].title.contains("Sangria"))
        << dialogos[0].title.toStdString();
    EXPECT_EQ(avisos().last(), "Sucesso|Sangria realizada com sucesso!") << avisos().join('\n').toStdString();
    // The shift's own row carries the withdrawn total, so it must be updated together with the
    // withdrawal.
    EXPECT_EQ(valor("SELECT VLR_SANGRIA FROM CAIXA WHERE ID = 20"), "30");
}

// A withdrawal follows the user's rights on "Operações de Caixa": without the view right its dialog
// never shows, with it alone the withdrawal is refused when confirmed, naming the right and the screen
// the rights editor lists, with the right to include it is saved.
TEST_F(FrmSangriaTest, SangriaSegueOsDireitosDasOperacoesDeCaixa)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    criarCofre(7, "0");
    const QString operacoes =
        QStringLiteral("IDUSUARIO = 5 AND IDFORMULARIO = (SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = "
                       "'fcFinCaixa')");
    // The order of the cases matters, since each changes one right and keeps what the previous
    // ones left. The include right is off from the start; the first case removes the view right,
    // the second gives it back while include is still off, and the third grants include. Only the
    // last may change the withdrawn total, from 0 to 30.
    const struct { const char* colunas; bool mostra; const char* aviso; const char* sangria; } casos[] = {
        {"PERMISSAO_VISUALIZAR = 'NAO'", false,
         "Retirada do Caixa|Você não tem permissão para acessar a tela \"Retirada do Caixa\".\nEla pede o "
         "direito \"Visualizar\": peça-o a um administrador no Cadastro de Usuário.",
         "0"},
        {"PERMISSAO_VISUALIZAR = 'SIM'", true,
         "Operações de Caixa|Você não tem permissão para fazer uma sangria na tela \"Operações de Caixa\".\nEssa ação "
         "pede o direito \"Incluir\" da tela: peça-o a um administrador no Cadastro de Usuário.",
         "0"},
        {"PERMISSAO_INCLUIR = 'SIM'", true, "Sucesso|Sangria realizada com sucesso!", "30"},
    };
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'NAO' WHERE ") + operacoes);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.colunas);
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 WHERE ").arg(QLatin1String(caso.colunas)) + operacoes);
        // Starts the session again after the change, so that the form is built under a session
        // begun with the new rights.
        app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Maria Caixa"), QStringLiteral("maria"), 1);
        // Cleared before the form exists, because for a user without the view right the refusal
        // comes before any key is pressed.
        presenter.clear();

        TFrmSangria frm;
        frm.show();
        EXPECT_EQ(frm.isVisible(), caso.mostra);
        if (!caso.mostra) {
            // The refused form must also return from exec() by itself; with a modal loop left
            // running, the test would hang here.
            EXPECT_EQ(frm.exec(), QDialog::Rejected); // run modally it ends at once
        } else {
            frm.edtValor->setText("30,00");
            QTest::keyClicks(frm.edtSenha, "segredo");
            frm.cbxConta->setCurrentIndex(0);
            QTest::keyClick(&frm, Qt::Key_F2);
        }
        ASSERT_FALSE(avisos().isEmpty());
        EXPECT_EQ(avisos().last(), QString::fromUtf8(caso.aviso));
        // COALESCE turns a withdrawal total that is still null into 0, so the refused cases
        // compare against a plain number.
        EXPECT_EQ(valor("SELECT COALESCE(VLR_SANGRIA, 0) FROM CAIXA WHERE ID = 20"), caso.sangria);
    }
}

// "Cofre" comes chosen with its account chosen: the dialog that looks ready takes F2 as it stands.
// Choosing "Banco" chooses its account the same way.
TEST_F(FrmSangriaTest, SuprimentoDoCofreEscolhidoAoAbrir)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "0");
    criarCofre(7, "500");
    criarBanco(3, "900");
    TFrmSuprimento frm;
    frm.show();
    // The supply takes the money out of the safe or the bank; the withdrawal puts it there.
    ASSERT_NE(frm.findChild<QGroupBox*>("RadioGroup1"), nullptr);
    EXPECT_EQ(frm.findChild<QGroupBox*>("RadioGroup1")->title(), "Retirar de");
    // This temporary form is never shown, so its group title has to be set during construction. It
    // lives until the end of the statement, long enough for the title to be compared.
    EXPECT_EQ(TFrmSangria().findChild<QGroupBox*>("RadioGroup1")->title(), "Creditar em");
    EXPECT_TRUE(frm.rbCofre->isChecked());
    EXPECT_EQ(frm.cbxConta->currentIndex(), 0);
    // The item data holds the account's code. Both lists have their account at index 0, so the
    // code, 7 or 3, is what tells the Cofre from the bank after the radio buttons are clicked.
    EXPECT_EQ(frm.cbxConta->currentData().toInt(), 7);
    EXPECT_FALSE(frm.cbxConta->currentText().isEmpty());

    frm.rbBanco->click();
    EXPECT_EQ(frm.cbxConta->currentData().toInt(), 3);
    frm.rbCofre->click();
    EXPECT_EQ(frm.cbxConta->currentData().toInt(), 7);

    // Unlike the withdrawal tests, no account is selected here: F2 has to work with the one the
    // form chose again when "Cofre" was clicked.
    frm.edtValor->setText("30,00");
    QTest::keyClicks(frm.edtSenha, "segredo");
    QTest::keyClick(&frm, Qt::Key_F2);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Sucesso|Suprimento realizado com sucesso!") << avisos().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT VLR_SUPRIMENTO FROM CAIXA WHERE ID = 20"), "30");
}

// The shift's opening refused for lack of the right to see it is named by its caption, as the
// checkout's key opens it through the screens' register: never by its permission code.
TEST_F(FrmSangriaTest, ARefusedShiftOpeningIsNamedByItsCaption)
{
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = 'NAO' WHERE IDUSUARIO = 5 AND "
                            "IDFORMULARIO = (SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'fcFinCaixa')"));
    app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Maria Caixa"), QStringLiteral("maria"), 1);
    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    presenter.clear();
    // The register is asked with the exact spelling of its key, here with a small "f". The widget
    // gets no parent, so the unique_ptr is its owner and deletes it.
    std::unique_ptr<QWidget> tela(registro.Criar(QStringLiteral("TfrmAberturaCaixa"), nullptr));
    if (tela)
        tela->show();
    // Two outcomes pass: the register hands back no widget, or it hands back one that stays hidden
    // after show().
    EXPECT_FALSE(tela && tela->isVisible());
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), QStringLiteral("Abertura de Caixa|Você não tem permissão para acessar a tela \"Abertura de "
                                              "Caixa\".\nEla pede o direito \"Visualizar\": peça-o a um administrador no "
                                              "Cadastro de Usuário."));
}

TEST_F(FrmSangriaTest, SuprimentoEscCancelaERegistro)
{
    // With a shift open, the Rejected result below can be put down to Escape and not to a missing
    // shift.
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "0");
    TFrmSuprimento frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Suprimento de Caixa");
    QTest::keyClick(&frm, Qt::Key_Escape);
    EXPECT_EQ(frm.result(), QDialog::Rejected);

    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    for (const char* nome : {"TFrmSangria", "TFrmSuprimento"})
        EXPECT_TRUE(registro.Registrada(QString::fromUtf8(nome))) << nome;
}

} // namespace
} // namespace tolv::test
