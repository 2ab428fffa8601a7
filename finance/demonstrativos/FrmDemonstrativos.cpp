/*
 * Shows a company's sales analysis and income statement in one tab, taking its figures from
 * TDemonstrativos. Each button ends up in AtualizarDemonstrativo, which checks the period, blocks
 * a second refresh while one runs and hands over to the loader of the chosen statement. The
 * loaders work in steps run by Etapa, which reports a failure and lets the next step go on. The
 * constructor must have built the charts and FormCreate must have filled the company list before
 * FormShow picks the company and the default period and loads the first figures. The period
 * governs the cards and the statement, while the charts follow the reference date.
 */
#include "finance/demonstrativos/FrmDemonstrativos.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/db/Rows.h"
#include "platform/ui/CaixaPainel.h"
#include "platform/ui/Grafico.h"
#include "platform/ui/PaginaGrade.h"
#include "ui_FrmDemonstrativos.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tolv::finance {

using app::TSistemaMensagens;

namespace {

const QColor CorTitulo = ui::CorDeTexto(QStringLiteral("#495057"));

// The title and legend every chart of the page has: the title shown on top in #495057, 25px,
// padded by 10; the legend at the bottom.
void Configurar(ui::TGrafico* AGrafico, ui::TTipoGrafico ATipo, const QString& ATitulo)
{
    AGrafico->setTipo(ATipo);
    // The title is replaced as a whole, so its text, place, padding, size and colour have to be
    // given together here.
    AGrafico->Titulo() = ui::TTituloGrafico{ATitulo, true, ui::TPosicaoGrafico::Topo, 10, 25, CorTitulo};
    AGrafico->Legenda() = ui::TLegendaGrafico{true, ui::TPosicaoGrafico::Base};
    AGrafico->setFormatoValor(ui::TFormatoValor::Moeda);
    AGrafico->setAltura(95);
    AGrafico->setMinimumHeight(300);
}

// A chart in a white box of the page.
ui::TCaixaPainel* Caixa(ui::TGrafico* AGrafico)
{
    // Adding the chart to the layout makes the box its parent, so the box deletes it with itself;
    // g1 and g2 only point to charts they do not own.
    auto* caixa = new ui::TCaixaPainel({QStringLiteral("box2"), QStringLiteral("graphic")});
    auto* encaixe = new QVBoxLayout(caixa);
    encaixe->setContentsMargins(0, 0, 0, 0);
    encaixe->addWidget(AGrafico);
    return caixa;
}

// Rebuilds a three-column grid from scratch; an empty list leaves just the headings, which is how
// the constructor prepares both grids.
void PreencherGrade(QTableWidget* AGrade, const QStringList& ATitulos, const QList<TLinhaDRE>& ALinhas)
{
    // clear() drops the headings along with the items, so the titles come in on every call. The
    // column count must be set before the labels, and the row count before the items, because the
    // table ignores what falls outside its current size.
    AGrade->clear();
    AGrade->setColumnCount(3);
    AGrade->setHorizontalHeaderLabels(ATitulos);
    AGrade->setRowCount(int(ALinhas.size()));
    for (int i = 0; i < ALinhas.size(); ++i) {
        const TLinhaDRE& l = ALinhas[i];
        auto* codigo = new QTableWidgetItem(QString::number(l.Codigo));
        codigo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The value comes as a double, so it becomes Currency and is rounded to two places before
        // it is formatted. The table takes ownership of the items set below.
        auto* valor = new QTableWidgetItem(core::Currency::fromDouble(l.Valor).rounded(2).formatBR(2));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AGrade->setItem(i, 0, codigo);
        AGrade->setItem(i, 1, new QTableWidgetItem(l.Descricao));
        AGrade->setItem(i, 2, valor);
    }
    AGrade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    AGrade->verticalHeader()->setVisible(false);
}

} // namespace

