/*
 * Drives the three-page window that edits one NF-e and then hands it over to be transmitted. The
 * editor object holds the sale's row and its items: PreencherTela and PreencherItens copy them to
 * the controls, LerTela copies the controls back, and most operations read the screen, call the
 * editor or the billing object and show the result again. The billing object works on the same
 * editor, so making or deleting instalments can change the figures on the screen. FPreenchendo
 * marks the stretches in which the code itself changes controls, so that their signals are not
 * taken for typing. A complete save swaps the enabled button from saving to transmitting and a
 * later change swaps it back, while FSomenteLeitura leaves a document that can be looked at and
 * transmitted but not edited.
 */
#include "invoices/nfe/FrmCadNFe.h"

#include "ui_FrmCadNFe.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/telas/DireitosTela.h"
#include "app/utilitarios/Utilitarios.h"
#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FaturamentoNFe.h"
#include "invoices/nfe/LinhaBanco.h"
#include "invoices/nfe/TransmissaoNFe.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/DesenharCelulaGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace tolv::invoices {

using core::Currency;
using masterdata::TFieldType;
using masterdata::TIDBEditDialog;
using masterdata::TSearchComparison;
using Resultado = TEdicaoNFe::TResultado;

namespace {

// Window heights by page index, read by MostrarPagina: page 1, with the items and the payment,
// gets 600. A new page needs an entry here, or the index runs past the array.
const int kAlturas[] = {410, 600, 510};
// Freight codes in the order of the entries of cbxFrete. The codes are not continuous, so index
// and code differ at the end: index 5 is stored as "9". LerTela goes from index to code and
// PreencherTela from code to index, so both depend on this order.
const char* const kModosFrete[] = {"0", "1", "2", "3", "4", "9"};

// Column positions of grdItens, in the same order as the titles given to it in the constructor.
// ItemAlterado uses them to decide which field a typed cell belongs to, so a column moved in one
// place must move in the other.
enum ColunaItem { ciItem, ciReferencia, ciProduto, ciCFOP, ciUnidade, ciQuantidade, ciUnitario, ciDescontoPerc, ciDesconto, ciTotal, ciQuantas };

// A null or non-numeric value converts to 0 and is shown as a zero amount, not as an empty cell.
QString Dinheiro(const QVariant& v) { return Currency::fromDouble(v.toDouble()).formatBR(2); }

// Builds a cell that can be selected but not typed in unless asked. The flags are replaced as a
// whole because a new QTableWidgetItem is editable by default. The caller passes the item to
// setItem, which makes the grid its owner.
QTableWidgetItem* Celula(const QString& texto, bool editavel = false)
{
    auto* item = new QTableWidgetItem(texto);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editavel)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

// The editable date cell of a receivable or card instalment; the row's CODIGO goes with it.
QTableWidgetItem* CelulaVencimento(const db::Row& aParcela)
{
    // VencimentoAlterado parses the cell with this same format and takes the CODIGO from the user
    // data to know which row to write, so format and role must stay equal in both places. A null
    // date gives an empty cell.
    QTableWidgetItem* item = Celula(aParcela.value("VENCIMENTO").toDate().toString(QStringLiteral("dd/MM/yyyy")), true);
    item->setData(Qt::UserRole, aParcela.value("CODIGO"));
    return item;
}

// Common set-up of the grids, selecting one whole row at a time. The column count is set before
// the titles because QTableWidget puts labels only on columns that already exist.
void PrepararGrade(QTableWidget* grade, const QStringList& titulos)
{
    grade->setColumnCount(int(titulos.size()));
    grade->setHorizontalHeaderLabels(titulos);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate; having the grid as its parent is what frees
    // it.
    grade->setItemDelegate(new ui::DesenharCelulaGrid(grade));
    grade->verticalHeader()->hide();
    grade->setMinimumSize(120, 60); // the pages keep their heights; the grids take what is left
}

} // namespace

// FFaturamento receives the raw pointer of FEdicao, so the editor must exist before it and outlive
// it. Members are constructed in the order the class declares them, not in the order of this list,
// and are destroyed in reverse; the declarations must keep FEdicao first.
TFrmCadNFe::TFrmCadNFe(QWidget* parent)
    : app::TfrmUniversal(parent), FUi(std::make_unique<Ui::FrmCadNFe>()),
      FEdicao(std::make_unique<TEdicaoNFe>(app::dmConexao().DBConexao())),
      FFaturamento(std::make_unique<TFaturamentoNFe>(app::dmConexao().DBConexao(), FEdicao.get()))
{
    FUi->setupUi(this);
    FTipoFormulario = app::TTipoFormulario::tfProcesso;
    // Needs the panels and layouts made by setupUi, and must itself come before the connection to
    // edtCliente and before LigarDigitacao, which both use the lookup edits created here.
    CriarLookups();

    PrepararGrade(FUi->grdItens, {QStringLiteral("Item"), QStringLiteral("Referência"), QStringLiteral("Produto"),
                                  QStringLiteral("CFOP"), QStringLiteral("UND"), QStringLiteral("Quantidade"),
                                  QStringLiteral("Vlr. Unitário"), QStringLiteral("Desc. %"), QStringLiteral("Desconto"),
                                  QStringLiteral("Total")});
    FUi->grdItens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    PrepararGrade(FUi->grdPesquisa, {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Referência"),
                                     QStringLiteral("UND"), QStringLiteral("Estoque"), QStringLiteral("Preço")});
    FUi->grdPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi->grdPesquisa->hide();
    FPesquisa = std::make_unique<ui::DataSet>();
    FPesquisa->setTransaction(app::dmConexao().FDTransacao());
    // Rows the search reads later (the grid reaching its last row, the scroll bar its end) are
    // added to the grid as they arrive.
    connect(FPesquisa.get(), &ui::DataSet::rowsFetched, this, [this] { MostrarLinhasPesquisa(); });
    // Moving the selection with the keyboard asks for more rows here; scrolling with the wheel or
    // the bar leaves the selection where it is and is handled by the next connection.
    connect(FUi->grdPesquisa, &QTableWidget::currentCellChanged, this, [this](int linha) { LerMaisPesquisa(linha); });
    connect(FUi->grdPesquisa->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int valor) {
        // The index of the last row is passed, not the selected one, so that the test in
        // LerMaisPesquisa holds even though the selection has not moved.
        if (valor == FUi->grdPesquisa->verticalScrollBar()->maximum())
            LerMaisPesquisa(FUi->grdPesquisa->rowCount() - 1);
    });
    PrepararGrade(FUi->grdReceber, {QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    // Due dates and card credit dates are typed in their cells (dd/mm/yyyy).
    const auto edicaoData = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    FUi->grdReceber->setEditTriggers(edicaoData);
    PrepararGrade(FUi->grdGruposCartao, {QStringLiteral("Parcelas"), QStringLiteral("Forma"), QStringLiteral("Bandeira"),
                                         QStringLiteral("NSU"), QStringLiteral("Valor")});
    FUi->grdGruposCartao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrepararGrade(FUi->grdParcelasCartao, {QStringLiteral("Parcela"), QStringLiteral("Data Crédito"), QStringLiteral("Valor")});
    FUi->grdParcelasCartao->setEditTriggers(edicaoData);

    connect(FUi->btnProximo1, &QPushButton::clicked, this, [this] { Proximo1(); });
    connect(FUi->btnProximo2, &QPushButton::clicked, this, [this] { Proximo2(); });
    connect(FUi->btnVoltar2, &QPushButton::clicked, this, [this] { Voltar2(); });
    connect(FUi->btnVoltar3, &QPushButton::clicked, this, [this] { Voltar3(); });
    connect(FUi->btnGravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(FUi->btnImportar, &QPushButton::clicked, this, [this] { ImportarPedidoPesquisa(); });
    connect(FUi->btnSair, &QPushButton::clicked, this, [this] { Sair(); });
    connect(FUi->btnTransmitir, &QPushButton::clicked, this, [this] { Transmitir(); });
    connect(FUi->btnGerar, &QPushButton::clicked, this, [this] { GerarParcelasReceber(); });
    connect(FUi->btnExcluirReceber, &QPushButton::clicked, this, [this] { ExcluirParcelasReceber(); });
    connect(FUi->btnParcelar, &QPushButton::clicked, this, [this] { GerarParcelasCartao(); });
    connect(FUi->btnExcluirParcelas, &QPushButton::clicked, this, [this] { ExcluirParcelasCartao(); });
    // textChanged also fires when the code clears the box, and that is what hides the result list
    // after a product is added or Esc is pressed; textEdited would leave the list open.
    connect(FUi->edtPesquisa, &QLineEdit::textChanged, this, [this] { PreencherPesquisa(); });
    connect(FUi->edtPesquisa, &QLineEdit::returnPressed, this, [this] { AdicionarProdutoSelecionado(); });
    connect(FUi->grdPesquisa, &QTableWidget::cellDoubleClicked, this, [this](int, int) { AdicionarProdutoSelecionado(); });
    connect(FUi->grdItens, &QTableWidget::cellChanged, this, [this](int linha, int coluna) { ItemAlterado(linha, coluna); });
    // Picking another group reads the instalments of its NSU. PreencherPagamento fills this same
    // grid, so it blocks the grid's signals to avoid calling itself from here.
    connect(FUi->grdGruposCartao, &QTableWidget::currentCellChanged, this, [this] { PreencherPagamento(); });
    connect(FUi->grdReceber, &QTableWidget::cellChanged, this,
            [this](int linha, int coluna) { VencimentoAlterado(FUi->grdReceber, linha, coluna); });
    connect(FUi->grdParcelasCartao, &QTableWidget::cellChanged, this,
            [this](int linha, int coluna) { VencimentoAlterado(FUi->grdParcelasCartao, linha, coluna); });
    // Fires for a choice made by the user and for one set by PreencherTela, so the tab of the
    // referenced key follows the purpose in both cases.
    connect(FUi->cbxFinalidade, &QComboBox::currentIndexChanged, this, [this] { MostrarChaveReferencia(); });
    // Arriving at the payment tab refreshes it. AtualizarPagamento may itself change the current
    // tab or hide this one, and FPreenchendo keeps that from starting a second refresh inside the
    // first.
    connect(FUi->pgcItens, &QTabWidget::currentChanged, this, [this](int indice) {
        if (!FPreenchendo && FUi->pgcItens->widget(indice) == FUi->tsPagamento)
            AtualizarPagamento();
    });
    FUi->edtPesquisa->installEventFilter(this);
    FUi->grdItens->installEventFilter(this);
    // editingFinished comes with Enter and with loss of focus. The screen is read into the row
    // before SairCliente runs, because PreencherTela afterwards rewrites the controls from the row
    // and would otherwise drop what was typed in the other fields.
    connect(edtCliente->Edit(), &QLineEdit::editingFinished, this, [this] {
        if (FPreenchendo)
            return;
        Executar(QStringLiteral("Erro ao ler o cliente: "), [this] {
            LerTela();
            FEdicao->SairCliente();
            PreencherTela();
        });
    });
    LigarDigitacao();
    MostrarPagina(0);
    // The window set-up changes the window's flags, which hides a shown window: done before any show.
    GarantirCriado();
}

// Connects the fields bound to a column, and the five lookups, to ValorDigitado. textEdited and
// activated fire only for the user, not for values set by code; QPlainTextEdit has only
// textChanged, which fires for both, and that is why ValorDigitado also tests FPreenchendo.
void TFrmCadNFe::LigarDigitacao()
{
    const auto digitado = [this] { ValorDigitado(); };
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->property("coluna").toString().isEmpty())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::textEdited, this, digitado);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            connect(m, &QPlainTextEdit::textChanged, this, digitado);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            connect(c, &QComboBox::activated, this, digitado);
    }
    for (TIDBEditDialog* edit : {edtCliente, edtForma, edtVendedor, edtCFOP, edtTransportadora})
        connect(edit->Edit(), &QLineEdit::textEdited, this, digitado);
}

