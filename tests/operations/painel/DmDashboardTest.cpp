// The dashboard's figures on a real database with two companies: every card, chart and box counts
// the selected company's data only, with the statuses, dates and shifts each one asks for.
#include "operations/painel/DmDashboard.h"
#include "PainelFixture.h"

using namespace tolv;
using operations::TdmDashboard;
using operations::TPeriodo;
using operations::TValorGrafico;

namespace {

// Turns a chart into "label=value" strings, so one comparison checks its labels, values, order and
// length together. QString::arg prints a double with six significant digits at most and no
// trailing zeros, so 215.0 reads "215" and 12.5 reads "12.5"; a difference beyond the sixth digit
// would not show.
QStringList Linhas(const QList<TValorGrafico>& AValores)
{
    QStringList r;
    for (const auto& v : AValores)
        r << QStringLiteral("%1=%2").arg(v.Rotulo).arg(v.Valor);
    return r;
}

// Both periods are built from today's date, so the expected figures hold in whatever month the
// tests run. Rows dated hoje() fall in atual and rows dated mesAnterior() in anterior; GoogleTest
// builds a new fixture object for each test.
class DmDashboardTest : public test::PainelFixture
{
protected:
    TdmDashboard modulo; // reads through the connection module, as in the program
    const TPeriodo atual = TPeriodo::MesDe(hoje());
    // QDate::addMonths shortens the day when the target month lacks it (31 March gives 28 or 29
    // February), so the date stays in the previous month even at a month's end.
    const TPeriodo anterior = TPeriodo::MesDe(hoje().addMonths(-1));
};

} // namespace

TEST(TPeriodo, MonthRunsFromTheFirstToTheLastDay)
{
    EXPECT_EQ(TPeriodo::MesDe(QDate(2024, 2, 14)).Inicio, QDate(2024, 2, 1));
    // February of a leap year: the end has to come from the calendar, not from a fixed length.
    EXPECT_EQ(TPeriodo::MesDe(QDate(2024, 2, 14)).Fim, QDate(2024, 2, 29));
    // A date that is already the last day gives itself, and December does not run into the next
    // year.
    EXPECT_EQ(TPeriodo::MesDe(QDate(2026, 12, 31)).Fim, QDate(2026, 12, 31));
}

