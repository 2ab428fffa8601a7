// The price-table register offscreen: a table made and generated as a user does it (name, group
// filter, discount), the question before replacing rows, a stop, a failing run, recalculation,
// F9, "Excluir Tudo", and the pending quantity-discount row on save and cancel.
#include "TabelaPrecoFixture.h"

#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/precos/FrmCadTabelaPreco.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace tolv;
using masterdata::TFrmCadTabelaPreco;

namespace {

class FrmCadTabelaPrecoTest : public test::TabelaPrecoFixture
{
protected:
    // The screen editing table `codigo`, shown.
    void editar(TFrmCadTabelaPreco& frm, int codigo)
    {
        frm.show();
        ASSERT_TRUE(frm.QryCadastro.locate("CODIGO", codigo));
        frm.ExecutarEditar();
        ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efEdicao);
    }

    QString dataRevisao(int codigo)
    {
        return valor("SELECT IIF(DATAREVISAO = CURRENT_DATE, 'hoje', COALESCE(DATAREVISAO, 'nunca')) FROM TPRECO "
                     "WHERE CODIGO = :P0",
                     {codigo});
    }

    // The buttons and progress as they are between runs.
    void esperarRepouso(TFrmCadTabelaPreco& frm, bool comLinhas)
    {
        EXPECT_FALSE(frm.Importando());
        EXPECT_TRUE(frm.btnImportar->isEnabled());
        EXPECT_EQ(frm.btnRecalcular->isEnabled(), comLinhas);
        EXPECT_EQ(frm.btnExcluirTudo->isEnabled(), comLinhas);
        EXPECT_FALSE(frm.btnCancelaProcesso->isVisibleTo(&frm));
        EXPECT_EQ(frm.ProgressBar1->value(), 0);
        EXPECT_EQ(frm.ProgressBar1->maximum(), 1); // no moving bar left behind
    }
};

TEST_F(FrmCadTabelaPrecoTest, NovaTabelaGeradaSobreUmGrupoComDesconto)
{
    TFrmCadTabelaPreco frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Tabela de Preços");
    frm.ExecutarNovo();
    ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
    EXPECT_EQ(frm.QryCadastro.value("AJUSTE_TIPO").toString(), "NAO");
    EXPECT_EQ(frm.QryCadastro.value("DATA").toDate(), QDate::currentDate());
    EXPECT_FALSE(frm.btnRecalcular->isEnabled());

    // Entering the rows group without a name warns and writes nothing.
    EXPECT_FALSE(frm.EntrarGrupoProdutos());
    EXPECT_EQ(textosAvisos(), QStringList{"O Campo descrição não pode ser fazio."});
    EXPECT_EQ(contar("TPRECO"), 0);

    QTest::keyClicks(frm.EditDescricao, "atacado");
    EXPECT_EQ(frm.EditDescricao->text(), "ATACADO");
    frm.QryCadastro.setValue("AJUSTE_TIPO", "DESCONTO");
    frm.QryCadastro.setValue("AJUSTE_VALOR", 5);
    // "Selecionar" with no group chosen is refused before anything runs.
    frm.rbGrupoSelecionar->click();
    frm.btnImportarClick();
    EXPECT_EQ(textosAvisos().last(), "Informe o grupo de produtos.");
    EXPECT_EQ(contar("TPRECO_REFERENCIAS"), 0);
    QTest::keyClicks(frm.IDBEditDialogGrupo->Edit(), "1");
    frm.btnImportarClick();

    ASSERT_EQ(contar("TPRECO"), 1);
    const int codigo = valor("SELECT CODIGO FROM TPRECO").toInt();
    EXPECT_EQ(linhasDaTabela(codigo), (QStringList{"A1|TINTA BRANCA|9.5000", "A2|TINTA AZUL|0.0000"}));
    EXPECT_EQ(linhas("SELECT NOME, AJUSTE_TIPO, GRUPO FROM TPRECO"), QStringList{"ATACADO|DESCONTO|1"});
    EXPECT_EQ(dataRevisao(codigo), "hoje");
    EXPECT_EQ(textosAvisos().last(), "Importação concluida com sucesso");
    EXPECT_EQ(frm.QryReferencias.rowCount(), 2);
    esperarRepouso(frm, true);

    // The table is still being edited: saving works as usual.
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efEdicao);
    frm.ExecutarSalvar();
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
    EXPECT_EQ(contar("TPRECO"), 1);
}

