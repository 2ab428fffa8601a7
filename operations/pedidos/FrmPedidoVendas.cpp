/*
 * Lists one company's sales orders and starts the work done on them. The filter widgets are
 * gathered into a TFiltroPedidos, TListaPedidos turns it and the sort order into SQL, and the rows
 * read go into FLinhas, from which the grid is redrawn. Grid row r stands for FLinhas[r], so the
 * selection is resolved by index and a row pointer lasts only until the next successful load.
 * Changing and cancelling check the right, then the listed status, then whether a document holds
 * the order, and afterwards the list is loaded again.
 */
#include "operations/pedidos/FrmPedidoVendas.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "operations/pedidos/FrmCadPedidoVenda.h"
#include "operations/pedidos/PedidoVenda.h"
#include "operations/pedidos/RelatorioPedido.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/CelulaLeitura.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"
#include "ui_FrmPedidoVendas.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>

namespace tolv::operations {

namespace {

// A box of the list, headed by it.
void Aviso(const QWidget* ATela, const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Information, ATela->windowTitle(), ATexto);
}

} // namespace

// The tabs and dates are set before any signal is connected, since QTabBar emits currentChanged
// for its first tab and would start a load too early. The first load waits for FormShow. The four
// columns must exist before AjustarBusca writes their titles.
TFrmPedidoVendas::TFrmPedidoVendas(QWidget* parent) : app::TfrmUniversal(parent), FUi(std::make_unique<Ui::FrmPedidoVendas>())
{
    FUi->setupUi(this);
    // Taken once: the list stays on this company even if the session later moves to another.
    FEmpresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    FUi->edtEmpresa->setText(app::SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL);
    // The order of the tabs matters, because Carregar casts the tab index straight to TAbaPedidos.
    for (const char* aba : {"Aberto", "Faturado", "Cancelado"})
        FUi->tabStatus->addTab(QString::fromLatin1(aba));
    // The period runs from the first of the month to today: opened on 17 May, it lists 1 to 17
    // May.
    const QDate hoje = QDate::currentDate();
    FUi->edtInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    FUi->edtFim->setDate(hoje);

    auto* grade = FUi->grdPedidos;
    grade->setColumnCount(4);
    grade->setItemDelegate(new ui::DesenharCelulaGrid(grade));
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionsClickable(true);
    AjustarBusca();

    connect(FUi->btnNovo, &QPushButton::clicked, this, &TFrmPedidoVendas::btnNovoClick);
    connect(FUi->btnAlterar, &QPushButton::clicked, this, &TFrmPedidoVendas::btnAlterarClick);
    connect(FUi->btnCancelar, &QPushButton::clicked, this, &TFrmPedidoVendas::btnCancelarClick);
    connect(FUi->btnAtualizar, &QPushButton::clicked, this, &TFrmPedidoVendas::btnAtualizarClick);
    connect(FUi->btnVisualizar, &QPushButton::clicked, this, &TFrmPedidoVendas::btnVisualizarClick);
    connect(FUi->btnImprimir, &QPushButton::clicked, this, &TFrmPedidoVendas::btnImprimirClick);
    connect(FUi->btnSair, &QPushButton::clicked, this, &TFrmPedidoVendas::Sair);
    connect(FUi->btnFiltrar, &QPushButton::clicked, this, &TFrmPedidoVendas::Carregar);
    connect(FUi->tabStatus, &QTabBar::currentChanged, this, [this] { Carregar(); });
    // Clicking the tab that is already current emits no currentChanged, so that click is caught
    // here to reload. A click on another tab is left to the connection above.
    connect(FUi->tabStatus, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i == FUi->tabStatus->currentIndex())
            Carregar();
    });
    // The section number is cast to TColunaPedidos, so the grid columns and the enumerators must
    // keep the same order.
    connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { OrdenarPor(TColunaPedidos(c)); });
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { btnAlterarClick(); });
    connect(FUi->edtLocalizar, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString maiusculo = t.toUpper();
        if (maiusculo != t) {
            const int cursor = FUi->edtLocalizar->cursorPosition();
            // setText puts the cursor at the end, so its place is restored for typing in the
            // middle of the text. It does not emit textEdited, so this handler does not call
            // itself.
            FUi->edtLocalizar->setText(maiusculo);
            FUi->edtLocalizar->setCursorPosition(cursor);
        }
    });
    connect(FUi->edtLocalizar, &QLineEdit::textChanged, this, [this] {
        // Every change of the text runs the query again, except while OrdenarPor is clearing the
        // box.
        if (!FCarregando)
            Carregar();
    });
    FUi->edtLocalizar->installEventFilter(this);

    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmPedidoVendas"));
    PermissaoDoControle(FUi->btnNovo, QStringLiteral("INCLUIR"));
    PermissaoDoControle(FUi->btnAlterar, QStringLiteral("ALTERAR"));
    PermissaoDoControle(FUi->btnCancelar, QStringLiteral("EXCLUIR"));
    setWindowTitle(QStringLiteral("Cadastro de Pedido Venda"));
}

