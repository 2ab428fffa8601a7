// The dashboard screen offscreen: its page of cards, boxes and charts over the database, the
// reload each time its tab becomes active again, product names shown as plain text, and a failing
// stage that shows its message while the rest of the page still fills.
#include "operations/painel/FrmDashboard.h"
#include "PainelFixture.h"

#include "app/principal/FrmPrincipal.h"
#include "app/principal/RegistroTelas.h"
#include "operations/RegistroTelasOperacoes.h"
#include "platform/core/Errors.h"
#include "platform/ui/CartaoPainel.h"
#include "platform/ui/Grafico.h"
#include "platform/ui/PaginaGrade.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>

using namespace tolv;
using operations::TFrmDashboard;

namespace {

// Lays the chart out at a fixed 420×300 and keeps only its text elements, in layout order. Since
// Compor returns the elements without painting, titles, legends and labels can be checked as
// strings, even on a chart that is hidden.
QStringList TextosDoGrafico(const ui::TGrafico* AGrafico)
{
    QStringList textos;
    for (const auto& e : AGrafico->Compor(QSize(420, 300)))
        if (e.Tipo == ui::TElementoGrafico::TTipo::Texto)
            textos << e.Texto;
    return textos;
}

// A module whose payment-species query fails.
class ModuloFalho : public operations::TdmDashboard
{
public:
    // Only this query is replaced; the others still run against the test database, so a test can
    // tell the failed stage from those that worked.
    QList<operations::TValorGrafico> FormasPagamento(int, const operations::TPeriodo&) const override
    {
        // The text thrown here must come out at the end of the message the screen shows, after the
        // name of the stage that failed.
        throw core::InvalidOperation(QStringLiteral("consulta recusada"));
    }
};

// Starts each test from one small set of rows for company 1, with values different enough that a
// figure shown in the wrong place is noticed: sales 150, purchases 80, receivable 35, payable
// 12.50.
class FrmDashboardTest : public test::PainelFixture
{
protected:
    // The base SetUp comes first because every row below goes into the database it prepares. The
    // session is opened last, once the users exist.
    void SetUp() override
    {
        PainelFixture::SetUp();
        produto(1, 1, QStringLiteral("<b>X</b>"));
        // A stock of -2 makes this the one product on the negative stock card. It is still active,
        // so it also counts among the 2 registered products.
        produto(2, 1, QStringLiteral("AGUA"), -2);
        venda(1, 1, hoje(), 150);
        pagamentos(1, 150);
        // Four units of product 1 against one of product 2 fix the order of the best sellers:
        // "<b>X</b>" first, then "AGUA".
        item(1, 1, 1, 4);
        item(1, 2, 2, 1);
        compra(1, 1, hoje(), 80);
        titulo(QStringLiteral("FIN_CTARECEBER"), 1, 1, hoje(), 35);
        // A due date in 2020 is overdue on whatever day the tests run, so the 12.50 must appear as
        // late and leave today's payables at zero.
        titulo(QStringLiteral("FIN_CTAPAGAR"), 1, 1, QDate(2020, 1, 10), 12.5);
        caixa(1, 1);
        movimento(1, 1, QStringLiteral("DINHEIRO"), 150, 30);
        // The shop's figures are the administrator's to see (a user's follow their rights).
        criarUsuario(1, QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("ADMIN"));
        // User 5 has no administrator profile; the test of the rights logs in as this one, while
        // the others keep the session of user 1 opened below.
        criarUsuario(5, QStringLiteral("caixa"), QStringLiteral("x"));
        app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Usuário"), QStringLiteral("u"), 1);
        app::TSistemaMensagens::DefinirProvedorNomeUsuario({}); // the messages stay as they were
    }

    // Values in the order the screen lists its cards, hidden ones included. Positions matter:
    // index 2 is the current month's sales.
    static QStringList valoresCartoes(const TFrmDashboard& tela)
    {
        QStringList valores;
        for (const ui::TCartaoPainel* c : tela.Cartoes())
            valores << c->Valor();
        return valores;
    }
};

} // namespace

