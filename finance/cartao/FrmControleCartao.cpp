/*
 * Runs the card screen: two lists filled by one query, told apart by its QUITADO parameter, and
 * the buttons that credit or reverse instalments. The grid's row selection is the single record of
 * which rows are ticked: the painter draws the boxes from it, the clicks change it, and the sums
 * and codes for a batch are read back from it. A button checks its right, runs its work inside
 * Comando, opens a dialog or asks a question, and reloads both lists after a completed write. The
 * crediting and reversing themselves are left to TBaixaCartao and to the single-instalment dialog.
 */
#include "finance/cartao/FrmControleCartao.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/cartao/BaixaCartao.h"
#include "finance/cartao/FrmBaixarCartao.h"
#include "finance/cartao/FrmBaixarCartaoLote.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"
#include "ui_FrmControleCartao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

namespace {

// The shared cell painter, with the first column drawn as a 13 by 13 check box in the middle of
// the cell, ticked on the selected rows.
class TPintorMarcaCartao : public ui::DesenharCelulaGrid
{
public:
    using ui::DesenharCelulaGrid::DesenharCelulaGrid;

    // The tick is read from the view's selection state and not from the MARCA field, so a change
    // of selection is all it takes to change a box; no data is written.
    void paint(QPainter* APintor, const QStyleOptionViewItem& AOpcao, const QModelIndex& AIndice) const override
    {
        if (AIndice.column() != 0) {
            ui::DesenharCelulaGrid::paint(APintor, AOpcao, AIndice);
            return;
        }
        const bool marcada = AOpcao.state & QStyle::State_Selected;
        APintor->fillRect(AOpcao.rect, marcada ? FundoSelecionado : Fundo);
        QStyleOptionButton caixa;
        // center() lies 6 pixels inside a 13 pixel box, so the box is centred by stepping back 6.
        // In a cell spanning x 0 to 23 the centre is 11 and the box covers 5 to 17.
        caixa.rect = QRect(AOpcao.rect.center().x() - 6, AOpcao.rect.center().y() - 6, 13, 13);
        caixa.state = QStyle::State_Enabled | (marcada ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, APintor);
    }
};

// Shared by both lists, which differ just in the QUITADO value bound by AtualizarListas. MARCA
// gives the grid a first column to draw the box in. The columns named in the constructor and the
// fields read by name, such as CODIGO and LOTE_DOCUMENTO, must stay available from the view.
const char* const SqlParcelas = "SELECT CAST('' AS VARCHAR(1)) AS MARCA, V.* FROM VIEW_FIN_CARTAO V WHERE V.EMPRESA = "
                                ":EMPRESA AND V.QUITADO = :QUITADO AND V.ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') "
                                "ORDER BY V.VENCIMENTO DESC";

} // namespace