// Copies the widgets made by setupUi into the public pointers, which therefore have to be assigned
// before any other method runs. The grids, charts and cards are given their empty state here,
// without touching the database: the cards show the zeros of a default FCartoes.
TFrmDemonstrativos::TFrmDemonstrativos(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmDemonstrativos>())
{
    setObjectName(QStringLiteral("FrmDemonstrativos"));
    FUi->setupUi(this);
    cbxEmpresa = FUi->cbxEmpresa;
    dtpDataInicial = FUi->dtpDataInicial;
    dtpDataFinal = FUi->dtpDataFinal;
    btnAtualizar = FUi->btnAtualizar;
    btnAnaliseVendas = FUi->btnAnaliseVendas;
    btnDRE = FUi->btnDRE;
    btnDFC = FUi->btnDFC;
    pgcDemonstrativos = FUi->pgcDemonstrativos;
    lblVendasLiquidas = FUi->lblVendasLiquidas;
    lblLucroBruto = FUi->lblLucroBruto;
    lblMediaDiaria = FUi->lblMediaDiaria;
    lblClientesAtendidos = FUi->lblClientesAtendidos;
    lblTicketMedio = FUi->lblTicketMedio;
    grdDRE = FUi->grdDRE;
    lblDRESemLinha = FUi->lblDRESemLinha;
    lblDRESemLinha->hide();
    grdDREContas = FUi->grdDREContas;
    PreencherGrade(grdDRE, {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor")}, {});
    PreencherGrade(grdDREContas, {QStringLiteral("DRE"), QStringLiteral("Conta"), QStringLiteral("Valor")}, {});
    MontarGraficos();
    MostrarCartoes();

    connect(btnAnaliseVendas, &QPushButton::clicked, this, &TFrmDemonstrativos::btnAnaliseVendasClick);
    connect(btnDRE, &QPushButton::clicked, this, &TFrmDemonstrativos::btnDREClick);
    connect(btnAtualizar, &QPushButton::clicked, this, &TFrmDemonstrativos::btnAtualizarClick);
    connect(FUi->btnSair, &QPushButton::clicked, this, &TFrmDemonstrativos::Sair);
    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmDemonstrativos"));
}

// Defined here, where ui_FrmDemonstrativos.h is included, because the unique_ptr needs the
// complete Ui type to delete it and the header only declares that type.
TFrmDemonstrativos::~TFrmDemonstrativos() = default;

// Must run after setupUi, since the page goes into its scroll area, and before Ultimos12Meses,
// which uses g1 and g2 without a null check. The scroll area takes ownership of the page. Each
// chart gets a line of its own, as wide as all the columns of the page.
void TFrmDemonstrativos::MontarGraficos()
{
    Pagina = new ui::TPaginaGrade;
    Pagina->setObjectName(QStringLiteral("PaginaGraficos"));
    FUi->scrGraficos->setWidget(Pagina);
    g1 = new ui::TGrafico;
    g1->setObjectName(QStringLiteral("g1"));
    Configurar(g1, ui::TTipoGrafico::Linha, QStringLiteral("Faturamento dos Últimos 12 Meses"));
    g2 = new ui::TGrafico;
    g2->setObjectName(QStringLiteral("g2"));
    Configurar(g2, ui::TTipoGrafico::BarraVertical, QStringLiteral("Compra e Venda dos Últimos 12 Meses"));
    Pagina->NovaLinha();
    Pagina->AdicionarCelula(Caixa(g1), ui::TPaginaGrade::Colunas);
    Pagina->PularLinhas(1);
    Pagina->NovaLinha();
    Pagina->AdicionarCelula(Caixa(g2), ui::TPaginaGrade::Colunas);
}

// Without a set date, today is read on every call, so a tab left open past midnight moves the
// twelve months at its next refresh while the period fields keep their dates.
QDate TFrmDemonstrativos::DataReferencia() const
{
    return FDataReferencia.isValid() ? FDataReferencia : QDate::currentDate();
}

// Reads the ID stored with the selected item, not its position. With nothing selected the data is
// an invalid QVariant and the result is 0.
int TFrmDemonstrativos::Empresa() const
{
    return cbxEmpresa->currentData().toInt();
}

// Catches what derives from std::exception, logs it and shows it with the step's name; anything
// else passes through. The callers ignore the result, so steps called one after another are
// independent of each other.
bool TFrmDemonstrativos::Etapa(const QString& AEtapa, const std::function<void()>& ATrabalho)
{
    try {
        ATrabalho();
        return true;
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("Demonstrativos ") + AEtapa);
        TSistemaMensagens::Erro(
            QStringLiteral("Erro nos demonstrativos (%1): %2").arg(AEtapa, core::messageOf(erro)));
        return false;
    }
}

void TFrmDemonstrativos::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    Etapa(QStringLiteral("FormCreate"), [this] {
        FIsLoading = false;
        pgcDemonstrativos->setCurrentIndex(int(TTipoDemonstrativo::tdAnaliseVendas));
        CarregarEmpresas();
    });
}

