/*
 * Drives the bank movements list and its entry, transfer and detail dialogs through keys, clicks
 * and direct slot calls, then checks the texts on screen and the rows and balances left in the
 * database. The fixture seeds account 3 with 500 and account 4 with 100, and the tests work from
 * those figures. A dialog opened from the list is handled by a callback that must be queued in the
 * presenter before the key or signal that opens it. Messages pile up in the presenter, so tests
 * clear it before a step whose messages they compare as a whole list.
 */
#include "finance/FinanceiroFixture.h"

#include "app/principal/RegistroTelas.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/banco/FormDetalheMovimentacao.h"
#include "finance/banco/FormLancamentoBancario.h"
#include "finance/banco/FormTransferenciaBancaria.h"
#include "finance/banco/FrmMovimentacoesBancarias.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace tolv::test {
namespace {

using finance::TFormDetalheMovimentacao;
using finance::TFormLancamentoBancario;
using finance::TFormTransferenciaBancaria;
using finance::TFrmMovimentacoesBancarias;

class FrmMovimentacoesBancariasTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the accounts below are created through its helpers.
        FinanceiroFixture::SetUp();
        criarBanco(3, "500");
        criarBanco(4, "100");
        // Gives account 4 a holder name of its own; account 3 keeps MERCADO BOM PRECO.
        executar("UPDATE CONTA_CORRENTE SET NOME_CORRENTISTA = 'CONTA PIX' WHERE CODIGO = 4");
    }

    // The plain message boxes shown, as "text".
    QStringList mensagens() const
    {
        // Keeps the order in which the boxes appeared, so comparing the whole list also checks the
        // sequence and that nothing else was said.
        QStringList r;
        for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
            r << m.text;
        return r;
    }

    // Reads the stored column as plain text, so 450 comes back as "450" and not as the "R$ 450,00"
    // of the screen.
    QString saldo(int conta) { return valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = %1").arg(conta)); }

    // Selects by account code, not by position. An unknown code makes findData return -1, which
    // leaves the combo with no selection.
    static void escolher(QComboBox* combo, int id) { combo->setCurrentIndex(combo->findData(id)); }

    // Writes a settled line for account 3 straight into the table, without the service. The caller
    // picks the code and the company, which allows lines that the form must leave out.
    void movimento(int codigo, int empresa, const QDate& data, const char* dc, double credito, double debito)
    {
        executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO, "
                 "EFETIVADO, HISTORICO) VALUES (:P0, :P1, 3, :P2, :P3, :P4, :P5, 'SIM', 'H')",
                 {codigo, empresa, data, dc, credito, debito});
    }
};