TFrmControleCartao::TFrmControleCartao(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmControleCartao>())
{
    setObjectName(QStringLiteral("FrmControleCartao"));
    // The widgets exist from this call on; the pointers copied below refer to widgets owned by the
    // form's widget tree, so they are not deleted here.
    FUi->setupUi(this);
    pgcCartao = FUi->pgcCartao;
    grdCartao = FUi->grdCartao;
    grdHistorico = FUi->grdHistorico;
    btnBaixar = FUi->btnBaixar;
    btnEstornar = FUi->btnEstornar;
    // The SQL is set once. Its parameters are bound at each refresh, so neither list has rows
    // until AtualizarListas has run.
    for (ui::DataSet* d : {&QryCartao, &QryHistorico}) {
        d->setTransaction(app::dmConexao().FDTransacao());
        d->setSql(QString::fromUtf8(SqlParcelas));
    }
    // MARCA must stay the first column: the painter, the header click and eventFilter recognise
    // the box column by the number 0, not by its name.
    grdCartao->setColumns(QryCartao, {{"MARCA", "☑"}, {"NOTAFISCAL", "Nota Nº"}, {"DATA_EMISSAO", "Data Venda"},
                                      {"DOCUMENTO", "Número"}, {"CARTAO_NSU", "NSU"}, {"BANDEIRA_NOME", "Bandeira"},
                                      {"ESPECIE", "Tipo"}, {"HISTORICO", "Histórico"}, {"VENCIMENTO", "Vencimento"},
                                      {"DESPESAS_CARTAO_VALOR", "Tarifa"}, {"VALOR_ORIGINAL", "Total"}});
    // A view does not take ownership of its delegate, so the grid is also passed as parent and
    // deletes it.
    grdCartao->setItemDelegate(new TPintorMarcaCartao(grdCartao));
    // Several rows have to be selectable at once, since two or more selected rows are what turns
    // "Baixar" into a batch.
    grdCartao->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The header's box ticks every row, or clears them all when every row is ticked.
    connect(grdCartao->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int AColuna) {
        if (AColuna == 0)
            MarcarTodas();
    });
    grdHistorico->setColumns(QryHistorico,
                             {{"NOTAFISCAL", "Nota Nº"}, {"DATA_EMISSAO", "Data Venda"}, {"DOCUMENTO", "Número"},
                              {"CARTAO_NSU", "NSU"}, {"BANDEIRA_NOME", "Bandeira"}, {"CARTAO_TIPO", "Tipo"},
                              {"HISTORICO", "Histórico"}, {"VENCIMENTO", "Vencimento"},
                              {"DESPESAS_CARTAO_VALOR", "Tarifa"}, {"DATA_PAGAMENTO", "Recebimento"},
                              {"VALOR_PAGO", "Valor Recebido"}});

    connect(FUi->btnCartao, &QPushButton::clicked, this, &TFrmControleCartao::btnCartaoClick);
    connect(FUi->btnHistorico, &QPushButton::clicked, this, &TFrmControleCartao::btnHistoricoClick);
    connect(btnBaixar, &QPushButton::clicked, this, &TFrmControleCartao::btnBaixarClick);
    connect(btnEstornar, &QPushButton::clicked, this, &TFrmControleCartao::btnEstornarClick);
    connect(FUi->btnSair, &QPushButton::clicked, this, &TFrmControleCartao::Sair);
    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmControleCartao"));
    // These rights govern the buttons. The click handlers ask for the same names again through
    // ExigirPermissao, so a right renamed here must be renamed there too.
    PermissaoDoControle(btnBaixar, QStringLiteral("ALTERAR"));
    PermissaoDoControle(btnEstornar, QStringLiteral("EXCLUIR"));
}

// Defined here, where ui_FrmControleCartao.h makes the Ui class complete. The header just declares
// that class, and unique_ptr cannot delete an incomplete type.
TFrmControleCartao::~TFrmControleCartao() = default;

void TFrmControleCartao::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    pgcCartao->setCurrentIndex(0);
    // The first load goes through Comando, so a failing query is logged and shown instead of
    // escaping from the form's creation.
    Comando(QStringLiteral("FormCreate"), [this] { AtualizarListas(); });
}

// Reloads both lists together, because crediting or reversing moves an instalment from one to the
// other. The company is read from the session at each call.
void TFrmControleCartao::AtualizarListas()
{
    const int empresa = TContextoCaixa::DaSessao().Empresa;
    for (auto [d, quitado] : {std::pair{&QryCartao, "NAO"}, std::pair{&QryHistorico, "SIM"}}) {
        // The list is closed before its parameters change and then reopened, so the rows come from
        // the new values: "NAO" fills the open instalments, "SIM" the credited ones.
        d->close();
        d->setParam(QStringLiteral("EMPRESA"), empresa);
        d->setParam(QStringLiteral("QUITADO"), QString::fromLatin1(quitado));
        d->open();
        app::TUtilitarios::FormataCampo(d);
    }
}

