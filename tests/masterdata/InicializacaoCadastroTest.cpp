// The start-up on a database without a company, with the real company register: answered yes, the
// register saves a company, the administrator is created and the login reaches the main window;
// a register left without saving ends the program without showing the main window.
#include "app/InicioTestSupport.h"
#include "app/LogTestSupport.h"

#include "app/sessao/FrmCriarAdministrador.h"
#include "app/sessao/FrmLogin.h"
#include "app/inicio/InicioSistema.h"
#include "app/principal/FrmPrincipal.h"
#include "app/inicio/FrmSplash.h"
#include "app/configuracao/InfFile.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "masterdata/FrmCadEmpresa.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "platform/ui/AutoPresenter.h"
#include "support/AppDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace tolv;

namespace {

class InicializacaoCadastroTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        test::PrepararInicioPrograma();
        // The registry used here is shared by the whole process, and both sets of screens have to
        // be in it before the start-up runs. TearDown empties it again so that the next test does
        // not inherit them.
        app::RegistrarTelasSistema(app::RegistroTelas());
        masterdata::RegistrarTelasCadastros(app::RegistroTelas());
        test::EscreverConfigPadrao();
        test::openAppDatabaseCopy(home.file(QStringLiteral("DB/TOLV.FDB"))); // no company, no user
        // The window is created but not shown. Whether it becomes visible is decided by the
        // start-up, and both tests check exactly that.
        janela = std::make_unique<app::TfrmPrincipal>();
    }

    void TearDown() override
    {
        // The window is destroyed first, while the registry and the two sessions still hold what
        // it was built and filled with.
        janela.reset();
        app::RegistroTelas().Limpar();
        app::RedefinirSessaoUsuario();
        app::RedefinirSessaoEmpresa();
    }

    QStringList classesMostradas() const
    {
        QStringList classes;
        // Keeps the part after the last "::", so "tolv::app::TfrmLogin" becomes "TfrmLogin". The
        // dialogs stay in the order they were shown, which lets a test compare the whole path
        // through the start-up.
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            classes << d.className.section(QStringLiteral("::"), -1);
        return classes;
    }

    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    std::unique_ptr<app::TfrmPrincipal> janela;
};

TEST_F(InicializacaoCadastroTest, EmpresaCadastradaAdministradorCriadoELoginChegaAoDashboard)
{
    presenter.answer(true); // "Nenhuma empresa cadastrada. Deseja cadastrar agora?": "Cadastrar a empresa"
    // The answers are queued before Executar() because it does not return until its dialogs are
    // over. They are used in order, one for each dialog. A dialog of another class gets Rejected,
    // so a changed order shows up as a failed expectation rather than a null pointer.
    presenter.answerDialog([](QDialog& dialogo) {
        auto* cadastro = dynamic_cast<masterdata::TFrmCadEmpresa*>(&dialogo);
        if (!cadastro)
            return int(QDialog::Rejected);
        EXPECT_TRUE(cadastro->QryCadEmpresa.isEditing()) << "over a new row";
        cadastro->QryCadEmpresa.setValue(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("MERCEARIA BOA VISTA LTDA"));
        // The number has to be formally valid to pass a check of its digits. The weighted sum of
        // the first twelve digits is 102, which leaves 3 modulo 11 and gives 11 - 3 = 8. With that
        // 8 included the sum is 120, the remainder 10 and the last digit 1.
        cadastro->QryCadEmpresa.setValue(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"));
        cadastro->btnGravar->click();
        // Returns what the save button left behind instead of a fixed Accepted, so a refused save
        // is passed on to the start-up as a dialog that was not accepted.
        return cadastro->result();
    });
    presenter.answerDialog([](QDialog& dialogo) {
        auto* admin = dynamic_cast<app::TfrmCriarAdministrador*>(&dialogo);
        if (!admin)
            return int(QDialog::Rejected);
        admin->edtUsuario->setText(QStringLiteral("dono"));
        admin->edtSenha->setText(QStringLiteral("segredo123"));
        admin->edtConfirmacao->setText(QStringLiteral("segredo123"));
        admin->btnGravar->click();
        return admin->result();
    });
    presenter.answerDialog([](QDialog& dialogo) {
        auto* login = dynamic_cast<app::TfrmLogin*>(&dialogo);
        if (!login)
            return int(QDialog::Rejected);
        // The same name and password as in the step before: the login succeeds only if the
        // administrator was really stored, since the database copy starts without users.
        login->edtUsuario->setText(QStringLiteral("dono"));
        login->edtSenha->setText(QStringLiteral("segredo123"));
        login->btnEntrar->click();
        return login->result();
    });

    ASSERT_TRUE(app::TInicioSistema(*janela).Executar());
    EXPECT_EQ(classesMostradas(),
              (QStringList{"TFrmPrimeiroInicio", "TFrmCadEmpresa", "TfrmCriarAdministrador", "TfrmLogin"}));
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->PageControl->tabText(0), QStringLiteral("Dashboard"));
    EXPECT_EQ(app::SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL, QStringLiteral("MERCEARIA BOA VISTA LTDA"));
    EXPECT_EQ(app::SessaoUsuario().LoginUsuario(), QStringLiteral("dono"));
    EXPECT_EQ(janela->LblEmpresa->text(), QStringLiteral("Empresa: MERCEARIA BOA VISTA LTDA"));
}

TEST_F(InicializacaoCadastroTest, CadastroFechadoSemGravarEncerraSemJanela)
{
    presenter.answer(true);
    // Rejected is returned whatever dialog arrives, and nothing is queued for the administrator or
    // the login. The list of shown classes below proves that neither of them was reached.
    presenter.answerDialog([](QDialog& dialogo) {
        if (auto* cadastro = dynamic_cast<masterdata::TFrmCadEmpresa*>(&dialogo))
            cadastro->btnCancelar->click();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(app::TInicioSistema(*janela).Executar());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(classesMostradas(), (QStringList{"TFrmPrimeiroInicio", "TFrmCadEmpresa"}));
    // Leaving the register without saving is the user's choice and not an error, so the program is
    // expected to end with code 0.
    EXPECT_EQ(janela->CodigoSaida(), 0);
    // Nothing of the ending stays behind: an event loop started afterwards in this process (a
    // screen's wait for its worker, in the next test) still runs until it is left.
    EXPECT_EQ(test::CodigoDeUmLacoNovo(), 7);
}

} // namespace
