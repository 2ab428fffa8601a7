// The NCM register: its refused blank description, the status and scale indicator kept apart, and
// "F7 | Atualizar NCM" filling it from the imported IBPT table.
#include "invoices/IBPTTestSupport.h"
#include "invoices/NotasFixture.h"

#include "invoices/ibpt/ImportacaoIBPT.h"
#include "invoices/ncm/FrmCadTabelaNCM.h"
#include "platform/toolkit/FiscalIBPTax.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

using namespace tolv;
using invoices::TFrmCadTabelaNCM;

namespace {

// Fixture for the register's form, driven as a user would: keys typed into the controls, then the
// form's own commands. Results are read from the database and from the messages the presenter
// recorded.
class FrmCadTabelaNCMTest : public test::NotasFixture
{
protected:
    // Fills the IBPT table directly, without the import screen, since the form only needs the
    // stored result.
    void importar(const QByteArray& linhas)
    {
        toolkit::TFiscalIBPTax tabela;
        tabela.AbrirConteudo(test::kCabecalhoIBPT + linhas);
        invoices::TImportacaoIBPT::Gravar(banco(), tabela);
    }
};

TEST_F(FrmCadTabelaNCMTest, SaveWithoutDescriptionKeepsTheEditPageOnTheMemo)
{
    TFrmCadTabelaNCM frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Cadastro NCM");
    frm.ExecutarNovo();
    // Only the code is typed, so the description is the one thing missing when saving.
    QTest::keyClicks(frm.EditCodigo, "22030000");
    frm.ExecutarSalvar();
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
    // The form's focusWidget() is asked rather than the application's, because it answers even
    // when the test window is not the active one.
    EXPECT_EQ(frm.focusWidget(), frm.MemoDescricao);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_TRUE(avisos().last().endsWith(QString::fromUtf8("Campo Descrição obrigatório."))) << avisos().last().toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_NCM"), "0");

    // The refused save kept the code already typed, so adding the description is enough. The user
    // chose neither flag: SIM and NAO are the new record's defaults.
    QTest::keyClicks(frm.MemoDescricao, "Cervejas");
    frm.ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT CODIGO, DESCRICAO, ATIVO, INDESCALA FROM CAD_NCM"), QStringList{"22030000|Cervejas|SIM|NAO"});
}

// The code is what the NF-e carries: eight digits (dots allowed as typed, kept without them); any
// other text is refused in words and nothing is saved.
TEST_F(FrmCadTabelaNCMTest, TheCodeIsEightDigitsOrRefusedInWords)
{
    // The refused codes have seven digits, letters and nine digits. "0406.90.00" is ten characters
    // long but eight digits without its points, and the outer spaces of the last case are trimmed.
    const struct
    {
        const char* digitado;
        const char* guardado; // empty: refused
    } casos[] = {{"0406900", ""}, {"ABC-12.3", ""}, {"040690001", ""}, {"0406.90.00", "04069000"},
                 {"22030000", "22030000"}, {" 73181500 ", "73181500"}};
    // One form serves all the cases, so each must leave it ready for the next ExecutarNovo.
    TFrmCadTabelaNCM frm;
    frm.show();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Emptied for each case, so the row read or counted below can only come from this one.
        executar("DELETE FROM CAD_NCM");
        presenter.clear();
        frm.ExecutarNovo();
        ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
        frm.EditCodigo->clear();
        QTest::keyClicks(frm.EditCodigo, QString::fromLatin1(c.digitado));
        QTest::keyClicks(frm.MemoDescricao, "Queijos");
        frm.ExecutarSalvar();
        // An empty guardado starts with the terminating zero, which makes this false for the
        // refused cases.
        if (*c.guardado) {
            EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao) << avisos().join('\n').toStdString();
            EXPECT_EQ(valor("SELECT CODIGO FROM CAD_NCM"), c.guardado);
            continue;
        }
        EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
        ASSERT_FALSE(avisos().isEmpty());
        EXPECT_TRUE(avisos().last().contains(QStringLiteral("não é um código válido: o NCM tem 8 dígitos")))
            << avisos().last().toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_NCM"), "0");
        // A refused save stays in inclusion, so it is cancelled before the next case starts a new
        // record.
        frm.ExecutarCancelar();
    }
}

// Edits a record whose two indicators differ, to show that each radio choice is written to its own
// column.
TEST_F(FrmCadTabelaNCMTest, ChoosingTheScaleIndicatorLeavesTheStatus)
{
    executar("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO, ATIVO, INDESCALA) VALUES (7, '22030000', 'Cervejas', 'NAO', 'SIM')");
    TFrmCadTabelaNCM frm;
    frm.show();
    // The record is inactive, so the list is switched to show all before locating it.
    frm.TabSet1->setCurrentIndex(2); // "Todos"
    ASSERT_TRUE(frm.QryCadastro.locate("ID", 7));
    frm.ExecutarEditar();
    ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efEdicao);
    const QList<QAbstractButton*> escala = frm.RadioEscala->buttons();
    ASSERT_EQ(escala.size(), 2);
    EXPECT_EQ(escala.at(1)->text(), QString::fromUtf8("Produzido em Escala NÃO Relevante"));
    // Only the scale is clicked: INDESCALA goes from SIM to NAO, and ATIVO must still be NAO.
    escala.at(1)->click();
    frm.ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT ATIVO, INDESCALA FROM CAD_NCM WHERE ID = 7"), QStringList{"NAO|NAO"});
}

TEST_F(FrmCadTabelaNCMTest, UpdateFromTheIBPTTable)
{
    TFrmCadTabelaNCM frm;
    frm.show();
    EXPECT_EQ(frm.btnHistorico->text(), "F7 | Atualizar NCM");
    // Called before any import: the user is told to import the table first, and the register stays
    // empty.
    frm.AtualizarNCM();
    EXPECT_EQ(caixas(), QStringList{QString::fromUtf8("Atenção Usuário|Primeiro importe a tabela IBPT\rPara poder atualizar os NCM")});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_NCM"), "0");

    importar(test::linhaIBPT("22030000", "", "0", "Cervejas") + test::linhaIBPT("22030000", "01", "0", "Cervejas EX") +
             test::linhaIBPT("22021000", "", "0", "Refrigerantes"));
    // Drops the warning recorded above, so caixas() holds only the box of the second attempt.
    presenter.clear();
    // The key goes to the form itself, proving that the shortcut named on the button works.
    QTest::keyClick(&frm, Qt::Key_F7);
    // The message counts the 3 IBPT lines, while the register gains 2 codes, because 22030000
    // appears twice.
    EXPECT_EQ(caixas(), QStringList{QString::fromUtf8("Sucesso|Processo concluído com sucesso!\rTotal de registros processados: 3")});
    // Read from the form's own query, so the list must have been refreshed after the update
    // without the user searching again.
    EXPECT_EQ(frm.QryCadastro.rowCount(), 2);
    EXPECT_EQ(linhas("SELECT CODIGO, ATIVO, INDESCALA FROM CAD_NCM ORDER BY CODIGO"),
              QStringList({"22021000|SIM|NAO", "22030000|SIM|NAO"}));
}

} // namespace