TFrmPedidoVendas::~TFrmPedidoVendas() = default;

void TFrmPedidoVendas::FormShow()
{
    app::TfrmUniversal::FormShow();
    AjustarColunas();
    Carregar();
}

void TFrmPedidoVendas::resizeEvent(QResizeEvent* event)
{
    app::TfrmUniversal::resizeEvent(event);
    AjustarColunas();
}

// Widths are percentages of the screen, not of the window: 1920 pixels give 153, 153, 652 and 192
// after integer division. Resizing the window on the same screen therefore leaves them as they
// are.
void TFrmPedidoVendas::AjustarColunas()
{
    auto* grade = FUi->grdPedidos;
    // Covers a resize that arrives before the constructor has created the columns.
    if (grade->columnCount() < 4)
        return;
    const int largura = screen() ? screen()->size().width() : width();
    const int partes[] = {8, 8, 34, 10};
    for (int c = 0; c < 4; ++c)
        grade->setColumnWidth(c, largura * partes[c] / 100);
}

// Brings the titles, the search box and its validator in line with FOrdem, so it has to run after
// each change of the sort. All four titles are rewritten because the mark leaves one column as it
// enters another.
void TFrmPedidoVendas::AjustarBusca()
{
    QStringList titulos;
    for (int c = 0; c < 4; ++c)
        titulos << FOrdem.Titulo(TColunaPedidos(c));
    FUi->grdPedidos->setHorizontalHeaderLabels(titulos);

    const TColunaPedidos coluna = FOrdem.Coluna();
    // By date there is nothing to type: the period already filters it, and TListaPedidos::Consulta
    // ignores the text for that column.
    FUi->grpLocalizar->setVisible(coluna != TColunaPedidos::Data);
    if (coluna == TColunaPedidos::Data)
        return;
    FUi->grpLocalizar->setTitle(QStringLiteral("F6 | Localizar <<") + TOrdemPedidos::TituloBase(coluna) + QStringLiteral(">> "));
    FUi->edtLocalizar->setMinimumWidth(FUi->grdPedidos->columnWidth(int(coluna)) + 50);
    // Order codes take digits only, totals digits and the comma.
    const QString permitido = coluna == TColunaPedidos::Codigo  ? QStringLiteral("\\d*")
                              : coluna == TColunaPedidos::Total ? QStringLiteral("[\\d,]*")
                                                                : QString();
    // QLineEdit does not own its validator, and each one made here is a child of the box. Without
    // the delete they would pile up with every title click until the window closes.
    delete FUi->edtLocalizar->validator();
    FUi->edtLocalizar->setValidator(
        permitido.isEmpty() ? nullptr : new QRegularExpressionValidator(QRegularExpression(permitido), FUi->edtLocalizar));
}

