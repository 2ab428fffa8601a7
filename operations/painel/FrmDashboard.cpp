/*
 * Builds the dashboard page once, in the constructor, and then fills it from the data module. A
 * refresh goes through AtualizarGrafico: the access rights are read first, then the cards, chart
 * data and payable and receivable sums are loaded into members, and MostrarDados paints those
 * members. Loading and painting share only these members, so a load step that fails reports its
 * error and the page is painted with what the members already held. What the user may not open is
 * zeroed or left empty when loaded, and its box is hidden when painted.
 */
#include "operations/painel/FrmDashboard.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/telas/DireitosTela.h"
#include "platform/core/Errors.h"
#include "platform/ui/CartaoPainel.h"
#include "platform/ui/Grafico.h"
#include "platform/ui/PaginaGrade.h"

#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tolv::operations {

namespace {

using ui::TCaixaPainel;
using ui::TCartaoPainel;
using ui::TGrafico;
using TIcone = ui::TIconePainel::TIcone;

// Blue marks the current month and the cash entries, cyan the previous month and the cash
// outflows.
const QColor CorAzul = ui::CorDeTexto(QStringLiteral("82,115,233"));
const QColor CorCiano = ui::CorDeTexto(QStringLiteral("54,194,207"));

// Creates a label owned by APai. An invalid ACor, the default, leaves the palette's text colour
// untouched.
QLabel* Texto(const QString& ATexto, int APixels, bool ANegrito, QWidget* APai, const QColor& ACor = {})
{
    auto* rotulo = new QLabel(APai);
    // QLabel guesses the format by default, so text that looks like markup would be rendered as
    // such; plain text shows it literally.
    rotulo->setTextFormat(Qt::PlainText);
    rotulo->setText(ATexto);
    QFont fonte = rotulo->font();
    fonte.setPixelSize(APixels);
    fonte.setBold(ANegrito);
    rotulo->setFont(fonte);
    if (ACor.isValid()) {
        QPalette cores = rotulo->palette();
        cores.setColor(QPalette::WindowText, ACor);
        rotulo->setPalette(cores);
    }
    return rotulo;
}

// Gives a chart the common title at its top; only the colour varies, grey unless the caller passes
// another.
void TituloPadrao(TGrafico* AGrafico, const QString& ATexto, const QColor& ACor = QColor(0x58, 0x58, 0x58))
{
    AGrafico->Titulo() = ui::TTituloGrafico{ATexto, true, ui::TPosicaoGrafico::Topo, 10, 16, ACor};
}

// A chart in a box.
TCaixaPainel* Caixa(const QStringList& AClasses, TGrafico* AGrafico)
{
    // The box starts without a parent and receives one when its cell is added to the page. Adding
    // the chart to the layout makes the box the chart's parent, which MostrarDados relies on to
    // hide the whole box through parentWidget().
    auto* caixa = new TCaixaPainel(AClasses);
    auto* encaixe = new QVBoxLayout(caixa);
    encaixe->setContentsMargins(0, 0, 0, 0);
    encaixe->addWidget(AGrafico);
    return caixa;
}

// Splits the label and value pairs into the chart's two parallel lists, where index i of one
// belongs to index i of the other. Without ACor the series carries invalid colours.
ui::TSerieGrafico Serie(const QString& ANome, const QList<TValorGrafico>& AValores, const QColor& ACor = {})
{
    ui::TSerieGrafico serie{ANome, {}, {}, ACor, ACor};
    for (const TValorGrafico& v : AValores) {
        serie.Rotulos << v.Rotulo;
        serie.Valores << v.Valor;
    }
    return serie;
}

QString Produtos(int AQuantidade)
{
    return QString::number(AQuantidade) + QStringLiteral(" Produto(s)");
}

} // namespace

// Both periods are fixed here, so a refresh after the month turns still shows the months of the
// day the screen was created, while CarregarFinanceiro asks for the current date on each load.
TFrmDashboard::TFrmDashboard(QWidget* parent, TdmDashboard* AModulo) : QWidget(parent), FModulo(AModulo)
{
    setObjectName(QStringLiteral("FrmDashboard"));
    const QDate hoje = QDate::currentDate();
    FPeriodoAtual = TPeriodo::MesDe(hoje);
    // addMonths clamps to the last day of a shorter month, so on 31 March this gives the end of
    // February and MesDe returns the whole of February, not March again.
    FPeriodoAnterior = TPeriodo::MesDe(hoje.addMonths(-1));
    // A failure while building the page is reported instead of leaving the constructor, and the
    // data are loaded all the same.
    try {
        MontarPagina();
    } catch (const std::exception& erro) {
        ErroEtapa(QStringLiteral("FormCreate"), erro);
    }
    AtualizarGrafico();
}