TEST_F(FrmMovimentacoesBancariasTest, AbreComOsUltimos30DiasEOsTotais)
{
    // The form takes today from the system clock, so the expected dates are computed from the same
    // clock instead of being fixed.
    const QDate hoje = QDate::currentDate();
    movimento(1, 1, hoje, "CREDITO", 80, 0);
    movimento(2, 1, hoje, "DEBITO", 0, 50);
    movimento(3, 2, hoje, "CREDITO", 999, 0);
    // One day before the default window, which starts 30 days back.
    movimento(4, 1, hoje.addDays(-31), "CREDITO", 7, 0);
    TFrmMovimentacoesBancarias frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Movimentações Bancárias");
    EXPECT_EQ(frm.dtpDataInicial->date(), hoje.addDays(-30));
    EXPECT_EQ(frm.dtpDataFinal->date(), hoje);
    // With two active accounts, index 2 means that one entry stands before them; account 4 takes
    // index 1.
    EXPECT_EQ(frm.cbxConta->itemText(2), "MERCADO BOM PRECO - Ag: 1234 Cc: 56789");
    // Four lines exist, but code 3 belongs to company 2 and code 4 is too old.
    ASSERT_EQ(frm.grdMovimentos->rowCount(), 2);
    // Both remaining lines have the same date, and the higher code, the debit, comes first.
    EXPECT_EQ(frm.grdMovimentos->item(0, 1)->text(), "DEBITO");
    EXPECT_EQ(frm.grdMovimentos->item(0, 5)->text(), "50,00");
    EXPECT_EQ(frm.grdMovimentos->horizontalHeaderItem(11)->text(), "Histórico");
    EXPECT_EQ(frm.grdMovimentos->columnWidth(3), 180);
    EXPECT_TRUE(frm.grdMovimentos->alternatingRowColors());
    EXPECT_EQ(frm.lblTotalEntradas->text(), "R$ 80,00");
    EXPECT_EQ(frm.lblTotalSaidas->text(), "R$ 50,00");
    // 80 in minus 50 out; a positive result is painted blue.
    EXPECT_EQ(frm.lblSaldoPeriodo->text(), "R$ 30,00");
    EXPECT_TRUE(frm.lblSaldoPeriodo->styleSheet().contains("rgb(0, 0, 255)"));

    // Swapped dates keep the list and only say so.
    frm.dtpDataFinal->setDate(hoje.addDays(-40));
    // Cleared after the date change, so the comparison covers just what AtualizarDados says.
    presenter.clear();
    EXPECT_FALSE(frm.AtualizarDados());
    EXPECT_EQ(mensagens(), QStringList({"Data inicial não pode ser maior que a data final."}));
    EXPECT_EQ(frm.grdMovimentos->rowCount(), 2);

    // "Limpar" returns to the defaults.
    frm.cbxTipoMovimentacao->setCurrentText("CREDITO");
    // The button is looked up by its object name, so renaming it in the form breaks this step.
    QTest::mouseClick(frm.findChild<QPushButton*>("btnLimpar"), Qt::LeftButton);
    EXPECT_EQ(frm.dtpDataFinal->date(), hoje);
    EXPECT_EQ(frm.cbxTipoMovimentacao->currentText(), "TODOS");
    EXPECT_EQ(frm.grdMovimentos->rowCount(), 2);

    presenter.clear();
    // F9 confirms the refresh with a message, while the refresh that follows a dialog says
    // nothing, as the transfer test shows.
    QTest::keyClick(&frm, Qt::Key_F9);
    EXPECT_EQ(mensagens(), QStringList({"Dados atualizados com sucesso!"}));
}

TEST_F(FrmMovimentacoesBancariasTest, SemContaAtivaNaoLista)
{
    executar("UPDATE CONTA_CORRENTE SET ATIVO = 'NAO'");
    TFrmMovimentacoesBancarias frm;
    frm.show();
    // Nothing is cleared beforehand: the warning has to come from creating and showing the form.
    EXPECT_EQ(mensagens(),
              QStringList({"Nenhuma conta bancária ativa encontrada. Cadastre uma conta antes de continuar."}));
}

TEST_F(FrmMovimentacoesBancariasTest, LancamentoPeloF2MoveOSaldoEAtualizaALista)
{
    TFrmMovimentacoesBancarias frm;
    frm.show();
    // Queued before F2, because the dialog is opened and handled while the key press is still
    // being processed.
    presenter.answerDialog([](QDialog& d) {
        auto& lanc = dynamic_cast<TFormLancamentoBancario&>(d);
        // The movement table is empty, so the proposed number starts at 1.
        EXPECT_EQ(lanc.edtDocumento->text(), "DOC1");
        // No account is chosen yet; the label follows the combo and shows 500,00 once account 3 is
        // picked.
        EXPECT_EQ(lanc.lblSaldoConta->text(), "R$ 0,00");
        EXPECT_TRUE(lanc.chkEfetivar->isChecked());
        EXPECT_TRUE(lanc.rbCredito->isChecked());
        escolher(lanc.cbxConta, 3);
        EXPECT_EQ(lanc.lblSaldoConta->text(), "R$ 500,00");
        lanc.rbDebito->setChecked(true);
        // The "a" and the "." are dropped, leaving 50,005, and the last 5 is refused because it
        // would be a third decimal.
        QTest::keyClicks(lanc.edtValor, "5a0.,005");
        EXPECT_EQ(lanc.edtValor->text(), "50,00"); // digits and the comma only, to the cent
        lanc.edtHistorico->setText("Tarifa");
        lanc.btnSalvarClick();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(&frm, Qt::Key_F2);
    EXPECT_TRUE(mensagens().contains("Lançamento salvo com sucesso!")) << mensagens().join('\n').toStdString();
    // 500 minus the debit of 50, read from the database and not from the form.
    EXPECT_EQ(saldo(3), "450");
    ASSERT_EQ(frm.grdMovimentos->rowCount(), 1);
    EXPECT_EQ(frm.lblTotalSaidas->text(), "R$ 50,00");
    // A period with debits alone goes below zero: the minus sign stands after "R$" and the label
    // turns red.
    EXPECT_EQ(frm.lblSaldoPeriodo->text(), "R$ -50,00");
    EXPECT_TRUE(frm.lblSaldoPeriodo->styleSheet().contains("rgb(255, 0, 0)"));
}

TEST_F(FrmMovimentacoesBancariasTest, LancamentoConfereECancelaComPergunta)
{
    TFormLancamentoBancario lanc;
    lanc.NovoLancamento();
    lanc.show();
    presenter.clear();
    // Account and amount are both missing, yet just the account is reported, because checking
    // stops at the first failure.
    lanc.btnSalvarClick();
    EXPECT_EQ(mensagens(), QStringList({"Selecione uma conta bancária."}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), "0");

    // Escape asks before closing. Answering no must keep the form open, and answering yes closes
    // it, so two questions are counted at the end.
    presenter.answer(false);
    QTest::keyClick(&lanc, Qt::Key_Escape);
    EXPECT_TRUE(lanc.isVisible());
    presenter.answer(true);
    QTest::keyClick(&lanc, Qt::Key_Escape);
    EXPECT_EQ(lanc.result(), QDialog::Rejected);
    ASSERT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), 2);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).last().text, "Deseja realmente cancelar?");
}

