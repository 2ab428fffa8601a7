/*
 * Runs the window in which a sales order is entered, changed or viewed. The order object FPedido
 * holds the data and the widgets hold only text: Abrir starts or loads an order and copies it to
 * the screen, and TelaParaCabecalho copies the header back before it is checked or written. The
 * header is saved first, because items and deliveries are added to an order that already exists. A
 * typed grid line is only marked in FLinhaEditada and is written when the current row changes or
 * when an action calls GravarEdicaoPendente. AtualizarTotais then refills the grid from the order,
 * so typing not yet written by that point is lost.
 */
#include "operations/pedidos/FrmCadPedidoVenda.h"

#include "app/log/TratamentoErros.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoUsuario.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "operations/entregas/FrmEntregaConfig.h"
#include "operations/pedidos/PedidoVenda.h"
#include "platform/core/UserMessageError.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tolv::operations {

using masterdata::TFieldType;
using masterdata::TIDBEditDialog;
using masterdata::TSearchComparison;

namespace {

// Columns of grdItens, in the same order as its header labels. ciQuantas stays last because its
// value, 6, is used as the column count.
enum ColunaItem { ciReferencia, ciDescricao, ciQtde, ciVlrUnit, ciDesconto, ciVlrTotal, ciQuantas };

// Formats in the Brazilian way: 1234.5 with two decimals gives "1.234,50". GravarLinhaEditada
// compares cell texts with this result, so both places must format alike.
QString Numero(double AValor, int ACasas) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(AValor, 'f', ACasas); }
// Reads the text as Brazilian first and as plain C notation only if that fails: "2,5" gives 2.5,
// and so does "2.5", whose point is no valid thousands separator. "1.500" is valid Brazilian and
// gives 1500. Text that neither form accepts gives 0.
double LerNumero(const QString& ATexto)
{
    bool ok = false;
    const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(ATexto.trimmed(), &ok);
    return ok ? v : ATexto.trimmed().toDouble();
}

// The lines grid, which can end the typing of a cell on request as a move to another cell would.
class TGradeItens : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // Commits the open cell editor, which raises itemChanged at once, so FLinhaEditada is already
    // set when this returns. It needs a subclass because state, commitData and closeEditor are
    // protected in the view.
    void ConfirmarEdicao()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        // The editor is normally found through the current cell; the focused widget is the
        // fallback.
        QWidget* editor = indexWidget(currentIndex());
        if (!editor)
            editor = QApplication::focusWidget();
        // The focused widget may belong to another part of the window, so only one inside this
        // grid's viewport is taken as the editor.
        if (!editor || !viewport()->isAncestorOf(editor))
            return;
        // Committing has to come before closing: closing alone would drop the typed text.
        commitData(editor);
        // NoHint closes the editor without opening one in a neighbouring cell.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
};