// The ID goes in as an int because FormShow looks the company up by an int and Empresa() reads it
// back as one. The COALESCE around the city keeps a company without one from losing its label,
// since joining text with NULL gives NULL in SQL.
void TFrmDemonstrativos::CarregarEmpresas()
{
    cbxEmpresa->clear();
    const QList<db::Row> empresas = db::readRows(
        app::dmConexao().DBConexao(),
        QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS ID, '(' || EMPRESA || ') ' || TRIM(EMP_NOME) || ' (' || "
                       "TRIM(COALESCE(EMP_CIDADE, '')) || ')' AS DADOS FROM VIEW_EMPRESA ORDER BY EMPRESA"));
    for (const db::Row& r : empresas)
        cbxEmpresa->addItem(r.value(QStringLiteral("DADOS")).toString(), r.value(QStringLiteral("ID")).toInt());
}

// The company and the period are set at the first showing only: coming back to the tab keeps
// what the user chose.
void TFrmDemonstrativos::FormShow()
{
    if (FMostrado)
        return;
    // Set before the work, so a first showing that fails is not repeated at the next one.
    FMostrado = true;
    Etapa(QStringLiteral("FormShow"), [this] {
        const int atual = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
        // findData gives -1 when the session's company is not in the list; the box then has no
        // selection and Empresa() returns 0.
        cbxEmpresa->setCurrentIndex(cbxEmpresa->findData(atual));
        const QDate hoje = DataReferencia();
        // From the first of the month to the reference day: a reference of 17/03/2026 gives
        // 01/03/2026 to 17/03/2026.
        dtpDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
        dtpDataFinal->setDate(hoje);
        AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas);
    });
}

