// The group and subgroup registers: the defaults of a new row, the refused blank description, and
// the product register's buttons that open them and take the row current when they close.
#include "ProdutosFixture.h"

#include "masterdata/produtos/FrmCadGrupos.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace tolv;
using masterdata::TFrmCadGrupos;
using masterdata::TFrmCadProdutos;
using masterdata::TFrmCadSubGrupo;

namespace {

class FrmCadGruposTest : public test::ProdutosFixture {};

TEST_F(FrmCadGruposTest, NovoGrupoSemDescricaoERecusadoEComDescricaoGravaOsPadroes)
{
    TFrmCadGrupos frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Grupo de Produtos");
    frm.ExecutarNovo();
    EXPECT_EQ(frm.focusWidget(), frm.EditDescricao);
    frm.ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"O campo DESCRIÇÃO é obrigatório!"});
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
    EXPECT_EQ(contar("CAD_GRUPO"), 0);

    QTest::keyClicks(frm.EditDescricao, "Ferragens");
    frm.ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT DESCRICAO, ATIVO, MARGEM_LUCRO_PADRAO, COMISSAO_PADRAO, ICMS_PADRAO, IPI_PADRAO, "
                     "UNIDADE_PADRAO, ORDEM_EXIBICAO, IIF(DATA_CADASTRO = CURRENT_DATE, 'S', 'N') FROM CAD_GRUPO"),
              QStringList{"Ferragens|SIM|0|0|0|0|UN|999|S"});
}

TEST_F(FrmCadGruposTest, SubGrupoTemOsSeusPadroes)
{
    TFrmCadSubGrupo frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Sub-Grupo de Produtos");
    frm.ExecutarNovo();
    QTest::keyClicks(frm.EditDescricao, "Parafusos");
    frm.ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT DESCRICAO, ATIVO, TOTAL_PRODUTOS, ORDEM_EXIBICAO, UNIDADE_PADRAO FROM CAD_SUBGRUPO"),
              QStringList{"Parafusos|SIM|0|999|UN"});
}

TEST_F(FrmCadGruposTest, BotaoDoProdutoAtribuiOGrupoCriadoNoCadastroAoFechar)
{
    executar("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (1, 'Tintas')");
    executar("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (1, 'Latas')");
    executar("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (2, 'Galoes')");
    TFrmCadProdutos frm;
    frm.show();
    frm.ExecutarNovo();
    ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);

    // In the group register the user makes a new group; the list stands on it when it closes.
    bool botaoDesligado = false;
    presenter.answerDialog([&](QDialog& dialogo) {
        botaoDesligado = !frm.SpeedButton1->isEnabled();
        auto& grupos = dynamic_cast<TFrmCadGrupos&>(dialogo);
        grupos.ExecutarNovo();
        QTest::keyClicks(grupos.EditDescricao, "Ferragens");
        grupos.ExecutarSalvar();
        return QDialog::Rejected;
    });
    frm.SpeedButton1Click();
    EXPECT_TRUE(botaoDesligado);
    EXPECT_TRUE(frm.SpeedButton1->isEnabled());
    EXPECT_EQ(frm.QryCadastro.value("GRUPO").toInt(), 2);
    EXPECT_EQ(frm.findChild<QLineEdit*>("EditGrupoDescricao")->text(), "Ferragens");

    // The subgroup register: the row the user selects.
    presenter.answerDialog([&](QDialog& dialogo) {
        auto& subgrupos = dynamic_cast<TFrmCadSubGrupo&>(dialogo);
        subgrupos.QryCadastro.locate("CODIGO", 2);
        return QDialog::Rejected;
    });
    frm.SpeedButton2Click();
    EXPECT_EQ(frm.QryCadastro.value("SUBGRUPO").toInt(), 2);
    EXPECT_EQ(frm.findChild<QLineEdit*>("EditSubGrupoDescricao")->text(), "Galoes");
}

} // namespace

namespace {

// With the view right alone, F2 and F3 answer in words (the register's refusal of the right they
// ask) instead of doing nothing; a save begun with the right is refused once it was removed on
// another terminal, and what was typed stays on the screen.
TEST_F(FrmCadGruposTest, F2EF3SemODireitoRecusamEmPalavrasEASalvaPedeODireitoDeNovo)
{
    executar("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (1, 'Tintas')");
    executar("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR, "
             "PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) SELECT 5, 1, IDFORMULARIO, 'SIM', 'NAO', 'NAO', "
             "'NAO' FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCadGrupos'");
    entrar(5);
    {
        TFrmCadGrupos frm;
        frm.show();
        ASSERT_TRUE(frm.isVisible());
        EXPECT_TRUE(frm.btnNovo->isHidden());
        presenter.clear();
        QTest::keyClick(&frm, Qt::Key_F2);
        QTest::keyClick(&frm, Qt::Key_F3);
        EXPECT_EQ(textosAvisos(), QStringList({"Você não tem permissão para incluir registros.",
                                               "Você não tem permissão para alterar registros."}));
        EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
    }

    executar("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'SIM' WHERE IDUSUARIO = 5");
    TFrmCadGrupos frm;
    frm.show();
    QTest::keyClick(&frm, Qt::Key_F2);
    ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
    QTest::keyClicks(frm.EditDescricao, "Ferragens");
    executar("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'NAO' WHERE IDUSUARIO = 5");
    presenter.clear();
    frm.ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"Você não tem permissão para incluir registros."});
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
    EXPECT_EQ(frm.EditDescricao->text(), "Ferragens");
    EXPECT_EQ(contar("CAD_GRUPO"), 1);
}

} // namespace