// The first change typed after a save turns transmitting off and saving on again, so the button to
// transmit stands for a document whose stored state matches the screen. An NF-e not stored yet has
// no such state to lose.
void TFrmCadNFe::ValorDigitado()
{
    if (FPreenchendo || FSomenteLeitura || !FEdicao->Salva())
        return;
    EstadoBotoes(false);
}

// Locks the whole screen. Text fields become read-only instead of disabled, so their content can
// still be selected and copied; combo boxes have no such mode and are disabled. The product search
// becomes read-only too, which PreencherPesquisa tests. The transmit button is left alone, for the
// caller to decide.
void TFrmCadNFe::BloquearDigitacao()
{
    FSomenteLeitura = true;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(true);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setReadOnly(true);
        else if (qobject_cast<QComboBox*>(w))
            w->setEnabled(false);
        else if (auto* g = qobject_cast<QTableWidget*>(w))
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    for (TIDBEditDialog* edit : {edtCliente, edtForma, edtVendedor, edtCFOP, edtTransportadora})
        edit->setEnabled(false);
    for (QPushButton* b : {FUi->btnGravar, FUi->btnImportar, FUi->btnGerar, FUi->btnExcluirReceber, FUi->btnParcelar,
                           FUi->btnExcluirParcelas})
        b->setEnabled(false);
}

// Locks the screen and keeps the reason, which Gravar and RecusarSomenteLeitura show later. The
// lock of a contingency document calls BloquearDigitacao directly and has no reason stored.
// Transmitting is enabled explicitly because an earlier EstadoBotoes(false) may have turned it
// off.
void TFrmCadNFe::SomenteTransmitir(const QString& aMotivo)
{
    FMotivoSomenteLeitura = aMotivo;
    BloquearDigitacao();
    FUi->btnTransmitir->setEnabled(true);
}

// Defined here and not in the header because unique_ptr needs the complete types, such as
// Ui::FrmCadNFe, at the point where it destroys them.
TFrmCadNFe::~TFrmCadNFe() = default;

// Creates the five code fields that show a name beside them. Each is a child of its panel, which
// frees it, and all of them read in the session's shared transaction.
void TFrmCadNFe::CriarLookups()
{
    db::Transaction& transacao = app::dmConexao().FDTransacao();
    // The name query must take a parameter CODIGO and return a column NOME, since the quick lookup
    // is set up with those two names for every field.
    auto lookup = [&](QWidget* painel, const QString& nome, QLineEdit* nomeEdit, const QString& sqlNome, const QString& pesquisa) {
        auto* edit = new TIDBEditDialog(painel);
        edit->setObjectName(nome);
        edit->SetEmptyText(QStringLiteral("Tecle F8"));
        edit->SetConnections(transacao);
        edit->SetQuickLookup(sqlNome, QStringLiteral("CODIGO"), QStringLiteral("NOME"), nomeEdit);
        edit->SQLdbRetornoVazio = QStringLiteral("***");
        edit->SQLdbCampoParametro = QStringLiteral("CODIGO");
        edit->SearchQuery = pesquisa;
        edit->DialogCaption = QStringLiteral("Pesquisa");
        edit->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
        painel->layout()->addWidget(edit);
        return edit;
    };
    // The search offers active customers, counting a null ATIVO as active, while the name query
    // has no such filter: a stored NF-e whose customer was deactivated later still shows the name.
    edtCliente = lookup(FUi->pnlCliente, QStringLiteral("edtCliente"), FUi->edtNomeCliente,
                        QStringLiteral("SELECT NOME FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"),
                        QStringLiteral("SELECT CODIGO, CPF_CNPJ, NOME FROM CAD_CLIENTES WHERE COALESCE(ATIVO, 'SIM') = 'SIM' AND %WHERE%"));
    edtCliente->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    edtCliente->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger, TSearchComparison::scEqual);
    edtCliente->AddSearchField(QStringLiteral("CPF_CNPJ"), QStringLiteral("CPF/CNPJ"), TFieldType::ftString, TSearchComparison::scBeginsWith);
    edtCliente->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString, TSearchComparison::scContains);
    edtForma = lookup(FUi->pnlForma, QStringLiteral("edtForma"), FUi->edtNomeForma,
                      QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"),
                      QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE %WHERE%"));
    edtForma->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString, TSearchComparison::scContains);
    edtVendedor = lookup(FUi->pnlVendedor, QStringLiteral("edtVendedor"), FUi->edtNomeVendedor,
                         QStringLiteral("SELECT NOME FROM CAD_COLABORADOR WHERE CODIGO = :CODIGO"),
                         QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR WHERE %WHERE%"));
    edtVendedor->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString, TSearchComparison::scContains);
    // CAD_CFOP calls its text DESCRICAO; the alias gives the quick lookup the NOME column it
    // expects.
    edtCFOP = lookup(FUi->pnlCFOP, QStringLiteral("edtCFOP"), FUi->edtNomeCFOP,
                     QStringLiteral("SELECT DESCRICAO AS NOME FROM CAD_CFOP WHERE CODIGO = :CODIGO"),
                     QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_CFOP WHERE %WHERE%"));
    edtCFOP->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger, TSearchComparison::scEqual);
    edtCFOP->AddSearchField(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TFieldType::ftString, TSearchComparison::scContains);
    edtTransportadora = lookup(FUi->pnlTransportadora, QStringLiteral("edtTransportadora"), FUi->edtNomeTransportadora,
                               QStringLiteral("SELECT NOME FROM CAD_TRANSPORTADORA WHERE CODIGO = :CODIGO"),
                               QStringLiteral("SELECT CODIGO, NOME FROM CAD_TRANSPORTADORA WHERE %WHERE%"));
    edtTransportadora->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString, TSearchComparison::scContains);
}

void TFrmCadNFe::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    FUi->lblEmpresa->setText(app::SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL);
    // Shows the row only while the editor has neither a stored NF-e nor items. Once Abrir has
    // loaded a document, the screen is already filled.
    if (!FEdicao->Salva() && FEdicao->Itens().isEmpty())
        PreencherTela();
}

