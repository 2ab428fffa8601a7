// The seven stock reports on a real database with two companies: what each one lists, the status
// and ABC rules, cancelled movements, the bound filters, the common frame and the exports.
#include "RelatoriosFixture.h"

#include "operations/relatorios/RelatoriosEstoque.h"

#include "app/utilitarios/Utilitarios.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/ExportedFiles.h"

#include <QFile>
#include <QMap>
#include <cmath>
#include <functional>
#include <QProgressBar>
#include <QRegularExpression>

using namespace tolv;
using operations::TDadosRelatorio;
using operations::TRelatoriosEstoque;

namespace {

// Values are compared as QVariant writes them: a double of 90 reads "90", and a null field reads
// as an empty text, which the zero stock test uses for a product that never moved.
QStringList Textos(const QVariantList& AValores)
{
    QStringList r;
    for (const QVariant& v : AValores)
        r << v.toString();
    return r;
}

class RelatoriosEstoqueTest : public test::RelatoriosFixture
{
protected:
    // "DESCRICAO=CAMPO" of every row, in the report's order.
    QStringList Linhas(const QString& ACampo) const
    {
        // Pairing each value with its description lets one comparison check both the value and the
        // sort order.
        QStringList r;
        for (int i = 0; i < rel->Dados().Linhas.size(); ++i)
            r << rel->Dados().Valor(i, QStringLiteral("DESCRICAO")).toString() + QLatin1Char('=')
                     + rel->Dados().Valor(i, ACampo).toString();
        return r;
    }
    QStringList Descricoes() const { return Textos(rel->Dados().Valores(QStringLiteral("DESCRICAO"))); }

    void SetUp() override
    {
        RelatoriosFixture::SetUp();
        // The second argument is an optional progress bar, absent here. The company is fixed for
        // the object's lifetime, so looking at another company takes another object.
        rel = std::make_unique<TRelatoriosEstoque>(banco(), nullptr, 1);
    }