// The selection yields row numbers, which are turned into CODIGO values. With nothing selected the
// result is empty, which btnBaixarClick takes as a request for the current record.
QList<int> TFrmControleCartao::CodigosSelecionados() const
{
    QList<int> linhas;
    for (const QModelIndex& i : grdCartao->selectionModel()->selectedRows())
        linhas << i.row();
    // selectedRows makes no promise about order. Rows ticked as 7, 2, 5 are sorted to 2, 5, 7, so
    // the codes follow the list from top to bottom.
    std::sort(linhas.begin(), linhas.end());
    QList<int> codigos;
    const int coluna = QryCartao.fieldIndex(QStringLiteral("CODIGO"));
    for (int linha : linhas)
        codigos << QryCartao.value(linha, coluna).toInt();
    return codigos;
}

// Collects the gross amount and fee of each selected row and leaves the totals to
// TBaixaCartao::Somar, so the figures offered in the batch dialog follow that class's rules. The
// amounts become Currency before they are added, which keeps the summing out of floating point.
TSelecaoCartao TFrmControleCartao::SomarSelecao() const
{
    QList<TParcelaCartao> parcelas;
    const int valor = QryCartao.fieldIndex(QStringLiteral("VALOR_ORIGINAL"));
    const int tarifa = QryCartao.fieldIndex(QStringLiteral("DESPESAS_CARTAO_VALOR"));
    for (const QModelIndex& i : grdCartao->selectionModel()->selectedRows()) {
        TParcelaCartao p;
        p.Valor = Currency::fromDouble(QryCartao.value(i.row(), valor).toDouble());
        p.Tarifa = Currency::fromDouble(QryCartao.value(i.row(), tarifa).toDouble());
        parcelas << p;
    }
    return TBaixaCartao::Somar(parcelas);
}

void TFrmControleCartao::MarcarLinha(int ALinha)
{
    const QModelIndex indice = grdCartao->model()->index(ALinha, 0);
    // A row number outside the list, or an empty list, gives an invalid index and changes nothing.
    if (!indice.isValid())
        return;
    QItemSelectionModel* selecao = grdCartao->selectionModel();
    // Toggle flips this row and leaves the other ticks alone; Rows extends it to the whole line,
    // which selectedRows needs, as it reports just the rows selected in full.
    selecao->select(indice, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    // Moves the current cell to the clicked row. NoUpdate is essential: without it the move could
    // replace the selection just made.
    selecao->setCurrentIndex(indice, QItemSelectionModel::NoUpdate);
}

void TFrmControleCartao::MarcarTodas()
{
    const int linhas = grdCartao->model()->rowCount();
    // With 5 rows and 4 ticked, the fifth is ticked as well; with 5 of 5 ticked, all are cleared.
    // The test for more than zero keeps an empty list, where 0 equals 0, from counting as fully
    // ticked.
    if (linhas > 0 && grdCartao->selectionModel()->selectedRows().size() == linhas)
        grdCartao->clearSelection();
    else
        grdCartao->selectAll();
}

bool TFrmControleCartao::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // A click on a row's box ticks or unticks that row alone, keeping the others.
    // Its release is the box's too, so the grid never turns it into a single choice.
    const QEvent::Type tipo = AEvento->type();
    // grdCartao is null until the constructor assigns it, so the pointer is tested before its
    // viewport is asked for. The three event types listed are mouse events, which is what makes
    // the cast below valid.
    if (grdCartao && AObjeto == grdCartao->viewport()
        && (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick
            || tipo == QEvent::MouseButtonRelease)) {
        auto* clique = static_cast<QMouseEvent*>(AEvento);
        const QModelIndex indice = grdCartao->indexAt(clique->position().toPoint());
        if (clique->button() == Qt::LeftButton && indice.isValid() && indice.column() == 0) {
            // Qt sends the second press of a quick pair as a double click. Toggling on both means
            // two fast clicks tick and untick the row, as two slow ones do; the release toggles
            // nothing.
            if (tipo != QEvent::MouseButtonRelease)
                MarcarLinha(indice.row());
            // Returning true ends the event here. Passed on, a plain click would make the grid
            // select this row alone and drop the other ticks.
            return true;
        }
    }
    return app::TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmControleCartao::btnCartaoClick()
{
    pgcCartao->setCurrentIndex(0);
}

void TFrmControleCartao::btnHistoricoClick()
{
    pgcCartao->setCurrentIndex(1);
}

// The number of ticked rows picks the path: two or more go to BaixarLote, exactly one opens the
// dialog for that row, and none opens it for the current record of QryCartao. With rows 3 and 8
// ticked a batch starts, whichever row is current.
void TFrmControleCartao::btnBaixarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Comando(QStringLiteral("Baixar"), [this] {
        if (!QryCartao.isOpen() || QryCartao.isEmpty())
            return;
        const QList<int> marcadas = CodigosSelecionados();
        if (marcadas.size() >= 2) {
            BaixarLote();
            return;
        }
        TFrmBaixarCartao frm(this);
        try {
            frm.Abrir(marcadas.size() == 1 ? marcadas.first() : QryCartao.value(QStringLiteral("CODIGO")).toInt(), false);
        } catch (const std::exception& e) {
            // A failure to load the instalment is handled here, with its own title and log entry,
            // and the dialog is not shown. Errors after this point reach Comando.
            RegistrarErro(QStringLiteral("AbrirBaixa"), TSistemaMensagens::TextoDoErro(e));
            TSistemaMensagens::Informar(TSistemaMensagens::TextoDoErro(e), QStringLiteral("Erro ao abrir formulário de baixa"));
            return;
        }
        if (frm.Parcela().Codigo <= 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Registro não encontrado!"));
            return;
        }
        // The dialog's result is not examined; the lists are reloaded however it was closed.
        ui::presenter().execDialog(frm);
        AtualizarListas();
    });
}