void TFrmPedidoVendas::OrdenarPor(TColunaPedidos AColuna)
{
    // Clearing the box emits textChanged, which would run a query still sorted by the old column.
    // The flag holds it back, so a title click loads once, at the end, with the new sort. The text
    // goes because it was typed for another column's kind of value.
    FCarregando = true;
    FUi->edtLocalizar->clear();
    FCarregando = false;
    FOrdem.Clicar(AColuna);
    AjustarBusca();
    if (AColuna == TColunaPedidos::Data)
        FUi->edtInicio->setFocus();
    else
        FUi->edtLocalizar->setFocus();
    Carregar();
}

void TFrmPedidoVendas::Carregar()
{
    TFiltroPedidos filtro;
    filtro.Empresa = FEmpresa;
    filtro.Inicio = FUi->edtInicio->date();
    filtro.Fim = FUi->edtFim->date();
    // QTabBar answers -1 when no tab is current; the first tab is used then.
    filtro.Aba = TAbaPedidos(std::max(0, FUi->tabStatus->currentIndex()));
    filtro.Busca = FUi->edtLocalizar->text();
    // A reversed period lists nothing: said in words, the list keeps what it shows.
    if (filtro.Inicio.isValid() && filtro.Fim.isValid() && filtro.Inicio > filtro.Fim) {
        Aviso(this, QStringLiteral("Data inicial não pode ser maior que data final!"));
        return;
    }
    const TConsultaPedidos consulta = TListaPedidos::Consulta(filtro, FOrdem);
    try {
        db::Database& banco = app::dmConexao().DBConexao();
        db::TransactionOptions opcoes;
        opcoes.readOnly = true;
        db::Transaction t(banco, opcoes);
        t.start();
        db::Query q(banco, t, consulta.Sql);
        for (const auto& [nome, valor] : consulta.Parametros)
            q.setParam(nome, valor);
        // Rows and total are built in locals and reach the fields only after the commit. An error
        // halfway through the read then leaves FLinhas and FTotal agreeing with what the grid
        // still shows.
        QList<TLinhaPedidoLista> linhas;
        core::Currency total;
        for (q.open(); !q.eof(); q.next()) {
            TLinhaPedidoLista l;
            l.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
            l.Data = q.field(QStringLiteral("DATA_PEDIDO")).asDate();
            l.Cliente = q.field(QStringLiteral("CLIENTE_NOME")).asString();
            l.Total = q.field(QStringLiteral("VLR_TOTAL")).asCurrency();
            l.Status = q.field(QStringLiteral("STATUS")).asString();
            total = total + l.Total;
            linhas << l;
        }
        q.close();
        t.commit();
        FLinhas = linhas;
        FTotal = total;
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::LogarExcecao(erro, windowTitle());
        Aviso(this, QStringLiteral("Erro ao executar consulta: ") + core::messageOf(erro));
        return;
    }
    PreencherGrade();
}

// Redraws the grid from FLinhas with painting held back until all the cells are in. The table owns
// its items and deletes the one that setItem replaces. The first row is selected; an empty list
// has no current row, so LinhaAtual gives null.
void TFrmPedidoVendas::PreencherGrade()
{
    auto* grade = FUi->grdPedidos;
    grade->setUpdatesEnabled(false);
    grade->setRowCount(int(FLinhas.size()));
    for (int r = 0; r < FLinhas.size(); ++r) {
        const TLinhaPedidoLista& l = FLinhas[r];
        grade->setItem(r, 0, ui::CelulaLeitura(QString::number(l.Codigo), true));
        grade->setItem(r, 1, ui::CelulaLeitura(core::formatDate(l.Data)));
        grade->setItem(r, 2, ui::CelulaLeitura(l.Cliente));
        grade->setItem(r, 3, ui::CelulaLeitura(l.Total.formatBR(2), true));
    }
    grade->setUpdatesEnabled(true);
    if (!FLinhas.isEmpty())
        grade->selectRow(0);
    FUi->lblTotal->setText(QStringLiteral("TOTAL  | ") + FTotal.formatBR(2));
}

