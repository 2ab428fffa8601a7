/*
 * Drives the safe's screen as a user would, through its buttons and grid keys, against a real
 * closed shift, and checks three things after each step: the screen's queries, the messages shown
 * and the rows in the database. A conference goes from the list of closed shifts to a grid of
 * counted values, then ends confirmed or dropped. Typing reaches the database in two stages, first
 * the query's row and then the table, so the order of keys and clicks matters. Opening the shift
 * and its withdrawal leave the safe at 1000 - 100 + 300 = 1.200,00, the base of the balances
 * expected here.
 */
#include "finance/cofre/ConferenciaFixture.h"

#include "app/sessao/DmConexao.h"
#include "finance/cofre/FrmCofre.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace tolv::test {
namespace {

using finance::TFrmCofre;

class FrmCofreConferenciaTest : public ConferenciaFixture
{
protected:
    // Title and text are joined with '|', so one search string can pin both, as
    // "Confirmação|Atenção..." does. It looks at everything shown since the last
    // presenter.clear().
    bool mostrou(const QString& texto) const
    {
        for (const auto& s : presenter.shown())
            if ((s.title + QLatin1Char('|') + s.text).contains(texto))
                return true;
        return false;
    }

    // Every message shown, one per line, printed when an expectation fails.
    QString todos() const
    {
        QStringList textos;
        for (const auto& s : presenter.shown())
            textos << s.title + QLatin1Char('|') + s.text;
        return textos.join(QLatin1Char('\n'));
    }

    // The screen shown and the conference of the listed shift started.
    static void iniciarConferencia(TFrmCofre& frm)
    {
        frm.show();
        frm.BtnConfereCofre->click();
        frm.SpeedButton3->click();
    }