TFrmDashboard::~TFrmDashboard() = default;

// Picks the module on each call: the one given to the constructor, then the process-wide one, and
// last one of the screen's own, created on first need. Creating that one also registers it as the
// process-wide module, so later calls normally find it through Atual().
TdmDashboard& TFrmDashboard::Modulo()
{
    if (FModulo)
        return *FModulo;
    if (TdmDashboard* atual = TdmDashboard::Atual())
        return *atual;
    if (!FModuloProprio)
        FModuloProprio = std::make_unique<TdmDashboard>();
    return *FModuloProprio;
}

// Logs the exception before showing the message, with the step's name in both so that the failing
// stage can be told apart.
void TFrmDashboard::ErroEtapa(const QString& AEtapa, const std::exception& AErro) const
{
    app::TSistemaMensagens::LogarExcecao(AErro, QStringLiteral("Dashboard ") + AEtapa);
    app::TSistemaMensagens::Erro(
        QStringLiteral("Erro no dashboard (%1): %2").arg(AEtapa, core::messageOf(AErro)));
}

void TFrmDashboard::MontarPagina()
{
    auto* rolagem = new QScrollArea(this);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    auto* encaixe = new QVBoxLayout(this);
    encaixe->setContentsMargins(0, 0, 0, 0);
    encaixe->addWidget(rolagem);
    // The scroll area takes ownership of the page in setWidget. FPagina is kept only to add cells
    // and to tell MostrarDados that there is a page.
    FPagina = new ui::TPaginaGrade;
    rolagem->setWidget(FPagina);

    // Row 1: the six cards.
    struct TDefinicao { bool primario; TIcone icone; const char* titulo; TIcone seta; const char* rodape; };
    // The order is a contract with MostrarDados, which fills the cards by index and treats the
    // first four as the sales and purchases group. A card added or moved here needs the same
    // change there.
    const TDefinicao cartoes[] = {
        {true, TIcone::Carrinho, " Total de Compras", TIcone::SetaCima, " Mês Atual"},
        {false, TIcone::Carrinho, " Total de Compras", TIcone::SetaBaixo, " Mês Anterior"},
        {true, TIcone::CodigoBarras, " Total de Vendas", TIcone::SetaCima, " Mês Atual"},
        {false, TIcone::CodigoBarras, " Total de Vendas", TIcone::SetaBaixo, " Mês Anterior"},
        {true, TIcone::Arquivo, " Itens Cadastrados", TIcone::SetaCima, " Ativos"},
        {false, TIcone::Alerta, " Erros de Estoque", TIcone::SetaBaixo, " Estoque Negativo"},
    };
    FPagina->PularLinhas(1);
    FPagina->NovaLinha();
    for (const TDefinicao& d : cartoes) {
        // The texts are UTF-8 literals with accents, such as "Mês", hence fromUtf8.
        auto* cartao = new TCartaoPainel(
            {QStringLiteral("box"), d.primario ? QStringLiteral("primary") : QStringLiteral("secundary")}, d.icone,
            QString::fromUtf8(d.titulo), d.seta, QString::fromUtf8(d.rodape));
        FCartoes << cartao;
        // The widths in each row add up to 12: six cards of 2 here, two blocks of 6 in the second
        // row and three charts of 4 in the third.
        FPagina->AdicionarCelula(cartao, 2);
    }

    // Row 2: the payables and receivables, and the sales line.
    auto* bloco = new QWidget;
    auto* grade = new QGridLayout(bloco);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(0);
    // Builds one amount box in the inner grid and hands its labels back through AValor and
    // ARestante, empty until MostrarDados writes them. The labels are children of the box, so
    // their parentWidget() is what gets hidden. The overdue boxes pass nullptr for ARestante and
    // have no second line.
    auto caixaValor = [&](int ALinha, int AColuna, const QString& ATitulo, QLabel*& AValor, QLabel** ARestante,
                          const QColor& ACor) {
        auto* caixa = new TCaixaPainel({QStringLiteral("box3"), QStringLiteral("primary")});
        auto* coluna = new QVBoxLayout(caixa);
        coluna->setContentsMargins(0, 0, 0, 0);
        coluna->setSpacing(4);
        coluna->addWidget(Texto(ATitulo, 14, false, caixa));
        AValor = Texto(QString(), 20, true, caixa, ACor);
        coluna->addWidget(AValor);
        if (ARestante) {
            *ARestante = Texto(QString(), 12, false, caixa);
            coluna->addWidget(*ARestante);
        }
        coluna->addStretch();
        grade->addWidget(caixa, ALinha, AColuna);
    };
    caixaValor(0, 0, QStringLiteral("A Receber Hoje"), FReceberHoje, &FRestanteReceber, {});
    caixaValor(0, 1, QStringLiteral("A Pagar Hoje"), FPagarHoje, &FRestantePagar, {});
    caixaValor(1, 0, QStringLiteral("Recebimentos em Atraso"), FRecebimentosAtraso, nullptr, QColor(QStringLiteral("#48f032")));
    caixaValor(1, 1, QStringLiteral("Pagamentos em Atraso"), FPagamentosAtraso, nullptr, QColor(QStringLiteral("#f05c51")));

    FGraficoLine = new TGrafico;
    FGraficoLine->setObjectName(QStringLiteral("GraficoLine"));
    FGraficoLine->setTipo(ui::TTipoGrafico::Linha);
    FGraficoLine->setAltura(105);
    FGraficoLine->setFormatoValor(ui::TFormatoValor::Moeda);
    FPagina->PularLinhas(2);
    FPagina->NovaLinha();
    FPagina->AdicionarCelula(bloco, 6);
    FPagina->AdicionarCelula(Caixa({QStringLiteral("box"), QStringLiteral("graphic")}, FGraficoLine), 6);

    // Row 3: open cash, payment species, best sellers.
    FGraficoPie = new TGrafico;
    FGraficoPie->setObjectName(QStringLiteral("GraficoPie"));
    FGraficoPie->setTipo(ui::TTipoGrafico::SemiCirculo);
    FGraficoPie->setCorFundo(ui::CorDeTexto(QStringLiteral("#111111")));
    FGraficoPie->Legenda().Exibir = false;
    FGraficoPie->setFormatoValor(ui::TFormatoValor::Moeda);
    TituloPadrao(FGraficoPie, QStringLiteral("Caixa em Aberto - Entrada/Saída"), ui::CorDeTexto(QStringLiteral("#a6a7aa")));

    FFormaPagamento = new TGrafico;
    FFormaPagamento->setObjectName(QStringLiteral("FormaPagamento"));
    FFormaPagamento->setTipo(ui::TTipoGrafico::Pizza);
    FFormaPagamento->setFormatoValor(ui::TFormatoValor::Moeda);
    TituloPadrao(FFormaPagamento, QStringLiteral("Vendas por Forma de Pagamento"));

    FMaisVendidos = new TGrafico;
    FMaisVendidos->setObjectName(QStringLiteral("ProdutosMaisVendidos"));
    FMaisVendidos->setTipo(ui::TTipoGrafico::BarraHorizontal);
    FMaisVendidos->Legenda() = ui::TLegendaGrafico{false, ui::TPosicaoGrafico::Topo};
    TituloPadrao(FMaisVendidos, QStringLiteral("10 Produtos mais Vendidos"));

    FPagina->PularLinhas(2);
    FPagina->NovaLinha();
    for (TGrafico* g : {FGraficoPie, FFormaPagamento, FMaisVendidos}) {
        g->setMinimumHeight(170);
        FPagina->AdicionarCelula(Caixa({QStringLiteral("box")}, g), 4);
    }
}