// Makes a new cell that the caller must hand to a table with setItem, which takes ownership of it.
QTableWidgetItem* Celula(const QString& ATexto, bool AEditavel)
{
    auto* item = new QTableWidgetItem(ATexto);
    if (!AEditavel)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Blank, non-numeric or overflowing text gives 0, which the callers treat as no code given: "12"
// gives 12 and "abc" gives 0.
int Inteiro(const QString& ATexto)
{
    bool ok = false;
    const int v = ATexto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// Creates an order on the application's shared connection and builds the widgets. No order is
// started or loaded until Abrir is called.
TFrmCadPedidoVenda::TFrmCadPedidoVenda(QWidget* parent)
    : app::TfrmUniversal(parent), FPedido(std::make_unique<TPedidoVenda>(app::dmConexao().DBConexao())),
      FResultados(std::make_unique<QList<TProdutoPesquisa>>())
{
    setObjectName(QStringLiteral("FrmCadPedidoVenda"));
    setWindowTitle(QStringLiteral("Pedido de Venda"));
    CriarTela();
}

TFrmCadPedidoVenda::~TFrmCadPedidoVenda() = default;

// Returns the code the order holds at this moment; CabecalhoParaTela shows a code of zero or less
// as blank.
int TFrmCadPedidoVenda::nPedidoVenda() const { return FPedido->Cabecalho().CODIGO; }

// Creates all widgets and connects their signals, once, from the constructor. Widgets used by a
// connection or an event filter must exist before the line that installs it.
void TFrmCadPedidoVenda::CriarTela()
{
    auto* principal = new QVBoxLayout(this);

    // ---- tool bar ----
    auto* barra = new QHBoxLayout;
    // The button sits in its own panel so that Abrir can disable and hide it as a unit;
    // AcaoDaTecla also looks at this panel's enabled state before it accepts F3.
    PnlFinalizar = new QWidget(this);
    PnlFinalizar->setObjectName(QStringLiteral("PnlFinalizar"));
    auto* lf = new QHBoxLayout(PnlFinalizar);
    lf->setContentsMargins(0, 0, 0, 0);
    btnFinalizar = new QPushButton(QStringLiteral("F3 | Finalizar"), PnlFinalizar);
    lf->addWidget(btnFinalizar);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* le = new QHBoxLayout(Panel2);
    le->setContentsMargins(0, 0, 0, 0);
    btnEntrega = new QPushButton(QStringLiteral("Entrega"), Panel2);
    le->addWidget(btnEntrega);
    btnSair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    barra->addWidget(PnlFinalizar);
    barra->addWidget(Panel2);
    barra->addStretch();
    barra->addWidget(btnSair);
    principal->addLayout(barra);
    connect(btnFinalizar, &QPushButton::clicked, this, [this] { Finalizar(); });
    connect(btnEntrega, &QPushButton::clicked, this, [this] { Entrega(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { actSairPedido(); });

    // ---- header ----
    grpCliente = new QGroupBox(QStringLiteral("[ CLIENTE ]"), this);
    auto* gc = new QGridLayout(grpCliente);
    edtCodigo = new QLineEdit(grpCliente);
    edtCodigo->setReadOnly(true);
    edtData = new QDateEdit(grpCliente);
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataEntrega = new QDateEdit(grpCliente);
    edtDataEntrega->setCalendarPopup(true);
    edtDataEntrega->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // A QDateEdit cannot be empty, so the minimum date, 1 January 1900, stands for no delivery
    // date and is displayed as a blank. The text is a space because Qt ignores an empty special
    // value. CabecalhoParaTela and TelaParaCabecalho translate in both directions.
    edtDataEntrega->setSpecialValueText(QStringLiteral(" "));
    edtDataEntrega->setMinimumDate(QDate(1900, 1, 1));
    edtDocumento = new QLineEdit(grpCliente);
    edtDocumento->setToolTip(QStringLiteral("Opcional - Não é obrigatório"));
    edtDocumento->setMaxLength(60); // what the order's DOCUMENTO holds
    gc->addWidget(new QLabel(QStringLiteral("Código"), grpCliente), 0, 0);
    gc->addWidget(edtCodigo, 1, 0);
    gc->addWidget(new QLabel(QStringLiteral("Data Pedido"), grpCliente), 0, 1);
    gc->addWidget(edtData, 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("Data Entrega"), grpCliente), 0, 2);
    gc->addWidget(edtDataEntrega, 1, 2);
    gc->addWidget(new QLabel(QStringLiteral("Código de Controle"), grpCliente), 0, 3);
    gc->addWidget(edtDocumento, 1, 3);

    db::Transaction& transacao = app::dmConexao().FDTransacao();
    // Builds one lookup row: a code field that opens its search with F8, and a read-only box for
    // the name belonging to that code. The caller still has to add the search fields. Capturing by
    // reference is fine because the lambda is only used while CriarTela runs.
    auto lookup = [&](const QString& nome, const QString& legenda, const QString& sqlNome, const QString& pesquisa,
                      int linha) {
        auto* edit = new TIDBEditDialog(grpCliente);
        edit->setObjectName(nome);
        edit->SetLabelCaption(legenda);
        edit->SetEmptyText(QStringLiteral("Tecle F8"));
        edit->SetConnections(transacao);
        auto* nomeEdit = new QLineEdit(grpCliente);
        nomeEdit->setObjectName(nome + QStringLiteral("Nome"));
        nomeEdit->setReadOnly(true);
        // Keeps the Tab key moving from one code field to the next without stopping at the name.
        nomeEdit->setFocusPolicy(Qt::NoFocus);
        edit->SetQuickLookup(sqlNome, QStringLiteral("CODIGO"), QStringLiteral("NOME"), nomeEdit);
        edit->SQLdbRetornoVazio = QStringLiteral("***");
        edit->SQLdbCampoParametro = QStringLiteral("CODIGO");
        edit->SearchQuery = pesquisa;
        edit->DialogCaption = QStringLiteral("Pesquisa");
        edit->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
        gc->addWidget(edit, linha, 0, 1, 1);
        // The name spans columns 1 to 3, which leaves column 4 free for the status box and the
        // recalculation button.
        gc->addWidget(nomeEdit, linha, 1, 1, 3);
        return edit;
    };
    // The search leaves out customers marked NAO, and COALESCE counts a null ATIVO as active. The
    // name query has no such condition, so it also finds the name of an inactive customer already
    // on an order.
    edtCliente = lookup(QStringLiteral("edtCliente"), QStringLiteral("Cliente:"),
                        QStringLiteral("SELECT NOME FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"),
                        QStringLiteral("SELECT CODIGO, NOME FROM VIEW_CLIENTES WHERE COALESCE(ATIVO, 'SIM') <> 'NAO' AND %WHERE%"), 2);
    edtCliente->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    edtCliente->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger, TSearchComparison::scEqual);
    edtCliente->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome/Razão Social"), TFieldType::ftString,
                               TSearchComparison::scContains);
    edtVendedor = lookup(QStringLiteral("edtVendedor"), QStringLiteral("Vendedor"),
                         QStringLiteral("SELECT NOME FROM CAD_COLABORADOR WHERE CODIGO = :CODIGO"),
                         QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR WHERE %WHERE%"), 3);
    edtVendedor->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString, TSearchComparison::scContains);
    edtFormaPagto = lookup(QStringLiteral("edtFormaPagto"), QStringLiteral("Forma de Pagamento"),
                           QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"),
                           QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE %WHERE%"), 4);
    edtFormaPagto->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString, TSearchComparison::scContains);
    edtTabela = lookup(QStringLiteral("edtTabela"), QStringLiteral("Tabela de preços:"),
                       QStringLiteral("SELECT NOME FROM TPRECO WHERE CODIGO = :CODIGO"),
                       QStringLiteral("SELECT CODIGO, NOME, MOEDA FROM TPRECO WHERE %WHERE%"), 5);
    edtTabela->AddSearchField(QStringLiteral("NOME"), QStringLiteral("NOME"), TFieldType::ftString, TSearchComparison::scContains);
    edtTabela->AddSearchField(QStringLiteral("MOEDA"), QStringLiteral("MOEDA"), TFieldType::ftString, TSearchComparison::scContains);
    btnRecalcular = new QPushButton(QStringLiteral("Recalcular"), grpCliente);
    btnRecalcular->setToolTip(QStringLiteral("(se necessário)... recalcular  com base na Tabela de Preços"));
    gc->addWidget(btnRecalcular, 5, 4);
    connect(btnRecalcular, &QPushButton::clicked, this, [this] { RecalcularPrecos(); });

    auto* status = new QGroupBox(QStringLiteral("Status do Pedido"), grpCliente);
    auto* ls = new QHBoxLayout(status);
    rbAberto = new QRadioButton(QStringLiteral("Aberto"), status);
    rbFaturado = new QRadioButton(QStringLiteral("Faturado"), status);
    rbCancelado = new QRadioButton(QStringLiteral("Cancelado"), status);
    ls->addWidget(rbAberto);
    ls->addWidget(rbFaturado);
    ls->addWidget(rbCancelado);
    // The status is display only: CabecalhoParaTela sets the radio buttons, and TelaParaCabecalho
    // does not read them back.
    status->setEnabled(false);
    gc->addWidget(status, 0, 4, 2, 1);
    principal->addWidget(grpCliente);

    // ---- items ----
    grpItens = new QGroupBox(QStringLiteral("[ITENS] Código de Barras | Descrição | Referência | Gravar/Recalcular após "
                                            "digitar: Seta \"pra cima\" ou \"pra baixo\" | Ctrl + Delete = Excluir item"),
                             this);
    auto* li = new QVBoxLayout(grpItens);
    EdtProduto = new QLineEdit(grpItens);
    EdtProduto->setObjectName(QStringLiteral("EdtProduto"));
    li->addWidget(EdtProduto);
    grdPesquisa = new QTableWidget(0, 5, grpItens);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdPesquisa->setHorizontalHeaderLabels(
        {QStringLiteral("Código Produto"), QStringLiteral("Descrição"), QStringLiteral("UND"), QStringLiteral("Estoque"),
         QStringLiteral("Preço Venda")});
    grdPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    // The search results are for choosing only; Enter or a double click adds the selected row to
    // the order.
    grdPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPesquisa->hide();
    li->addWidget(grdPesquisa);
    // Must be a TGradeItens, because GravarEdicaoPendente casts this pointer to that class without
    // a check.
    grdItens = new TGradeItens(0, ciQuantas, grpItens);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Código Produto"), QStringLiteral("Descrição"), QStringLiteral("Qtde"),
                                         QStringLiteral("Vlr Unit"), QStringLiteral("Desconto %"), QStringLiteral("Vlr Total")});
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->horizontalHeader()->setSectionResizeMode(ciDescricao, QHeaderView::Stretch);
    li->addWidget(grdItens);
    principal->addWidget(grpItens, 1);

    connect(EdtProduto, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Typed in upper case.
        if (texto != texto.toUpper()) {
            // setText moves the cursor to the end, so its position is kept and restored; otherwise
            // typing in the middle of the text would jump.
            const int pos = EdtProduto->cursorPosition();
            // Raises textChanged again, now with upper-case text, and that nested call runs the
            // search. This outer call therefore returns without searching a second time.
            EdtProduto->setText(texto.toUpper());
            EdtProduto->setCursorPosition(pos);
            return;
        }
        if (!EdtProduto->isReadOnly())
            PesquisarProduto(texto);
    });
    connect(grdPesquisa, &QTableWidget::cellDoubleClicked, this, [this](int, int) { AdicionarProdutoSelecionado(); });
    // Only marks the row; nothing is written yet. The signal also fires when the program fills
    // cells, and FCarregandoGrade keeps those changes from looking like typing.
    connect(grdItens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!FCarregandoGrade)
            FLinhaEditada = item->row();
    });
    // Writes the marked row when the current cell leaves it. Moving between columns of the same
    // row writes nothing, so a quantity and a discount typed one after the other are written
    // together.
    connect(grdItens, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
        if (linha != anterior && FLinhaEditada >= 0 && FLinhaEditada == anterior)
            GravarLinhaEditada();
    });
    // These three filters feed eventFilter, which saves the header on entry to the items and
    // handles Enter and the arrow keys.
    EdtProduto->installEventFilter(this);
    grdItens->installEventFilter(this);
    grdPesquisa->installEventFilter(this);

    // ---- totals ----
    auto* grpTotais = new QGroupBox(QStringLiteral("TOTAIS"), this);
    auto* lt = new QHBoxLayout(grpTotais);
    lblBruto = new QLabel(grpTotais);
    lblDesconto = new QLabel(grpTotais);
    lblLiquido = new QLabel(grpTotais);
    lt->addWidget(lblBruto);
    lt->addWidget(lblDesconto);
    lt->addWidget(lblLiquido);
    principal->addWidget(grpTotais);
    resize(1000, 700);
}