void TFrmCadNFe::FormShow()
{
    FUi->lblEmpresa->setText(app::SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL);
    MostrarChaveReferencia();
}

// Opens a stored NF-e or starts a new one: Abrir(57) loads sale 57 under the right ALTERAR with
// importing off, Abrir(0) starts a draft under INCLUIR with importing on. Returns false when
// reading failed, after the error was shown.
bool TFrmCadNFe::Abrir(int aCodigo)
{
    // Kept for the life of the editing: the permission checks, the deletion of instalments, the
    // order import and the transmission all use this right. A document opened as new goes on
    // asking for INCLUIR after its first save.
    FDireito = aCodigo > 0 ? QStringLiteral("ALTERAR") : QStringLiteral("INCLUIR");
    return Executar(QStringLiteral("Erro ao abrir a NF-e: "), [&] {
        if (aCodigo > 0)
            FEdicao->Carregar(aCodigo);
        else
            FEdicao->Novo();
        PreencherTela();
        PreencherItens();
        // A document issued in contingency is only sent, as it was stored.
        const bool contingencia = nfe::Texto(FEdicao->Venda(), QStringLiteral("NFE_SITUACAOCODIGO")) == QLatin1String("7");
        // The buttons are set before the lock below, which turns saving and importing off again.
        // In the other order a read-only document would get its save button back.
        FUi->btnGravar->setEnabled(!contingencia);
        FUi->btnImportar->setEnabled(aCodigo <= 0);
        FUi->btnTransmitir->setEnabled(contingencia);
        if (contingencia)
            BloquearDigitacao();
        else if (const QString motivo = FEdicao->MotivoSomenteLeitura(); !motivo.isEmpty())
            SomenteTransmitir(motivo);
        MostrarPagina(0);
    });
}

// Asks for the right chosen by Abrir at the moment of the action. It is called before anything is
// written, so a refusal only has to stop the caller.
bool TFrmCadNFe::PodeAlterarNFe(const QString& aAcao)
{
    return app::ExigirPermissaoAcao(QStringLiteral("FrmNotaFiscal"), FDireito, aAcao, QStringLiteral("Emissão de NF-e"));
}

// Runs a command and turns an exception into a logged, displayed message and a false result.
// Variables the command was to fill keep the value they had when it threw, so a caller whose
// result starts as Ok must test this return value as well. A plain return inside the command, used
// for refusals, still counts as true.
bool TFrmCadNFe::Executar(const QString& aContexto, const std::function<void()>& aComando)
{
    try {
        aComando();
        return true;
    } catch (const std::exception& erro) {
        RegistrarErro(aContexto, core::messageOf(erro));
        app::TSistemaMensagens::Erro(aContexto + core::messageOf(erro));
        return false;
    }
}

// aPagina is an index both into the pages and into kAlturas, so it must be 0, 1 or 2.
void TFrmCadNFe::MostrarPagina(int aPagina)
{
    // Only the page shown counts for the window's size, so each page has its own height.
    for (int i = 0; i < FUi->pgcPaginas->count(); ++i) {
        const QSizePolicy::Policy politica = i == aPagina ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        FUi->pgcPaginas->widget(i)->setSizePolicy(politica, politica);
    }
    FUi->pgcPaginas->setCurrentIndex(aPagina);
    FUi->pgcPaginas->updateGeometry();
    // The size policies are changed before this, otherwise the minimum height of the 600 pixel
    // page would keep the window from shrinking to 410 on the way back to page 0. The width is
    // left as the user set it.
    resize(width(), kAlturas[aPagina]);
    ManterNaTela();
}

// A taller page grows the window downwards: on a short screen (768 pixels) its buttons would fall
// off the bottom, so the window moves up as far as needed to stay whole on its screen.
void TFrmCadNFe::ManterNaTela()
{
    const QScreen* tela = screen();
    // Before the first show the frame has no real position to correct; the constructor passes
    // through here in that state.
    if (!tela || !isVisible())
        return;
    const QRect area = tela->availableGeometry();
    const QRect janela = frameGeometry();
    QPoint destino = janela.topLeft();
    // QRect::bottom() is top + height - 1, hence the + 1. With an available area from 0 to 727 and
    // a frame 640 high, the top moves to 727 - 640 + 1 = 88 and the window covers 88 to 727. A
    // window taller than the area is held at its top, so the title bar stays reachable.
    if (janela.bottom() > area.bottom())
        destino.setY(std::max(area.top(), area.bottom() - janela.height() + 1));
    if (janela.right() > area.right())
        destino.setX(std::max(area.left(), area.right() - janela.width() + 1));
    if (destino != janela.topLeft())
        move(destino);
}

// The first purpose, index 0, needs no referenced document and hides the tab of its key; the other
// ones show it.
void TFrmCadNFe::MostrarChaveReferencia()
{
    const int indice = FUi->pgcFinal->indexOf(FUi->tsChave);
    FUi->pgcFinal->setTabVisible(indice, FUi->cbxFinalidade->currentIndex() > 0);
}

// ---- the row and the controls ----

void TFrmCadNFe::PreencherTela()
{
    // Held during the filling because some of the signals involved, such as the textChanged of the
    // notes, also fire for values set by code and would mark the NF-e as changed.
    FPreenchendo = true;
    const db::Row& v = FEdicao->Venda();
    // A control is tied to a column of the sale's row by its dynamic property "coluna". LerTela
    // uses the same property the other way round, so a new text field in the form needs only that
    // property to be shown and read.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString coluna = w->property("coluna").toString();
        if (coluna.isEmpty())
            continue;
        const QVariant valor = v.value(coluna);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The type of the value in the row decides the format: a double is shown as money with
            // two decimals, anything else as its plain text.
            e->setText(valor.typeId() == QMetaType::Double ? Dinheiro(valor) : valor.toString());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setPlainText(valor.toString());
        }
    }
    // The index is the stored code itself, held within 0 to 3: a stored 7 would select entry 3.
    FUi->cbxFinalidade->setCurrentIndex(std::clamp(nfe::Inteiro(v, QStringLiteral("FINALIDADE")), 0, 3));
    // Only the exact text ENTRADA selects the first entry; anything else, empty included, selects
    // the second. LerTela stores the text of the entry, so the texts of the combo box must stay
    // equal to the stored values.
    FUi->cbxOperacao->setCurrentIndex(nfe::Texto(v, QStringLiteral("OPERACAO")) == QLatin1String("ENTRADA") ? 0 : 1);
    const QString frete = nfe::Texto(v, QStringLiteral("FRETE"));
    // A code found in no position of the table leaves the combo box on the entry it already had.
    for (int i = 0; i < 6; ++i)
        if (frete == QLatin1String(kModosFrete[i]))
            FUi->cbxFrete->setCurrentIndex(i);
    // Zero or a negative code is shown as an empty field. The lookup is run by hand so that the
    // name beside the code always belongs to the row just shown; Proximo1 passes these names to
    // the header's validation.
    auto codigo = [&](TIDBEditDialog* edit, const char* coluna) {
        const int valor = nfe::Inteiro(v, QLatin1String(coluna));
        edit->setText(valor > 0 ? QString::number(valor) : QString());
        edit->RunQuickLookup();
    };
    codigo(edtCliente, "ID_CLIENTE");
    codigo(edtForma, "ID_FORMAPAGTO");
    codigo(edtVendedor, "ID_VENDEDOR");
    codigo(edtCFOP, "CFOP");
    codigo(edtTransportadora, "ID_TRANSPORTADORA");
    MostrarChaveReferencia();
    FPreenchendo = false;
}

// Copies the controls into the editor's row in memory; nothing reaches the database until the
// editor writes it. It must run before any step that ends in PreencherTela, which would otherwise
// replace what was typed with the older row.
void TFrmCadNFe::LerTela()
{
    db::Row& v = FEdicao->Venda();
    auto codigo = [&](TIDBEditDialog* edit, const char* coluna) {
        // Empty or non-numeric text gives 0, which is stored as null and not as a code 0, the
        // counterpart of what PreencherTela shows as empty.
        const int valor = edit->text().trimmed().toInt();
        v.insert(QLatin1String(coluna), valor > 0 ? QVariant(valor) : QVariant());
    };
    codigo(edtCliente, "ID_CLIENTE");
    codigo(edtForma, "ID_FORMAPAGTO");
    codigo(edtVendedor, "ID_VENDEDOR");
    codigo(edtCFOP, "CFOP");
    codigo(edtTransportadora, "ID_TRANSPORTADORA");
    v.insert(QStringLiteral("FINALIDADE"), QString::number(FUi->cbxFinalidade->currentIndex()));
    v.insert(QStringLiteral("OPERACAO"), FUi->cbxOperacao->currentText());
    // A combo box with nothing selected has index -1; the max makes it the first code instead of
    // reading before the array.
    v.insert(QStringLiteral("FRETE"), QLatin1String(kModosFrete[std::max(0, FUi->cbxFrete->currentIndex())]));
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString coluna = w->property("coluna").toString();
        if (coluna.isEmpty())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A read-only field is a display. Writing its formatted text back could replace the
            // row's value with one rounded to two decimals.
            if (e->isReadOnly())
                continue;
            const QVariant atual = v.value(coluna);
            // The type of the present value is not enough: a column that is still null has no
            // double in it, so its name decides. Without this an amount typed for the first time,
            // in a VLR_ column for instance, would be stored as text.
            const bool numero = atual.typeId() == QMetaType::Double || coluna.startsWith(QLatin1String("VLR_")) ||
                                coluna == QLatin1String("FRETE_QUANTIDADE") || coluna.startsWith(QLatin1String("FRETE_P"));
            if (numero)
                v.insert(coluna, app::TUtilitarios::StringParaFloat(e->text()));
            else if (!e->inputMask().isEmpty() && !e->text().contains(QRegularExpression(QStringLiteral("[0-9]"))))
                v.insert(coluna, QString()); // an empty masked edit: its literals alone are no value
            else
                v.insert(coluna, e->text().trimmed());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            v.insert(coluna, m->toPlainText());
        }
    }
}