    std::unique_ptr<TRelatoriosEstoque> rel;
};

TEST_F(RelatoriosEstoqueTest, StatusOfThePositionAndTheMinimumReports)
{
    // The position report's limits are hit exactly: a balance up to the minimum is CRITICO, up to
    // 1.2 times the minimum ATENCAO, and above that NORMAL. With a minimum of 10, 12 is still
    // ATENCAO and 12.01 is not.
    produto({1, QStringLiteral("A 1.2 VEZES O MINIMO"), 12, 10});
    // In binary doubles 1.2 * 3 gives 3.5999999999999996, which is less than 3.6. This row
    // therefore turns NORMAL if the margin is ever computed in floating point without care.
    produto({2, QStringLiteral("B 1.2 VEZES 3"), 3.6, 3});
    produto({3, QStringLiteral("C ACIMA DA MARGEM"), 12.01, 10});
    produto({4, QStringLiteral("D IGUAL AO MINIMO"), 10, 10});
    produto({5, QStringLiteral("E ABAIXO DO MINIMO"), 4, 10});
    produto({6, QStringLiteral("F ZERADO"), 0, 10});
    produto({7, QStringLiteral("G OUTRA EMPRESA"), 10, 10, 2});

    // Zeros and an empty location mean no filter, and 2 takes active and inactive products
    // together.
    rel->RelatorioPosicaoEstoque(hoje(), 0, 0, 0, QString(), 2, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(Linhas(QStringLiteral("STATUS_ESTOQUE")),
              (QStringList{"A 1.2 VEZES O MINIMO=ATENCAO", "B 1.2 VEZES 3=ATENCAO", "C ACIMA DA MARGEM=NORMAL",
                           "D IGUAL AO MINIMO=CRITICO", "E ABAIXO DO MINIMO=CRITICO", "F ZERADO=ZERADO"}));

    rel->RelatorioEstoqueMinimo(0, 0, true, QStringLiteral("ESTOQUE"));
    // The two reports judge a balance equal to its minimum differently: D is CRITICO in the
    // position but ATENCAO here. A, B and C are above their minimums and are not listed at all.
    // Sorting by ESTOQUE runs upwards: 0, 4, 10.
    EXPECT_EQ(Linhas(QStringLiteral("STATUS")),
              (QStringList{"F ZERADO=ZERADO", "E ABAIXO DO MINIMO=CRITICO", "D IGUAL AO MINIMO=ATENCAO"}));
    // The quantity to buy is the minimum less the balance: 10 - 0, 10 - 4 and 10 - 10.
    EXPECT_EQ(Linhas(QStringLiteral("QTD_COMPRAR")),
              (QStringList{"F ZERADO=10", "E ABAIXO DO MINIMO=6", "D IGUAL AO MINIMO=0"}));

    // Without zero balances the minimum report also leaves out balances equal to the minimum.
    rel->RelatorioEstoqueMinimo(0, 0, false, QStringLiteral("STATUS"));
    EXPECT_EQ(Linhas(QStringLiteral("STATUS")), QStringList{"E ABAIXO DO MINIMO=CRITICO"});
}

TEST_F(RelatoriosEstoqueTest, PositionFiltersAreBoundAndKeepToTheCompany)
{
    // Product 4 copies this one's group, subgroup, supplier and location but belongs to company 2,
    // so a filter that forgets the company brings up a second AGUA.
    produto({1, QStringLiteral("AGUA DA FONTE"), 5, 0, 1, 1, QStringLiteral("D'ÁGUA"), QStringLiteral("SIM"), 1, 7});
    produto({2, QStringLiteral("SABAO"), 8, 0, 1, 2, QStringLiteral("PRATELEIRA 1")});
    produto({3, QStringLiteral("REFRI INATIVO"), 9, 0, 1, 1, QStringLiteral("D'ÁGUA"), QStringLiteral("NAO")});
    produto({4, QStringLiteral("AGUA DA FILIAL"), 50, 0, 2, 1, QStringLiteral("D'ÁGUA"), QStringLiteral("SIM"), 1, 7});

    struct Caso
    {
        // A code of 0 does not filter. For ativo, 1 keeps the active products, 0 the inactive ones
        // and 2 both.
        int grupo, subgrupo, fornecedor;
        QString local;
        int ativo;
        QString ordem;
        QStringList esperado;
    };
    // By ESTOQUE this report runs downwards, SABAO's 8 before AGUA's 5, unlike the minimum report.
    // The locations with apostrophes show that the text is compared as a plain value: "D'ÁGUA"
    // finds its two products, and the longer text is just a location no product has.
    const Caso casos[] = {
        {0, 0, 0, {}, 2, "DESCRICAO", {"AGUA DA FONTE", "REFRI INATIVO", "SABAO"}},
        {0, 0, 0, {}, 1, "ESTOQUE", {"SABAO", "AGUA DA FONTE"}},
        {0, 0, 0, {}, 0, "DESCRICAO", {"REFRI INATIVO"}},
        {0, 0, 0, "D'ÁGUA", 2, "REFERENCIA", {"AGUA DA FONTE", "REFRI INATIVO"}},
        {0, 0, 0, "D'ÁGUA' OR 'X'='X", 2, "DESCRICAO", {}},
        {1, 0, 0, {}, 2, "DESCRICAO", {"AGUA DA FONTE", "REFRI INATIVO"}},
        {0, 1, 0, {}, 2, "DESCRICAO", {"AGUA DA FONTE"}},
        {0, 0, 7, {}, 2, "DESCRICAO", {"AGUA DA FONTE"}},
        {3, 0, 0, {}, 2, "DESCRICAO", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3/%4/%5").arg(c.grupo).arg(c.subgrupo).arg(c.fornecedor).arg(c.local).arg(c.ativo).toStdString());
        presenter.clear();
        rel->RelatorioPosicaoEstoque(hoje(), c.grupo, c.subgrupo, c.fornecedor, c.local, c.ativo, c.ordem);
        // An empty result leaves RelatorioGerado false, so the data is read only after a report
        // was built.
        EXPECT_EQ(rel->RelatorioGerado() ? Descricoes() : QStringList(), c.esperado);
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(mensagens(), QStringList{"Nenhum registro encontrado para os filtros informados!"});
        }
    }

    // The valuation counts the company's own stock only: 5 x 2.50 + 9 x 2.50 + 8 x 2.50.
    rel->RelatorioPosicaoEstoque(hoje(), 0, 0, 0, QString(), 2, QStringLiteral("DESCRICAO"));
    double total = 0;
    for (const QVariant& v : rel->Dados().Valores(QStringLiteral("VALOR_ESTOQUE")))
        total += v.toDouble();
    // Company 2's 50 units at 2.50 would add 125.00 to this sum.
    EXPECT_DOUBLE_EQ(total, 55.0);

    // The inventory sheet filters the location the same way and keeps the count columns blank.
    rel->RelatorioInventario(0, 0, QStringLiteral("D'ÁGUA"), true);
    // REFRI INATIVO shares the location and has a balance of 9, yet it is missing: the inventory
    // sheet takes active products only.
    EXPECT_EQ(Descricoes(), QStringList{"AGUA DA FONTE"});
    // A column with an empty Campo draws nothing from the query. The suffix makes that visible in
    // the comparison, so a count column bound to a field by mistake would fail it.
    QStringList titulos;
    for (const auto& c : rel->Colunas())
        titulos << c.Titulo + (c.Campo.isEmpty() ? QStringLiteral("(em branco)") : QString());
    EXPECT_EQ(titulos, (QStringList{"Código", "Referência", "Descrição", "UN", "Estoque Sistema",
                                    "Estoque Físico(em branco)", "Diferença(em branco)", "Local", "Lote", "Validade"}));
}

TEST_F(RelatoriosEstoqueTest, AbcCurveClassesPeersAndCriteria)
{
    const QDate ini = hoje().addDays(-30);
    produto({1, QStringLiteral("P1 CARO")});
    produto({2, QStringLiteral("P2 MUITAS UNIDADES")});
    produto({3, QStringLiteral("P3 EMPATADO")});
    produto({4, QStringLiteral("P4")});
    produto({5, QStringLiteral("P5")});
    produto({6, QStringLiteral("P6 SEM SAIDA")});
    produto({7, QStringLiteral("P7 DA FILIAL"), 0, 0, 2});
    vendido(1, hoje(), 1, 700);
    vendido(2, hoje().addDays(-1), 10, 100);
    vendido(3, hoje(), 2, 100);
    vendido(4, hoje(), 3, 60);
    // This sale falls on the first day of the period, which belongs to it.
    vendido(5, ini, 4, 40);
    // What never counts: entries, sales before the period, cancelled sales, another company's sales.
    movimento(6, hoje(), QStringLiteral("E"), 100, 10, QStringLiteral("NAO"), QStringLiteral("COMPRA"));
    vendido(6, ini.addDays(-1), 50, 500);
    vendido(6, hoje(), 90, 90000, QStringLiteral("STATUS = 'CANCELADO'"));
    // P1 also gets a cancelled sale, so counting it would distort the percentages of a product
    // that is listed, not just add a row for P6.
    vendido(1, hoje(), 90, 90000, QStringLiteral("STATUS = 'CANCELADO'"));
    vendido(7, hoje(), 1000, 1000000);

    // By value: 700, 100, 100, 60, 40 of 1000; P2 and P3 are peers that share 90 %.
    rel->RelatorioCurvaABC(ini, hoje(), 0, QStringLiteral("VALOR"));
    EXPECT_EQ(rel->Titulo(), QStringLiteral("Relatório - Curva ABC (VALOR) - %1 a %2")
                                .arg(ini.toString(QStringLiteral("dd/MM/yyyy")), hoje().toString(QStringLiteral("dd/MM/yyyy"))));
    // Products with equal values share the cumulative percentage reached after the last of them:
    // 700 + 100 + 100 is 90 % for P2 and P3 alike. Adding row by row would give P2 80 % and could
    // put equals in different classes.
    EXPECT_EQ(Linhas(QStringLiteral("PERC_ACUMULADO")),
              (QStringList{"P1 CARO=70", "P2 MUITAS UNIDADES=90", "P3 EMPATADO=90", "P4=96", "P5=100"}));
    // The class follows the cumulative percentage, not the product's own: 70 is A, 90 is B and 96
    // is already C.
    EXPECT_EQ(Textos(rel->Dados().Valores(QStringLiteral("CLASSIFICACAO"))), (QStringList{"A", "B", "B", "C", "C"}));
    EXPECT_EQ(Textos(rel->Dados().Valores(QStringLiteral("PERC_INDIVIDUAL"))), (QStringList{"70", "10", "10", "6", "4"}));

    // By quantity: 10, 4, 3, 2, 1 of 20.
    rel->RelatorioCurvaABC(ini, hoje(), 0, QStringLiteral("QUANTIDADE"));
    // Ranked by units the order changes completely: P1, first by value, sold a single unit and
    // comes last.
    EXPECT_EQ(Linhas(QStringLiteral("CLASSIFICACAO")),
              (QStringList{"P2 MUITAS UNIDADES=A", "P5=A", "P4=B", "P3 EMPATADO=B", "P1 CARO=C"}));
    // 10 of 20 is 50 %, then 14, 17, 19 and 20 of 20. P3 stands at exactly 95 % and is still B, so
    // that limit is inclusive.
    EXPECT_EQ(Textos(rel->Dados().Valores(QStringLiteral("PERC_ACUMULADO"))), (QStringList{"50", "70", "85", "95", "100"}));

    // A group without exits in the period.
    presenter.clear();
    rel->RelatorioCurvaABC(ini, hoje(), 2, QStringLiteral("VALOR"));
    // Two curves were built on this same object just before, so an empty result has to reset the
    // state and not leave the former report standing.
    EXPECT_FALSE(rel->RelatorioGerado());
    EXPECT_EQ(mensagens(), QStringList{"Nenhuma movimentação encontrada para análise de Curva ABC!"});
}

// For every filter the curve shows each product's sales of the period, summed apart here from the
// sales seeded: several a day, on the period's edges and outside it, at values that are not binary
// fractions; the inactive product, another company's, a cancelled sale and an entry never count.
TEST_F(RelatoriosEstoqueTest, AbcCurveSumsThePeriodsSalesForEveryFilter)
{
    // Day 0 of the seeds is 20 days ago and day 20 is today; the periods of the cases use the same
    // scale.
    const QDate d0 = hoje().addDays(-20);
    produto({1, QStringLiteral("A AGUA"), 0, 0, 1, 1});
    produto({2, QStringLiteral("B SUCO"), 0, 0, 1, 1});
    produto({3, QStringLiteral("C SABAO"), 0, 0, 1, 2});
    produto({4, QStringLiteral("D DETERGENTE"), 0, 0, 1, 2});
    produto({5, QStringLiteral("E BRINDE"), 0, 0, 1, 2});
    produto({6, QStringLiteral("F INATIVO"), 0, 0, 1, 1, {}, QStringLiteral("NAO")});
    produto({7, QStringLiteral("G DA FILIAL"), 0, 0, 2, 3});
    produto({8, QStringLiteral("H SEM GRUPO")});
    // conta is false for a cancelled sale. The group and company repeat those of the product, so
    // that the expected sums need no query.
    struct Venda { int produto, dia; double quantidade, total; bool conta; int grupo, empresa; };
    // Some seeds sit on purpose at the edges: product 4 sold once on day -1, product 5 gave away 6
    // units for a total of 0, and product 1 has two sales on the same day.
    const Venda seeds[] = {
        {1, 0, 2, 39.8, true, 1, 1},     {1, 0, 1.5, 29.85, true, 1, 1}, {1, 5, 3, 64.05, true, 1, 1},
        {1, 10, 1, 0.1, true, 1, 1},     {2, 1, 4, 29.32, true, 1, 1},   {2, 10, 4, 29.32, true, 1, 1},
        {2, 10, 40, 293.2, false, 1, 1}, {3, 5, 8, 58.64, true, 2, 1},   {3, 20, 0.25, 0.75, true, 2, 1},
        {4, 10, 7, 7.7, true, 2, 1},     {4, -1, 5, 10, true, 2, 1},     {5, 5, 6, 0, true, 2, 1},
        {6, 5, 9, 81, true, 1, 1},       {7, 5, 5, 250, true, 3, 2},     {8, 20, 3, 37.5, true, 0, 1},
    };
    for (const Venda& v : seeds)
        vendido(v.produto, d0.addDays(v.dia), v.quantidade, v.total, v.conta ? QString() : QStringLiteral("STATUS = 'CANCELADO'"));
    movimento(4, d0.addDays(10), QStringLiteral("E"), 70, 1.1, QStringLiteral("NAO"), QStringLiteral("COMPRA"));

    struct Caso
    {
        int ini, fim; // days after d0
        int grupo;
        const char* tipo;
        int empresa;
    };
    // Two cases are worth tracing. {5, 5, 0, "QUANTIDADE", 1} must give products 1, 3 and 5 with
    // 3, 8 and 6 units. {0, 20, 3, "VALOR", 1} must give nothing, since group 3's only sale is
    // company 2's.
    const Caso casos[] = {
        {0, 20, 0, "VALOR", 1},  {0, 20, 0, "QUANTIDADE", 1}, {1, 19, 0, "VALOR", 1},      {5, 5, 0, "QUANTIDADE", 1},
        {10, 10, 0, "VALOR", 1}, {-5, 30, 1, "VALOR", 1},     {0, 20, 2, "QUANTIDADE", 1}, {0, 20, 2, "VALOR", 1},
        {0, 20, 3, "VALOR", 1},  {21, 30, 0, "VALOR", 1},     {-1, -1, 0, "QUANTIDADE", 1}, {0, 20, 0, "VALOR", 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1..%2 grupo %3 %4 empresa %5").arg(c.ini).arg(c.fim).arg(c.grupo).arg(QLatin1String(c.tipo)).arg(c.empresa).toStdString());
        // Quantities in thousandths and values in cents, summed apart.
        QMap<int, std::pair<long long, long long>> esperado;
        // Product 6 is excluded by its code because it is the inactive one, and the seeds have no
        // field for that.
        for (const Venda& v : seeds)
            if (v.conta && v.produto != 6 && v.empresa == c.empresa && v.dia >= c.ini && v.dia <= c.fim
                && (c.grupo == 0 || v.grupo == c.grupo)) {
                // Each sale is rounded to a whole number before it is added, so the sums are
                // exact. Over the full period product 1 comes to 3980 + 2985 + 6405 + 10 = 13380
                // cents.
                esperado[v.produto].first += llround(v.quantidade * 1000);
                esperado[v.produto].second += llround(v.total * 100);
            }
        const bool quantidade = QLatin1String(c.tipo) == QLatin1String("QUANTIDADE");
        QStringList linhasEsperadas;
        // A product whose chosen measure adds up to zero is not listed. Product 5, sold for
        // nothing, appears in the curve by quantity and is absent from the one by value.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            if ((quantidade ? it->first : it->second) > 0)
                linhasEsperadas << QStringLiteral("%1|%2|%3").arg(it.key()).arg(it->first).arg(it->second);
        // A new object is needed in each round because the company is set at construction.
        TRelatoriosEstoque r(banco(), nullptr, c.empresa);
        presenter.clear();
        r.RelatorioCurvaABC(d0.addDays(c.ini), d0.addDays(c.fim), c.grupo, QString::fromLatin1(c.tipo));
        QStringList obtidas;
        for (int i = 0; i < r.Dados().Linhas.size(); ++i)
            obtidas << QStringLiteral("%1|%2|%3")
                           .arg(r.Dados().Valor(i, QStringLiteral("CODIGO")).toInt())
                           .arg(llround(r.Dados().Valor(i, QStringLiteral("QTD_VENDIDA")).toDouble() * 1000))
                           .arg(llround(r.Dados().Valor(i, QStringLiteral("VALOR_VENDIDO")).toDouble() * 100));
        // Both lists are sorted as text: this test compares which products appear and their sums,
        // while the ranking is checked in the test of the classes.
        obtidas.sort();
        linhasEsperadas.sort();
        EXPECT_EQ(obtidas, linhasEsperadas);
        EXPECT_EQ(r.RelatorioGerado(), !linhasEsperadas.isEmpty());
    }
}

// Every movement of the company is listed, a movement marked cancelled too (each one moved the
// balance); another company's movements are not.
TEST_F(RelatoriosEstoqueTest, MovementsAndHistoryListEveryMovementOfTheCompany)
{
    produto({1, QStringLiteral("AGUA")});
    produto({2, QStringLiteral("SUCO")});
    produto({3, QStringLiteral("CAFE DA FILIAL"), 0, 0, 2});
    // This is the one movement with a location, so the location case can find just this entry.
    movimento(1, hoje().addDays(-2), QStringLiteral("E"), 20, 1, QStringLiteral("NAO"), QStringLiteral("COMPRA"),
              QStringLiteral("D'ÁGUA"));
    movimento(1, hoje().addDays(-1), QStringLiteral("S"), 3, 2);
    // Marked as cancelled, with a quantity no other movement has, so its presence is easy to
    // recognise in the history below.
    movimento(1, hoje(), QStringLiteral("S"), 99, 2, QStringLiteral("SIM"));
    movimento(2, hoje(), QStringLiteral("S"), 1, 5, QStringLiteral("NAO"), QStringLiteral("PERDA"));
    movimento(3, hoje(), QStringLiteral("S"), 7, 5);

    struct Caso
    {
        int produto;
        QString tipo, subtipo, local;
        QStringList esperado; // "DESCRICAO=TIPO_DESCRICAO", newest first
    };
    // Within the same day the movement seeded later comes first, hence SUCO ahead of AGUA. Product
    // 3 is asked for by its code and still gives nothing, being company 2's.
    const Caso casos[] = {
        {0, {}, {}, {}, {"SUCO=SAIDA", "AGUA=SAIDA", "AGUA=SAIDA", "AGUA=ENTRADA"}},
        {0, "S", {}, {}, {"SUCO=SAIDA", "AGUA=SAIDA", "AGUA=SAIDA"}},
        {1, {}, {}, {}, {"AGUA=SAIDA", "AGUA=SAIDA", "AGUA=ENTRADA"}},
        {0, {}, "PERDA", {}, {"SUCO=SAIDA"}},
        {0, {}, {}, "D'ÁGUA", {"AGUA=ENTRADA"}},
        {3, {}, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3/%4").arg(c.produto).arg(c.tipo, c.subtipo, c.local).toStdString());
        presenter.clear();
        rel->RelatorioMovimentacaoEstoque(hoje().addDays(-30), hoje(), c.produto, c.tipo, c.subtipo, 0, c.local);
        EXPECT_EQ(rel->RelatorioGerado() ? Linhas(QStringLiteral("TIPO_DESCRICAO")) : QStringList(), c.esperado);
    }
    // Messages are cleared at the start of each round, so this checks only the last case. The
    // empty one has to stay at the end of the list.
    EXPECT_EQ(mensagens(), QStringList{"Nenhuma movimentação encontrada para os filtros informados!"});

    rel->RelatorioHistoricoProduto(1, hoje().addDays(-30), hoje(), QString());
    EXPECT_EQ(rel->Titulo(), QStringLiteral("Histórico do Produto: AGUA"));
    // Newest first, and the 99 of the cancelled movement is among them.
    EXPECT_EQ(Textos(rel->Dados().Valores(QStringLiteral("QUANTIDADE"))), (QStringList{"99", "3", "20"}));
    EXPECT_TRUE(rel->Dados().Campos.contains(QStringLiteral("LOTE")));
    // The history is about one product, named in the title, so its rows carry the batch but not
    // the product's code.
    EXPECT_FALSE(rel->Dados().Campos.contains(QStringLiteral("COD_PRODUTO")));
    rel->RelatorioHistoricoProduto(1, hoje().addDays(-30), hoje(), QStringLiteral("E"));
    EXPECT_EQ(Textos(rel->Dados().Valores(QStringLiteral("QUANTIDADE"))), QStringList{"20"});

    presenter.clear();
    rel->RelatorioHistoricoProduto(3, hoje().addDays(-30), hoje(), QString());
    rel->RelatorioHistoricoProduto(0, hoje().addDays(-30), hoje(), QString());
    // A product of another company is looked up and has no movements, whereas code 0 is refused as
    // missing.
    EXPECT_EQ(mensagens(), (QStringList{"Nenhuma movimentação encontrada para este produto!", "Informe o código do produto!"}));
    for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
        EXPECT_EQ(m.title, QStringLiteral("Relatórios de Estoque")) << m.text.toStdString();
}

// Sales as the point of sale and the invoices write their stock: a concluded sale counts in the ABC
// curve at what it charged; a cancelled sale, a denied one (the checkout's STATUS, or the code the
// NFC-e management writes), a return, an exit that is no sale's and a purchase posted and reversed
// sell nothing. The history shows each exit beside its return, and its balances follow each other
// up to the product's stock.
TEST_F(RelatoriosEstoqueTest, CancelledSalesCountNoMoreAsSoldAndTheirReturnsShowInTheHistory)
{
    masterdata::RegistrarMovimentadorEstoque();
    struct Caso
    {
        const char* descricao;
        double vendido;  // the quantity the sale takes out
        double devolvido; // of it, the quantity a cancelled item brings back
        const char* desfecho; // what happens to the sale afterwards (SQL), or null
        bool cancelada;  // the sale's stock comes back
        double conta;    // what the ABC curve counts
    };
    // Each outcome is one statement that receives the sale's code as :P0. P3 and P4 reach the
    // denial by different ways, one through the sale's own status and code, the other through the
    // view with only the code changed, and in neither does the stock come back.
    const Caso casos[] = {
        {"P1 VENDIDO COM DESCONTO", 2, 0, "UPDATE VENDAS_ITENS SET VLR_DESCONTO = 3, VLR_TOTAL = 17 WHERE CODIGO = :P0", false, 2},
        {"P2 VENDA CANCELADA", 3, 0, "UPDATE VENDAS SET STATUS = 'CANCELADO', OPERACAO = 'CANCELADO' WHERE CODIGO = :P0", true, 0},
        {"P3 NFCE DENEGADA", 4, 0, "UPDATE VENDAS SET STATUS = 'DENEGADO', NFE_SITUACAOCODIGO = '110' WHERE CODIGO = :P0", false, 0},
        {"P4 DENEGADA NA MANUTENCAO", 5, 0, "UPDATE VIEW_VENDAS SET NFE_SITUACAO_CODIGO = '302' WHERE CODIGO = :P0", false, 0},
        {"P5 ITEM CANCELADO", 6, 1.5, nullptr, false, 6},
        {"P6 SAIDA SEM VENDA", 7, 0, "DELETE FROM VENDAS_ITENS WHERE CODIGO = :P0", false, 0},
        {"P7 DEVOLUCAO AO FORNECEDOR", 8, 0, "UPDATE VENDAS SET FINALIDADE = '3' WHERE CODIGO = :P0", false, 0},
    };
    int codigo = 0;
    for (const Caso& c : casos) {
        // Codes run from 1 to 7 in the order of the cases, matching the P number in the
        // descriptions, and the sales from 501 to 507. The statements and loops below name
        // products 2, 5 and 6 by that order.
        ++codigo;
        const int venda = 500 + codigo;
        produto({codigo, QString::fromUtf8(c.descricao), 20});
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO) VALUES (:P0, 1, 'FECHADO', 'SAIDA')"),
                 {venda});
        db::Transaction t(banco());
        t.start();
        // The sale's exits: the item sold, and the item cancelled afterwards.
        ASSERT_TRUE(app::TUtilitarios::MovimentarEstoqueVenda(t, codigo, c.vendido, 10, QString::number(venda), 1,
                                                               QStringLiteral("PDV")));
        // The curve takes its figures from the sale's items, not from the stock exits: P6 stops
        // counting once its item is deleted, and P1 counts at the total rewritten to 17. So the
        // item has to be written here beside the exit.
        db::Query item(banco(), t, QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE, "
                                                  "VLR_UNIT, VLR_TOTAL) VALUES (:VENDA, 1, :PRODUTO, :QUANTIDADE, 10, :TOTAL)"));
        item.setInt(QStringLiteral("VENDA"), venda);
        item.setInt(QStringLiteral("PRODUTO"), codigo);
        item.setDouble(QStringLiteral("QUANTIDADE"), c.vendido);
        item.setDouble(QStringLiteral("TOTAL"), c.vendido * 10);
        item.execute();
        // The cancelled item is a further exit of its own. For P5, 6 and then 1.5 go out and 1.5
        // come back, which takes the stock from 20 to 14, while the sale's item still says 6.
        if (c.devolvido > 0) {
            ASSERT_TRUE(app::TUtilitarios::MovimentarEstoqueVenda(t, codigo, c.devolvido, 10, QString::number(venda), 1,
                                                                   QStringLiteral("PDV")));
            ASSERT_TRUE(app::TUtilitarios::EstornarEstoque(t, codigo, c.devolvido, 10, QString::number(venda), 2, 1));
        }
        // Only P2 has its whole stock returned, going from 20 to 17 and back to 20. P3 and P4 sell
        // nothing either but have no return, so the curve cannot depend on one.
        if (c.cancelada)
            ASSERT_TRUE(app::TUtilitarios::CancelarEstoqueVenda(t, venda, QStringLiteral("NFCE"), QStringLiteral("Venda cancelada")));
        t.commit();
        // The outcome is applied after the commit, when the item and movements it builds on are
        // stored.
        if (c.desfecho)
            executar(QString::fromLatin1(c.desfecho), {venda});
    }
    // An exit that is no sale's (a loss), and a purchase posted and reversed.
    executar(QStringLiteral("UPDATE MOV_ESTOQUE SET REFERENCIA_ID = NULL, SUBTIPO_MOVIMENTO = 'PERDA' WHERE PRODUTO_CODIGO = 6"));
    // The exit of this pair has the subtype DEVOLUCAO and no sale behind it, so it must not count
    // as sold although it is an exit of 10.
    produto({8, QStringLiteral("P8 COMPRA ESTORNADA"), 0});
    movimento(8, hoje(), QStringLiteral("E"), 10, 12, QStringLiteral("NAO"), QStringLiteral("COMPRA"));
    movimento(8, hoje(), QStringLiteral("S"), 10, 12, QStringLiteral("NAO"), QStringLiteral("DEVOLUCAO"));
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(u'\n').toStdString();

    QStringList esperado;
    for (const Caso& c : casos)
        if (c.conta > 0)
            esperado << QString::fromUtf8(c.descricao) + QLatin1Char('=') + QString::number(c.conta);
    // The curve ranks by quantity, P5's 6 before P1's 2, while the expected list follows the
    // cases. Sorting both sides removes that difference.
    esperado.sort();
    const auto curva = [&] {
        rel->RelatorioCurvaABC(hoje(), hoje(), 0, QStringLiteral("QUANTIDADE"));
        QStringList linhas = Linhas(QStringLiteral("QTD_VENDIDA"));
        linhas.sort();
        return linhas;
    };
    EXPECT_EQ(curva(), esperado);
    // At what the sale charged: 2 x 10,00 less its 3,00 of discount, the others at their totals.
    rel->RelatorioCurvaABC(hoje(), hoje(), 0, QStringLiteral("VALOR"));
    QStringList valores = Linhas(QStringLiteral("VALOR_VENDIDO"));
    valores.sort();
    EXPECT_EQ(valores, (QStringList{"P1 VENDIDO COM DESCONTO=17", "P5 ITEM CANCELADO=60"}));

    // The cancelled sale's history: its return beside its exit, the newest balance the stock's.
    for (const int p : {2, 5}) {
        // P2 is the sale cancelled as a whole and P5 the sale with one cancelled item, the two
        // cases with a return to show.
        SCOPED_TRACE(p);
        rel->RelatorioHistoricoProduto(p, hoje(), hoje(), QString());
        const TDadosRelatorio& dados = rel->Dados();
        EXPECT_EQ(Linhas(QStringLiteral("SUBTIPO_MOVIMENTO")).join(u','),
                  p == 2 ? QStringLiteral("P2 VENDA CANCELADA=DEVOLUCAO,P2 VENDA CANCELADA=VENDA")
                         : QStringLiteral("P5 ITEM CANCELADO=DEVOLUCAO,P5 ITEM CANCELADO=VENDA,P5 ITEM CANCELADO=VENDA"));
        // Row 0 is the newest movement, so its resulting balance must be what the product holds
        // now: 20 for P2 and 14 for P5.
        EXPECT_EQ(dados.Valor(0, QStringLiteral("SALDO_ATUAL")).toDouble(),
                  valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P0"), {p}).toDouble());
        // Row i + 1 is the older neighbour of row i, and its final balance must be where row i
        // starts. The loop stops one row early because the oldest has no neighbour to compare
        // with.
        for (int i = 0; i + 1 < dados.Linhas.size(); ++i)
            EXPECT_EQ(dados.Valor(i, QStringLiteral("SALDO_ANTERIOR")), dados.Valor(i + 1, QStringLiteral("SALDO_ATUAL")));
    }
    rel->RelatorioMovimentacaoEstoque(hoje(), hoje(), 2, QString(), QString(), 0, QString());
    // In the movements report the return of a cancelled sale reads as an entry, listed above the
    // exit it makes good.
    EXPECT_EQ(Linhas(QStringLiteral("TIPO_DESCRICAO")),
              (QStringList{"P2 VENDA CANCELADA=ENTRADA", "P2 VENDA CANCELADA=SAIDA"}));
}

TEST_F(RelatoriosEstoqueTest, ZeroStockDaysWithoutMovement)
{
    produto({1, QStringLiteral("Z1 PARADO HA 40 DIAS")});
    produto({2, QStringLiteral("Z2 NUNCA MOVIDO")});
    produto({3, QStringLiteral("Z3 MOVIDO HA 5 DIAS")});
    produto({4, QStringLiteral("Z4 INATIVO"), 0, 0, 1, {}, {}, QStringLiteral("NAO")});
    produto({5, QStringLiteral("Z5 COM SALDO"), 1});
    produto({6, QStringLiteral("Z6 DA FILIAL"), 0, 0, 2});
    // The date of the last movement is set directly, without any movement. Products 4 and 6 are as
    // old as product 1, so only their inactive state and their company can keep them out. Product
    // 2 is left without a date.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DT_ULT_MOVIMENTACAO = CURRENT_DATE - 40 WHERE CODIGO IN (1, 4, 6)"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DT_ULT_MOVIMENTACAO = CURRENT_DATE - 5 WHERE CODIGO = 3"));

    struct Caso
    {
        bool inativos;
        int dias;
        QStringList esperado;
    };
    // The day count is a minimum, and 0 switches it off. With 10, Z3 falls out for having moved 5
    // days ago and Z2 for having no date to count from. With 41, even the 40 days of Z1 are too
    // few.
    const Caso casos[] = {
        {false, 0, {"Z1 PARADO HA 40 DIAS", "Z3 MOVIDO HA 5 DIAS", "Z2 NUNCA MOVIDO"}},
        {false, 10, {"Z1 PARADO HA 40 DIAS"}},
        {true, 10, {"Z1 PARADO HA 40 DIAS", "Z4 INATIVO"}},
        {false, 41, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        rel->RelatorioProdutosZerados(0, 0, c.inativos, c.dias);
        EXPECT_EQ(rel->RelatorioGerado() ? Descricoes() : QStringList(), c.esperado);
    }
    // The last case built nothing, so the full list is generated again before its day counts are
    // read.
    rel->RelatorioProdutosZerados(0, 0, false, 0);
    // The longest idle comes first, and the product that never moved has a null count and goes
    // last.
    EXPECT_EQ(Textos(rel->Dados().Valores(QStringLiteral("DIAS_SEM_MOVIMENTO"))), (QStringList{"40", "5", ""}));
}

TEST_F(RelatoriosEstoqueTest, CommonFrameProgressAndPreview)
{
    produto({1, QStringLiteral("AGUA MINERAL SEM GAS 500ML GARRAFA PET DA FONTE DO PLANALTO CENTRAL REGIAO SUL"), 1234.5, 2});
    produto({2, QStringLiteral("SUCO"), 3, 2});
    QProgressBar barra;
    TRelatoriosEstoque comBarra(banco(), &barra, 1);
    QList<int> progresso;
    // The signal is connected before the report runs and is emitted only when the value changes,
    // so the list holds each distinct step. It ends at 100, which means the bar is not set back
    // afterwards.
    QObject::connect(&barra, &QProgressBar::valueChanged, [&](int v) { progresso << v; });
    capturarPrevia();
    comBarra.RelatorioPosicaoEstoque(QDate(2026, 3, 9), 0, 0, 0, QString(), 1, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(progresso, (QList<int>{10, 30, 60, 80, 100}));

    ASSERT_EQ(previas.size(), 1u);
    const QStringList t = textos(previas[0]);
    EXPECT_EQ(previas[0].title, QStringLiteral("Relatório - Posição de Estoque em 09/03/2026"));
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório - Posição de Estoque em 09/03/2026")));
    // The printing time cannot be known beforehand, so only its form is checked.
    ASSERT_FALSE(t.filter(QRegularExpression(QStringLiteral("^Data: \\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d$"))).isEmpty());
    for (const char* legenda : {"Código", "Referência", "Descrição", "UN", "Estoque", "Mínimo", "Valor Estoque", "Status"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(legenda))) << legenda;
    EXPECT_TRUE(t.contains(QStringLiteral("1.234,50")));
    // 1234.5 units at 2.50 make 3086.25, written with a dot for thousands and a comma for
    // decimals.
    EXPECT_TRUE(t.contains(QStringLiteral("R$ 3.086,25")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total de Produtos: ")));
    // The total's caption and its number are separate texts, and the number, here the count of the
    // two products, is the last thing drawn.
    EXPECT_EQ(t.last(), QStringLiteral("2"));
    // A description wider than its column is cut at the column.
    const QStringList longas = t.filter(QStringLiteral("AGUA MINERAL"));
    ASSERT_EQ(longas.size(), 1);
    // The full description has 78 characters, so fewer than 70 shows that it was shortened.
    EXPECT_LT(longas[0].size(), 70);
}

// Codes and references are printed whole in every report that shows them: a short one in its
// narrow column as it is, a long one in a smaller font and on further lines of a taller row, never
// cut (a cut reference reads as another product's). Descriptions are still cut at their column.
TEST_F(RelatoriosEstoqueTest, CodesAndReferencesArePrintedWhole)
{
    const QString longa = QStringLiteral("REFERENCIA-DO-FORNECEDOR-0001-AZUL-GG");
    // A zero balance under a minimum of 5 puts both products in all four reports, including the
    // minimum and the zero stock ones. The inventory is asked for with false so that it keeps them
    // as well.
    produto({867823, QStringLiteral("CAMISETA BASICA"), 0, 5});
    produto({1234567, QStringLiteral("CAMISETA ESTAMPADA"), 0, 5});
    // Only product 1234567 gets the long reference. The other keeps the one it was seeded with,
    // "REF" and its code, which is looked for below as the short case.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REFERENCIA = :P0 WHERE CODIGO = 1234567"), {longa});
    // Every text drawn, its lines joined without a separator.
    const auto impressos = [](const report::Document& documento) {
        QStringList r;
        for (const report::Page& p : documento.pages)
            for (const report::Primitive& item : p.items)
                if (const auto* t = std::get_if<report::draw::Text>(&item))
                    r << t->lines.join(QString());
        return r;
    };
    struct Caso
    {
        const char* relatorio;
        std::function<void(TRelatoriosEstoque&)> gerar;
        bool comReferencia;
    };
    const Caso casos[] = {
        {"posição", [](TRelatoriosEstoque& r) { r.RelatorioPosicaoEstoque(QDate::currentDate(), 0, 0, 0, {}, 1, QStringLiteral("DESCRICAO")); }, true},
        {"inventário", [](TRelatoriosEstoque& r) { r.RelatorioInventario(0, 0, {}, false); }, true},
        {"mínimo", [](TRelatoriosEstoque& r) { r.RelatorioEstoqueMinimo(0, 0, true, QStringLiteral("DESCRICAO")); }, false},
        {"zerados", [](TRelatoriosEstoque& r) { r.RelatorioProdutosZerados(0, 0, false, 0); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio);
        // previas gathers every preview shown, so it is emptied for each report to keep the count
        // at one.
        previas.clear();
        capturarPrevia();
        c.gerar(*rel);
        ASSERT_EQ(previas.size(), 1u);
        const QStringList t = impressos(previas[0]);
        for (const QString& codigo : {QStringLiteral("867823"), QStringLiteral("1234567")})
            EXPECT_TRUE(t.contains(codigo)) << codigo.toStdString();
        // The comparison works both ways: the minimum and zero stock reports have no reference to
        // show, and the text must be absent there.
        EXPECT_EQ(t.contains(QStringLiteral("REF867823")), c.comReferencia);
        EXPECT_EQ(t.contains(longa), c.comReferencia);
    }
}

TEST_F(RelatoriosEstoqueTest, ExportsTheLastBuiltReport)
{
    produto({1, QStringLiteral("AGUA"), 12.5, 2});
    produto({2, QStringLiteral("SUCO"), 3, 2});
    const QString pdf = pasta.filePath(QStringLiteral("posicao.pdf"));
    const QString xlsx = pasta.filePath(QStringLiteral("posicao.xlsx"));

    // Nothing built yet, and an empty result builds nothing either.
    rel->ExportarPDF(pdf);
    // No product is in group 3, so this run leaves nothing to export and the second export is
    // refused just like the first.
    rel->RelatorioPosicaoEstoque(hoje(), 3, 0, 0, QString(), 2, QStringLiteral("DESCRICAO"));
    rel->ExportarExcel(xlsx);
    EXPECT_EQ(mensagens(), (QStringList{"Nenhum relatório foi gerado ainda!", "Nenhum registro encontrado para os filtros informados!",
                                        "Nenhum relatório foi gerado ainda!"}));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(xlsx));

    presenter.clear();
    capturarPrevia();
    // The report is built once and both exports use that same result, which is why only one
    // preview is counted below.
    rel->RelatorioPosicaoEstoque(hoje(), 0, 0, 0, QString(), 2, QStringLiteral("DESCRICAO"));
    rel->ExportarPDF(pdf);
    rel->ExportarExcel(xlsx);
    EXPECT_EQ(mensagens(), (QStringList{"PDF gerado com sucesso em: " + pdf, "Excel gerado com sucesso em: " + xlsx}));

    // The PDF holds the previewed pages' texts.
    ASSERT_EQ(previas.size(), 1u);
    // Text read back from a PDF does not keep the order or spacing in which it was drawn, so both
    // sides are split into words and sorted. Repeated words still count, and a missing or
    // additional one fails the comparison.
    QStringList previstas = textos(previas[0]).join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lidas = test::pdfText(pdf).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    previstas.sort();
    lidas.sort();
    EXPECT_EQ(lidas, previstas);

    // The spreadsheet: captions in row 1, then the rows with numbers as numbers.
    const auto celulas = test::readXlsx(xlsx);
    EXPECT_EQ(celulas.value("A1").text, QStringLiteral("Código"));
    EXPECT_EQ(celulas.value("E1").text, QStringLiteral("Estoque"));
    EXPECT_EQ(celulas.value("H1").text, QStringLiteral("Status"));
    EXPECT_EQ(celulas.value("C2").text, QStringLiteral("AGUA"));
    EXPECT_FALSE(celulas.value("C2").number);
    // Codes and quantities are stored as numbers with a display format, so the cell keeps 12.5
    // itself and not the text "12,50".
    EXPECT_TRUE(celulas.value("A2").number);
    EXPECT_EQ(celulas.value("A2").text, QStringLiteral("1"));
    EXPECT_TRUE(celulas.value("E2").number);
    EXPECT_EQ(celulas.value("E2").text.toDouble(), 12.5);
    EXPECT_EQ(celulas.value("E2").format, QStringLiteral("#,##0.00"));
    // 12.5 units at 2.50. The currency sign belongs to the cell's format and not to its value.
    EXPECT_EQ(celulas.value("G2").text.toDouble(), 31.25);
    EXPECT_EQ(celulas.value("G2").format, QStringLiteral("\"R$ \"#,##0.00"));
    // SUCO's 3 is above 1.2 times its minimum of 2, which is 2.4, so it is NORMAL.
    EXPECT_EQ(celulas.value("H3").text, QStringLiteral("NORMAL"));
    // The sheet ends with the two products: the total printed at the foot of the report is not
    // written to it.
    EXPECT_FALSE(celulas.contains("A4"));
}

TEST_F(RelatoriosEstoqueTest, FailuresAreShownAndRaisedAgain)
{
    produto({1, QStringLiteral("AGUA"), 1});
    banco().disconnect();
    EXPECT_ANY_THROW(rel->RelatorioInventario(0, 0, QString(), false));
    // The connection is restored before the assertions, so that a fatal one does not leave the
    // test with the database disconnected.
    banco().reconnect();
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens()[0].startsWith(QStringLiteral("Erro ao gerar relatório: "))) << mensagens()[0].toStdString();

    // An export that cannot write its file.
    QFile bloqueio(pasta.filePath(QStringLiteral("arquivo")));
    // A plain file takes the name that the export paths use as a folder, so nothing can be created
    // beneath it, whatever rights the tests run with.
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // A report has to be built first, otherwise the exports would stop at their "nothing
    // generated" message and not reach the file.
    rel->RelatorioInventario(0, 0, QString(), false);
    presenter.clear();
    EXPECT_ANY_THROW(rel->ExportarPDF(pasta.filePath(QStringLiteral("arquivo/inventario.pdf"))));
    EXPECT_ANY_THROW(rel->ExportarExcel(pasta.filePath(QStringLiteral("arquivo/inventario.xlsx"))));
    // One message for each failed export, so neither also announces success, and each error is
    // both shown and raised to the caller.
    ASSERT_EQ(mensagens().size(), 2);
    EXPECT_TRUE(mensagens()[0].startsWith(QStringLiteral("Erro ao exportar PDF: "))) << mensagens()[0].toStdString();
    EXPECT_TRUE(mensagens()[1].startsWith(QStringLiteral("Erro ao exportar Excel: "))) << mensagens()[1].toStdString();
}

} // namespace