    // Types a value into "Valor Conferido" of the grid's row: F2, the text, Enter.
    static void digitar(TFrmCofre& frm, int linha, const char* texto)
    {
        // Column 6 is "Valor Conferido". Making the cell current also leaves the row edited
        // before, which writes that row to the table.
        auto* modelo = frm.JvDBGrid1->dataModel();
        frm.JvDBGrid1->setCurrentIndex(modelo->index(linha, 6));
        QTest::keyClick(frm.JvDBGrid1, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(frm.JvDBGrid1->indexWidget(modelo->index(linha, 6)));
        // This assertion ends only the helper, not the test that called it.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets events still queued by the closing editor run before the caller looks at the row.
        QCoreApplication::processEvents();
    }
};

// The whole road to a confirmation: list, start, count, confirm, and the balance shown afterwards.
TEST_F(FrmCofreConferenciaTest, ConfereOCaixaFechadoPelaGrade)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    TFrmCofre frm;
    frm.show();
    EXPECT_EQ(frm.BtnConfereCofre->text(), "Conferir\nValores Caixa");
    frm.BtnConfereCofre->click();
    EXPECT_EQ(frm.pgcCofre->currentIndex(), 1);
    EXPECT_EQ(frm.pgcConferencia->currentIndex(), 0);
    ASSERT_EQ(frm.QryCaixaFechado.rowCount(), 1);
    QStringList titulos;
    for (int c = 0; c < frm.grdCaixaFechado->model()->columnCount(); ++c)
        titulos << frm.grdCaixaFechado->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"Caixa", "Data Abertura", "Data Fechamento", "Vlr. Abertura", "Status", "Vlr. Dinheiro",
                                    "Vlr. Cartão", "Vlr. Cheque", "Vlr. Prazo", "Vlr. PIX", "Vlr. Total Caixa",
                                    "Conferido"}));
    // The total is the total of its parts: the drawer's cash (the float of 100,00, the 500,00 taken,
    // less the 300,00 withdrawn), the card, the cheques, the store credit and the PIX.
    const auto coluna = [&](const char* nome) { return frm.QryCaixaFechado.value(nome).toDouble(); };
    EXPECT_EQ(coluna("VLR_CAIXA_DINHEIRO"), 300.0);
    // 300 in cash + 70 card + 40 cheques + 25 store credit = 435, with no PIX in this shift.
    EXPECT_EQ(coluna("VLR_TOTAL_CAIXA"), 435.0);
    EXPECT_EQ(coluna("VLR_TOTAL_CAIXA"), coluna("VLR_CAIXA_DINHEIRO") + coluna("VLR_CAIXA_CARTAO") + coluna("VLR_CAIXA_CHEQUE")
                                             + coluna("VLR_CAIXA_PRAZO") + coluna("VLR_CAIXA_PIX"));

    frm.SpeedButton3->click();
    // IDCaixaConferencia holds the shift being conferred, and is 0 when there is none.
    EXPECT_EQ(frm.IDCaixaConferencia, caixa);
    EXPECT_EQ(frm.pgcConferencia->currentIndex(), 1);
    // The withdrawal's line was there already; starting adds one line for each of the four kinds
    // of payment.
    ASSERT_EQ(frm.QryConfereCofre.rowCount(), 5);
    auto* modelo = frm.JvDBGrid1->dataModel();
    titulos.clear();
    for (int c = 0; c < modelo->columnCount(); ++c)
        titulos << modelo->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"Caixa", "Operação Nº", "Data", "Histórico", "Tipo", "Valor Caixa", "Valor Conferido",
                                    "Diferença"}));
    QStringList tipos;
    // A "*" marks the rows whose counted value can be edited.
    for (int r = 0; r < 5; ++r)
        tipos << modelo->index(r, 4).data().toString() + (modelo->flags(modelo->index(r, 6)) & Qt::ItemIsEditable ? "*" : "");
    EXPECT_EQ(tipos, QStringList({"DINHEIRO", "DINHEIRO*", "CARTAO*", "CHEQUE*", "PRAZO*"})); // the withdrawal is read-only
    EXPECT_FALSE(modelo->flags(modelo->index(1, 7)) & Qt::ItemIsEditable);
    EXPECT_EQ(frm.JvDBGrid1->currentIndex(), modelo->index(1, 6)); // the shift's first counted value

    digitar(frm, 1, "295,00");
    // 300 in the drawer less 295 counted: the difference is worked out in the query's row before
    // anything is written.
    EXPECT_EQ(frm.QryConfereCofre.value("DIFERENCA").toDouble(), 5.0);
    EXPECT_EQ(valor("SELECT VL_CREDITO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :P0 AND ESPECIE = 'DINHEIRO' "
                    "AND TIPO_MOVIMENTO IS NULL",
                    {caixa}),
              "0"); // still being typed

    // Earlier messages are dropped so the search below sees only this click's, and the yes is set
    // before the click that asks for it.
    presenter.clear();
    presenter.answer(true);
    frm.SpeedButton4->click();
    EXPECT_TRUE(mostrou(QStringLiteral("Confirmação|Atenção Maria Caixa\rEstá correto os valores conferido?\r"
                                       "Tem certeza que deseja confirmar essa operação?")))
        << todos().toStdString();
    // Kinds nobody typed on keep 0 counted and 0 difference, yet are marked conferred with the
    // rest.
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|SIM", "DINHEIRO|-|300|295|5|SIM",
                                                  "CARTAO|-|70|0|0|SIM", "CHEQUE|-|40|0|0|SIM", "PRAZO|-|25|0|0|SIM"}));
    EXPECT_EQ(frm.IDCaixaConferencia, 0);
    EXPECT_EQ(frm.pgcConferencia->currentIndex(), 0);
    EXPECT_EQ(frm.QryCaixaFechado.rowCount(), 0);
    EXPECT_EQ(frm.QryConfereCofre.rowCount(), 0);
    // 1.200,00 + 295,00 counted. The withdrawal's 300,00 entered the safe when it was made and is
    // not added again.
    EXPECT_EQ(valor("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = :P0", {cofre}), "1495");

    frm.BtnValoresCofre->click();
    EXPECT_EQ(frm.pgcCofre->currentIndex(), 0);
    EXPECT_EQ(frm.edtSaldo->text(), "1.495,00");
}