// The pointer goes into FLinhas and dangles once Carregar replaces the list. Callers copy the code
// first when they need it after a reload.
const TLinhaPedidoLista* TFrmPedidoVendas::LinhaAtual() const
{
    const int r = FUi->grdPedidos->currentRow();
    return r >= 0 && r < FLinhas.size() ? &FLinhas[r] : nullptr;
}

// A code that is no longer listed, or the 0 used for no selection, matches no row and leaves
// selected the first one, chosen by PreencherGrade.
void TFrmPedidoVendas::Selecionar(int ACodigo)
{
    for (int r = 0; r < FLinhas.size(); ++r)
        if (FLinhas[r].Codigo == ACodigo) {
            FUi->grdPedidos->selectRow(r);
            return;
        }
}

void TFrmPedidoVendas::btnAtualizarClick()
{
    FUi->btnAtualizar->setEnabled(false);
    const TLinhaPedidoLista* atual = LinhaAtual();
    // The code is copied out because Carregar replaces the list that atual points into.
    const int codigo = atual ? atual->Codigo : 0;
    Carregar();
    Selecionar(codigo);
    FUi->btnAtualizar->setEnabled(true);
}

// The mode travels as an int because the header of this class does not include the one that
// declares TModoPedido. The editor lives on the stack until its dialog closes. When Abrir returns
// false it has already told the user why, so nothing more is shown here.
void TFrmPedidoVendas::AbrirEditor(int AModo, int ACodigo)
{
    TFrmCadPedidoVenda editor(this);
    if (editor.Abrir(TModoPedido(AModo), ACodigo))
        ui::presenter().execDialog(editor);
}

void TFrmPedidoVendas::btnNovoClick()
{
    // The function keys and the double click reach the commands without passing through the
    // buttons, so each command asks for the right itself.
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    FUi->btnNovo->setEnabled(false);
    AbrirEditor(int(TModoPedido::Novo), 0);
    FUi->btnNovo->setEnabled(true);
    // The reload runs even when the editor did not open. It selects the row that was current
    // before, not the order just created.
    btnAtualizarClick();
}

void TFrmPedidoVendas::btnAlterarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    const TLinhaPedidoLista* atual = LinhaAtual();
    if (!atual)
        return;
    // This is the status as last listed. It turns away the plain cases without a query, but it may
    // be out of date.
    if (atual->Status == u"FATURADO") {
        Aviso(this, QStringLiteral("Não é possível alterar Pedido Faturado!"));
        return;
    }
    if (atual->Status == u"CANCELADO") {
        Aviso(this, QStringLiteral("Não é possível alterar Pedido Cancelado!"));
        return;
    }
    // A live document holding the order (an NF-e being typed or at SEFAZ, a checkout sale) is
    // named before the editor opens; the editor refuses each change while it holds the order.
    try {
        const int codigo = atual->Codigo;
        const QString recusa = app::EmTransacaoPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
            return TPedidoVenda::RecusaAlteracao(t, codigo, false);
        });
        if (!recusa.isEmpty()) {
            Aviso(this, recusa);
            return;
        }
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
        return;
    }
    FUi->btnAlterar->setEnabled(false);
    AbrirEditor(int(TModoPedido::Editar), atual->Codigo);
    FUi->btnAlterar->setEnabled(true);
    btnAtualizarClick();
}

// Viewing asks for no right and accepts any status, and the list is not reloaded because that mode
// changes nothing.
void TFrmPedidoVendas::btnVisualizarClick()
{
    if (const TLinhaPedidoLista* atual = LinhaAtual())
        AbrirEditor(int(TModoPedido::Visualizar), atual->Codigo);
}

