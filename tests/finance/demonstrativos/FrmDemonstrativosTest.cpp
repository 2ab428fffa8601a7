/*
 * Drives the statements' screen as a user would, through its buttons, company list and date
 * fields, and reads the results back from its labels, charts and grids. Each test starts from the
 * same small set of sales and one purchase, fixes the reference day before showing the form, and
 * then clicks. The fixture's presenter collects the messages the screen shows, so a test can check
 * both that a warning appeared and that none did. Figures are compared as the text the user sees,
 * in Brazilian format.
 */
#include "finance/FinanceiroFixture.h"

#include "app/principal/RegistroTelas.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/demonstrativos/FrmDemonstrativos.h"
#include "platform/ui/Grafico.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tolv::finance {
namespace {

// Sales of company 1 in June 2026 and in the twelve months before, a purchase, and a sale of
// company 2; the reference day is 15/06/2026.
class FrmDemonstrativosTest : public test::FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        venda(1, "2026-06-02", "FECHADO", 100, 30);
        venda(1, "2026-06-10", "FATURADO", 50, 20);
        venda(1, "2026-05-10", "FECHADO", 40, 0);
        // The first day of the twelve-month window that ends in June 2026, so this sale must still
        // appear in the charts.
        venda(1, "2025-07-01", "TRANSMITIDO", 25, 0);
        venda(2, "2026-06-03", "FECHADO", 999, 0);
        // Only a purchase with ATUALIZADO 'SIM' counts; without it the May bar of purchases would
        // be zero.
        executar("INSERT INTO COMPRAS (EMPRESA, DATA, TOTAL_NF, ATUALIZADO) VALUES (1, '2026-05-20', 60, 'SIM')");
        // Messages are counted from here, so the tests can expect an empty list or exactly one
        // warning.
        presenter.clear();
    }

    // Leaves ID_PLANO_CONTAS unset: these sales reach no account until a test about the income
    // statement assigns one with an UPDATE.
    void venda(int empresa, const char* emissao, const char* status, double total, double custo)
    {
        executar("INSERT INTO VENDAS (EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, VLR_CUSTO_PRODUTO) "
                 "VALUES (:P0, :P1, :P2, 'SAIDA', :P3, :P4)",
                 {empresa, QString::fromLatin1(emissao), QString::fromLatin1(status), total, custo});
    }

    // The order is fixed, since the expected lists depend on it: net sales, gross profit, daily
    // average, customers served, average ticket.
    static QStringList cartoes(const TFrmDemonstrativos& frm)
    {
        return {frm.lblVendasLiquidas->text(), frm.lblLucroBruto->text(), frm.lblMediaDiaria->text(),
                frm.lblClientesAtendidos->text(), frm.lblTicketMedio->text()};
    }

    // Flattens a series to name, RGB colour and label=value pairs, so one comparison covers them
    // all. A label without a value prints as 0.00.
    static QString serie(const ui::TSerieGrafico& s)
    {
        QStringList pontos;
        for (int i = 0; i < s.Rotulos.size(); ++i)
            pontos << s.Rotulos[i] + QLatin1Char('=') + QString::number(s.Valores.value(i), 'f', 2);
        return s.Nome + QLatin1Char(' ') + QStringLiteral("%1,%2,%3 ").arg(s.Cor.red()).arg(s.Cor.green()).arg(s.Cor.blue()) +
               pontos.join(QLatin1Char(' '));
    }
};