// Reads the rights on every refresh, so a change of user or permissions takes effect with the next
// one. It must run before the loads, which consult FVisao to decide what to query or clear.
void TFrmDashboard::LerVisao()
{
    FVisao.Vendas = app::PodeAbrirTela(QStringLiteral("FrmDemonstrativos"));
    FVisao.Receber = app::PodeAbrirTela(QStringLiteral("FrmContaReceber"));
    FVisao.Pagar = app::PodeAbrirTela(QStringLiteral("FrmContaPagar"));
    FVisao.Caixa = app::PodeAbrirTela(QStringLiteral("FrmCaixa"));
}

// The load steps handle their own exceptions, so this catch serves the reading of the rights and
// the painting.
void TFrmDashboard::AtualizarGrafico()
{
    try {
        GeraDados();
        MostrarDados();
    } catch (const std::exception& erro) {
        ErroEtapa(QStringLiteral("AtualizarGrafico"), erro);
    }
}

void TFrmDashboard::GeraDados()
{
    LerVisao();
    CarregarCartoes();
    CarregarDadosGraficos();
    CarregarFinanceiro();
}

void TFrmDashboard::CarregarCartoes()
{
    try {
        // The module returns all six figures in one call, so the queries run whatever the rights
        // are and the amounts are cleared afterwards. The two product counts need no right and
        // stay.
        FDadosCartoes = Modulo().Cartoes(app::SessaoEmpresa().DadosEmpresa().EMPRESA, FPeriodoAtual, FPeriodoAnterior);
        if (!FVisao.Vendas) {
            FDadosCartoes.ComprasMesAtual = FDadosCartoes.ComprasMesAnterior = core::Currency();
            FDadosCartoes.VendasMesAtual = FDadosCartoes.VendasMesAnterior = core::Currency();
        }
    } catch (const std::exception& erro) {
        ErroEtapa(QStringLiteral("GeraDados"), erro);
    }
}