// Line n of the grid is item n of the editor's list; ItemAlterado and ExcluirItemAtual find the
// item by the line alone, so the grid must not be sorted or filtered. The flag is needed because
// each setItem fires cellChanged, which would save the item again. The four cells made editable
// are the ones ItemAlterado knows how to store.
void TFrmCadNFe::PreencherItens()
{
    FPreenchendo = true;
    QTableWidget* g = FUi->grdItens;
    const QList<db::Row>& itens = FEdicao->Itens();
    g->setRowCount(int(itens.size()));
    for (int l = 0; l < itens.size(); ++l) {
        const db::Row& i = itens[l];
        g->setItem(l, ciItem, Celula(i.value("ITEM").toString()));
        g->setItem(l, ciReferencia, Celula(i.value("REFERENCIA_PRODUTO").toString()));
        g->setItem(l, ciProduto, Celula(i.value("DESCRICAO").toString()));
        g->setItem(l, ciCFOP, Celula(i.value("CFOP").toString(), true));
        g->setItem(l, ciUnidade, Celula(i.value("UND").toString(), true));
        g->setItem(l, ciQuantidade, Celula(Currency::fromDouble(i.value("QUANTIDADE").toDouble()).formatBR(3), true));
        g->setItem(l, ciUnitario, Celula(Dinheiro(i.value("VLR_UNIT"))));
        g->setItem(l, ciDescontoPerc, Celula(Dinheiro(i.value("DESCONTO")), true));
        g->setItem(l, ciDesconto, Celula(Dinheiro(i.value("VLR_DESCONTO"))));
        g->setItem(l, ciTotal, Celula(Dinheiro(i.value("VLR_TOTAL"))));
    }
    FPreenchendo = false;
}

// Runs at each change of the search text and opens the query anew, with PaginaPesquisa as the size
// of a page.
void TFrmCadNFe::PreencherPesquisa()
{
    if (FUi->edtPesquisa->isReadOnly())
        return;
    const bool mostra = !FUi->edtPesquisa->text().trimmed().isEmpty();
    FUi->grdPesquisa->setVisible(mostra);
    // Emptied before the query is opened, because MostrarLinhasPesquisa starts at the number of
    // lines already in the grid and would skip the first results.
    FUi->grdPesquisa->setRowCount(0);
    if (!mostra) {
        FPesquisa->close();
        return;
    }
    Executar(QStringLiteral("Erro ao pesquisar produtos: "), [this] {
        TEdicaoNFe::AbrirPesquisa(*FPesquisa, FUi->edtPesquisa->text(), PaginaPesquisa);
        MostrarLinhasPesquisa();
        // With the first result selected, Enter in the search box adds it straight away.
        if (FUi->grdPesquisa->rowCount() > 0)
            FUi->grdPesquisa->selectRow(0);
    });
}

void TFrmCadNFe::MostrarLinhasPesquisa()
{
    QTableWidget* g = FUi->grdPesquisa;
    const ui::DataSet& p = *FPesquisa;
    const int primeira = g->rowCount();
    if (!p.isOpen() || primeira >= p.fetchedRowCount())
        return;
    const auto coluna = [&p](const char* nome) { return p.fieldIndex(QString::fromLatin1(nome)); };
    const int codigo = coluna("CODIGO"), descricao = coluna("DESCRICAO"), referencia = coluna("REFERENCIA"),
              unidade = coluna("UNIDADE"), estoque = coluna("ESTOQUESALDO"), preco = coluna("PRC_VENDA");
    g->setRowCount(p.fetchedRowCount());
    for (int l = primeira; l < p.fetchedRowCount(); ++l) {
        g->setItem(l, 0, Celula(p.value(l, codigo).toString()));
        g->setItem(l, 1, Celula(p.value(l, descricao).toString()));
        g->setItem(l, 2, Celula(p.value(l, referencia).toString()));
        g->setItem(l, 3, Celula(p.value(l, unidade).toString()));
        g->setItem(l, 4, Celula(Currency::fromDouble(p.value(l, estoque).toDouble()).formatBR(3)));
        g->setItem(l, 5, Celula(Dinheiro(p.value(l, preco))));
    }
}

void TFrmCadNFe::LerMaisPesquisa(int aLinha)
{
    if (aLinha >= FUi->grdPesquisa->rowCount() - 1 && FPesquisa->isOpen() && FPesquisa->canFetchMore())
        Executar(QStringLiteral("Erro ao pesquisar produtos: "), [this] { FPesquisa->fetchMore(); });
}

// Saving and transmitting exclude each other: one of the two buttons is enabled and the other
// disabled.
void TFrmCadNFe::EstadoBotoes(bool aGravado)
{
    FUi->btnGravar->setEnabled(!aGravado);
    FUi->btnTransmitir->setEnabled(aGravado);
}

// ---- pages ----

bool TFrmCadNFe::Proximo1()
{
    // Read-only, the button only changes page; nothing is read from the screen, validated or
    // written.
    if (FSomenteLeitura) {
        MostrarPagina(1);
        AtualizarPagamento();
        return true;
    }
    LerTela();
    Resultado r = Resultado::Ok;
    const bool ok = Executar(QStringLiteral("Erro ao gravar o cabeçalho: "), [&] {
        // The names found by the lookups are passed along with the row, so the validation can tell
        // a code that was typed from one that was located. A refusal leaves with Executar true and
        // r different from Ok; an error leaves with false.
        r = FEdicao->ValidarCabecalho(FUi->edtNomeCliente->text(), FUi->edtNomeForma->text(), FUi->edtNomeCFOP->text());
        if (r != Resultado::Ok)
            return;
        FEdicao->RecalcularTotais();
        PreencherTela();
        // A new customer, purpose or CFOP computes the items again: the grid shows them as written.
        PreencherItens();
    });
    if (!ok) {
        // The row already holds what LerTela copied into it, so after an error the stored NF-e is
        // read again and the screen goes back to it.
        FEdicao->Reler();
        PreencherTela();
        PreencherItens();
        return false;
    }
    if (r != Resultado::Ok) {
        app::TSistemaMensagens::Avisar(TEdicaoNFe::TextoDoResultado(r));
        // Takes the user to the field refused; a result other than customer or payment form leads
        // to the CFOP.
        TIDBEditDialog* foco = r == Resultado::ClienteNaoLocalizado ? edtCliente
                               : r == Resultado::FormaNaoLocalizada ? edtForma
                                                                    : edtCFOP;
        foco->Edit()->setFocus();
        return false;
    }
    MostrarPagina(1);
    MostrarChaveReferencia();
    EstadoBotoes(false);
    // Done on arrival, not only when the tab is clicked, because this is what shows or hides the
    // payment tab for the form just chosen.
    AtualizarPagamento();
    FUi->edtPesquisa->setFocus();
    return true;
}

bool TFrmCadNFe::Proximo2()
{
    if (FSomenteLeitura) {
        MostrarPagina(2);
        return true;
    }
    // The totals are computed from what is on the screen before the instalments are checked, since
    // ValidarPagamento compares them with the total in the row.
    LerTela();
    if (!Executar(QStringLiteral("Erro ao gravar a NF-e: "), [this] {
            FEdicao->RecalcularTotais();
            PreencherTela();
            PreencherItens();
        }))
        return false;
    TRetornoFaturamento r;
    // r starts as Ok, so a check that failed with an error has to leave through Executar's result;
    // testing r alone would let the user move on.
    if (!Executar(QStringLiteral("Erro ao conferir o pagamento: "), [&] { r = FFaturamento->ValidarPagamento(FEdicao->Venda()); }))
        return false;
    if (!r.ok()) {
        app::TSistemaMensagens::Avisar(r.Mensagem, r.Titulo);
        FUi->pgcItens->setCurrentWidget(FUi->tsPagamento);
        return false;
    }
    MostrarPagina(2);
    return true;
}

// Nothing is saved or read again: the controls of the other pages keep what was typed.
void TFrmCadNFe::Voltar2() { MostrarPagina(0); }