// Shows the warning first and moves the focus afterwards, so the user returns to the field that
// needs attention. Without a target the focus is left alone.
void TFrmCadPedidoVenda::Aviso(const QString& ATexto, QWidget* AFoco)
{
    ui::presenter().message(ui::MessageIcon::Warning, windowTitle(), ATexto);
    if (AFoco)
        AFoco->setFocus();
}

// Reads the customer from the screen, which may differ from the order's header until
// TelaParaCabecalho runs.
int TFrmCadPedidoVenda::ClienteDigitado() const { return Inteiro(edtCliente->text()); }

// Starts a new order, ignoring ACodigo, or loads the given one, and then fits the screen to the
// mode. If that fails it reports the error, closes the window and returns false, so the caller
// must check the result.
bool TFrmCadPedidoVenda::Abrir(TModoPedido AModo, int ACodigo)
{
    // Set before anything else, because the event filter and the key handling consult the mode.
    FModo = AModo;
    try {
        if (AModo == TModoPedido::Novo)
            FPedido->Novo();
        else
            FPedido->Carregar(ACodigo);
        CabecalhoParaTela();
        ItensParaTela();
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(),
                                QStringLiteral("Erro ao inicializar formulário: ") + QString::fromUtf8(e.what()));
        close();
        return false;
    }
    // Viewing disables the header and items groups and hides the finish and delivery buttons. The
    // exit button and Escape keep working.
    const bool visualizar = AModo == TModoPedido::Visualizar;
    PnlFinalizar->setEnabled(!visualizar);
    PnlFinalizar->setVisible(!visualizar);
    grpCliente->setEnabled(!visualizar);
    grpItens->setEnabled(!visualizar);
    // The delivery is offered while the order can change.
    Panel2->setEnabled(!visualizar);
    Panel2->setVisible(!visualizar);
    return true;
}