TEST_F(FrmDemonstrativosTest, AnaliseDeVendasDaEmpresaComOsDoisGraficos)
{
    TFrmDemonstrativos frm;
    // Set before show(), so the first load already uses it: the period runs from the 1st of that
    // month to the day itself, whatever today's date is.
    frm.setDataReferencia({2026, 6, 15});
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Demonstrativos");
    EXPECT_EQ(frm.cbxEmpresa->currentData().toInt(), 1);
    EXPECT_EQ(frm.cbxEmpresa->count(), 2);
    EXPECT_EQ(frm.dtpDataInicial->date(), QDate(2026, 6, 1));
    EXPECT_EQ(frm.dtpDataFinal->date(), QDate(2026, 6, 15));
    EXPECT_EQ(frm.pgcDemonstrativos->currentIndex(), 0);
    // 150,00 in two sales over 15 days, cost 50,00.
    EXPECT_EQ(cartoes(frm), QStringList({"150,00", "100,00", "10,00", "2", "75,00"}));

    ui::TGrafico* g1 = frm.findChild<ui::TGrafico*>("g1");
    ui::TGrafico* g2 = frm.findChild<ui::TGrafico*>("g2");
    // Stops the test here if a chart is not found by its object name, before the pointers are
    // used.
    ASSERT_TRUE(g1 && g2);
    EXPECT_EQ(g1->Tipo(), ui::TTipoGrafico::Linha);
    EXPECT_EQ(g2->Tipo(), ui::TTipoGrafico::BarraVertical);
    for (auto [g, titulo] : {std::pair{g1, "Faturamento dos Últimos 12 Meses"},
                             std::pair{g2, "Compra e Venda dos Últimos 12 Meses"}}) {
        EXPECT_EQ(g->Titulo().Texto, QString::fromUtf8(titulo));
        EXPECT_TRUE(g->Titulo().Exibir);
        EXPECT_EQ(g->Titulo().Posicao, ui::TPosicaoGrafico::Topo);
        EXPECT_EQ(g->Titulo().Cor, QColor("#495057"));
        EXPECT_EQ(g->Titulo().TamanhoFonte, 25);
        EXPECT_EQ(g->Titulo().Espaco, 10);
        EXPECT_TRUE(g->Legenda().Exibir);
        EXPECT_EQ(g->Legenda().Posicao, ui::TPosicaoGrafico::Base);
    }
    ASSERT_EQ(g1->Series().size(), 1);
    EXPECT_EQ(serie(g1->Series()[0]), "Faturamento 82,115,233 JULHO/2025=25.00 MAIO/2026=40.00 JUNHO/2026=150.00");
    ASSERT_EQ(g2->Series().size(), 2);
    EXPECT_EQ(serie(g2->Series()[0]), "Vendas 75,192,92 JULHO/2025=25.00 MAIO/2026=40.00 JUNHO/2026=150.00");
    // Both series share the same months: one with sales but no purchase still has a zero here,
    // which keeps the bars aligned.
    EXPECT_EQ(serie(g2->Series()[1]), "Compras 255,99,132 JULHO/2025=0.00 MAIO/2026=60.00 JUNHO/2026=0.00");
    EXPECT_TRUE(presenter.shown().isEmpty());

    // The other company, through "Atualizar".
    frm.cbxEmpresa->setCurrentIndex(frm.cbxEmpresa->findData(2));
    frm.btnAtualizar->click();
    // 999,00 over the same 15 days gives 66,60 a day.
    EXPECT_EQ(cartoes(frm), QStringList({"999,00", "999,00", "66,60", "1", "999,00"}));
    // Read through the pointer found earlier, so a refresh has to update the same chart object.
    EXPECT_EQ(serie(g1->Series()[0]), "Faturamento 82,115,233 JUNHO/2026=999.00");
}

TEST_F(FrmDemonstrativosTest, PeriodoInvalidoERecargaEmCursoNaoMudamOsCartoes)
{
    TFrmDemonstrativos frm;
    frm.setDataReferencia({2026, 6, 15});
    frm.show();
    const QStringList antes = cartoes(frm);
    // Added after the first load, so any reload that wrongly went through would change the cards.
    venda(1, "2026-06-11", "FECHADO", 1000, 0);

    // One day after the final date, which is still 15/06, so the period is inverted.
    frm.dtpDataInicial->setDate({2026, 6, 16});
    frm.btnAtualizar->click();
    EXPECT_EQ(cartoes(frm), antes);
    EXPECT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().value(0).endsWith("Período inválido. Verifique as datas informadas.")) << avisos().value(0).toStdString();

    // While a refresh runs, another does nothing.
    presenter.clear();
    frm.dtpDataInicial->setDate({2026, 6, 1});
    // Sets by hand the state of a refresh in progress; both buttons clicked below must then be
    // ignored without a message.
    frm.setIsLoading(true);
    frm.btnAtualizar->click();
    frm.btnAnaliseVendas->click();
    EXPECT_EQ(cartoes(frm), antes);
    EXPECT_TRUE(presenter.shown().isEmpty());

    frm.setIsLoading(false);
    frm.btnAtualizar->click();
    // 150,00 plus the 1.000,00 sale that the refused and ignored refreshes left out.
    EXPECT_EQ(frm.lblVendasLiquidas->text(), "1.150,00");
    EXPECT_EQ(frm.btnAtualizar->text(), "Atualizar");
    EXPECT_TRUE(frm.btnAtualizar->isEnabled());
    EXPECT_FALSE(frm.IsLoading());
}