// AtualizarPagamento reads the screen and writes the header, so amounts typed on the last page are
// taken along before the instalments are shown again.
void TFrmCadNFe::Voltar3()
{
    MostrarPagina(1);
    AtualizarPagamento();
}

bool TFrmCadNFe::Gravar()
{
    // Only a lock with a reason is explained. A contingency document has none stored, and the
    // request to save it ends without a message.
    if (FSomenteLeitura && !FMotivoSomenteLeitura.isEmpty())
        app::TSistemaMensagens::Avisar(FMotivoSomenteLeitura);
    return !FSomenteLeitura && PodeAlterarNFe(QStringLiteral("gravar a NF-e")) && GravarTela(true);
}

// Saves the screen and checks the instalments; true means both went well and the document can be
// transmitted. The permission is the caller's to ask. Transmitir passes false to skip the success
// message, since its own result follows.
bool TFrmCadNFe::GravarTela(bool aAvisar)
{
    FUi->pgcFinal->setCurrentWidget(FUi->tsCalculoImposto);
    LerTela();
    // AtualizarPagamento stays quiet about a refusal equal to this text, so one left from an
    // earlier save must not hide a new one.
    FRecusaGravacao.clear();
    try {
        // Without items the screen is left as typed and nothing further is checked.
        if (FEdicao->Salvar() == Resultado::SemItens) {
            app::TSistemaMensagens::Avisar(TEdicaoNFe::TextoDoResultado(Resultado::SemItens));
            return false;
        }
        PreencherTela();
        // The billing rows follow the payment form saved, from whichever page: a card's instalments
        // go when the form is no longer a card, receivables when it is no longer on credit.
        FFaturamento->LimparParcelas(FEdicao->Venda());
        // Instalments generated before the total changed (freight, insurance typed afterwards) no
        // longer match it, and a card NF-e needs its card instalments: the NF-e is not ready to be
        // issued until they are generated.
        const TRetornoFaturamento parcelas = FFaturamento->ConferirTotalParcelas(FEdicao->Venda());
        // Salvar has already run at this point. The false result and the disabled transmit button
        // say that the instalments do not fit yet, not that the data was lost. EstadoBotoes comes
        // last so the page change and refresh cannot alter the final state of the buttons.
        if (!parcelas.ok()) {
            app::TSistemaMensagens::Avisar(parcelas.Mensagem, parcelas.Titulo);
            MostrarPagina(1);
            FUi->pgcItens->setCurrentWidget(FUi->tsPagamento);
            AtualizarPagamento();
            EstadoBotoes(false);
            return false;
        }
        if (aAvisar)
            app::TSistemaMensagens::Informar(QStringLiteral("Nota fiscal salva com sucesso!"));
        EstadoBotoes(true);
        return true;
    } catch (const ENFeNaSefaz& recusa) {
        // Sent meanwhile (F3 on another terminal): what SEFAZ may hold stays the NF-e.
        app::TSistemaMensagens::Avisar(core::messageOf(recusa));
        // The stored document is shown before the lock, and the typed values are dropped, because
        // what may have been sent is the stored one.
        ReabrirDoBanco(false);
        SomenteTransmitir(core::messageOf(recusa));
        return false;
    } catch (const db::DatabaseError& erro) {
        RegistrarErro(QStringLiteral("Gravar"), core::messageOf(erro));
        app::TSistemaMensagens::Erro(QStringLiteral("Erro ao salvar nota fiscal no banco de dados:\r\n") + core::messageOf(erro));
    } catch (const core::Error& recusa) {
        // A refusal of the editor's own rules (an item, a return, a CFOP...) says what to mend,
        // and what was typed on the header and final pages (the referenced key, freight, notes)
        // stays on the screen to be mended: only the stored items and totals are read again.
        RegistrarErro(QStringLiteral("Gravar"), core::messageOf(recusa));
        // Recorded before the payment tab can be refreshed again, so that AtualizarPagamento
        // recognises the same refusal and does not repeat it to the user.
        FRecusaGravacao = core::messageOf(recusa);
        app::TSistemaMensagens::Avisar(QStringLiteral("A nota fiscal não foi salva:\r\n") + core::messageOf(recusa),
                                       QStringLiteral("Salvar NF-e"));
        ReabrirDoBanco(true);
        return false;
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("Gravar"), core::messageOf(erro));
        app::TSistemaMensagens::Erro(QStringLiteral("Erro inesperado ao salvar nota fiscal:\r\n") + core::messageOf(erro));
    }
    // Reached after a database error or an unexpected one, where it is not known which typed value
    // would be acceptable: the screen returns to the stored NF-e.
    ReabrirDoBanco(false);
    return false;
}

void TFrmCadNFe::ReabrirDoBanco(bool aManterDigitado)
{
    // The stored NF-e read again; what was typed on the header and final pages laid over it when
    // asked, for the user to mend after a refusal.
    Executar(QStringLiteral("Erro ao ler a NF-e: "), [this, aManterDigitado] {
        // The order matters: Reler replaces the row while the controls still hold the typed text,
        // LerTela then lays that text over the row, and only afterwards are the controls filled.
        // Filling them first would erase what is to be kept.
        FEdicao->Reler();
        if (aManterDigitado)
            LerTela();
        PreencherTela();
        PreencherItens();
    });
}

// ---- issuing ----

bool TFrmCadNFe::Transmitir()
{
    // The sending itself is a function supplied from outside the form; while none is set, or the
    // NF-e was not stored yet, nothing happens. The method returns true only for a concluded
    // transmission, which also closes the window.
    const TTransmitirNFe& transmitir = TransmissaoNFe();
    if (!FEdicao->Salva() || !transmitir)
        return false;
    // Read now: a user blocked, deactivated or stripped of the right since the editor opened
    // issues nothing, and nothing is saved.
    if (!PodeAlterarNFe(QStringLiteral("transmitir a NF-e")))
        return false;
    // What the screen shows is what is issued: saved first, its instalments checked against the
    // total. A document issued in contingency goes as it was stored, and so does one already sent
    // (its answer lost): F3 then asks SEFAZ about the document it holds.
    if (!FSomenteLeitura) {
        // Asked again right before saving, because the document may have been sent from elsewhere
        // since it was opened. In that case the screen is locked, the save is skipped and the
        // transmission goes on with the stored document; otherwise a failed save stops here.
        if (const QString motivo = FEdicao->MotivoSomenteLeitura(); !motivo.isEmpty())
            SomenteTransmitir(motivo);
        else if (!GravarTela(false))
            return false;
    }
    // The starting value covers an exception inside the call: the flow then treats it as not
    // concluded, reads the document again and stays in the window.
    TTransmissaoNFe r = TTransmissaoNFe::Interrompida;
    Executar(QStringLiteral("Erro ao transmitir a NF-e: "), [&] { r = transmitir(FEdicao->Codigo(), FDireito); });
    if (r == TTransmissaoNFe::Concluida) {
        Sair();
        return true;
    }
    // The attempt may have changed the stored row, its situation for example, so the editor's copy
    // is renewed before the user goes on.
    Executar(QStringLiteral("Erro ao ler a NF-e: "), [this] {
        FEdicao->Reler();
        PreencherTela();
        PreencherItens();
        // Sent with no answer: nothing more is typed into it, F3 completes it.
        if (!FSomenteLeitura)
            if (const QString motivo = FEdicao->MotivoSomenteLeitura(); !motivo.isEmpty())
                SomenteTransmitir(motivo);
    });
    // A result that names missing data opens the place where it is entered: the referenced key on
    // the last page, or the instalments on the payment tab. The other results leave the page as it
    // is.
    switch (r) {
    case TTransmissaoNFe::SemReferencia:
        MostrarPagina(2);
        FUi->pgcFinal->setCurrentWidget(FUi->tsChave);
        FUi->edtChave->setFocus();
        break;
    case TTransmissaoNFe::SemParcelas:
    case TTransmissaoNFe::SemDadosCartao:
        MostrarPagina(1);
        FUi->pgcItens->setCurrentWidget(FUi->tsPagamento);
        AtualizarPagamento();
        // Shown after the refresh, which sets the visibility by the payment kind and could have
        // hidden the group where the card data is typed.
        if (r == TTransmissaoNFe::SemDadosCartao)
            FUi->grpCartao->setVisible(true);
        EstadoBotoes(false);
        break;
    default: break;
    }
    return false;
}

// ---- items ----