void TFrmCadPedidoVenda::FormShow()
{
    AtualizarTotais();
}

// Copies the order's header to the widgets. Codes of zero or less appear as blanks, which Inteiro
// turns back into 0.
void TFrmCadPedidoVenda::CabecalhoParaTela()
{
    const TPedidoCabecalho& c = FPedido->Cabecalho();
    edtCodigo->setText(c.CODIGO > 0 ? QString::number(c.CODIGO) : QString());
    // An order without a date shows today's, and TelaParaCabecalho then stores that date in the
    // order.
    edtData->setDate(c.DATA.isValid() ? c.DATA : QDate::currentDate());
    edtDataEntrega->setDate(c.DATA_ENTREGA.isValid() ? c.DATA_ENTREGA : edtDataEntrega->minimumDate());
    edtDocumento->setText(c.DOCUMENTO);
    edtCliente->setText(c.CLIENTE > 0 ? QString::number(c.CLIENTE) : QString());
    edtVendedor->setText(c.VENDEDOR > 0 ? QString::number(c.VENDEDOR) : QString());
    edtFormaPagto->setText(c.FORMAPAGTO > 0 ? QString::number(c.FORMAPAGTO) : QString());
    edtTabela->setText(c.TABELA > 0 ? QString::number(c.TABELA) : QString());
    rbAberto->setChecked(c.STATUS == QLatin1String("ABERTO"));
    rbFaturado->setChecked(c.STATUS == QLatin1String("FATURADO"));
    rbCancelado->setChecked(c.STATUS == QLatin1String("CANCELADO"));
}