TEST_F(FrmDashboardTest, PageShowsTheCardsBoxesAndChartsOfTheCompany)
{
    TFrmDashboard tela;
    tela.resize(1366, 700);
    tela.show();
    QApplication::processEvents();
    // A stage that fails to load shows a message instead of throwing, so an empty list here proves
    // that the whole page loaded.
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();

    ASSERT_EQ(tela.Cartoes().size(), 6);
    QStringList titulos;
    for (const ui::TCartaoPainel* c : tela.Cartoes())
        titulos << c->Titulo() + QLatin1Char('|') + c->Rodape();
    // The leading space belongs to the titles and footers and is compared exactly.
    EXPECT_EQ(titulos, (QStringList{" Total de Compras| Mês Atual", " Total de Compras| Mês Anterior",
                                    " Total de Vendas| Mês Atual", " Total de Vendas| Mês Anterior",
                                    " Itens Cadastrados| Ativos", " Erros de Estoque| Estoque Negativo"}));
    EXPECT_EQ(valoresCartoes(tela), (QStringList{"R$ 80,00", "R$ 0,00", "R$ 150,00", "R$ 0,00", "2 Produto(s)", "1 Produto(s)"}));
    EXPECT_EQ(tela.Pagina()->Linhas(), 3);

    EXPECT_EQ(tela.ValorReceberHoje()->text(), QStringLiteral("R$ 35,00"));
    // The only receivable is due today, and the rest of the month still shows its 35.00: today
    // counts as part of what remains.
    EXPECT_EQ(tela.RestanteReceber()->text(), QStringLiteral("Restante do mês: R$ 35,00"));
    EXPECT_EQ(tela.ValorPagarHoje()->text(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(tela.ValorPagamentosAtraso()->text(), QStringLiteral("R$ 12,50"));
    EXPECT_EQ(tela.DadosFinanceiros().ReceberHoje.formatMoney(), QStringLiteral("R$ 35,00"));

    ASSERT_EQ(tela.GraficoLine()->Series().size(), 2);
    EXPECT_EQ(tela.GraficoLine()->Series()[0].Valores, QList<double>{150});
    // The second series has no values, yet it must stay in the chart: the size of 2 checked above
    // counts it.
    EXPECT_TRUE(tela.GraficoLine()->Series()[1].Valores.isEmpty());
    EXPECT_TRUE(TextosDoGrafico(tela.GraficoPie()).contains(QStringLiteral("Caixa em Aberto - Entrada/Saída")));
    EXPECT_TRUE(TextosDoGrafico(tela.GraficoPie()).contains(QStringLiteral("R$ 150,00")));
    EXPECT_TRUE(TextosDoGrafico(tela.FormaPagamento()).contains(QStringLiteral("Dinheiro")));
    // The product's name is shown as it is written, never as markup.
    const QStringList maisVendidos = TextosDoGrafico(tela.ProdutosMaisVendidos());
    EXPECT_TRUE(maisVendidos.contains(QStringLiteral("10 Produtos mais Vendidos")));
    EXPECT_TRUE(maisVendidos.contains(QStringLiteral("<b>X</b>")));
    EXPECT_EQ(tela.ProdutosMaisVendidos()->Series().first().Rotulos,
              (QStringList{QStringLiteral("<b>X</b>"), QStringLiteral("AGUA")}));
    // Rendering to a pixmap runs the painting of the page and its charts, which reading labels and
    // series does not reach.
    EXPECT_FALSE(tela.grab().isNull());
}

// Two best sellers whose long names differ only at their end read apart on the chart as a
// 1366×768 screen lays it out.
TEST_F(FrmDashboardTest, TwoLongNamesThatDifferAtTheEndReadApart)
{
    // Both names share these 61 characters and differ only from the next one on, so a name cut at
    // its end would read the same twice.
    const QString comeco = QStringLiteral("CAMISETA MANGA LONGA ALGODAO PENTEADO GOLA CARECA TAMANHO GG ");
    produto(3, 1, comeco + QStringLiteral("AZUL MARINHO"));
    produto(4, 1, comeco + QStringLiteral("BRANCA"));
    // Quantities 9 and 8 put the two shirts ahead of the 4 and 1 units sold in SetUp, so both are
    // sure of a place among the ten best sellers.
    item(1, 3, 3, 9);
    item(1, 4, 4, 8);
    TFrmDashboard tela;
    tela.resize(1366, 768);
    tela.show();
    QApplication::processEvents();
    const ui::TGrafico* grafico = tela.ProdutosMaisVendidos();
    QStringList vistos;
    // Uses the size the page really gave the chart, not the fixed one of TextosDoGrafico, because
    // how much of a name fits depends on it. Texto holds the whole name and serves to find the
    // element; TextoVisivel gives the part that is read on the screen.
    for (const auto& e : grafico->Compor(grafico->size()))
        if (e.Tipo == ui::TElementoGrafico::TTipo::Texto && e.Texto.startsWith(comeco))
            vistos << ui::TextoVisivel(e);
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_NE(vistos[0], vistos[1]);
    // Only one of the names ends in MARINHO, and either position will do. It proves that the end
    // of the name survives the shortening.
    EXPECT_TRUE(vistos[0].endsWith(QStringLiteral("MARINHO")) || vistos[1].endsWith(QStringLiteral("MARINHO")))
        << vistos.join(QLatin1Char('|')).toStdString();
}

TEST_F(FrmDashboardTest, ReturningToTheTabReloadsEveryFigure)
{
    // The registry is shared by the whole process. It is emptied before the screens are registered
    // and again at the end, so that tests do not see each other's entries.
    app::RegistroTelas().Limpar();
    operations::RegistrarTelasOperacoes(app::RegistroTelas());
    {
        operations::TdmDashboard modulo;
        auto janela = std::make_unique<app::TfrmPrincipal>();
        janela->CriarAbaDashboard();
        auto* tela = dynamic_cast<TFrmDashboard*>(janela->Dashboard());
        // The cast gives null if the window opened some other screen in the tab; stopping here
        // avoids using a null pointer below.
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->Cartoes()[2]->Valor(), QStringLiteral("R$ 150,00"));

        janela->PageControl->addTab(new QWidget, QStringLiteral("Outra"));
        // The dashboard must lose its tab before the new rows are written: only a change back to
        // it counts as becoming active again.
        janela->PageControl->setCurrentIndex(1);
        venda(2, 1, hoje(), 50, QStringLiteral("FECHADO"));
        item(2, 1, 2, 7);
        titulo(QStringLiteral("FIN_CTAPAGAR"), 2, 1, hoje(), 9);
        pagamentos(2, 0, 0, 0, 0, 0, 50);
        // The sale of 50 is already in the database, but the inactive screen keeps the old figure.
        // This shows that the later 200 comes from the return to the tab.
        EXPECT_EQ(tela->Cartoes()[2]->Valor(), QStringLiteral("R$ 150,00"));

        janela->PageControl->setCurrentIndex(0);
        // 150 from SetUp plus the 50 just sold.
        EXPECT_EQ(tela->Cartoes()[2]->Valor(), QStringLiteral("R$ 200,00"));
        EXPECT_EQ(tela->ValorPagarHoje()->text(), QStringLiteral("R$ 9,00"));
        EXPECT_EQ(tela->GraficoLine()->Series()[0].Valores, QList<double>{200});
        EXPECT_TRUE(TextosDoGrafico(tela->FormaPagamento()).contains(QStringLiteral("PIX")));
        // A sale 'FECHADO' (an NF-e's) counts on the cards and among the best sellers.
        EXPECT_EQ(tela->ProdutosMaisVendidos()->Series().first().Valores, (QList<double>{8, 4}));
        // The window and its screens go before the registry they were created from is emptied.
        janela.reset();
    }
    app::RegistroTelas().Limpar();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
}

TEST_F(FrmDashboardTest, FailingStageShowsItsMessageAndTheRestOfThePageFills)
{
    ModuloFalho modulo;
    // The screen loads its data in the constructor: the message and the figures below are there
    // without show. The module is declared first so that it outlives the screen that uses it.
    TFrmDashboard tela(nullptr, &modulo);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Erro no dashboard (CarregarDadosGraficos): consulta recusada")});
    EXPECT_EQ(tela.Cartoes()[0]->Valor(), QStringLiteral("R$ 80,00"));
    EXPECT_EQ(tela.ValorReceberHoje()->text(), QStringLiteral("R$ 35,00"));
    // The failed chart still has its first series, only without values; first() depends on that.
    EXPECT_TRUE(tela.FormaPagamento()->Series().first().Valores.isEmpty());
    EXPECT_FALSE(tela.grab().isNull());
}

// A day of five payment kinds: the chart has a slice and a legend entry for each, at the size the
// page gives it.
TEST_F(FrmDashboardTest, PaymentKindsChartShowsEveryKindOfTheDay)
{
    venda(2, 1, hoje(), 180);
    // The parts add up to the sale: 60 + 40 + 25 + 55 = 180. The cheque stays at zero and must
    // bring no slice.
    pagamentos(2, 0, 60, 40, 25, 0, 55);
    TFrmDashboard tela;
    tela.resize(1366, 700);
    tela.show();
    QApplication::processEvents();
    const ui::TGrafico* grafico = tela.FormaPagamento();
    ASSERT_FALSE(grafico->Series().isEmpty());
    // Largest amount first, over both sales of the day: cash 150, credit card 60, PIX 55, debit
    // card 40, store credit 25.
    EXPECT_EQ(grafico->Series().first().Rotulos,
              (QStringList{"Dinheiro", "Cartão de Credito", "PIX", "Cartão de Debito", "Prazo"}));
    int fatias = 0;
    QStringList textos;
    for (const auto& e : grafico->Compor(grafico->size())) {
        // The comparison adds 1 for a slice and 0 for other elements. The chart's real size is
        // used because a small area could leave entries out.
        fatias += e.Tipo == ui::TElementoGrafico::TTipo::Fatia;
        if (e.Tipo == ui::TElementoGrafico::TTipo::Texto)
            textos << e.Texto;
    }
    EXPECT_EQ(fatias, 5) << grafico->size().width() << "x" << grafico->size().height();
    for (const char* rotulo : {"Dinheiro", "Cartão de Credito", "PIX", "Cartão de Debito", "Prazo"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(rotulo))) << rotulo;
}

// A user sees the shop's money only where the screen that shows it is open to them: the cashier
// (every right blocked but the checkout's) sees no purchases, sales, receivables, payables or open
// cash, nor the best sellers; "Contas a Receber" alone shows the receivables only. The products'
// counts are everyone's.
TEST_F(FrmDashboardTest, FinancialFiguresFollowTheFinancialScreensRights)
{
    soOPDV(5, 1);
    // One row per set of rights. An empty text in cartoes stands for a card that must be hidden,
    // and a null formulario leaves the cashier with the checkout alone.
    const struct
    {
        const char* formulario; // granted its view right besides the checkout's
        QStringList cartoes;
        bool receber, pagar, vendas, caixa;
    } casos[] = {
        {nullptr, {"", "", "", "", "2 Produto(s)", "1 Produto(s)"}, false, false, false, false},
        {"FrmContaReceber", {"", "", "", "", "2 Produto(s)", "1 Produto(s)"}, true, false, false, false},
        {"FrmDemonstrativos", {"R$ 80,00", "R$ 0,00", "R$ 150,00", "R$ 0,00", "2 Produto(s)", "1 Produto(s)"}, false, false,
         true, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.formulario ? caso.formulario : "caixa");
        // Grants the view right to the one screen named and takes it from the others, leaving the
        // row of FrmPDV alone. Each round thus undoes the grant of the one before: in the third,
        // FrmContaReceber is back to 'NAO'.
        if (caso.formulario)
            executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = IIF(IDFORMULARIO = (SELECT "
                                    "IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :P0), 'SIM', 'NAO') WHERE "
                                    "IDUSUARIO = 5 AND IDFORMULARIO <> (SELECT IDFORMULARIO FROM FORMULARIO WHERE "
                                    "NOME_FORMULARIO = 'FrmPDV')"),
                     {QString::fromLatin1(caso.formulario)});
        // The rights are written before the session starts and the screen is built, so both work
        // with this round's grant.
        app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Caixa"), QStringLiteral("caixa"), 1);
        TFrmDashboard tela;
        tela.resize(1366, 700);
        tela.show();
        QStringList cartoes;
        for (const ui::TCartaoPainel* c : tela.Cartoes())
            cartoes << (c->isVisible() ? c->Valor() : QString());
        EXPECT_EQ(cartoes, caso.cartoes);
        EXPECT_EQ(tela.ValorReceberHoje()->isVisible(), caso.receber);
        // Checks the data behind the label as well: without the right, the amount must stay at
        // zero and not merely be hidden.
        EXPECT_EQ(tela.DadosFinanceiros().ReceberHoje.formatMoney(), caso.receber ? "R$ 35,00" : "R$ 0,00");
        EXPECT_EQ(tela.ValorPagamentosAtraso()->isVisible(), caso.pagar);
        EXPECT_EQ(tela.DadosFinanceiros().PagamentosAtraso.formatMoney(), caso.pagar ? "R$ 12,50" : "R$ 0,00");
        EXPECT_EQ(tela.GraficoLine()->isVisible(), caso.vendas);
        EXPECT_EQ(TextosDoGrafico(tela.FormaPagamento()).contains(QStringLiteral("Dinheiro")), caso.vendas);
        EXPECT_EQ(tela.GraficoPie()->isVisible(), caso.caixa);
        // No case grants the open cash, so the 150.00 that came into it must be missing from the
        // chart in all three rounds.
        EXPECT_FALSE(TextosDoGrafico(tela.GraficoPie()).contains(QStringLiteral("R$ 150,00")));
        // The best sellers are sales figures: shown, and read, only with the sales right.
        EXPECT_EQ(tela.ProdutosMaisVendidos()->isVisible(), caso.vendas);
        // The chart keeps its single series even for a user without the right, which makes the
        // call to first() below valid.
        ASSERT_EQ(tela.ProdutosMaisVendidos()->Series().size(), 1);
        EXPECT_EQ(tela.ProdutosMaisVendidos()->Series().first().Valores.isEmpty(), !caso.vendas);
    }
}