void TFrmCadNFe::AdicionarProdutoSelecionado()
{
    // Enter in the search box still arrives here on a locked screen, so the refusal is given
    // explicitly.
    if (FSomenteLeitura) {
        RecusarSomenteLeitura();
        return;
    }
    const int linha = FUi->grdPesquisa->currentRow() >= 0 ? FUi->grdPesquisa->currentRow() : 0;
    if (!FPesquisa->isOpen() || linha >= FPesquisa->fetchedRowCount() || !FPesquisa->setCurrentRow(linha)) {
        // The search lists active products only: one typed that is inactive is named as such.
        QString inativo;
        Executar(QStringLiteral("Erro ao pesquisar produtos: "),
                 [&] { inativo = FEdicao->ProdutoInativoDaPesquisa(FUi->edtPesquisa->text()); });
        if (!inativo.isEmpty())
            app::TSistemaMensagens::Avisar(inativo, QStringLiteral("Produto inativo"));
        return;
    }
    const QString descricao = FPesquisa->value(QStringLiteral("DESCRICAO")).toString().trimmed();
    const QString referencia = FPesquisa->value(QStringLiteral("REFERENCIA")).toString().trimmed();
    const QVariant codigo = FPesquisa->value(QStringLiteral("CODIGO"));
    if (!PodeAlterarNFe(QStringLiteral("incluir um item na NF-e")))
        return;
    // What was typed in the header enters the row first, because the PreencherTela at the end
    // rewrites the controls from it.
    LerTela();
    Resultado r = Resultado::Ok;
    if (!Executar(QString(), [&] {
            // A product row without CODIGO is passed as 0, leaving the reference and the
            // description to describe it.
            r = FEdicao->AdicionarProduto(referencia, codigo.isNull() ? 0 : int(codigo.toDouble()), descricao);
        }))
        return;
    if (r == Resultado::NCMInvalido) {
        app::TSistemaMensagens::Informar(TEdicaoNFe::MensagemNCMInvalido(descricao), TEdicaoNFe::TituloNCMInvalido());
        return;
    }
    if (r == Resultado::ProdutoJaLancado) {
        app::TSistemaMensagens::Avisar(TEdicaoNFe::TextoDoResultado(r));
        // The search text is kept and selected, so the next product typed replaces it.
        FUi->edtPesquisa->setFocus();
        FUi->edtPesquisa->selectAll();
        return;
    }
    // Clearing the box triggers PreencherPesquisa, which closes the query and hides the list; the
    // product's values were copied out of it above.
    FUi->edtPesquisa->clear();
    PreencherItens();
    PreencherTela();
    EstadoBotoes(false);
}

// Stores a cell the user changed in the grid. Filling by code and the columns that are not
// editable end without writing.
void TFrmCadNFe::ItemAlterado(int aLinha, int aColuna)
{
    if (FPreenchendo || FSomenteLeitura || aLinha < 0 || aLinha >= FEdicao->Itens().size())
        return;
    // A copy is changed, so the editor's list stays as it was if the right is missing or
    // GravarItem refuses the value.
    db::Row item = FEdicao->Itens()[aLinha];
    const QString texto = FUi->grdItens->item(aLinha, aColuna)->text();
    if (aColuna == ciCFOP)
        item.insert(QStringLiteral("CFOP"), texto.trimmed().toInt());
    else if (aColuna == ciUnidade)
        item.insert(QStringLiteral("UND"), texto.trimmed().toUpper());
    else if (aColuna == ciQuantidade)
        item.insert(QStringLiteral("QUANTIDADE"), app::TUtilitarios::StringParaFloat(texto));
    else if (aColuna == ciDescontoPerc)
        item.insert(QStringLiteral("DESCONTO"), app::TUtilitarios::StringParaFloat(texto));
    else
        return;
    // A refusal leaves the item as stored: the grid shows it again below.
    if (PodeAlterarNFe(QStringLiteral("alterar um item da NF-e")))
        Executar(QString(), [&] { FEdicao->GravarItem(item); });
    // Saved or cancelled, the grid shows what the database holds.
    QMetaObject::invokeMethod(this, [this] {
        // Queued to run after the present signal has ended: PreencherItens replaces the grid's
        // items, among them the very cell whose change is being reported.
        Executar(QString(), [this] { FEdicao->Reler(); });
        PreencherItens();
        PreencherTela();
    }, Qt::QueuedConnection);
    EstadoBotoes(false);
}

// Called by the Delete key through eventFilter, without a button whose state could stop it, so it
// tests the lock itself.
void TFrmCadNFe::ExcluirItemAtual()
{
    if (FSomenteLeitura) {
        RecusarSomenteLeitura();
        return;
    }
    const int linha = FUi->grdItens->currentRow();
    if (linha < 0 || linha >= FEdicao->Itens().size())
        return;
    // The deletion goes by the number in ITEM, not by the grid line, which starts at 0.
    const int numero = nfe::Inteiro(FEdicao->Itens()[linha], QStringLiteral("ITEM"));
    if (!PodeAlterarNFe(QStringLiteral("excluir um item da NF-e")))
        return;
    Executar(QStringLiteral("Erro ao excluir o item: "), [&] { FEdicao->ExcluirItem(numero); });
    PreencherItens();
    PreencherTela();
    EstadoBotoes(false);
}

// ---- payment ----

void TFrmCadNFe::AtualizarPagamento()
{
    // Billing rows are tied to the code of the sale; an NF-e not stored yet has none to show.
    if (!FEdicao->Salva())
        return;
    if (FSomenteLeitura) {
        MostrarPagamentoGravado();
        return;
    }
    Executar(QStringLiteral("Erro ao atualizar o pagamento: "), [this] {
        LerTela();
        // The header typed is written first, and the billing rows follow the form it stores. One
        // the save has just refused stays typed on the screen, unwritten and not said twice: the
        // tab shows the form typed, and the next save says what to mend.
        bool gravado = true;
        // An inner try, so that just one kind of refusal is tolerated: the one whose text equals
        // that of the last save. Anything else is thrown on to Executar, which shows it and ends
        // the refresh.
        try {
            FEdicao->GravarVenda();
        } catch (const core::Error& recusa) {
            if (FRecusaGravacao.isEmpty() || core::messageOf(recusa) != FRecusaGravacao)
                throw;
            gravado = false;
        }
        // If the header was not written, the kind is only looked up. The full refresh would remove
        // billing rows for a form that is typed but not stored.
        FTipoPagamento = gravado ? FFaturamento->AtualizarPagamento(FEdicao->Venda()) : FFaturamento->TipoPagamento(FEdicao->Venda());
        if (gravado)
            FEdicao->GravarVenda(); // the card columns a form that is no card leaves
        const bool prazo = TFaturamentoNFe::EhPrazo(FTipoPagamento);
        const bool cartao = TFaturamentoNFe::EhCartao(FTipoPagamento);
        FUi->pnlReceber->setVisible(prazo);
        FUi->grpCartao->setVisible(cartao);
        // The lists are filled again at each refresh, which loses the user's choice in them; the
        // two searches below restore it from the sale's row.
        if (cartao) {
            FFormasCartao = FFaturamento->FormasCartao(TFaturamentoNFe::TipoCartao(FTipoPagamento));
            FBandeiras = FFaturamento->Bandeiras();
            FUi->cbxFormaCartao->clear();
            for (const db::Row& f : FFormasCartao)
                FUi->cbxFormaCartao->addItem(nfe::Texto(f, QStringLiteral("NOME")), nfe::Inteiro(f, QStringLiteral("CODIGO")));
            // The instalments are of the header's form (its surcharge or discount) unless another
            // card form is picked.
            const int forma = FUi->cbxFormaCartao->findData(nfe::Inteiro(FEdicao->Venda(), QStringLiteral("ID_FORMAPAGTO")));
            if (forma >= 0)
                FUi->cbxFormaCartao->setCurrentIndex(forma);
            FUi->cbxBandeira->clear();
            for (const db::Row& b : FBandeiras)
                FUi->cbxBandeira->addItem(nfe::Texto(b, QStringLiteral("BANDEIRA")), b.value(QStringLiteral("ID")));
            // findData gives -1 for a brand that is not in the list, and the combo box then stays
            // on the first entry, which Qt selects when the first item is added.
            const int bandeira = FUi->cbxBandeira->findData(FEdicao->Venda().value(QStringLiteral("CARTAO_TPBANDEIRA")));
            if (bandeira >= 0)
                FUi->cbxBandeira->setCurrentIndex(bandeira);
        }
        // Changing or hiding tabs fires currentChanged, which calls this method; the flag stops
        // the recursion.
        FPreenchendo = true;
        const int aba = FUi->pgcItens->indexOf(FUi->tsPagamento);
        const bool mostra = TFaturamentoNFe::MostraPagamento(FTipoPagamento);
        // A payment tab about to be hidden is left first, so that the items are what the user sees
        // next and not a tab picked by Qt.
        if (!mostra && FUi->pgcItens->currentIndex() == aba)
            FUi->pgcItens->setCurrentWidget(FUi->tsItensGrade);
        FUi->pgcItens->setTabVisible(aba, mostra);
        FPreenchendo = false;
        PreencherTela();
        PreencherItens();
        PreencherPagamento();
    });
}