// The reverse of CabecalhoParaTela, but CODIGO and STATUS are left as they are because the user
// cannot edit them. It changes only the order in memory; writing is up to the caller.
void TFrmCadPedidoVenda::TelaParaCabecalho()
{
    TPedidoCabecalho& c = FPedido->Cabecalho();
    c.CLIENTE = Inteiro(edtCliente->text());
    c.VENDEDOR = Inteiro(edtVendedor->text());
    c.FORMAPAGTO = Inteiro(edtFormaPagto->text());
    c.TABELA = Inteiro(edtTabela->text());
    c.DOCUMENTO = edtDocumento->text();
    c.DATA = edtData->date();
    // The minimum date goes back as an invalid QDate, meaning no delivery date.
    c.DATA_ENTREGA = edtDataEntrega->date() == edtDataEntrega->minimumDate() ? QDate() : edtDataEntrega->date();
}

// Rebuilds the grid so that row r shows item r of the order; the editing and deleting methods use
// the row number as the item index. Only quantity and discount can be typed, the other cells being
// read-only.
void TFrmCadPedidoVenda::ItensParaTela()
{
    // Stays on while the cells are filled, or every setItem would mark its row as edited by the
    // user.
    FCarregandoGrade = true;
    const int atual = grdItens->currentRow();
    const QList<TPedidoItem>& itens = FPedido->Itens();
    grdItens->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const TPedidoItem& i = itens[r];
        grdItens->setItem(r, ciReferencia, Celula(i.REFERENCIA, false));
        grdItens->setItem(r, ciDescricao, Celula(i.DESCRICAO, false));
        grdItens->setItem(r, ciQtde, Celula(Numero(i.QTDE, i.CASAS_QTD), true));
        grdItens->setItem(r, ciVlrUnit, Celula(Numero(i.VLR_UNIT, 2), false));
        grdItens->setItem(r, ciDesconto, Celula(Numero(i.DESCONTO, 2), true));
        grdItens->setItem(r, ciVlrTotal, Celula(Numero(i.VLR_TOTAL, 2), false));
    }
    // Returns to the row the user was on, unless it no longer exists, as after deleting the last
    // item.
    if (atual >= 0 && atual < grdItens->rowCount())
        grdItens->setCurrentCell(atual, grdItens->currentColumn() < 0 ? 0 : grdItens->currentColumn());
    // The grid now equals the order, so no row is waiting to be written.
    FLinhaEditada = -1;
    FCarregandoGrade = false;
}

// Refreshes the three totals and then the grid. If the calculation throws, the error is reported
// and both keep what they showed.
void TFrmCadPedidoVenda::AtualizarTotais()
{
    try {
        const TTotaisPedido totais = FPedido->CalcularTotais();
        lblBruto->setText(TPedidoVenda::TextoBruto(totais));
        lblDesconto->setText(TPedidoVenda::TextoDesconto(totais));
        lblLiquido->setText(TPedidoVenda::TextoLiquido(totais));
        ItensParaTela();
    } catch (const std::exception& e) {
        app::TTratamentoErros::TratarErro(e, QStringLiteral("Pedido de Venda"));
    }
}