// Credits the selected rows as one batch: sums first, then the dialog for date, account and bank
// amount, then the write. Cancelling returns with the selection intact, so the user can adjust it
// and try again.
void TFrmControleCartao::BaixarLote()
{
    const TBaixaCartao servico(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao());
    const TSelecaoCartao selecao = SomarSelecao();
    if (selecao.Quantidade == 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    TFrmBaixarCartaoLote frm(this);
    frm.Definir(selecao, servico.Contas());
    if (ui::presenter().execDialog(frm) != QDialog::Accepted)
        return;
    TLoteCartao lote;
    try {
        // The list is not reloaded by this method between SomarSelecao and here, so the codes sent
        // belong to the rows whose sums were confirmed. A refresh added in between would break
        // that match.
        lote = servico.BaixarLote(CodigosSelecionados(), frm.DataPagamento(), frm.Conta(), frm.ValorBanco(),
                                  QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("BaixarLote"), TSistemaMensagens::TextoDoErro(e));
        TSistemaMensagens::Informar(TSistemaMensagens::TextoDoErro(e), QStringLiteral("Erro ao baixar em lote"));
        // Reloaded after a failure too, so the screen shows what the database holds and not what
        // was attempted.
        AtualizarListas();
        return;
    }
    // The first arg fills %1; the four-argument call then fills %2 to %5 in one pass, so inserted
    // text is not searched again for markers. The sums are those confirmed in the dialog, while
    // the closing text about the difference comes from the batch returned by the service.
    TSistemaMensagens::Informar(QStringLiteral("Baixa em lote realizada com sucesso!\r\nRegistros baixados: %1\r\nValor "
                                               "Bruto: %2\r\nTotal Taxas: %3\r\nValor Líquido: %4\r\nValor Banco: %5")
                                    .arg(selecao.Quantidade)
                                    .arg(selecao.Bruto.formatBR(2), selecao.Taxas.formatBR(2),
                                         selecao.Liquido.formatBR(2), frm.ValorBanco().formatBR(2))
                                + TBaixaCartao::TextoDiferencaLote(lote));
    // The ticks belong to the rows just credited, so they are dropped before the reload replaces
    // the list.
    grdCartao->clearSelection();
    AtualizarListas();
}

// A credited row that carries a LOTE_DOCUMENTO is reversed with its whole batch. Any other row
// opens the single dialog with true as second argument, where crediting passes false.
void TFrmControleCartao::btnEstornarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    Comando(QStringLiteral("Estornar"), [this] {
        if (!QryHistorico.isOpen() || QryHistorico.isEmpty())
            return;
        // Trimmed so that a field holding just blanks counts as no batch.
        const QString lote = QryHistorico.value(QStringLiteral("LOTE_DOCUMENTO")).toString().trimmed();
        if (!lote.isEmpty()) {
            EstornarLote(lote);
            return;
        }
        TFrmBaixarCartao frm(this);
        frm.Abrir(QryHistorico.value(QStringLiteral("CODIGO")).toInt(), true);
        ui::presenter().execDialog(frm);
        AtualizarListas();
    });
}