void TFrmDashboard::CarregarDadosGraficos()
{
    // While this is set the chart data stay as they are; the cards and the financial sums are
    // loaded regardless.
    if (FIsLoading)
        return;
    try {
        const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
        TdmDashboard& modulo = Modulo();
        const bool vendas = FVisao.Vendas;
        // Everything is read into locals first and moved to the members only after the last query.
        // If one query throws, no member has changed and the charts keep showing one consistent
        // set.
        auto atual = vendas ? modulo.VendasPorDia(empresa, FPeriodoAtual) : QList<TValorGrafico>();
        auto anterior = vendas ? modulo.VendasPorDia(empresa, FPeriodoAnterior) : QList<TValorGrafico>();
        auto maisVendidos = vendas ? modulo.ProdutosMaisVendidos(empresa, FPeriodoAtual) : QList<TValorGrafico>();
        auto formas = vendas ? modulo.FormasPagamento(empresa, FPeriodoAtual) : QList<TValorGrafico>();
        const TCaixaAberto caixa = FVisao.Caixa ? modulo.CaixaAberto(empresa) : TCaixaAberto();
        FVendasAtual = std::move(atual);
        FVendasAnterior = std::move(anterior);
        FDadosMaisVendidos = std::move(maisVendidos);
        FDadosFormas = std::move(formas);
        FDadosCaixa = caixa;
    } catch (const std::exception& erro) {
        ErroEtapa(QStringLiteral("CarregarDadosGraficos"), erro);
    }
}

void TFrmDashboard::CarregarFinanceiro()
{
    try {
        // One call brings both sides, so it is made if either right is present, and the side
        // without a right is zeroed below.
        FSomasFinanceiro = FVisao.Receber || FVisao.Pagar
                               ? Modulo().Financeiro(app::SessaoEmpresa().DadosEmpresa().EMPRESA, QDate::currentDate())
                               : TDadosFinanceiros();
        if (!FVisao.Receber)
            FSomasFinanceiro.ReceberHoje = FSomasFinanceiro.RestanteReceber = FSomasFinanceiro.RecebimentosAtraso =
                core::Currency();
        if (!FVisao.Pagar)
            FSomasFinanceiro.PagarHoje = FSomasFinanceiro.RestantePagar = FSomasFinanceiro.PagamentosAtraso =
                core::Currency();
        AtualizarValores();
    } catch (const std::exception& erro) {
        ErroEtapa(QStringLiteral("GeraDados"), erro);
    }
}

// Hands the finished sums to the record that MostrarDados reads. It is called last, so a query
// that throws leaves the displayed amounts as they were.
void TFrmDashboard::AtualizarValores()
{
    FDadosFinanceiros.Clear();
    FDadosFinanceiros = FSomasFinanceiro;
}