// Gives the order its saved header, which items and deliveries depend on. Returns false after a
// refusal or an error, with the user already informed, and the caller must then stop.
bool TFrmCadPedidoVenda::SalvarCabecalho()
{
    // A saved order returns here without reading the screen, so later header changes are not
    // picked up by this method. Finalizar, RecalcularPrecos and Entrega call TelaParaCabecalho
    // themselves for that reason.
    if (FPedido->Salvo())
        return true;
    TelaParaCabecalho();
    try {
        const TPedidoVenda::TResultado r = FPedido->SalvarCabecalho();
        if (r == TPedidoVenda::TResultado::SemCliente) {
            Aviso(TPedidoVenda::TextoDoResultado(r), edtCliente->Edit());
            return false;
        }
        if (r == TPedidoVenda::TResultado::SemFormaPagamento) {
            Aviso(TPedidoVenda::TextoDoResultado(r), edtFormaPagto->Edit());
            return false;
        }
        edtCodigo->setText(QString::number(FPedido->Cabecalho().CODIGO));
        return true;
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(),
                                QStringLiteral("Erro ao gravar pedido: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Runs at each change of the product text. Grid rows and FResultados must stay in step, since
// AdicionarProdutoSelecionado uses the current row as an index into the list. Blank text empties
// both and hides the grid.
void TFrmCadPedidoVenda::PesquisarProduto(const QString& ATexto)
{
    if (ATexto.trimmed().isEmpty()) {
        grdPesquisa->hide();
        grdPesquisa->setRowCount(0);
        FResultados->clear();
        return;
    }
    try {
        *FResultados = FPedido->PesquisarProdutos(ATexto);
    } catch (const std::exception& e) {
        // A failed search must not leave older products behind, as Enter could then add one that
        // does not match the text.
        FResultados->clear();
        app::TTratamentoErros::TratarErro(e, QStringLiteral("Pedido de Venda"));
    }
    grdPesquisa->setRowCount(int(FResultados->size()));
    for (int r = 0; r < FResultados->size(); ++r) {
        const TProdutoPesquisa& p = (*FResultados)[r];
        grdPesquisa->setItem(r, 0, Celula(p.REFERENCIA, false));
        grdPesquisa->setItem(r, 1, Celula(p.DESCRICAO, false));
        grdPesquisa->setItem(r, 2, Celula(p.UNIDADE, false));
        grdPesquisa->setItem(r, 3, Celula(Numero(p.ESTOQUESALDO, p.CASAS_QTD), false));
        grdPesquisa->setItem(r, 4, Celula(Numero(p.PRC_VENDA, 2), false));
    }
    // The first match is preselected, so Enter adds it without any arrow key.
    if (!FResultados->isEmpty())
        grdPesquisa->selectRow(0);
    grdPesquisa->show();
}

// Adds the product of the current search row to the order, after writing any line being typed and
// making sure the header is saved. Enter and a double click both end up here.
void TFrmCadPedidoVenda::AdicionarProdutoSelecionado()
{
    // Comes first because the refresh after adding refills the grid and would discard a line still
    // being typed.
    GravarEdicaoPendente();
    if (FPedido->Itens().isEmpty() && !SalvarCabecalho()) {
        EdtProduto->clear();
        return;
    }
    const int linha = grdPesquisa->currentRow();
    if (!SalvarCabecalho()) {
        EdtProduto->clear();
        return;
    }
    // With no matches the current row is -1, so this branch explains why nothing can be added.
    if (linha < 0 || linha >= FResultados->size()) {
        // The search lists active products only: one typed that is inactive is named as such.
        QString inativo;
        try {
            inativo = FPedido->ProdutoInativoDaPesquisa(EdtProduto->text());
        } catch (const std::exception& e) {
            app::TTratamentoErros::TratarErro(e, QStringLiteral("Pedido de Venda"));
        }
        Aviso(inativo.isEmpty() ? QStringLiteral("Selecione um produto da lista") : inativo);
    } else {
        // A copy, so the product stays valid even if a new search replaces FResultados.
        const TProdutoPesquisa produto = (*FResultados)[linha];
        try {
            const TPedidoVenda::TResultado r = FPedido->AdicionarItem(produto, ClienteDigitado());
            if (r == TPedidoVenda::TResultado::NCMInvalido)
                ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Código NCM do produto Inválido!"),
                                        QStringLiteral("Produto: \"") + produto.DESCRICAO + QStringLiteral("\"\r")
                                            + TPedidoVenda::TextoDoResultado(r));
            else if (r != TPedidoVenda::TResultado::Ok)
                Aviso(TPedidoVenda::TextoDoResultado(r));
        } catch (const core::UserMessageError& recusa) {
            // This message is shown as it stands, without the insertion error prefix used for
            // other exceptions.
            Aviso(recusa.message());
        } catch (const std::exception& e) {
            ui::presenter().message(ui::MessageIcon::Information, windowTitle(),
                                    QStringLiteral("Erro ao inserir/atualizar item: ") + QString::fromUtf8(e.what()));
        }
        AtualizarTotais();
    }
    // Clearing raises textChanged, and PesquisarProduto then empties FResultados, so this must
    // come after the product has been used.
    EdtProduto->clear();
    EdtProduto->setFocus();
    grdPesquisa->hide();
}

// Ends any open cell editor and writes the marked row. Returns true when nothing was pending or
// the row was written, and false when the order refused it or an error occurred.
bool TFrmCadPedidoVenda::GravarEdicaoPendente()
{
    static_cast<TGradeItens*>(grdItens)->ConfirmarEdicao();
    return FLinhaEditada < 0 || GravarLinhaEditada();
}

// Sends the marked row's quantity and discount to the order and refreshes the screen. Returns
// false on a refusal or an error.
bool TFrmCadPedidoVenda::GravarLinhaEditada()
{
    const int linha = FLinhaEditada;
    // Cleared before any work, because the messages and the grid refresh below can change the
    // current cell, and the handler in CriarTela would otherwise write the same row again.
    FLinhaEditada = -1;
    if (linha < 0 || linha >= FPedido->Itens().size())
        return true;
    bool gravada = false;
    // Edits a copy, so refused values never reach the order's own list and the refresh brings the
    // stored ones back.
    TPedidoItem item = FPedido->Itens()[linha];
    // A cell left as it was shown keeps the value it shows, whatever decimals it was shown with.
    const auto lido = [&](int AColuna, double AAtual, int ACasas) {
        const QString texto = grdItens->item(linha, AColuna)->text();
        // For example, a quantity of 2.5678 shown with two decimals reads "2,57"; if that text is
        // untouched, 2.5678 is kept rather than 2.57.
        return texto == Numero(AAtual, ACasas) ? AAtual : LerNumero(texto);
    };
    item.QTDE = lido(ciQtde, item.QTDE, item.CASAS_QTD);
    item.DESCONTO = lido(ciDesconto, item.DESCONTO, 2);
    try {
        const TPedidoVenda::TResultado r = FPedido->GravarItem(item);
        gravada = r == TPedidoVenda::TResultado::Ok;
        if (r == TPedidoVenda::TResultado::SemCabecalho)
            ui::presenter().message(ui::MessageIcon::Information, windowTitle(), TPedidoVenda::TextoDoResultado(r));
        else if (!gravada)
            Aviso(TPedidoVenda::TextoDoResultado(r));
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(),
                                QStringLiteral("Erro ao inserir/atualizar item: ") + QString::fromUtf8(e.what()));
    }
    // Runs after a refusal too, so the grid again shows what the order holds.
    AtualizarTotais();
    return gravada;
}

// Deletes the item of the current row once the user confirms. The row only finds the item; the
// deletion itself goes by the item's ITEM value. The screen is refreshed even if the deletion
// fails.
void TFrmCadPedidoVenda::ExcluirItemAtual()
{
    const int linha = grdItens->currentRow();
    if (linha < 0 || linha >= FPedido->Itens().size())
        return;
    if (!ui::presenter().question(QString(), QStringLiteral("Excluir registro?")))
        return;
    try {
        FPedido->ExcluirItem(FPedido->Itens()[linha].ITEM);
    } catch (const std::exception& e) {
        app::TTratamentoErros::TratarErro(e, QStringLiteral("Pedido de Venda"));
    }
    AtualizarTotais();
}

// Reprices the items from the price table on the screen, so the header is read before the table is
// tested. A table code of zero, blank or not a number stops it.
void TFrmCadPedidoVenda::RecalcularPrecos()
{
    TelaParaCabecalho();
    if (FPedido->Cabecalho().TABELA <= 0) {
        Aviso(QStringLiteral("Não há tabela de preço informada."));
        return;
    }
    if (!ui::presenter().question(QStringLiteral("Atenção: ") + app::SessaoUsuario().NomeUsuario(),
                                  QStringLiteral("Deseja refazer todos os valores?")))
        return;
    // Done before recalculating, because the refresh would discard a line still being typed.
    GravarEdicaoPendente();
    try {
        // Writes the header explicitly, since SalvarCabecalho would skip an order that is already
        // saved and the newly chosen table would stay only in memory.
        FPedido->GravarCabecalho();
        FPedido->RecalcularPrecos();
        AtualizarTotais();
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Recálculo efetuado com sucesso"));
    } catch (const std::exception& e) {
        // Refreshes before reporting, so the grid shows the order's current items behind the error
        // message.
        AtualizarTotais();
        app::TTratamentoErros::TratarErro(e, QStringLiteral("Pedido de Venda"));
    }
}

// Takes the header and any typed line into the order, then asks the order to finish. A refusal or
// error returns false and keeps the window open, with the focus on the field concerned where there
// is one; success closes the window as accepted.
bool TFrmCadPedidoVenda::Finalizar()
{
    TelaParaCabecalho();
    // A typed line that was refused is not finished as if it had been written.
    if (!GravarEdicaoPendente())
        return false;
    try {
        const TPedidoVenda::TResultado r = FPedido->Finalizar();
        switch (r) {
        case TPedidoVenda::TResultado::ClienteObrigatorio: Aviso(TPedidoVenda::TextoDoResultado(r), edtCliente->Edit()); return false;
        case TPedidoVenda::TResultado::FormaPagtoObrigatoria:
            Aviso(TPedidoVenda::TextoDoResultado(r), edtFormaPagto->Edit());
            return false;
        case TPedidoVenda::TResultado::SemItens: Aviso(TPedidoVenda::TextoDoResultado(r), EdtProduto); return false;
        default: break;
        }
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(),
                                QStringLiteral("Erro ao gravar pedido: ") + QString::fromUtf8(e.what()));
        return false;
    }
    ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Pedido gravado com sucesso!"));
    accept();
    return true;
}