// The batch is read first to word the question, and nothing is reversed until the user agrees. The
// final message uses the result of the reversal itself, not the earlier reading.
void TFrmControleCartao::EstornarLote(const QString& ALote)
{
    const TBaixaCartao servico(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao());
    try {
        const TLoteCartao lote = servico.LerLote(ALote);
        if (!TSistemaMensagens::Confirmar(TBaixaCartao::PerguntaEstornoLote(lote), QStringLiteral("Estorno em Lote")))
            return;
        const TLoteCartao feito = servico.EstornarLote(ALote);
        TSistemaMensagens::Informar(
            QStringLiteral("Estorno em lote realizado com sucesso!\r\nRegistros estornados: %1\r\nValor removido do banco: %2")
                .arg(feito.Quantidade)
                .arg(feito.Valor.formatBR(2)));
    } catch (const TRecusaCartao& e) {
        // A refusal by the card rules is a message for the user: it gets no log entry here and the
        // lists stay as they are. Other exceptions are logged and then fall through to the reload
        // below.
        TSistemaMensagens::Avisar(e.message());
        return;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("EstornarLote"), TSistemaMensagens::TextoDoErro(e));
        TSistemaMensagens::Informar(TSistemaMensagens::TextoDoErro(e), QStringLiteral("Erro ao estornar lote"));
    }
    AtualizarListas();
}

// Runs an action and turns its exceptions into a log entry under AAcao and a message. Qt does not
// support exceptions leaving a slot, so handlers that reach the database do their work through
// this. The work runs before the call returns, so the lambdas may capture this.
void TFrmControleCartao::Comando(const QString& AAcao, const std::function<void()>& ATrabalho)
{
    try {
        ATrabalho();
    } catch (const std::exception& erro) {
        RegistrarErro(AAcao, TSistemaMensagens::TextoDoErro(erro));
        TSistemaMensagens::TratarErro(erro, windowTitle());
    }
}

app::TfrmUniversal::TAcaoTecla TFrmControleCartao::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The modifiers must be exactly Ctrl, and the first page must be showing; on the history page
    // the key goes to the base class, so a hidden list is not selected.
    if (ATecla == Qt::Key_A && AModificadores == Qt::ControlModifier && pgcCartao->currentIndex() == 0)
        return [this] { grdCartao->selectAll(); };
    // The keypad flag is masked out, so it does not stop Escape from closing; with Shift, Ctrl or
    // Alt held the key goes to the base class.
    if (ATecla == Qt::Key_Escape && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier)
        return [this] { Sair(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

void TFrmControleCartao::closeEvent(QCloseEvent* AEvento)
{
    // Both lists are closed before the base class handles the event, so neither keeps a query open
    // after the tab closes.
    QryCartao.close();
    QryHistorico.close();
    app::TfrmUniversal::closeEvent(AEvento);
}

} // namespace tolv::finance