TEST_F(FrmCadTabelaPrecoTest, GerarSobreLinhasPerguntaAntesESubstituiTudo)
{
    const int codigo = tabela("VAREJO", "ACRECIMO", 10);
    TFrmCadTabelaPreco frm;
    editar(frm, codigo);
    frm.rbGrupoSelecionar->click();
    frm.QryCadastro.setValue("GRUPO", 2);
    frm.btnImportarClick();
    ASSERT_EQ(linhasDaTabela(codigo), (QStringList{"B1|PARAFUSO|22.0000", "C1|PREGO DA LOJA DOIS|7.7000"}));

    presenter.clear();
    presenter.answer(false);
    frm.QryCadastro.setValue("GRUPO", 1);
    frm.btnImportarClick();
    EXPECT_EQ(textosAvisos(), QStringList{"Há itens na grade. \nEste processo irá excluir tudo e refazer a grade... Deseja continuar?"});
    EXPECT_EQ(linhasDaTabela(codigo), (QStringList{"B1|PARAFUSO|22.0000", "C1|PREGO DA LOJA DOIS|7.7000"}));

    presenter.answer(true);
    frm.btnImportarClick();
    EXPECT_EQ(linhasDaTabela(codigo), (QStringList{"A1|TINTA BRANCA|11.0000", "A2|TINTA AZUL|0.0000"}));
    esperarRepouso(frm, true); // the run ended on its commit, shown without a count
}

TEST_F(FrmCadTabelaPrecoTest, CancelarProcessoDepoisDaTerceiraLinha)
{
    const int codigo = tabela("VAREJO");
    // The run goes on a thread of its own: its third row (B1) waits on a lock this test holds; the
    // stop is asked on seeing the second row and the lock let go, so the run ends after the third.
    executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_ESPERA FOR TPRECO_REFERENCIAS ACTIVE BEFORE INSERT AS BEGIN "
                            "IF (NEW.REFERENCIA = 'B1') THEN UPDATE CAD_GRUPO SET DESCRICAO = DESCRICAO WHERE CODIGO = 1; END"));
    db::Transaction trava(banco());
    trava.start();
    db::Query travar(banco(), trava, QStringLiteral("UPDATE CAD_GRUPO SET DESCRICAO = DESCRICAO WHERE CODIGO = 1"));
    travar.execute();

    TFrmCadTabelaPreco frm;
    editar(frm, codigo);
    bool botaoVisivel = false;
    QObject::connect(frm.ProgressBar1, &QProgressBar::valueChanged, &frm, [&](int valor) {
        if (valor >= 2 && trava.isActive()) {
            botaoVisivel = frm.btnCancelaProcesso->isVisibleTo(&frm) && !frm.btnImportar->isEnabled();
            frm.btnCancelaProcesso->click();
            trava.rollback();
        }
    });
    frm.btnImportarClick();
    EXPECT_TRUE(botaoVisivel);
    EXPECT_EQ(linhasDaTabela(codigo).size(), 3);
    EXPECT_EQ(textosAvisos().last(), "Importação cancela pelo usuário");
    EXPECT_EQ(dataRevisao(codigo), "hoje");
    esperarRepouso(frm, true);
}

TEST_F(FrmCadTabelaPrecoTest, FalhaNaGeracaoChegaATelaEMantemAsLinhas)
{
    const int codigo = tabela("VAREJO");
    TFrmCadTabelaPreco frm;
    editar(frm, codigo);
    frm.rbGrupoSelecionar->click();
    frm.QryCadastro.setValue("GRUPO", 2);
    frm.btnImportarClick();
    const QStringList antes = linhasDaTabela(codigo);
    ASSERT_EQ(antes.size(), 2);
    executar("UPDATE TPRECO SET DATAREVISAO = '2020-01-01' WHERE CODIGO = :P0", {codigo});
    frm.QryCadastro.refresh();
    frm.QryCadastro.edit();

    recusarReferencia("B1");
    presenter.clear();
    presenter.answer(true);
    frm.rbGrupoSelecionar->setChecked(false);
    frm.findChild<QAbstractButton*>("rbGrupoTodos")->setChecked(true);
    frm.btnImportarClick();
    const QStringList textos = textosAvisos();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos.last().startsWith("Erro ao gerar a tabela de preços: ")) << textos.last().toStdString();
    EXPECT_TRUE(textos.last().contains("linha recusada pelo teste")) << textos.last().toStdString();
    EXPECT_FALSE(textos.join('\n').contains("concluida"));
    EXPECT_EQ(linhasDaTabela(codigo), antes);
    EXPECT_EQ(valor("SELECT DATAREVISAO FROM TPRECO WHERE CODIGO = :P0", {codigo}), "01/01/2020");
    esperarRepouso(frm, true);
}