// Counterpart of AtualizarPagamento for a locked document: the same panels and tab are set by the
// payment kind, without LerTela, GravarVenda or the removal of rows.
void TFrmCadNFe::MostrarPagamentoGravado()
{
    if (!FEdicao->Salva())
        return;
    // Read-only, the payment plan is shown as it is stored: nothing is cleared nor written.
    Executar(QStringLiteral("Erro ao ler o pagamento: "), [this] {
        FTipoPagamento = FFaturamento->TipoPagamento(FEdicao->Venda());
        FUi->pnlReceber->setVisible(TFaturamentoNFe::EhPrazo(FTipoPagamento));
        FUi->grpCartao->setVisible(TFaturamentoNFe::EhCartao(FTipoPagamento));
        FPreenchendo = true;
        FUi->pgcItens->setTabVisible(FUi->pgcItens->indexOf(FUi->tsPagamento), TFaturamentoNFe::MostraPagamento(FTipoPagamento));
        FPreenchendo = false;
    });
    PreencherPagamento();
}

// A locked document without a stored reason, the contingency case, gets the general text.
void TFrmCadNFe::RecusarSomenteLeitura()
{
    app::TSistemaMensagens::Avisar(!FMotivoSomenteLeitura.isEmpty()
                                       ? FMotivoSomenteLeitura
                                       : QStringLiteral("Esta NF-e não pode ser alterada: ela é somente transmitida, como "
                                                        "foi guardada."));
}

// Reads the instalments of the kind in FTipoPagamento, so AtualizarPagamento or
// MostrarPagamentoGravado must have set it before. Only the grids of that kind are filled; the
// others keep their lines in a hidden panel.
void TFrmCadNFe::PreencherPagamento()
{
    if (!FEdicao->Salva())
        return;
    const int venda = FEdicao->Codigo();
    Executar(QStringLiteral("Erro ao ler as parcelas: "), [&] {
        if (TFaturamentoNFe::EhPrazo(FTipoPagamento)) {
            const QList<db::Row> parcelas = FFaturamento->ParcelasReceber(venda);
            // The returned sum is not used here; the billing object keeps it for ValorParcelas and
            // GerouParcelas.
            FFaturamento->SomarParcelas(parcelas);
            QTableWidget* g = FUi->grdReceber;
            // Without the blocker each setItem would fire cellChanged, and VencimentoAlterado
            // would write every due date back as if it had been typed.
            const QSignalBlocker bloqueio(g);
            g->setRowCount(int(parcelas.size()));
            for (int l = 0; l < parcelas.size(); ++l) {
                g->setItem(l, 0, Celula(parcelas[l].value("DOCUMENTO").toString()));
                g->setItem(l, 1, CelulaVencimento(parcelas[l]));
                g->setItem(l, 2, Celula(Dinheiro(parcelas[l].value("VALOR"))));
            }
        }
        if (TFaturamentoNFe::EhCartao(FTipoPagamento)) {
            QTableWidget* g = FUi->grdGruposCartao;
            const QList<db::Row> grupos = FFaturamento->GruposCartao(venda);
            // The group selected before is remembered, because this method also runs when the user
            // picks another group and must show that one's instalments. With no selection yet, the
            // -1 becomes 0.
            const int atual = std::max(0, g->currentRow());
            // setCurrentCell below would fire currentCellChanged and enter this method again. The
            // signals are released before the instalments of the group are read.
            g->blockSignals(true);
            g->setRowCount(int(grupos.size()));
            for (int l = 0; l < grupos.size(); ++l) {
                g->setItem(l, 0, Celula(grupos[l].value("QTD_TRANSACOES").toString()));
                g->setItem(l, 1, Celula(grupos[l].value("NOME_FORMA_PAGTO").toString()));
                g->setItem(l, 2, Celula(grupos[l].value("NOME_BANDEIRA").toString()));
                g->setItem(l, 3, Celula(grupos[l].value("CARTAO_NSU").toString()));
                g->setItem(l, 4, Celula(Dinheiro(grupos[l].value("VALOR_TOTAL"))));
            }
            if (!grupos.isEmpty())
                g->setCurrentCell(std::min(atual, int(grupos.size()) - 1), 0);
            g->blockSignals(false);
            const QList<db::Row> parcelas =
                grupos.isEmpty() ? QList<db::Row>()
                                 : FFaturamento->ParcelasCartao(venda, nfe::Texto(grupos[std::min(atual, int(grupos.size()) - 1)],
                                                                                  QStringLiteral("CARTAO_NSU")));
            QTableWidget* p = FUi->grdParcelasCartao;
            const QSignalBlocker bloqueio(p);
            p->setRowCount(int(parcelas.size()));
            for (int l = 0; l < parcelas.size(); ++l) {
                p->setItem(l, 0, Celula(parcelas[l].value("PARCELA").toString()));
                p->setItem(l, 1, CelulaVencimento(parcelas[l]));
                p->setItem(l, 2, Celula(Dinheiro(parcelas[l].value("VALOR"))));
            }
        }
    });
}

// Serves both the receivables and the card instalments; in both grids the date is column 1. The
// grid that sent the signal decides which of the two tables is written.
void TFrmCadNFe::VencimentoAlterado(QTableWidget* aGrade, int aLinha, int aColuna)
{
    QTableWidgetItem* item = aGrade->item(aLinha, aColuna);
    if (aColuna != 1 || !item || !FEdicao->Salva())
        return;
    // A text in another format, or a day that does not exist such as 31 February, gives an invalid
    // date and is refused below.
    const QDate data = QDate::fromString(item->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    const int codigo = item->data(Qt::UserRole).toInt();
    const int venda = FEdicao->Codigo();
    // Stays false for an invalid date, for a row the billing object will not change and for an
    // exception, so all three end with the stored date shown again.
    bool gravada = false;
    Executar(QStringLiteral("Erro ao alterar o vencimento: "), [&] {
        if (!data.isValid()) {
            app::TSistemaMensagens::Avisar(QStringLiteral("Data inválida: informe a data no formato dd/mm/aaaa."));
            return;
        }
        gravada = aGrade == FUi->grdReceber ? FFaturamento->AlterarVencimentoReceber(venda, codigo, data)
                                            : FFaturamento->AlterarVencimentoCartao(venda, codigo, data);
    });
    // Delayed until the event loop runs again, because PreencherPagamento replaces the item whose
    // change signal is still being handled.
    if (!gravada) // the cell shows what is stored again
        QTimer::singleShot(0, this, [this] { PreencherPagamento(); });
}

namespace {

void Mostrar(const TRetornoFaturamento& r)
{
    if (r.Tipo == TRetornoFaturamento::TTipo::Informacao)
        app::TSistemaMensagens::Informar(r.Mensagem, r.Titulo);
    else if (r.Tipo == TRetornoFaturamento::TTipo::Aviso)
        app::TSistemaMensagens::Avisar(r.Mensagem, r.Titulo);
}

} // namespace

// Generates the receivables from the screen as it stands. The screen is filled again even after a
// failure, so it shows the editor's present figures and the instalments that are stored.
void TFrmCadNFe::GerarParcelasReceber()
{
    if (FSomenteLeitura || !PodeAlterarNFe(QStringLiteral("gerar as parcelas da NF-e")))
        return;
    LerTela();
    Executar(QStringLiteral("Erro ao gerar as parcelas: "), [this] {
        // The header goes to the database first: the plan follows the payment form and the total
        // of this row. If the write is refused, the exception skips the generation.
        FEdicao->GravarVenda();
        Mostrar(FFaturamento->GerarParcelasReceber(FEdicao->Venda()));
    });
    // the form's surcharge or discount is in the NF-e's figures now
    PreencherTela();
    PreencherPagamento();
}

// Having no receivables is told before the question, so the user is not asked to confirm a
// deletion of nothing.
void TFrmCadNFe::ExcluirParcelasReceber()
{
    if (FSomenteLeitura || !PodeAlterarNFe(QStringLiteral("excluir as parcelas da NF-e")))
        return;
    if (FFaturamento->ParcelasReceber(FEdicao->Codigo()).isEmpty()) {
        app::TSistemaMensagens::Informar(QStringLiteral("não há dados para excluir"));
        return;
    }
    if (!app::TSistemaMensagens::Confirmar(QStringLiteral("Excluir Fatura\rDeseja Excluir as faturas?"), QStringLiteral("Confirmação")))
        return;
    Executar(QStringLiteral("Erro ao excluir as faturas: "), [this] {
        // The right was checked above, but the question may stay open for a while. FDireito is
        // passed so that it is read again in the transaction that deletes.
        FFaturamento->ExcluirParcelasReceber(FEdicao->Codigo(), FDireito);
    });
    PreencherTela();
    PreencherPagamento();
}

// Works like GerarParcelasReceber, with the card form, the brand and the NSU taken from the
// payment tab.
void TFrmCadNFe::GerarParcelasCartao()
{
    if (FSomenteLeitura || !PodeAlterarNFe(QStringLiteral("gerar as parcelas do cartão da NF-e")))
        return;
    LerTela();
    db::Row& v = FEdicao->Venda();
    const QVariant bandeira = FUi->cbxBandeira->currentData();
    // Brand and NSU are placed in the row before GravarVenda, so they are stored with the NF-e and
    // the brand can be selected again at the next refresh.
    v.insert(QStringLiteral("CARTAO_TPBANDEIRA"), bandeira);
    v.insert(QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), FUi->edtNSU->text().trimmed());
    // Starts as Ok, for which Mostrar displays nothing; after an exception the user sees only the
    // message of Executar.
    TRetornoFaturamento r;
    Executar(QStringLiteral("Erro ao gerar as parcelas do cartão: "), [&] {
        FEdicao->GravarVenda();
        r = FFaturamento->GerarParcelasCartao(FEdicao->Venda(), FUi->cbxFormaCartao->currentData().toInt(),
                                              TFaturamentoNFe::TipoCartao(FTipoPagamento), bandeira.toInt(), FUi->edtNSU->text().trimmed());
    });
    Mostrar(r);
    // The case is recognised by the text of the message, which must stay equal to the one the
    // billing object gives. A difference would cost only the move of the focus.
    if (r.Mensagem == QLatin1String("É necessário informar a forma de pagamento"))
        FUi->cbxFormaCartao->setFocus();
    PreencherTela();
    PreencherPagamento();
}

