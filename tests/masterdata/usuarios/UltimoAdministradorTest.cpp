// The last active administrator always reaches the user register, where blocks are lifted: a
// right password lifts a block left on its row (said in words), and a block set while it works does
// not hold for it; with another administrator active, the block holds as for anyone.
#include "masterdata/usuarios/PermissoesFixture.h"

#include "app/principal/RegistroTelas.h"
#include "app/sessao/ServicoLogin.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/DireitosTela.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "masterdata/usuarios/FrmCadUsuario.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tolv::app::TServicoLogin;
using tolv::masterdata::TFrmCadUsuario;

class UltimoAdministradorTest : public tolv::test::PermissoesFixture
{
protected:
    void SetUp() override
    {
        PermissoesFixture::SetUp();
        anterior = TServicoLogin::DefinirEspera([](int) {});
        tolv::masterdata::RegistrarTelasCadastros(registro);
    }

    void TearDown() override
    {
        TServicoLogin::DefinirEspera(anterior);
        PermissoesFixture::TearDown();
    }

    QString bloqueio(int codigo)
    {
        return linhas(QStringLiteral("SELECT BLOQUEADO, TENTATIVAS_LOGIN, DATA_BLOQUEIO FROM CAD_USUARIO WHERE CODIGO = :P0"),
                      {codigo})
            .value(0);
    }

    // The user register opened through the registry, as the menu opens it: null when refused.
    std::unique_ptr<TFrmCadUsuario> abrirCadastro()
    {
        std::unique_ptr<QWidget> tela(registro.Criar(QStringLiteral("TFrmCadUsuario"), nullptr));
        if (!tela)
            return nullptr;
        std::unique_ptr<TFrmCadUsuario> frm(dynamic_cast<TFrmCadUsuario*>(tela.release()));
        frm->resize(1300, 700);
        frm->show();
        return frm;
    }

    // Unblocks user `codigo` in the register, as an administrator does.
    void desbloquear(TFrmCadUsuario& frm, int codigo)
    {
        frm.TabSet1->setCurrentIndex(2);
        ASSERT_TRUE(frm.QryCadastro.locate(QStringLiteral("CODIGO"), codigo));
        frm.ExecutarEditar();
        ASSERT_EQ(frm.EstadoAtual(), tolv::app::TEstadoFormulario::efEdicao);
        frm.rgBloqueado->buttons().at(1)->click(); // "Não"
        frm.ExecutarSalvar();
    }

    tolv::app::TRegistroTelas registro;
    TServicoLogin::TEspera anterior;
};

TEST_F(UltimoAdministradorTest, ItsLoginLiftsTheBlockInWordsAndTheUserRegisterOpens)
{
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM', TENTATIVAS_LOGIN = 3, DATA_BLOQUEIO = CURRENT_DATE "
                            "WHERE CODIGO = 1"));
    TServicoLogin servico;
    presenter.clear();
    ASSERT_TRUE(servico.Entrar(QStringLiteral("admin"), QStringLiteral("x"), 1));
    EXPECT_EQ(mensagens(), QStringList{TServicoLogin::TextoBloqueioRetirado(QStringLiteral("admin"))});
    EXPECT_TRUE(mensagens().value(0).contains(QStringLiteral("único administrador ativo")));
    EXPECT_EQ(bloqueio(1), QStringLiteral("NAO|0|<null>"));

    presenter.clear();
    const auto frm = abrirCadastro();
    ASSERT_NE(frm, nullptr) << avisos().join('\n').toStdString();
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();

    // The user it blocks or unblocks is saved there.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
    desbloquear(*frm, 5);
    EXPECT_EQ(bloqueio(5), QStringLiteral("NAO|0|<null>"));
}

// A block set on another terminal while the administrator works: it holds while another active
// administrator can lift it, and not once this one is the last (that one deactivated).
TEST_F(UltimoAdministradorTest, ABlockDuringTheSessionHoldsOnlyWhileAnotherAdministratorCanLiftIt)
{
    criarUsuario(2, QStringLiteral("gerente"), QStringLiteral("y"), QStringLiteral("ADMIN"));
    entrar(1);
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 1"));
    presenter.clear();
    EXPECT_EQ(abrirCadastro(), nullptr);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("está bloqueado"))) << avisos().first().toStdString();

    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 2"));
    presenter.clear();
    const auto frm = abrirCadastro();
    ASSERT_NE(frm, nullptr) << avisos().join('\n').toStdString();
    EXPECT_TRUE(tolv::app::PodeAbrirTela(QStringLiteral("FrmCadUsuario")));
    desbloquear(*frm, 1);
    EXPECT_EQ(bloqueio(1), QStringLiteral("NAO|0|<null>"));
    EXPECT_EQ(avisos().value(avisos().size() - 1), QStringLiteral("Sucesso|Registro alterado com sucesso!"));
}

} // namespace