void TFrmDashboard::MostrarDados()
{
    // Without a page there are no labels or charts to write to; the loaded data remain in the
    // members.
    if (!FPagina)
        return;
    const TCartoesDashboard& c = FDadosCartoes;
    // Same order as the card definitions in MontarPagina.
    const QStringList valores{c.ComprasMesAtual.formatMoney(), c.ComprasMesAnterior.formatMoney(),
                              c.VendasMesAtual.formatMoney(),  c.VendasMesAnterior.formatMoney(),
                              Produtos(c.ProdutosAtivos),      Produtos(c.EstoqueNegativo)};
    for (int i = 0; i < FCartoes.size(); ++i) {
        FCartoes[i]->setValor(valores.value(i));
        FCartoes[i]->setVisible(i >= 4 || FVisao.Vendas); // the first four are purchases and sales
    }
    // The month's line sits in the same box as today's amount, so hiding that box covers both.
    for (QLabel* valor : {FReceberHoje, FRecebimentosAtraso})
        valor->parentWidget()->setVisible(FVisao.Receber);
    for (QLabel* valor : {FPagarHoje, FPagamentosAtraso})
        valor->parentWidget()->setVisible(FVisao.Pagar);
    for (TGrafico* grafico : {FGraficoLine, FFormaPagamento, FMaisVendidos})
        grafico->parentWidget()->setVisible(FVisao.Vendas);
    FGraficoPie->parentWidget()->setVisible(FVisao.Caixa);

    const TDadosFinanceiros& f = FDadosFinanceiros;
    FReceberHoje->setText(f.ReceberHoje.formatMoney());
    FRestanteReceber->setText(QStringLiteral("Restante do mês: ") + f.RestanteReceber.formatMoney());
    FPagarHoje->setText(f.PagarHoje.formatMoney());
    FRestantePagar->setText(QStringLiteral("Restante do mês: ") + f.RestantePagar.formatMoney());
    FRecebimentosAtraso->setText(f.RecebimentosAtraso.formatMoney());
    FPagamentosAtraso->setText(f.PagamentosAtraso.formatMoney());

    // The two months' lines over the days that had sales in either; a month without sales stays empty.
    QList<int> dias;
    for (const auto* lista : {&FVendasAtual, &FVendasAnterior})
        for (const TValorGrafico& v : *lista)
            if (!dias.contains(v.Rotulo.toInt()))
                dias << v.Rotulo.toInt();
    std::sort(dias.begin(), dias.end());
    // Lines one month up with the shared days. With sales on days 1 and 3 this month and on 2, 3
    // and 10 last month, dias is 1, 2, 3, 10: this month gives 1, 2 (zero) and 3, last month gives
    // 1 (zero), 2, 3 and 10. Since dias is sorted, each line is a prefix of it and equal indexes
    // mean equal days.
    auto porDia = [&](const QList<TValorGrafico>& ALista) {
        QList<TValorGrafico> r;
        // Needed before lastKey(), which must not be called on an empty map.
        if (ALista.isEmpty())
            return r;
        QMap<int, double> valores;
        // Adds instead of assigning, so several rows with the same day number count together.
        for (const TValorGrafico& v : ALista)
            valores[v.Rotulo.toInt()] += v.Valor;
        // Up to the month's last day with sales: days after it are not zero sales yet.
        const int ultimo = valores.lastKey();
        for (int d : dias)
            if (d <= ultimo)
                r << TValorGrafico{QString::number(d), valores.value(d)};
        return r;
    };
    // Each refresh clears the series before adding them; otherwise the old lines would stay beside
    // the new ones.
    FGraficoLine->LimparSeries();
    FGraficoLine->AdicionarSerie(Serie(QStringLiteral("Vendas - Mês Atual"), porDia(FVendasAtual), CorAzul));
    FGraficoLine->AdicionarSerie(Serie(QStringLiteral("Vendas - Mês Anterior"), porDia(FVendasAnterior), CorCiano));

    FGraficoPie->LimparSeries();
    // Entries and outflows are two series of a single value under the same label, not two slices
    // of one series.
    FGraficoPie->AdicionarSerie(Serie(QStringLiteral("Entrada"), {{QStringLiteral("TOTAL"), FDadosCaixa.Entrada.toDouble()}}, CorAzul));
    FGraficoPie->AdicionarSerie(Serie(QStringLiteral("Saída"), {{QStringLiteral("TOTAL"), FDadosCaixa.Saida.toDouble()}}, CorCiano));

    FFormaPagamento->LimparSeries();
    // The module has already sorted the kinds by value and dropped those without a positive
    // amount, so the list goes in as it is; it is empty without the sales right.
    FFormaPagamento->AdicionarSerie(Serie(QString(), FDadosFormas));

    FMaisVendidos->LimparSeries();
    FMaisVendidos->AdicionarSerie(Serie(QStringLiteral("10 Produtos mais Vendidos"), FDadosMaisVendidos));
}

} // namespace tolv::operations
