/*
 * Drives the shift closing dialog TFrmFechamentoCaixa from showing through loading to closing,
 * over one shift with a known set of lines. SetUp leaves shift 20 open with a float of 100, and
 * the tests compare the dialog's figures, its notices and the row stored in CAIXA. Loading is
 * optional before closing: the stored totals must be the real ones either way.
 */
#include "finance/FinanceiroFixture.h"

#include "finance/caixa/FrmFechamentoCaixa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tolv::test {
namespace {

using finance::TFrmFechamentoCaixa;

class FrmFechamentoCaixaTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        criarCaixa(20, "CAIXA01", QDate(2026, 12, 13), "100");
        // The strings hold five SQL values in the order of the column list below: type, DC,
        // credit, debit, species. Credits besides the opening come to 50 + 30 + 40 = 120 and
        // debits to 25.
        for (const char* linha : {"'ABERTURA', 'CREDITO', 100, 0, 'DINHEIRO'", "'A VISTA', 'CREDITO', 50, 0, 'DINHEIRO'",
                                  "'CARTÃO DÉBITO', 'CREDITO', 30, 0, 'C-DEBITO'", "'A PRAZO', 'CREDITO', 40, 0, 'PRAZO'",
                                  "'SANGRIA', 'DEBITO', 0, 25, 'DINHEIRO'"})
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, VLR_CREDITO, "
                                    "VLR_DEBITO, ESPECIE) VALUES (20, 1, %1)")
                         .arg(QString::fromUtf8(linha)));
        // Drops whatever the setup reported, so that a test can compare the complete list of
        // notices.
        presenter.clear();
    }

    // Returns the twelve figures in a fixed order, which the joined strings in the test below
    // follow position by position: a field moved here shifts their meaning.
    static QStringList figuras(const TFrmFechamentoCaixa& frm)
    {
        QStringList textos;
        for (const QLineEdit* e : {frm.edtSaldoInicial, frm.edtTotalEntradas, frm.edtTotalSaidas, frm.edtSaldoCalculado,
                                   frm.edtSaldoInformado, frm.edtDiferenca, frm.edtDinheiro, frm.edtCheques,
                                   frm.edtCartaoDebito, frm.edtCartaoCredito, frm.edtPix, frm.edtOutros})
            textos << e->text();
        return textos;
    }
};

TEST_F(FrmFechamentoCaixaTest, MostraAsFigurasDepoisDeCarregarDados)
{
    TFrmFechamentoCaixa frm;
    frm.show();
    EXPECT_TRUE(avisos().isEmpty());
    // The 34 characters end inside the date, after "13/1", so the rest of the caption is not
    // compared.
    EXPECT_EQ(frm.cbxCaixa->currentText().left(34), "CAIXA 20 - CAIXA01 (ABERTO EM 13/1");
    EXPECT_FALSE(frm.cbxCaixa->isEnabled());
    EXPECT_EQ(frm.dtpFechamento->date(), QDate(2026, 12, 13)); // the shift's business day
    EXPECT_FALSE(frm.dtpFechamento->isEnabled());
    EXPECT_EQ(frm.edtOperador->text(), "Maria Caixa");
    EXPECT_EQ(figuras(frm).join('|'), "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00");

    frm.btnCarregarDados->click();
    // "Dinheiro" is the drawer's cash (the float, plus the cash in, less the withdrawal), as F7 shows it.
    EXPECT_EQ(figuras(frm).join('|'), "100,00|120,00|25,00|195,00|195,00|0,00|125,00|0,00|30,00|0,00|0,00|40,00");
    EXPECT_EQ(avisos(), QStringList({"Informação|Dados carregados com sucesso!"}));

    // A counted balance one cent short needs a justification.
    frm.edtSaldoInformado->setText("194,99");
    // setText() does not move the focus, so the exit handler is called by hand to work out the
    // difference: 194,99 counted less 195,00 calculated gives -0,01.
    frm.edtSaldoInformadoExit();
    EXPECT_EQ(frm.edtDiferenca->text(), "-0,01");
    presenter.clear();
    frm.btnFecharCaixa->click();
    EXPECT_EQ(avisos(), QStringList({"Aviso|Há diferença no caixa! Informe a justificativa."}));
    EXPECT_EQ(valor("SELECT STATUS FROM CAIXA WHERE ID = 20"), "ABERTO");
}

TEST_F(FrmFechamentoCaixaTest, FecharAntesDeCarregarGravaOsTotaisReais)
{
    TFrmFechamentoCaixa frm;
    frm.show();
    // The answer is queued before the click, because the question is asked while the click is
    // still being handled.
    presenter.answer(true); // "Confirma o fechamento do caixa com saldo de R$ 195,00?"
    frm.btnFecharCaixa->click();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    // Cash is 100 + 50 - 25 = 125. The store credit of 40 is stored under both OUTROS and PRAZO
    // but counts once in the total: 125 + 30 + 40 = 195. The closing date is the shift's business
    // day, not the day the test runs.
    EXPECT_EQ(linhas("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_CAIXA_DEBITO, VLR_CAIXA_OUTROS, VLR_CAIXA_PRAZO, "
                     "VLR_TOTAL_RECEBIDO, VLR_DIFERENCA, DATA_FECHA_CAIXA FROM CAIXA WHERE ID = 20"),
              QStringList({"FECHADO|125|30|40|40|195|0|13/12/2026"}));
}

// No shift of the user open on this terminal: closed, or open on another terminal (which is
// closed there, never from here).
TEST_F(FrmFechamentoCaixaTest, SemCaixaAberto)
{
    for (const char* mudanca : {"UPDATE CAIXA SET STATUS = 'FECHADO'", "UPDATE CAIXA SET NOME_TERMINAL = 'CAIXA02'"}) {
        SCOPED_TRACE(mudanca);
        // Undoes the change of the previous round, so that each round has a single reason for
        // finding no shift.
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'ABERTO', NOME_TERMINAL = 'CAIXA01'"));
        executar(QLatin1String(mudanca));
        presenter.clear();
        TFrmFechamentoCaixa frm;
        frm.show();
        frm.btnCarregarDados->click();
        frm.btnFecharCaixa->click();
        // One notice comes from opening the dialog, one from loading and one from closing, in that
        // order.
        EXPECT_EQ(avisos(), QStringList({"Aviso|Nenhum caixa aberto encontrado para o usuário atual.",
                                         "Aviso|Nenhum caixa selecionado.", "Aviso|Nenhum caixa carregado!"}));
        EXPECT_EQ(valor("SELECT STATUS FROM CAIXA WHERE ID = 20"),
                  QString::fromLatin1(mudanca).contains(QStringLiteral("FECHADO")) ? "FECHADO" : "ABERTO");
    }
}

} // namespace
} // namespace tolv::test