// Asks about saving only for a new, unsaved order that has a customer or an item; in all other
// cases the window closes at once. Answering yes runs Finalizar, and if that is refused the window
// stays open for correction. Answering no discards and closes.
void TFrmCadPedidoVenda::actSairPedido()
{
    if (FModo == TModoPedido::Novo && !FPedido->Salvo()) {
        if (ClienteDigitado() > 0 || !FPedido->Itens().isEmpty()) {
            if (ui::presenter().question(QString(), QStringLiteral("Deseja salvar o pedido antes de sair?"))) {
                Finalizar();
                return;
            }
        }
        reject();
        return;
    }
    reject();
}

// Opens the delivery settings for this order and reports the chosen route and value if they are
// accepted. It needs a customer and a saved header.
void TFrmCadPedidoVenda::Entrega()
{
    // Needed here even for a saved order, because SalvarCabecalho would return before reading the
    // screen.
    TelaParaCabecalho();
    if (ClienteDigitado() <= 0) {
        Aviso(QStringLiteral("Selecione um cliente antes de configurar a entrega!"), edtCliente->Edit());
        return;
    }
    // The delivery names its order, so the order must have its code first.
    if (!SalvarCabecalho())
        return;
    TfrmEntregaConfig dialogo(this);
    // Both codes are set before the dialog starts its record and loads the customer's data.
    dialogo.FCodigoCliente = ClienteDigitado();
    dialogo.FCodigoPedido = FPedido->Cabecalho().CODIGO;
    dialogo.NovoRegistro();
    dialogo.CarregarDadosCliente();
    if (ui::presenter().execDialog(dialogo) == QDialog::Accepted)
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(),
                                QStringLiteral("Entrega configurada!\rRota: %1\rValor: R$ %2")
                                    .arg(dialogo.FRotaSelecionada)
                                    .arg(dialogo.FValorEntrega.formatBR(2)));
}