TEST_F(FrmMovimentacoesBancariasTest, LancamentoQueFalhaMostraOErroENaoGuardaNada)
{
    // The exception has to exist before the trigger that raises it can be created.
    executar("CREATE EXCEPTION E_TESTE_SALDO 'saldo bloqueado'");
    // Blocks updates of CONTA_CORRENTE from here on, so the balance change fails during the save.
    // The movement line must then disappear with it, or the account would show a line its balance
    // does not reflect.
    executar("CREATE TRIGGER TRG_TESTE_SALDO FOR CONTA_CORRENTE ACTIVE BEFORE UPDATE POSITION 9 AS "
             "BEGIN EXCEPTION E_TESTE_SALDO; END");
    TFormLancamentoBancario lanc;
    lanc.NovoLancamento();
    lanc.show();
    escolher(lanc.cbxConta, 3);
    lanc.edtValor->setText("80");
    lanc.edtHistorico->setText("Depósito");
    presenter.clear();
    lanc.btnSalvarClick();
    ASSERT_EQ(mensagens().size(), 1);
    // Just the prefix is compared, since the rest of the text comes from the database error.
    EXPECT_TRUE(mensagens().first().startsWith("Erro ao salvar lançamento: ")) << mensagens().first().toStdString();
    // The form stays open after the failure, so what was typed is not lost.
    EXPECT_TRUE(lanc.isVisible());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), "0");
    EXPECT_EQ(saldo(3), "500");
}