void TFrmPedidoVendas::btnCancelarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    const TLinhaPedidoLista* atual = LinhaAtual();
    if (!atual)
        return;
    // Here Cancelado only means that the listed status does not forbid the cancellation; nothing
    // has been written yet.
    const TResultadoCancelamento conferencia = TListaPedidos::ConferirCancelamento(atual->Status);
    if (conferencia != TResultadoCancelamento::Cancelado) {
        Aviso(this, TListaPedidos::Texto(conferencia));
        return;
    }
    // A live document holding the order is named before the question; the cancellation checks it
    // again under the order's lock.
    try {
        const int codigo = atual->Codigo;
        const QString documento = app::EmTransacaoPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
            return app::TUtilitarios::DocumentoQueSeguraPedido(t, codigo);
        });
        if (!documento.isEmpty()) {
            Aviso(this, TListaPedidos::Texto(TResultadoCancelamento::EmDocumento, documento));
            return;
        }
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
        return;
    }
    // The question stands between two separate transactions, so no lock is held while the user
    // decides. The order may change meanwhile, which is why Cancelar tests everything again.
    if (!ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Tem certeza que CANCELAR PEDIDO?")))
        return;
    try {
        const int codigo = atual->Codigo;
        QString documento;
        const TResultadoCancelamento r = app::EmTransacaoPropriaRepetindo(
            app::dmConexao().DBConexao(), [&](db::Transaction& t) { return TListaPedidos::Cancelar(t, codigo, &documento); });
        // The list is read again whatever the outcome, before the message, because a refusal often
        // means that the row shown was stale. The codigo copy is used from here on, as atual may
        // now dangle.
        Carregar();
        Aviso(this, TListaPedidos::Texto(r, documento));
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
    }
}

void TFrmPedidoVendas::btnImprimirClick()
{
    if (FLinhas.isEmpty()) {
        Aviso(this, QStringLiteral("Sem dados para imprimir."));
        return;
    }
    // Only the selected order is printed, not the whole list.
    const TLinhaPedidoLista* atual = LinhaAtual();
    if (!atual)
        return;
    try {
        TFrmRelatorioPedido(app::dmConexao().DBConexao(), FEmpresa).Visualizar(atual->Codigo);
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::LogarExcecao(erro, windowTitle());
        Aviso(this, QStringLiteral("Erro ao gerar o relatório: ") + core::messageOf(erro));
    }
}

// Returns the action for the key instead of running it; keys not handled here go to the base form.
app::TfrmUniversal::TAcaoTecla TFrmPedidoVendas::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    switch (ATecla) {
    case Qt::Key_F2: return [this] { btnNovoClick(); };
    case Qt::Key_F3: return [this] { btnAlterarClick(); };
    case Qt::Key_F4: return [this] { btnCancelarClick(); };
    case Qt::Key_F5: return [this] { btnAtualizarClick(); };
    case Qt::Key_F6: return [this] { btnVisualizarClick(); };
    case Qt::Key_F7: return [this] { btnImprimirClick(); };
    case Qt::Key_F8:
        return [this] {
            const TColunaPedidos c = FOrdem.Coluna();
            if (c == TColunaPedidos::Data || c == TColunaPedidos::Cliente)
                FUi->edtInicio->setFocus();
            else
                FUi->edtLocalizar->setFocus();
        };
    case Qt::Key_Return:
    case Qt::Key_Enter: return [this] { focusNextChild(); };
    default: return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
    }
}

// Lets Up and Down move the grid selection while the focus stays in the search box. Returning true
// keeps the key from the box itself.
bool TFrmPedidoVendas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FUi->edtLocalizar && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && !FLinhas.isEmpty()) {
            const int atual = std::max(0, FUi->grdPedidos->currentRow());
            // The ends do not wrap: with 5 rows, Down on row 4 stays on 4 and Up on row 0 stays on
            // 0. No current row counts as row 0.
            const int nova = std::clamp(atual + (tecla == Qt::Key_Down ? 1 : -1), 0, int(FLinhas.size()) - 1);
            FUi->grdPedidos->selectRow(nova);
            return true;
        }
    }
    return app::TfrmUniversal::eventFilter(watched, event);
}

} // namespace tolv::operations