void TFrmDemonstrativos::AtualizarDemonstrativo(TTipoDemonstrativo ATipo)
{
    // The two early returns come before the button, the cursor and the flag are changed, so they
    // have nothing to restore.
    if (FIsLoading)
        return;
    const QDate inicio = dtpDataInicial->date();
    const QDate fim = dtpDataFinal->date();
    if (!TDemonstrativos::PeriodoValido(inicio, fim)) {
        TSistemaMensagens::Avisar(QStringLiteral("Período inválido. Verifique as datas informadas."));
        return;
    }
    FIsLoading = true;
    btnAtualizar->setEnabled(false);
    btnAtualizar->setText(QStringLiteral("Carregando..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor undoes the busy state on a normal return and when an exception leaves the
    // method alike. Override cursors are stacked in Qt, so the one set above needs exactly one
    // restore. Being local to a member function, the struct may reach the private FIsLoading.
    struct TFim
    {
        TFrmDemonstrativos* Tela;
        ~TFim()
        {
            QApplication::restoreOverrideCursor();
            Tela->btnAtualizar->setText(QStringLiteral("Atualizar"));
            Tela->btnAtualizar->setEnabled(true);
            Tela->FIsLoading = false;
        }
    } fim_{this};
    switch (ATipo) {
    case TTipoDemonstrativo::tdAnaliseVendas: AtualizarAnaliseVendas(inicio, fim); break;
    case TTipoDemonstrativo::tdDRE: AtualizarDRE(inicio, fim); break;
    case TTipoDemonstrativo::tdHistorico: break;
    }
}

// The cards use the period received; the charts do not, so changing only the dates leaves their
// twelve months as they were. FCartoes is assigned once the query has returned, so if it fails the
// labels and Cartoes() keep the previous figures.
void TFrmDemonstrativos::AtualizarAnaliseVendas(const QDate& AInicio, const QDate& AFim)
{
    Etapa(QStringLiteral("QryVendasBeforeOpen"), [&] {
        FCartoes = TDemonstrativos(app::dmConexao().DBConexao()).Cartoes(Empresa(), AInicio, AFim);
        MostrarCartoes();
    });
    Etapa(QStringLiteral("Ultimos12Meses"), [this] { Ultimos12Meses(); });
}

void TFrmDemonstrativos::MostrarCartoes()
{
    lblVendasLiquidas->setText(FCartoes.TotalNF.formatBR(2));
    lblLucroBruto->setText(FCartoes.LucroBruto.formatBR(2));
    lblMediaDiaria->setText(FCartoes.MediaDiaria.formatBR(2));
    lblClientesAtendidos->setText(QString::number(FCartoes.QtdClientes));
    lblTicketMedio->setText(FCartoes.TicketMedio.formatBR(2));
}

// The series are read before the charts are cleared, so a failed query leaves the old charts in
// place.
void TFrmDemonstrativos::Ultimos12Meses()
{
    const TSeriesDemonstrativo series =
        TDemonstrativos(app::dmConexao().DBConexao()).UltimosDozeMeses(Empresa(), DataReferencia());
    auto serie = [](const QString& ANome, const QString& ACor) {
        const QColor cor = ui::CorDeTexto(ACor);
        return ui::TSerieGrafico{ANome, {}, {}, cor, cor};
    };
    ui::TSerieGrafico faturamento = serie(QStringLiteral("Faturamento"), QStringLiteral("82,115,233"));
    for (const TMesDemonstrativo& m : series.Faturamento) {
        faturamento.Rotulos << m.MesAno;
        faturamento.Valores << m.Total.toDouble();
    }
    ui::TSerieGrafico vendas = serie(QStringLiteral("Vendas"), QStringLiteral("75,192,92"));
    ui::TSerieGrafico compras = serie(QStringLiteral("Compras"), QStringLiteral("255,99,132"));
    // Both series take a point from the same month, which keeps their labels and values aligned. A
    // month with sales of 500 and no purchases adds 500 to one and 0 to the other.
    for (const TMesDemonstrativo& m : series.CompraVenda) {
        vendas.Rotulos << m.MesAno;
        vendas.Valores << m.Vendas.toDouble();
        compras.Rotulos << m.MesAno;
        compras.Valores << m.Compras.toDouble();
    }
    g1->LimparSeries();
    g1->AdicionarSerie(faturamento);
    g2->LimparSeries();
    g2->AdicionarSerie(vendas);
    g2->AdicionarSerie(compras);
}

// The query runs while the arguments are evaluated, before PreencherGrade clears the grid, so a
// failed read keeps the old rows. The sums per account are a separate step and load even when the
// statement's rows fail.
void TFrmDemonstrativos::AtualizarDRE(const QDate& AInicio, const QDate& AFim)
{
    const TDemonstrativos demonstrativos(app::dmConexao().DBConexao());
    Etapa(QStringLiteral("AtualizaGridDRE"), [&] {
        PreencherGrade(grdDRE, {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor")},
                       demonstrativos.LinhasDRE(Empresa(), AInicio, AFim));
        const QString aviso = TDemonstrativos::AvisoVendasSemLinhaDRE(demonstrativos.VendasSemLinhaDRE(Empresa(), AInicio, AFim));
        lblDRESemLinha->setText(aviso);
        lblDRESemLinha->setVisible(!aviso.isEmpty());
    });
    Etapa(QStringLiteral("QryDRE02BeforeOpen"), [&] {
        PreencherGrade(grdDREContas, {QStringLiteral("DRE"), QStringLiteral("Conta"), QStringLiteral("Valor")},
                       demonstrativos.DREPorConta(Empresa(), AInicio, AFim));
    });
}

// An invalid period makes the refresh return normally after its warning, so the page still
// changes.
void TFrmDemonstrativos::btnAnaliseVendasClick()
{
    Etapa(QStringLiteral("btnAnaliseVendasClick"), [this] {
        AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas);
        pgcDemonstrativos->setCurrentIndex(int(TTipoDemonstrativo::tdAnaliseVendas));
    });
}

void TFrmDemonstrativos::btnDREClick()
{
    Etapa(QStringLiteral("btnDREClick"), [this] {
        pgcDemonstrativos->setCurrentIndex(int(TTipoDemonstrativo::tdDRE));
        AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE);
    });
}

// The focus moves before the dates are read, so a date editor that had it ends its edit first. A
// page other than the income statement refreshes the sales analysis.
void TFrmDemonstrativos::btnAtualizarClick()
{
    Etapa(QStringLiteral("btnAtualizarClick"), [this] {
        cbxEmpresa->setFocus();
        AtualizarDemonstrativo(pgcDemonstrativos->currentIndex() == int(TTipoDemonstrativo::tdDRE)
                                   ? TTipoDemonstrativo::tdDRE
                                   : TTipoDemonstrativo::tdAnaliseVendas);
    });
}

} // namespace tolv::finance