TEST_F(DmDashboardTest, CardsCountTheSelectedCompanysPostedPurchasesAndClosedSales)
{
    compra(1, 1, hoje(), 100);
    // Not posted ('NAO'), so this 50 stays out, as does company 2's 70 below; the current month's
    // purchases come to 100 alone.
    compra(2, 1, hoje(), 50, QStringLiteral("NAO"));
    compra(3, 2, hoje(), 70);
    compra(4, 1, mesAnterior(), 30);
    // Only the first three sales make the current month's figure: 200 + 10 + 5 = 215. Each later
    // row fails on one point, such as its status, operation, month, company or FINALIDADE, and has
    // an amount that would visibly change the sum.
    venda(1, 1, hoje(), 200, QStringLiteral("FATURADO"));
    venda(2, 1, hoje(), 10, QStringLiteral("FECHADO"));
    venda(3, 1, hoje(), 5, QStringLiteral("TRANSMITIDO"));
    venda(4, 1, hoje(), 1000, QStringLiteral("ABERTO"));
    venda(5, 1, hoje(), 300, QStringLiteral("FATURADO"), QStringLiteral("ENTRADA"));
    venda(6, 1, mesAnterior(), 40);
    venda(7, 2, hoje(), 999);
    venda(8, 1, hoje(), 12.5, QStringLiteral("DENEGADO")); // a denied NFC-e is no sale, as in F7 and the closing
    // A return NF-e to the supplier (finNFe 4) and an adjustment leave as exits, closed, but sell nothing.
    venda(9, 1, hoje(), 250, QStringLiteral("FECHADO"));
    venda(10, 1, hoje(), 75, QStringLiteral("FECHADO"));
    // Both rows are exits of the right company and month with a counted status, so FINALIDADE is
    // all that keeps them out. It has to be set before Cartoes reads the table.
    executar(QStringLiteral("UPDATE VENDAS SET FINALIDADE = '3' WHERE CODIGO = 9"));
    executar(QStringLiteral("UPDATE VENDAS SET FINALIDADE = '2' WHERE CODIGO = 10"));
    produto(1, 1, QStringLiteral("AGUA"));
    produto(2, 1, QStringLiteral("SUCO"), -3);
    // Inactive, yet its stock is below zero: it is missing from ProdutosAtivos (products 1 and 2)
    // but counts in EstoqueNegativo (products 2 and 3). Product 4 belongs to company 2 and enters
    // neither.
    produto(3, 1, QStringLiteral("REFRI"), -1, QStringLiteral("NAO"));
    produto(4, 2, QStringLiteral("CAFE"), -9);

    const auto c = modulo.Cartoes(1, atual, anterior);
    EXPECT_EQ(c.ComprasMesAtual.formatMoney(), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(c.ComprasMesAnterior.formatMoney(), QStringLiteral("R$ 30,00"));
    EXPECT_EQ(c.VendasMesAtual.formatMoney(), QStringLiteral("R$ 215,00"));
    EXPECT_EQ(c.VendasMesAnterior.formatMoney(), QStringLiteral("R$ 40,00"));
    EXPECT_EQ(c.ProdutosAtivos, 2);
    EXPECT_EQ(c.EstoqueNegativo, 2);

    // The label is the day of the month without a leading zero, and the list has a point only for
    // a day with sales, so a month with one trading day gives one entry.
    EXPECT_EQ(Linhas(modulo.VendasPorDia(1, atual)), QStringList{QStringLiteral("%1=215").arg(hoje().day())});
    EXPECT_EQ(Linhas(modulo.VendasPorDia(1, anterior)), QStringList{QStringLiteral("%1=40").arg(mesAnterior().day())});

    // A company without sales.
    criarEmpresa(3, QStringLiteral("Loja Nova"));
    // With no rows to add up the cards must still read zero, while the daily chart is empty rather
    // than a row of zeros.
    const auto vazia = modulo.Cartoes(3, atual, anterior);
    EXPECT_EQ(vazia.VendasMesAtual.formatMoney(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(vazia.ComprasMesAtual.formatMoney(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(vazia.ProdutosAtivos, 0);
    EXPECT_TRUE(modulo.VendasPorDia(3, atual).isEmpty());
}

TEST_F(DmDashboardTest, TenBestSellersOfTheCompanyInOrder)
{
    for (int p = 1; p <= 12; ++p)
        produto(p, 1, QStringLiteral("PRODUTO %1").arg(p, 2, 10, QLatin1Char('0')));
    venda(1, 1, hoje(), 100, QStringLiteral("FATURADO"));
    // Product p sells p units on line p, which gives twelve different quantities for a list that
    // holds ten.
    for (int p = 1; p <= 12; ++p)
        item(1, p, p, p);
    venda(2, 1, hoje(), 100, QStringLiteral("TRANSMITIDO"));
    // Adds to product 3 from a second sale: 3 + 0.5 = 3.5. It still ranks below product 4, so it
    // closes the list, and products 1 and 2 drop out.
    item(2, 1, 3, 0.5);
    venda(3, 1, hoje(), 100, QStringLiteral("CANCELADO"), QStringLiteral("CANCELADO")); // sells nothing
    // The 100 units here, the 500 of company 2 and the 300 of last month all go to products 1 and
    // 2, so counting any of them would push a product that should be absent to the top.
    item(3, 1, 1, 100);
    venda(4, 2, hoje(), 100, QStringLiteral("FATURADO"));
    item(4, 1, 2, 500);
    venda(5, 1, mesAnterior(), 100, QStringLiteral("FATURADO"));
    item(5, 1, 1, 300);

    const auto produtos = modulo.ProdutosMaisVendidos(1, atual);
    ASSERT_EQ(produtos.size(), 10);
    EXPECT_EQ(produtos.first().Rotulo, QStringLiteral("PRODUTO 12"));
    EXPECT_DOUBLE_EQ(produtos.first().Valor, 12);
    EXPECT_EQ(produtos.last().Rotulo, QStringLiteral("PRODUTO 03"));
    EXPECT_DOUBLE_EQ(produtos.last().Valor, 3.5);
    for (int i = 1; i < produtos.size(); ++i)
        EXPECT_GE(produtos[i - 1].Valor, produtos[i].Valor);
}

TEST_F(DmDashboardTest, BestSellersSkipItemsOfMissingProductsAndBreakTiesByCode)
{
    for (int p = 1; p <= 3; ++p)
        produto(p, 1, QStringLiteral("PRODUTO %1").arg(p));
    venda(1, 1, hoje(), 100, QStringLiteral("FATURADO"));
    // With 1000 units it would lead the list if items were counted without a matching product.
    item(1, 1, 99, 1000); // a product no longer in the register
    item(1, 2, 2, 5);
    item(1, 3, 1, 2);
    item(1, 4, 3, 1);
    venda(2, 1, hoje(), 100, QStringLiteral("TRANSMITIDO")); // no items
    venda(3, 1, hoje(), 100, QStringLiteral("FATURADO"));
    // Brings product 1 to 2 + 3 = 5, level with product 2. The lower code then comes first,
    // although product 2 reached 5 in a single sale.
    item(3, 1, 1, 3);
    item(3, 2, 3, 50); // cancelled on the sale: sold nothing
    // The sale itself still counts; only this line is dropped, so product 3 keeps the 1 unit from
    // sale 1 instead of 51.
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET STATUS = 'C' WHERE CODIGO = 3 AND ITEM = 2"));

    EXPECT_EQ(Linhas(modulo.ProdutosMaisVendidos(1, atual)),
              (QStringList{"PRODUTO 1=5", "PRODUTO 2=5", "PRODUTO 3=1"}));
}

// The period's sales by payment kind: those the sales cards count (closed, billed or transmitted
// outgoing sales of the company), whether their shift is still open or not.
TEST_F(DmDashboardTest, PaymentKindsAreThePeriodsCountedSalesOfTheCompany)
{
    venda(1, 1, hoje(), 215.5, QStringLiteral("FATURADO"));
    // The amounts go in as cash, credit card, debit card, store credit, cheque and PIX, and here
    // add up to the sale's 215.5.
    pagamentos(1, 50, 80, 30, 40, 15.5);
    venda(2, 1, hoje(), 120, QStringLiteral("TRANSMITIDO"));
    pagamentos(2, 0, 0, 0, 0, 0, 120);
    venda(3, 1, hoje(), 10, QStringLiteral("FECHADO"));
    pagamentos(3, 10);
    // From here on each sale fails one condition: cancelled, open, last month or company 2. The
    // 999 would stand out in whichever kind it leaked into.
    venda(4, 1, hoje(), 999, QStringLiteral("CANCELADO"), QStringLiteral("CANCELADO"));
    pagamentos(4, 999);
    venda(5, 1, hoje(), 999, QStringLiteral("ABERTO"));
    pagamentos(5, 0, 999);
    venda(6, 1, mesAnterior(), 999, QStringLiteral("FATURADO"));
    pagamentos(6, 999);
    venda(7, 2, hoje(), 999, QStringLiteral("FATURADO"));
    pagamentos(7, 0, 0, 0, 0, 0, 999);

    // Kinds come largest first, summed over the sales: cash is 50 + 10 = 60, which puts it between
    // credit card and store credit.
    EXPECT_EQ(Linhas(modulo.FormasPagamento(1, atual)),
              (QStringList{"PIX=120", "Cartão de Credito=80", "Dinheiro=60", "Prazo=40", "Cartão de Debito=30",
                           "Cheque=15.5"}));
    EXPECT_TRUE(modulo.FormasPagamento(2, anterior).isEmpty());
}

TEST_F(DmDashboardTest, OpenCashCountsTheLinesTheClosingCountsOfOpenShiftsOfTheCompanyOnly)
{
    caixa(1, 1);
    movimento(1, 1, QStringLiteral("DINHEIRO"), 50);
    movimento(2, 1, QStringLiteral("PIX"), 120);
    movimento(3, 1, QStringLiteral("C-CREDITO"), 80);
    movimento(4, 1, QStringLiteral("VALE"), 5);
    // Dated last month but on a shift that is still open, so it counts: the shift's state decides,
    // not the line's date.
    movimento(5, 1, QStringLiteral("DINHEIRO"), 3, 0, mesAnterior());
    movimento(6, 1, QStringLiteral("DINHEIRO"), 0, 20);
    caixa(2, 1, QStringLiteral("FECHADO"));
    // The shift is closed, so neither its 1000 in nor its 400 out may appear; shift 3 is left out
    // because it belongs to company 2.
    movimento(7, 2, QStringLiteral("DINHEIRO"), 1000, 400);
    caixa(3, 2);
    movimento(8, 3, QStringLiteral("DINHEIRO"), 777, 7);
    // A cancelled sale's reversed line and a line no longer active: in no drawer, as the closing says.
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (CODIGO, ID_CAIXA, DATA, ESPECIE, VLR_CREDITO, VLR_DEBITO, "
                            "ESTORNADO) VALUES (9, 1, CURRENT_DATE, 'DINHEIRO', 10, 0, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (CODIGO, ID_CAIXA, DATA, ESPECIE, VLR_CREDITO, VLR_DEBITO, "
                            "STATUS_MOVIMENTO) VALUES (10, 1, CURRENT_DATE, 'DINHEIRO', 0, 4, 'INATIVO')"));
    // A crediário sale's store-credit line: the customer owes it, no money came in.
    movimento(11, 1, QStringLiteral("PRAZO"), 100);

    const auto aberto = modulo.CaixaAberto(1);
    // 50 + 120 + 80 + 5 + 3 = 258. The VALE line is included even though RotuloEspecie gives that
    // kind no label, and the PRAZO 100 is not.
    EXPECT_EQ(aberto.Entrada.formatMoney(), QStringLiteral("R$ 258,00"));
    EXPECT_EQ(aberto.Saida.formatMoney(), QStringLiteral("R$ 20,00"));
}

TEST(TdmDashboardRotulos, SpeciesLabels)
{
    const std::pair<const char*, const char*> casos[] = {
        {"DINHEIRO", "Dinheiro"}, {"C-CREDITO", "Cartão de Credito"}, {"C-DEBITO", "Cartão de Debito"},
        {"PRAZO", "Prazo"},       {"CHEQUE", "Cheque"},               {"PIX", "PIX"},
        {"VALE", ""},             {"", ""}};
    // The labels hold accented letters, so both sides are read as UTF-8; the streamed kind names
    // the failing row.
    for (const auto& [especie, rotulo] : casos)
        EXPECT_EQ(TdmDashboard::RotuloEspecie(QString::fromUtf8(especie)), QString::fromUtf8(rotulo)) << especie;
}

TEST_F(DmDashboardTest, PayablesAndReceivablesOfTodayTheMonthAndOverdue)
{
    // Counted from the first of the month, so it is before today and outside the current month on
    // any day the test runs.
    const QDate atrasado = atual.Inicio.addMonths(-1);
    const QDate proximoMes = atual.Fim.addDays(1);
    titulo(QStringLiteral("FIN_CTARECEBER"), 1, 1, hoje(), 100);
    titulo(QStringLiteral("FIN_CTARECEBER"), 2, 1, atrasado, 40);
    titulo(QStringLiteral("FIN_CTARECEBER"), 3, 1, proximoMes, 1000);
    // Due today like title 1, but its 'SIM' flag keeps the 500 out of every receivable figure.
    titulo(QStringLiteral("FIN_CTARECEBER"), 4, 1, hoje(), 500, QStringLiteral("SIM"));
    titulo(QStringLiteral("FIN_CTARECEBER"), 5, 2, hoje(), 600);
    titulo(QStringLiteral("FIN_CTAPAGAR"), 1, 1, hoje(), 25);
    titulo(QStringLiteral("FIN_CTAPAGAR"), 2, 1, atrasado, 60);
    titulo(QStringLiteral("FIN_CTAPAGAR"), 3, 2, atrasado, 700);

    const auto f = modulo.Financeiro(1, hoje());
    EXPECT_EQ(f.ReceberHoje.formatMoney(), QStringLiteral("R$ 100,00"));
    // The rest of the month includes today's title, hence 100 again; the overdue 40 is reported
    // apart, and next month's 1000 appears nowhere.
    EXPECT_EQ(f.RestanteReceber.formatMoney(), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(f.RecebimentosAtraso.formatMoney(), QStringLiteral("R$ 40,00"));
    EXPECT_EQ(f.PagarHoje.formatMoney(), QStringLiteral("R$ 25,00"));
    EXPECT_EQ(f.RestantePagar.formatMoney(), QStringLiteral("R$ 25,00"));
    EXPECT_EQ(f.PagamentosAtraso.formatMoney(), QStringLiteral("R$ 60,00"));
    EXPECT_TRUE(f.IsValid());
}

TEST(TDadosFinanceiros, ClearAndValidity)
{
    operations::TDadosFinanceiros d;
    d.RestantePagar = core::Currency::fromInteger(-1);
    EXPECT_FALSE(d.IsValid());
    // IsValid ignores this amount, so only the comparison with an empty Currency below proves that
    // Clear resets it.
    d.PagamentosAtraso = core::Currency::fromInteger(5);
    d.Clear();
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.PagamentosAtraso, core::Currency());
    d.RecebimentosAtraso = core::Currency::fromInteger(-1); // the overdue amounts are not checked
    EXPECT_TRUE(d.IsValid());
}

// A day with both models: an NFC-e at the checkout and NF-e closed from the editor ('FECHADO', no
// payment columns, the kind of their payment form) are all in the payment kinds and the best sellers.
TEST_F(DmDashboardTest, ADayWithBothModelsCountsEverySale)
{
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (51, 'DINHEIRO NFE', 'FPDINHEIRO')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (52, 'BOLETO', 'FBOLETO')"));
    produto(1, 1, QStringLiteral("ARROZ"));
    produto(2, 1, QStringLiteral("FEIJAO"));
    venda(1, 1, hoje(), 61.94, QStringLiteral("FATURADO"));
    executar(QStringLiteral("UPDATE VENDAS SET TIPO_NF = 'NFCE' WHERE CODIGO = 1"));
    pagamentos(1, 61.94);
    item(1, 1, 1, 2);
    // Sales 2 and 3 get no pagamentos call, so the chart has to take their whole total under the
    // kind of their payment form.
    venda(2, 1, hoje(), 64.06, QStringLiteral("FECHADO"));
    venda(3, 1, hoje(), 20, QStringLiteral("FECHADO"));
    executar(QStringLiteral("UPDATE VENDAS SET TIPO_NF = 'NFE', ID_FORMAPAGTO = 51 WHERE CODIGO = 2"));
    executar(QStringLiteral("UPDATE VENDAS SET TIPO_NF = 'NFE', ID_FORMAPAGTO = 52 WHERE CODIGO = 3"));
    item(2, 1, 2, 3);
    item(3, 1, 1, 0.5);

    EXPECT_EQ(modulo.Cartoes(1, atual, anterior).VendasMesAtual.formatMoney(), QStringLiteral("R$ 146,00"));
    // Cash joins both models: 61.94 from the payment column and 64.06 through form 51 make 126.
    // FBOLETO falls under "Prazo", and kinds with no amount are absent. The two add up to the
    // card's 146.
    EXPECT_EQ(Linhas(modulo.FormasPagamento(1, atual)), (QStringList{"Dinheiro=126", "Prazo=20"}));
    EXPECT_EQ(Linhas(modulo.ProdutosMaisVendidos(1, atual)), (QStringList{"FEIJAO=3", "ARROZ=2.5"}));
}