// Takes the same steps as ExcluirParcelasReceber for the card rows: lock and right, something to
// delete, the question, and the right once more in the deletion.
void TFrmCadNFe::ExcluirParcelasCartao()
{
    if (FSomenteLeitura || !PodeAlterarNFe(QStringLiteral("excluir as parcelas do cartão da NF-e")))
        return;
    if (FFaturamento->GruposCartao(FEdicao->Codigo()).isEmpty()) {
        app::TSistemaMensagens::Informar(QStringLiteral("não há dados para excluir"));
        return;
    }
    if (!app::TSistemaMensagens::Confirmar(QStringLiteral("Tem certeza de que deseja excluir parcelas?")))
        return;
    Executar(QStringLiteral("Erro ao excluir as parcelas: "), [this] {
        FFaturamento->ExcluirParcelasCartao(FEdicao->Codigo(), FDireito);
    });
    PreencherTela();
    PreencherPagamento();
}

// ---- order import ----

void TFrmCadNFe::ImportarPedidoPesquisa()
{
    // F6 calls this method whatever the state of the button, so the button's state is tested here
    // as well.
    if (!FUi->btnImportar->isEnabled())
        return;
    // The edit is never shown; it exists only to run its search dialog and is destroyed when the
    // method returns.
    masterdata::TIDBEditDialogEmpresa pesquisa(this);
    pesquisa.setObjectName(QStringLiteral("edtPesquisaPedido"));
    pesquisa.hide();
    pesquisa.Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    pesquisa.SetConnections(app::dmConexao().FDTransacao());
    // Only orders of the session's company that are still ABERTO are offered.
    pesquisa.SearchQuery = QStringLiteral("SELECT CODIGO, DATA_PEDIDO, DATA_ENTREGA, CLIENTE_NOME, VENDEDOR_NOME, VLR_TOTAL "
                                          "FROM VIEW_PEDIDOSVENDAS WHERE EMPRESA = :EMPRESA AND STATUS = 'ABERTO' AND %WHERE%");
    pesquisa.DialogCaption = QStringLiteral("Pedidos de Venda");
    pesquisa.CaseFormatUpper = QStringLiteral("UPPER(%s)");
    pesquisa.AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Pedido"), TFieldType::ftInteger, TSearchComparison::scEqual);
    pesquisa.AddSearchField(QStringLiteral("DATA_PEDIDO"), QStringLiteral("Data"), TFieldType::ftDate, TSearchComparison::scEqual);
    pesquisa.AddSearchField(QStringLiteral("DATA_ENTREGA"), QStringLiteral("Entrega"), TFieldType::ftDate, TSearchComparison::scEqual);
    pesquisa.AddSearchField(QStringLiteral("CLIENTE_NOME"), QStringLiteral("Cliente"), TFieldType::ftString, TSearchComparison::scContains);
    pesquisa.AddSearchField(QStringLiteral("VENDEDOR_NOME"), QStringLiteral("Vendedor"), TFieldType::ftString, TSearchComparison::scContains);
    // Stays 0 when the search is closed without a choice, and nothing is imported.
    int codigo = 0;
    if (!Executar(QStringLiteral("Erro ao pesquisar pedidos: "), [&] {
            if (pesquisa.Execute())
                codigo = pesquisa.ResultFieldAsInteger(QStringLiteral("CODIGO"), 0);
        }))
        return;
    if (codigo > 0)
        ImportarPedido(codigo);
}

// Reads the order, asks for the right, then for the user's confirmation, and only then imports. An
// order that is not found ends with false and no question. True means that the import itself gave
// Ok.
bool TFrmCadNFe::ImportarPedido(int aCodigo)
{
    db::Row pedido;
    if (!Executar(QStringLiteral("Erro ao ler o pedido: "), [&] { pedido = FEdicao->LerPedido(aCodigo); }) || pedido.isEmpty())
        return false;
    if (!PodeAlterarNFe(QStringLiteral("importar um pedido na NF-e")))
        return false;
    if (!app::TSistemaMensagens::Confirmar(TEdicaoNFe::TextoConfirmacaoPedido(pedido), QStringLiteral("Confirmação")))
        return false;
    Resultado r = Resultado::Ok;
    if (!Executar(QStringLiteral("Erro ao importar o pedido: "), [&] { r = FEdicao->ImportarPedido(aCodigo, FDireito); }))
        return false;
    if (r == Resultado::CreditoBloqueado) {
        app::TSistemaMensagens::Erro(TEdicaoNFe::TextoDoResultado(r));
        return false;
    }
    // The editor keeps the reason why this order cannot be taken, and the title carries its code.
    if (r == Resultado::PedidoIndisponivel) {
        app::TSistemaMensagens::Avisar(FEdicao->RecusaPedido(), QStringLiteral("Importação de Pedido [%1]").arg(aCodigo));
        return false;
    }
    PreencherTela();
    PreencherItens();
    // Back on the header with the focus on the CFOP, so the user can check it before moving on
    // with the imported items.
    MostrarPagina(0);
    edtCFOP->Edit()->setFocus();
    return r == Resultado::Ok;
}

// ---- keys ----

app::TfrmUniversal::TAcaoTecla TFrmCadNFe::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // Returns the action for a key instead of running it. Keys pressed with Shift, Ctrl or Alt,
    // and those not treated below, are left to the base class.
    if (AModificadores == Qt::NoModifier) {
        // True only with the payment tab of the second page in front. There F3 and F11 act on the
        // card instalments; elsewhere F3 transmits.
        const bool pagamento = FUi->pgcPaginas->currentWidget() == FUi->tsItens && FUi->pgcItens->currentWidget() == FUi->tsPagamento;
        switch (ATecla) {
        // The state of the button is tested inside the action, so it counts at the moment the
        // action runs and not when the key is looked up.
        case Qt::Key_F2:
        case Qt::Key_F5: // the key the button shows ("F5 | Gravar")
            // An NF-e that may be at SEFAZ says why it is not saved.
            return [this] { if (FUi->btnGravar->isEnabled() || !FMotivoSomenteLeitura.isEmpty()) Gravar(); };
        case Qt::Key_F6: return [this] { ImportarPedidoPesquisa(); };
        case Qt::Key_F3:
            // Read-only, nothing is made on the payment tab: F3 transmits from every tab.
            if (pagamento && FUi->grpCartao->isVisible() && !FSomenteLeitura)
                return [this] { GerarParcelasCartao(); };
            return [this] { if (FUi->btnTransmitir->isEnabled()) Transmitir(); };
        // Outside the card group F11 has no meaning of its own here and goes on to the base class.
        case Qt::Key_F11:
            if (pagamento && FUi->grpCartao->isVisible() && !FSomenteLeitura)
                return [this] { ExcluirParcelasCartao(); };
            break;
        case Qt::Key_Escape:
            // Esc first gives up the product search typed (a refused product's, say), its list
            // with it; only the next one leaves the editor.
            if (FUi->edtPesquisa->isVisible() && !FUi->edtPesquisa->text().isEmpty())
                return [this] {
                    FUi->edtPesquisa->clear();
                    FUi->edtPesquisa->setFocus();
                };
            break;
        default: break;
        }
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

// Returning true consumes the key; everything not handled goes on to the base class.
bool TFrmCadNFe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (watched == FUi->grdItens && tecla->key() == Qt::Key_Delete) {
            ExcluirItemAtual();
            return true;
        }
        // The arrows move the selection while the focus stays in the search box, so the user can
        // go on typing. With the list open both move in it; with it closed Up moves in the items
        // and Down does nothing, though it is consumed too.
        if (watched == FUi->edtPesquisa && (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down)) {
            QTableWidget* g = FUi->grdPesquisa->isVisible() ? FUi->grdPesquisa : (tecla->key() == Qt::Key_Up ? FUi->grdItens : nullptr);
            if (g && g->rowCount() > 0) {
                const int passo = tecla->key() == Qt::Key_Up ? -1 : 1;
                g->setCurrentCell(std::clamp(g->currentRow() + passo, 0, g->rowCount() - 1), 0);
            }
            return true;
        }
    }
    return app::TfrmUniversal::eventFilter(watched, event);
}

} // namespace tolv::invoices