// Maps a key to the action to run, or to an empty function when the key has no meaning here.
// Escape is tested before the mode, so it also leaves a window opened for viewing.
TFrmCadPedidoVenda::TAcaoTecla TFrmCadPedidoVenda::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (ATecla == Qt::Key_Escape)
        return [this] { actSairPedido(); };
    if (FModo == TModoPedido::Visualizar)
        return {};
    if (ATecla == Qt::Key_F3 && PnlFinalizar->isEnabled())
        return [this] { Finalizar(); };
    // While a cell is being typed the focus is in its editor and not in the grid, so Ctrl + Delete
    // there does not delete the item.
    if (ATecla == Qt::Key_Delete && AModificadores.testFlag(Qt::ControlModifier) && grdItens->hasFocus())
        return [this] { ExcluirItemAtual(); };
    return {};
}

// Handles the focus and key events of the product box and both grids before they do. Returning
// true stops the event from reaching the widget.
bool TFrmCadPedidoVenda::eventFilter(QObject* watched, QEvent* event)
{
    // Applies only while the order is unsaved. If saving is refused, the warning has already moved
    // the focus to the missing field, so the event is swallowed.
    if (event->type() == QEvent::FocusIn && (watched == EdtProduto || watched == grdItens) && !FPedido->Salvo()
        && FModo != TModoPedido::Visualizar) {
        // Entering the items group saves the header first.
        if (!SalvarCabecalho())
            return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the numeric keypad; both must add
        // the product.
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (enter && (watched == EdtProduto || watched == grdPesquisa) && FModo != TModoPedido::Visualizar) {
            AdicionarProdutoSelecionado();
            return true;
        }
        if ((tecla->key() == Qt::Key_Down || tecla->key() == Qt::Key_Up) && watched == EdtProduto && grdPesquisa->isVisible()) {
            // Arrows move the selection while the focus stays in the product box, so typing can
            // continue. The row is kept inside the list: with three rows, Down on row 2 stays at 2
            // and Up on row 0 stays at 0.
            const int linha = qBound(0, grdPesquisa->currentRow() + (tecla->key() == Qt::Key_Down ? 1 : -1),
                                     grdPesquisa->rowCount() - 1);
            grdPesquisa->selectRow(linha);
            return true;
        }
    }
    // All other events, including a focus change after a successful save, continue to the base
    // class.
    return app::TfrmUniversal::eventFilter(watched, event);
}

} // namespace tolv::operations