TEST_F(FrmCadTabelaPrecoTest, RecalcularLocalizarEExcluirTudo)
{
    const int codigo = tabela("ATACADO", "DESCONTO", 5);
    TFrmCadTabelaPreco frm;
    editar(frm, codigo);
    frm.btnImportarClick();
    ASSERT_EQ(frm.QryReferencias.rowCount(), 4);

    executar("UPDATE CAD_PRODUTOS SET PRC_VENDA = 40 WHERE CODIGO = 3");
    presenter.clear();
    presenter.answer(true);
    frm.btnRecalcularClick();
    EXPECT_EQ(textosAvisos(), (QStringList{"Deseja refazer todos os valores?", "Importação concluida com sucesso!"}));
    EXPECT_EQ(linhasDaTabela(codigo)[2], "B1|PARAFUSO|38.0000");
    EXPECT_EQ(frm.QryReferencias.rowCount(), 4);
    esperarRepouso(frm, true);

    // F9 in the rows grid asks a reference, proposing the current one, and stands on it.
    frm.grdReferencias->setFocus();
    QString proposta;
    presenter.answerDialog([&](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>();
        proposta = edit->text();
        edit->setText("  c1 ");
        return QDialog::Accepted;
    });
    QTest::keyClick(frm.grdReferencias, Qt::Key_F9);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).last().title, "Localizar REFERÊNCIA");
    EXPECT_EQ(proposta, "A1");
    EXPECT_EQ(frm.QryReferencias.value("REFERENCIA").toString(), "C1");

    // "Excluir Tudo": declined keeps the rows, accepted empties the table.
    presenter.clear();
    presenter.answer(false);
    frm.btnExcluirTudoClick();
    EXPECT_EQ(textosAvisos(), QStringList{"Há itens na grade. \nEste processo irá excluir tudo. Deseja continuar?"});
    EXPECT_EQ(linhasDaTabela(codigo).size(), 4);
    presenter.answer(true);
    frm.btnExcluirTudoClick();
    EXPECT_TRUE(linhasDaTabela(codigo).isEmpty());
    EXPECT_FALSE(frm.btnRecalcular->isEnabled());
    EXPECT_FALSE(frm.btnExcluirTudo->isEnabled());
}

TEST_F(FrmCadTabelaPrecoTest, DescontoPendenteGravadoComATabelaOuDescartado)
{
    TFrmCadTabelaPreco frm;
    frm.show();
    frm.ExecutarNovo();
    QTest::keyClicks(frm.EditDescricao, "BALCAO");
    frm.QryDescontos.append();
    frm.QryDescontos.setValue("QTDE1_PARAM", 10);
    frm.QryDescontos.setValue("DESCONTO", 3);
    frm.ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT T.NOME, CAST(D.QTDE1_PARAM AS INTEGER), CAST(D.DESCONTO AS INTEGER) FROM TPRECO_DESCONTOS D "
                     "JOIN TPRECO T ON T.CODIGO = D.CODIGO"),
              QStringList{"BALCAO|10|3"});

    ASSERT_TRUE(frm.QryCadastro.locate("NOME", "BALCAO"));
    frm.ExecutarEditar();
    frm.QryDescontos.append();
    frm.QryDescontos.setValue("QTDE1_PARAM", 20);
    presenter.answer(true);
    frm.ExecutarCancelar();
    EXPECT_FALSE(frm.QryDescontos.isEditing());
    EXPECT_EQ(contar("TPRECO_DESCONTOS"), 1);
}

} // namespace

namespace {

// A percentage out of range is refused once when the rows are entered; focus given back by the box
// (or by any other window) asks nothing again, and the screen stays usable: the field is corrected
// and the table generated.
TEST_F(FrmCadTabelaPrecoTest, PercentualForaDaFaixaRecusadoUmaVezEATelaContinuaUsavel)
{
    TFrmCadTabelaPreco frm;
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    frm.ExecutarNovo();
    QTest::keyClicks(frm.EditDescricao, "VAREJO");
    auto* percentual = frm.findChild<QWidget*>(QStringLiteral("EditPercentual"));
    ASSERT_NE(percentual, nullptr);
    const struct
    {
        double valor;
        int recusas;
    } casos[] = {{150, 1}, {-1, 1}, {100, 0}, {0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        frm.QryCadastro.setValue("AJUSTE_TIPO", "DESCONTO");
        frm.QryCadastro.setValue("AJUSTE_VALOR", c.valor);
        const int antes = int(textosAvisos().size());
        percentual->setFocus(Qt::TabFocusReason);
        frm.btnImportar->setFocus(Qt::TabFocusReason); // into the rows group
        if (c.recusas) {
            EXPECT_EQ(frm.focusWidget(), percentual); // back to the field to correct
        }
        // A box over the screen, then the screen active again with the focus back on the button, as
        // a closing box gives it.
        QWidget caixa;
        auto* botao = new QLineEdit(&caixa);
        caixa.show();
        caixa.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&caixa));
        botao->setFocus();
        frm.btnImportar->setFocus(Qt::OtherFocusReason);
        caixa.hide();
        frm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        QApplication::processEvents();
        const QStringList novos = textosAvisos().mid(antes);
        EXPECT_EQ(novos.count(QStringLiteral("O percentual deve estar entre 0 e 100.")), c.recusas)
            << novos.join('|').toStdString();
    }
    // Corrected, the table is generated.
    frm.QryCadastro.setValue("AJUSTE_VALOR", 10);
    frm.btnImportarClick();
    EXPECT_EQ(contar("TPRECO"), 1);
    EXPECT_EQ(textosAvisos().last(), "Importação concluida com sucesso");
}

} // namespace
