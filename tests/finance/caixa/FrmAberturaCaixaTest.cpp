/*
 * Drives the opening dialog as a cashier would, through show(), typed keys, the safe option and
 * F2, and checks the messages, the widgets and the database afterwards. Showing the form already
 * looks for an open shift, and F2 then runs the balance check, the confirmation and the opening.
 * Messages go to a presenter that records them and takes its answers in advance, so no test waits
 * for a person. A last test covers the registration of the finance dialogs by class name.
 */
#include "finance/FinanceiroFixture.h"

#include "app/principal/RegistroTelas.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/caixa/FrmAberturaCaixa.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace tolv::test {
namespace {

using finance::TfrmAberturaCaixa;

class FrmAberturaCaixaTest : public FinanceiroFixture
{};

TEST_F(FrmAberturaCaixaTest, CaixaJaAbertoAvisaAoMostrarEF2NaoFazNada)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "50");
    TfrmAberturaCaixa frm;
    frm.show();
    ASSERT_EQ(avisos().size(), 1);
    // The service builds this text with "\r\n", but the recorded message is compared with plain
    // "\n".
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("Você já possui um caixa aberto:\n\n\nCódigo: 20\nTerminal: CAIXA01\n"
                                                         "Data: 14/12/2026 às 08:00:00\nSaldo Inicial: R$ 50,00")))
        << avisos().first().toStdString();
    EXPECT_FALSE(frm.btnAbrir->isEnabled());

    // Empties the record of the warning given on show, so that the check after F2 sees only what
    // the key itself causes.
    presenter.clear();
    QTest::keyClick(&frm, Qt::Key_F2);
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA"), "1");
    // Shift 20 exists, but this dialog did not open it, so it reports 0.
    EXPECT_EQ(frm.IdCaixaAberto(), 0);
}

TEST_F(FrmAberturaCaixaTest, AbreComSaldoDoCofrePeloTeclado)
{
    criarBanco(3, "500");
    criarCofre(7, "150");
    TfrmAberturaCaixa frm;
    frm.show();
    EXPECT_TRUE(avisos().isEmpty());
    EXPECT_EQ(frm.windowTitle(), "Abertura de Caixa");
    EXPECT_EQ(frm.edtSaldoInicial->text(), "0,00");
    EXPECT_EQ(frm.cbxOrigem->currentData().toInt(), 3); // the first bank
    EXPECT_TRUE(frm.btnAbrir->isEnabled());

    // Without clearing, the typed keys would join the initial "0,00".
    frm.edtSaldoInicial->clear();
    QTest::keyClicks(frm.edtSaldoInicial, "1a5-0,00");
    EXPECT_EQ(frm.edtSaldoInicial->text(), "150,00"); // the key filter lets digits, "," and "." through
    frm.rbCofre->click();
    EXPECT_EQ(frm.cbxOrigem->currentText(), "COFRE Nº: 7 - DATA: 01/12/2026");

    // The answer must be queued before F2, because the confirmation is asked while that key press
    // is still being handled.
    presenter.answer(true); // "Confirma a abertura do caixa com saldo inicial de R$ 150,00?"
    QTest::keyClick(&frm, Qt::Key_F2);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_GT(frm.IdCaixaAberto(), 0);
    EXPECT_EQ(avisos().last(), "Sucesso|Caixa aberto com sucesso!") << avisos().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = 7"), "0");
}

TEST_F(FrmAberturaCaixaTest, SaldoInsuficienteFicaAberto)
{
    criarBanco(3, "500");
    TfrmAberturaCaixa frm;
    frm.show();
    // One cent above the bank's 500, the smallest amount that must be refused.
    frm.edtSaldoInicial->setText("500,01");
    QTest::keyClick(&frm, Qt::Key_F2);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().contains("Falta: R$ 0,01")) << avisos().first().toStdString();
    EXPECT_NE(frm.result(), QDialog::Accepted);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA"), "0");
}

TEST(RegistroTelasFinanceiroTest, DialogosDeCaixaPeloNomeDaClasse)
{
    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    EXPECT_TRUE(registro.Registrada("TfrmAberturaCaixa"));
    EXPECT_TRUE(registro.Registrada("TFrmFechamentoCaixa"));
}

} // namespace
} // namespace tolv::test