TEST_F(FrmDemonstrativosTest, DREEscERegistro)
{
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (10, 'VENDAS', 1)");
    executar("UPDATE VENDAS SET ID_PLANO_CONTAS = 10");

    TFrmDemonstrativos frm;
    frm.setDataReferencia({2026, 6, 15});
    frm.show();
    frm.btnDFC->click(); // no action
    EXPECT_EQ(frm.pgcDemonstrativos->currentIndex(), 0);
    frm.btnDRE->click();
    EXPECT_EQ(frm.pgcDemonstrativos->currentIndex(), 1);
    ASSERT_EQ(frm.grdDRE->rowCount(), 1);
    EXPECT_EQ(frm.grdDRE->item(0, 1)->text(), "RECEITA BRUTA");
    // Both lists cover the chosen company's sales of the period, as the cards do.
    EXPECT_EQ(frm.grdDRE->item(0, 2)->text(), "150,00");
    ASSERT_EQ(frm.grdDREContas->rowCount(), 1);
    EXPECT_EQ(frm.grdDREContas->item(0, 1)->text(), "VENDAS");
    EXPECT_EQ(frm.grdDREContas->item(0, 2)->text(), "150,00");
    EXPECT_EQ(frm.grdDRE->horizontalHeaderItem(0)->text(), "Código");
    frm.cbxEmpresa->setCurrentIndex(frm.cbxEmpresa->findData(2));
    // Refreshing with the income statement open must reload its two grids for the newly chosen
    // company.
    frm.btnAtualizar->click();
    EXPECT_EQ(frm.grdDRE->item(0, 2)->text(), "999,00");
    ASSERT_EQ(frm.grdDREContas->rowCount(), 1);
    EXPECT_EQ(frm.grdDREContas->item(0, 2)->text(), "999,00");

    frm.btnAnaliseVendas->click();
    EXPECT_EQ(frm.pgcDemonstrativos->currentIndex(), 0);
    QTest::keyClick(&frm, Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());

    app::TRegistroTelas registro;
    RegistrarTelasFinanceiro(registro);
    EXPECT_TRUE(registro.Registrada("TFrmDemonstrativos"));
}

TEST_F(FrmDemonstrativosTest, FalhaDeUmaEtapaMostraSeuNomeEDeixaAsOutras)
{
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (10, 'VENDAS', 1)");
    executar("UPDATE VENDAS SET ID_PLANO_CONTAS = 10");
    // Breaks only the statement by line; the list by account does not use this procedure, so it
    // can still be filled.
    executar("DROP PROCEDURE SP_DRE");

    TFrmDemonstrativos frm;
    frm.setDataReferencia({2026, 6, 15});
    frm.show();
    presenter.clear();
    frm.btnDRE->click();
    // One failing step gives one message, which names the step.
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains("Erro nos demonstrativos (AtualizaGridDRE): ")) << avisos()[0].toStdString();
    EXPECT_EQ(frm.grdDRE->rowCount(), 0);
    EXPECT_EQ(frm.grdDREContas->rowCount(), 1);
    // The button's caption and the loading flag must be restored after a failure too, or later
    // refreshes would be ignored.
    EXPECT_EQ(frm.btnAtualizar->text(), "Atualizar");
    EXPECT_FALSE(frm.IsLoading());
}

} // namespace
} // namespace tolv::finance