TEST_F(FrmMovimentacoesBancariasTest, TransferenciaPeloF3)
{
    // Both accounts in the company's name, as a shop has them: told apart by bank, agency and number.
    executar("UPDATE CONTA_CORRENTE SET NOME_CORRENTISTA = 'MERCADO BOM PRECO', CTA_CORRENTE = '98765' WHERE CODIGO = 4");
    TFrmMovimentacoesBancarias frm;
    frm.show();
    presenter.answerDialog([](QDialog& d) {
        auto& transf = dynamic_cast<TFormTransferenciaBancaria&>(d);
        EXPECT_EQ(transf.edtHistorico->text(), "Transferência entre contas");
        // Both combos must offer the same descriptions. Here the bank code is included, padded to
        // three digits, unlike in the account filter of the list.
        for (QComboBox* combo : {transf.cbxOrigem, transf.cbxDestino}) {
            EXPECT_EQ(combo->itemText(combo->findData(3)), "MERCADO BOM PRECO - Banco 003 Ag: 1234 Cc: 56789");
            EXPECT_EQ(combo->itemText(combo->findData(4)), "MERCADO BOM PRECO - Banco 004 Ag: 1234 Cc: 98765");
        }
        escolher(transf.cbxOrigem, 3);
        escolher(transf.cbxDestino, 4);
        EXPECT_EQ(transf.lblSaldoOrigem->text(), "R$ 500,00");
        EXPECT_EQ(transf.lblSaldoDestino->text(), "R$ 100,00");
        // One cent above the 500,00 available is refused and leaves the dialog usable; the second
        // attempt moves the whole balance, which is allowed.
        transf.edtValor->setText("500,01");
        transf.btnTransferirClick();
        transf.edtValor->setText("500,00");
        transf.btnTransferirClick();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(&frm, Qt::Key_F3);
    // The presenter was not cleared, so this also proves that opening the list and refreshing it
    // after the dialog show no message.
    EXPECT_EQ(mensagens(), QStringList({"Saldo insuficiente na conta de origem.", "Transferência realizada com sucesso!"}));
    EXPECT_EQ(saldo(3), "0");
    EXPECT_EQ(saldo(4), "600");
    // One transfer is two lines: a debit on account 3 and a credit on account 4.
    ASSERT_EQ(frm.grdMovimentos->rowCount(), 2);
    EXPECT_EQ(frm.grdMovimentos->item(0, 7)->text(), frm.grdMovimentos->item(1, 7)->text());
    // The 500 out and the 500 in cancel each other in the period total.
    EXPECT_EQ(frm.lblSaldoPeriodo->text(), "R$ 0,00");
}

TEST_F(FrmMovimentacoesBancariasTest, DetalheConciliarEEstornar)
{
    TFrmMovimentacoesBancarias frm;
    frm.show();
    presenter.clear();
    // The list is still empty, so the three keys find no selected line and each names its own
    // action.
    for (Qt::Key tecla : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7})
        QTest::keyClick(&frm, tecla);
    EXPECT_EQ(mensagens(), QStringList({"Selecione uma movimentação para conciliar.",
                                        "Selecione uma movimentação para estornar.",
                                        "Selecione uma movimentação para ver os detalhes."}));

    movimento(1, 1, QDate::currentDate(), "CREDITO", 80, 0);
    // The line was inserted behind the form's back, so the list must be reloaded before it can be
    // opened.
    frm.AtualizarDados();
    presenter.clear();
    QStringList detalhe;
    // Captures by reference, which works because the callback runs during the emit below, while
    // detalhe is still alive.
    presenter.answerDialog([&](QDialog& d) {
        auto& det = dynamic_cast<TFormDetalheMovimentacao&>(d);
        detalhe << det.lblTipo->text() << det.lblValor->text() << det.lblObservacoes->text() << det.lblTerminal->text();
        EXPECT_TRUE(det.lblTipo->styleSheet().contains("rgb(0, 128, 0)"));
        det.btnEditar->click();
        det.btnImprimir->click();
        return int(QDialog::Rejected);
    });
    // Emits the table's signal directly instead of simulating a mouse double click; row 0 holds
    // the line just inserted.
    emit frm.grdMovimentos->cellDoubleClicked(0, 0);
    EXPECT_EQ(detalhe, QStringList({"ENTRADA (Crédito)", "R$ 80,00", "Sem observações", "-"}));
    EXPECT_EQ(mensagens(), QStringList({"Funcionalidade de edição em desenvolvimento.",
                                        "Funcionalidade de impressão em desenvolvimento."}));

    presenter.clear();
    // The line was inserted with EFETIVADO = 'SIM', so there is nothing left to reconcile.
    QTest::keyClick(&frm, Qt::Key_F5);
    // F6 asks for confirmation first; the yes must be queued before the key.
    presenter.answer(true);
    QTest::keyClick(&frm, Qt::Key_F6);
    EXPECT_EQ(mensagens(), QStringList({"Esta movimentação já está conciliada.", "Funcionalidade em desenvolvimento: Estornar"}));
    // Even after the confirmation the reversal adds and removes no line.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), "1");

    TFormDetalheMovimentacao det;
    presenter.clear();
    // An unknown code returns false and leaves the labels at their neutral texts instead of stale
    // data.
    EXPECT_FALSE(det.CarregarDetalhes(99));
    EXPECT_EQ(mensagens(), QStringList({"Movimentação não encontrada."}));
    EXPECT_EQ(det.lblID->text(), "-");
    EXPECT_EQ(det.lblValor->text(), "R$ 0,00");
}

// Uses plain TEST, as the registry needs neither the database nor the seeded accounts.
TEST(RegistroTelasBancoTest, MovimentoBancarioPeloNomeDaClasse)
{
    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    // The lookup is by text, so the registered name must stay equal to the class name.
    EXPECT_TRUE(registro.Registrada("TFrmMovimentacoesBancarias"));
}

} // namespace
} // namespace tolv::test