// Leaving removes even counted values already written to the table, but not the withdrawal.
TEST_F(FrmCofreConferenciaTest, VoltarDescartaAConferenciaEGuardaASangria)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    TFrmCofre frm;
    iniciarConferencia(frm);
    ASSERT_EQ(frm.IDCaixaConferencia, caixa);

    // A value typed and left by moving to another row is written with its difference.
    digitar(frm, 1, "10");
    // Down leaves row 1, which writes it (300 - 10 = 290), and puts the cursor on row 2, where the
    // next F2 opens its editor.
    QTest::keyClick(frm.JvDBGrid1, Qt::Key_Down);
    EXPECT_EQ(linhasDoCaixa(caixa).value(1), "DINHEIRO|-|300|10|290|NAO");

    // Esc in a cell drops the typing and leaves the screen open.
    auto* modelo = frm.JvDBGrid1->dataModel();
    QTest::keyClick(frm.JvDBGrid1, Qt::Key_F2);
    auto* editor = frm.JvDBGrid1->indexWidget(modelo->index(2, 6));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(frm.isVisible());

    frm.SpeedButton5->click();
    EXPECT_EQ(frm.IDCaixaConferencia, 0);
    EXPECT_EQ(frm.pgcConferencia->currentIndex(), 0);
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|NAO"}));
    EXPECT_EQ(frm.QryCaixaFechado.rowCount(), 1);
    // One row remains, in line with the withdrawal that stays; a confirmation leaves none.
    EXPECT_EQ(frm.QryConfereCofre.rowCount(), 1);
}

// One user never deadlocks with their own grid: with the screens' default transaction running (a
// cursor another screen left open on it), counted values typed on several lines with Enter, then
// "Confirmar" confirms them all; the same typing, then "Voltar", drops the conference.
TEST_F(FrmCofreConferenciaTest, LinhasDigitadasComEnterNaoTravamConfirmarNemVoltar)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    db::Query& aberta = app::dmConexao().QryConsulta();
    aberta.setSql(QStringLiteral("SELECT ID FROM CAIXA"));
    aberta.open();
    // Without a running transaction the loop below would pass without testing the case it is for.
    ASSERT_TRUE(app::dmConexao().FDTransacao().isActive());

    // "Voltar" goes first because it leaves the shift waiting, so the second pass can confirm the
    // same one.
    for (const bool confirmar : {false, true}) {
        SCOPED_TRACE(confirmar ? "Confirmar" : "Voltar");
        TFrmCofre frm;
        iniciarConferencia(frm);
        ASSERT_EQ(frm.IDCaixaConferencia, caixa);
        digitar(frm, 1, "295,00");
        digitar(frm, 2, "70");
        // Rows 1 and 2 were written when the cursor moved on, but this one is still pending at the
        // click. The 40 expected below shows that confirming writes it too.
        digitar(frm, 3, "40");
        presenter.clear();
        presenter.answer(true);
        (confirmar ? frm.SpeedButton4 : frm.SpeedButton5)->click();
        // The confirmation's question is not counted under this kind, so zero means no error or
        // warning came up.
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Message).size(), 0u) << todos().toStdString();
        EXPECT_EQ(frm.IDCaixaConferencia, 0);
        EXPECT_EQ(frm.pgcConferencia->currentIndex(), 0);
        if (confirmar)
            EXPECT_EQ(linhasDoCaixa(caixa),
                      QStringList({"DINHEIRO|SANGRIA|300|300|0|SIM", "DINHEIRO|-|300|295|5|SIM", "CARTAO|-|70|70|0|SIM",
                                   "CHEQUE|-|40|40|0|SIM", "PRAZO|-|25|0|0|SIM"}));
        else
            EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|NAO"}));
    }
    // Only the second pass adds to the safe, and only its cash: 1200 + 295. The 70 in card and 40
    // in cheques stay out, or it would be 1605.
    EXPECT_EQ(valor("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = :P0", {cofre}), "1495");
    aberta.close();
}

// A closed safe refuses the start itself, so no conference lines are created.
TEST_F(FrmCofreConferenciaTest, CofreFechadoAvisaENaoConfere)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    // Closed only now, after the shift has drawn its opening cash from the safe and paid its
    // withdrawal into it.
    executar("UPDATE COFRE SET STATUS = 'FECHADO'");
    TFrmCofre frm;
    frm.show();
    frm.BtnConfereCofre->click();
    presenter.clear();
    frm.SpeedButton3->click();
    EXPECT_TRUE(mostrou("Status do Cofre")) << todos().toStdString();
    EXPECT_TRUE(mostrou("Cofre está fechado: Abra o Cofre")) << todos().toStdString();
    EXPECT_EQ(frm.IDCaixaConferencia, 0);
    EXPECT_EQ(frm.pgcConferencia->currentIndex(), 0);
    // Still just the withdrawal, not conferred: the refusal came before any line was added.
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|NAO"}));
}

} // namespace
} // namespace tolv::test
