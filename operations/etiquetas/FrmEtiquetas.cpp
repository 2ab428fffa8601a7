/*
 * Runs the screen that fills, clears and prints the label queue of one company. Two pages share
 * one queue object: the product page adds rows to it, and the queue page lists, clears or prints
 * them. Buttons and function keys lead to the same handlers, and work that may fail goes through
 * Executar, which records and shows the error. Printing takes two steps: btnImprimirClick loads
 * the layouts and opens a panel, then btnConfirmarClick sets up the printer component for the
 * chosen layout and sends the queue.
 */
#include "operations/etiquetas/FrmEtiquetas.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "operations/etiquetas/FilaEtiquetas.h"
#include "operations/etiquetas/FrmConfigEtiqueta.h"
#include "platform/core/Errors.h"
#include "platform/devices/FiscalETQ.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolv::operations {

namespace {

// Typed text shown in upper case as it is typed.
class TMaiusculas : public QValidator
{
public:
    using QValidator::QValidator;
    // Changes the text in place and accepts whatever it is given, so this validator never refuses
    // a keystroke; the length limit comes from the edit itself.
    State validate(QString& AEntrada, int&) const override
    {
        AEntrada = AEntrada.toUpper();
        return Acceptable;
    }
};

// Closes the dialog holding the layout editor when the editor closes itself.
class TFechaDialogo : public QObject
{
public:
    // The dialog is also the filter's parent, so the filter is deleted with it and the reference
    // does not outlive the dialog.
    TFechaDialogo(QDialog& ADialogo) : QObject(&ADialogo), FDialogo(ADialogo) {}
    bool eventFilter(QObject*, QEvent* AEvento) override
    {
        // The accept waits for the next turn of the event loop, so the editor finishes handling
        // its own close event first. With the dialog as the timer's context, the call is dropped
        // if the dialog is gone by then.
        if (AEvento->type() == QEvent::Close)
            QTimer::singleShot(0, &FDialogo, &QDialog::accept);
        // False lets the event go on to the editor, which still decides what its closing does.
        return false;
    }

private:
    QDialog& FDialogo;
};

} // namespace

// The queue object is created before the body runs because the grids below bind to its datasets.
// The order of the body matters too: widgets, then signals, then Inicializar and the permissions,
// which need the buttons to exist.
TFrmEtiquetas::TFrmEtiquetas(QWidget* parent)
    : app::TfrmUniversal(parent), FFila(std::make_unique<TFilaEtiquetas>(app::dmConexao().FDTransacao())),
      FEtq(std::make_unique<devices::TFiscalETQ>())
{
    setObjectName(QStringLiteral("FrmEtiquetas"));
    setWindowTitle(QStringLiteral("Impressão de Etiquetas"));
    // This is the one place the company is set; each query and change made by the screen uses this
    // value, so an open screen stays with the company it started with.
    FEmpresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;

    // The component as the screen starts it.
    FEtq->SetModelo(devices::TEtqModelo::etqZPLII);
    // These values also act as a fallback: ConfigurarImpressoraEtiqueta starts from what the
    // component holds, and a stored name it does not know leaves that value in place.
    FEtq->SetBackFeed(devices::TEtqBackFeed::bfOn);
    FEtq->SetOrigem(devices::TEtqOrigem::ogTop);
    FEtq->SetDPI(devices::TEtqDPI::dpi600);
    FEtq->SetPorta(QStringLiteral("LPT1"));

    // Builds a button, adds it to the layout and returns it for the member that keeps it.
    // Auto-default is off so that Enter in an edit does not press a button when the screen is
    // inside a dialog.
    auto botao = [](QWidget* APai, QBoxLayout* ALayout, const char* ANome, const QString& ATexto) {
        auto* b = new QPushButton(ATexto, APai);
        b->setObjectName(QString::fromLatin1(ANome));
        b->setAutoDefault(false);
        ALayout->addWidget(b);
        return b;
    };
    // Adds the control to the layout as well as its label, so callers must not add the control
    // again.
    auto rotulo = [](QWidget* APai, QBoxLayout* ALayout, const QString& ATexto, QWidget* AControle) {
        auto* l = new QLabel(ATexto, APai);
        l->setBuddy(AControle);
        ALayout->addWidget(l);
        ALayout->addWidget(AControle);
    };

    auto* raiz = new QVBoxLayout(this);
    pgcEtiquetas = new QTabWidget(this);
    pgcEtiquetas->setObjectName(QStringLiteral("pgcEtiquetas"));
    // With the tab bar hidden, the page changes only when code sets the index. The order of the
    // addTab calls therefore matters: 0 is the queue and 1 the products, and the handlers and
    // AcaoDaTecla use those numbers.
    pgcEtiquetas->tabBar()->hide();
    raiz->addWidget(pgcEtiquetas);

    // Page "Lista de Impressão".
    auto* tsImpressao = new QWidget;
    tsImpressao->setObjectName(QStringLiteral("tsImpressao"));
    pgcEtiquetas->addTab(tsImpressao, QStringLiteral("Lista de Impressão"));
    auto* layImpressao = new QVBoxLayout(tsImpressao);
    auto* barraBusca = new QHBoxLayout;
    layImpressao->addLayout(barraBusca);
    edtLocalizarFila = new QLineEdit(tsImpressao);
    edtLocalizarFila->setObjectName(QStringLiteral("edtLocalizarFila"));
    edtLocalizarFila->setMaxLength(35);
    edtLocalizarFila->setValidator(new TMaiusculas(edtLocalizarFila));
    rotulo(tsImpressao, barraBusca, QStringLiteral("F5 | Localizar "), edtLocalizarFila);
    grdFila = new ui::DataGrid(tsImpressao);
    grdFila->setObjectName(QStringLiteral("grdFila"));
    grdFila->setColumns(FFila->QryFila(), {{"CODIGO", "Código >>"},
                                           {"REFERENCIA", "Referência"},
                                           {"CODIGO_BARRA", "Cód. Barra"},
                                           {"DESCRICAO", "Descrição"},
                                           {"GRUPO", "Grupo"},
                                           {"QTD", "Qtd"}});
    FFila->QryFila().field(QStringLiteral("QTD")).setFormat(ui::DisplayFormat::Integer);
    layImpressao->addWidget(grdFila, 1);

    pnlImprimir = new QFrame(tsImpressao);
    pnlImprimir->setObjectName(QStringLiteral("pnlImprimir"));
    pnlImprimir->setFrameShape(QFrame::StyledPanel);
    auto* layPainel = new QHBoxLayout(pnlImprimir);
    cbxEtiqueta = new QComboBox(pnlImprimir);
    cbxEtiqueta->setObjectName(QStringLiteral("cbxEtiqueta"));
    cbxEtiqueta->setMinimumWidth(240);
    rotulo(pnlImprimir, layPainel, QStringLiteral("Selecione a Etiqueta"), cbxEtiqueta);
    btnConfirmar = botao(pnlImprimir, layPainel, "btnConfirmar", QStringLiteral("Confirmar"));
    btnSairPainel = botao(pnlImprimir, layPainel, "btnSairPainel", QStringLiteral("Sair"));
    // The panel stays hidden until btnImprimirClick has loaded at least one layout and found a
    // valid column count in the first.
    pnlImprimir->hide();
    layImpressao->addWidget(pnlImprimir, 0, Qt::AlignHCenter);

    auto* barraFila = new QHBoxLayout;
    layImpressao->addLayout(barraFila);
    btnPesquisar = botao(tsImpressao, barraFila, "btnPesquisar", QStringLiteral("F2 | Pesquisar"));
    btnImprimir = botao(tsImpressao, barraFila, "btnImprimir", QStringLiteral("F4 | Imprimir"));
    btnLimpar = botao(tsImpressao, barraFila, "btnLimpar", QStringLiteral("F3 | Limpar"));
    btnConfiguracoes = botao(tsImpressao, barraFila, "btnConfiguracoes", QStringLiteral("Configurações"));
    barraFila->addStretch();
    btnSair = botao(tsImpressao, barraFila, "btnSair", QStringLiteral("Sair | Esc."));

    // Page "Lista de Produtos".
    auto* tsProdutos = new QWidget;
    tsProdutos->setObjectName(QStringLiteral("tsProdutos"));
    pgcEtiquetas->addTab(tsProdutos, QStringLiteral("Lista de Produtos"));
    auto* layProdutos = new QVBoxLayout(tsProdutos);
    auto* barraProdutos = new QHBoxLayout;
    layProdutos->addLayout(barraProdutos);
    edtQuantidade = new QLineEdit(QStringLiteral("1"), tsProdutos);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    // Up to five digits are accepted and also none, so btnAdicionarClick can receive an empty
    // quantity; it passes the text on as typed and lets the queue object answer.
    edtQuantidade->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), edtQuantidade));
    edtQuantidade->setMaximumWidth(80);
    rotulo(tsProdutos, barraProdutos, QStringLiteral("F8 | Quantidade"), edtQuantidade);
    edtLocalizarProdutos = new QLineEdit(tsProdutos);
    edtLocalizarProdutos->setObjectName(QStringLiteral("edtLocalizarProdutos"));
    rotulo(tsProdutos, barraProdutos, QStringLiteral("F7 | Localizar "), edtLocalizarProdutos);
    grdProdutos = new ui::DataGrid(tsProdutos);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->setColumns(FFila->QryProdutos(), {{"CODIGO", "Código >>"},
                                                   {"REFERENCIA", "Referência"},
                                                   {"CODIGO_BARRA", "Cód. Barra"},
                                                   {"DESCRICAO", "Descrição"},
                                                   {"GRUPO_SL", "Grupo"}});
    // Several products can be selected and queued in one go with the same quantity.
    grdProdutos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layProdutos->addWidget(grdProdutos, 1);
    auto* barraAdicionar = new QHBoxLayout;
    layProdutos->addLayout(barraAdicionar);
    btnAdicionar = botao(tsProdutos, barraAdicionar, "btnAdicionar", QStringLiteral("F6 | Adicionar"));
    barraAdicionar->addStretch();
    btnSairProdutos = botao(tsProdutos, barraAdicionar, "btnSairProdutos", QStringLiteral("Sair | Esc."));

    connect(btnPesquisar, &QPushButton::clicked, this, &TFrmEtiquetas::btnPesquisarClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TFrmEtiquetas::btnImprimirClick);
    connect(btnLimpar, &QPushButton::clicked, this, &TFrmEtiquetas::btnLimparClick);
    connect(btnConfiguracoes, &QPushButton::clicked, this, &TFrmEtiquetas::btnConfiguracoesClick);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmEtiquetas::btnConfirmarClick);
    connect(btnSairPainel, &QPushButton::clicked, this, &TFrmEtiquetas::btnSairPainelClick);
    connect(btnAdicionar, &QPushButton::clicked, this, &TFrmEtiquetas::btnAdicionarClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmEtiquetas::Sair);
    connect(btnSairProdutos, &QPushButton::clicked, this, &TFrmEtiquetas::Sair);
    // Each change of the text reopens the list. The signals are connected after the edits have
    // their starting texts, so building the screen runs no query; FormCreate opens the queue.
    connect(edtLocalizarFila, &QLineEdit::textChanged, this, &TFrmEtiquetas::AbrirFila);
    connect(edtLocalizarProdutos, &QLineEdit::textChanged, this, &TFrmEtiquetas::AbrirProdutos);
    connect(edtQuantidade, &QLineEdit::textChanged, this, &TFrmEtiquetas::AbrirProdutos);
    // Arrow keys in the product page's edits move through the product list.
    edtQuantidade->installEventFilter(this);
    edtLocalizarProdutos->installEventFilter(this);

    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmEtiquetas"));
    // Handlers for these buttons ask for the same permission again through ExigirPermissao,
    // because F6 and F3 call them without going through the button.
    PermissaoDoControle(btnAdicionar, QStringLiteral("INCLUIR"));
    PermissaoDoControle(btnLimpar, QStringLiteral("EXCLUIR"));
    PermissaoDoControle(btnConfiguracoes, QStringLiteral("ALTERAR"));
}

// Defined here, where the queue and printer classes are complete; the header only declares them,
// and unique_ptr needs the full type to delete its object.
TFrmEtiquetas::~TFrmEtiquetas() = default;

// Opens only the queue; the product list waits until btnPesquisarClick shows its page.
void TFrmEtiquetas::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    pgcEtiquetas->setCurrentIndex(0);
    AbrirFila();
    edtLocalizarFila->setFocus();
}

// Runs a screen action and turns a std::exception into a false result, after recording it under
// AAcao and showing it under the window title. Callers must test the result where later steps
// depend on the action, since no such exception reaches them.
bool TFrmEtiquetas::Executar(const QString& AAcao, const std::function<void()>& AAcaoTela)
{
    try {
        AAcaoTela();
        return true;
    } catch (const std::exception& erro) {
        RegistrarErro(AAcao, core::messageOf(erro));
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
        return false;
    }
}

void TFrmEtiquetas::Aviso(const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Warning, windowTitle(), ATexto);
}

void TFrmEtiquetas::AbrirFila()
{
    Executar(QStringLiteral("ERRO_ABRIR_FILA_ETIQUETAS"), [this] { FFila->AbrirFila(FEmpresa, edtLocalizarFila->text()); });
}

void TFrmEtiquetas::AbrirProdutos()
{
    Executar(QStringLiteral("ERRO_ABRIR_PRODUTOS_ETIQUETAS"),
             [this] { FFila->AbrirProdutos(FEmpresa, edtLocalizarProdutos->text()); });
}

// The quantity is focused with its text selected, so typing replaces the old figure at once.
void TFrmEtiquetas::btnPesquisarClick()
{
    pgcEtiquetas->setCurrentIndex(1);
    AbrirProdutos();
    edtQuantidade->setFocus();
    edtQuantidade->selectAll();
}

// Collects the codes of the selected rows, queues them with the typed quantity and returns to the
// queue page. If the action fails or is refused, the product page stays open with its selection,
// so the user can correct the entry and try again.
void TFrmEtiquetas::btnAdicionarClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    QList<int> produtos;
    ui::DataSet& lista = FFila->QryProdutos();
    // With the list closed or no selection model the code list stays empty and still goes to
    // Adicionar, whose result chooses the warning.
    if (lista.isOpen() && grdProdutos->selectionModel()) {
        QList<int> linhas;
        for (const QModelIndex& i : grdProdutos->selectionModel()->selectedRows())
            linhas << i.row();
        // The selection model does not promise rows in list order; sorting makes the codes follow
        // the list as shown.
        std::sort(linhas.begin(), linhas.end());
        for (int linha : linhas)
            produtos << lista.value(linha, lista.fieldIndex(QStringLiteral("CODIGO"))).toInt();
    }
    // The button is off while the rows are being added, so it cannot start a second addition.
    // Executar absorbs the exception of a failed attempt, so the line that enables it again is
    // still reached.
    btnAdicionar->setEnabled(false);
    TFilaEtiquetas::TResultado r = TFilaEtiquetas::TResultado::Ok;
    const int atual = lista.currentRow();
    const bool ok = Executar(QStringLiteral("ERRO_ADICIONAR_ETIQUETAS"),
                             [&] { r = FFila->Adicionar(FEmpresa, produtos, edtQuantidade->text()); });
    btnAdicionar->setEnabled(true);
    if (!ok)
        return;
    if (r != TFilaEtiquetas::TResultado::Ok) {
        Aviso(TFilaEtiquetas::TextoDoResultado(r));
        return;
    }
    grdProdutos->clearSelection();
    // The current row was read before the selection was cleared and is put back here, so the user
    // returns to the same place in the product list; a negative row means there was none.
    if (atual >= 0)
        lista.setCurrentRow(atual);
    pgcEtiquetas->setCurrentIndex(0);
    AbrirFila();
}

void TFrmEtiquetas::btnLimparClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    // The rows the user sees are the ones cleared: a label queued meanwhile (another terminal) or
    // hidden by the search stays, and the screen says so.
    QList<int> codigos;
    // The codes are taken before the question is asked, so the answer applies to the rows listed
    // at that moment.
    if (!Executar(QStringLiteral("ERRO_LIMPAR_ETIQUETAS"), [&] { codigos = FFila->CodigosListados(); }))
        return;
    if (!ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Tem certeza de que deseja limpar a impressão?")))
        return;
    TFilaEtiquetas::TLimpeza limpeza;
    const bool ok = Executar(QStringLiteral("ERRO_LIMPAR_ETIQUETAS"), [&] { limpeza = FFila->Limpar(FEmpresa, codigos); });
    // The list is reopened even after a failure, so it shows what the queue really holds; the
    // notice below needs both a success and rows left behind.
    AbrirFila();
    if (ok && limpeza.Restantes > 0)
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Limpar"),
                                QStringLiteral("%1 etiqueta(s) listada(s) removida(s) da impressão.\r"
                                               "%2 etiqueta(s) que não estava(m) na lista (incluída(s) depois, por "
                                               "outro terminal, ou fora da localização) continua(m) na fila.")
                                    .arg(limpeza.Removidas)
                                    .arg(limpeza.Restantes));
}

// Entry i of the combo box must be layout i of FModelos, because btnConfirmarClick indexes one
// with the other. The layouts are read before the box is cleared, so a failed read leaves the two
// in step.
void TFrmEtiquetas::CarregarModelos()
{
    FModelos = FFila->Modelos();
    cbxEtiqueta->clear();
    for (const TModeloEtiqueta& m : FModelos)
        cbxEtiqueta->addItem(m.DESCRICAO);
}

// Layouts are read again on each call, so changes made in the editor are picked up before the
// panel opens.
void TFrmEtiquetas::btnImprimirClick()
{
    if (!Executar(QStringLiteral("ERRO_CARREGAR_ETIQUETAS"), [this] { CarregarModelos(); }))
        return;
    if (FModelos.isEmpty()) {
        Aviso(QStringLiteral("Configure etiqueta!"));
        return;
    }
    // Only the first layout is checked here, as it is the one preselected; btnConfirmarClick
    // checks the one finally chosen.
    const int colunas = FModelos.first().COLUNAS;
    if (colunas < 1 || colunas > 3) {
        Aviso(QStringLiteral("Informe o número de colunas!"));
        return;
    }
    cbxEtiqueta->setCurrentIndex(0);
    pnlImprimir->show();
    cbxEtiqueta->setFocus();
}

void TFrmEtiquetas::btnSairPainelClick() { pnlImprimir->hide(); }

// Prints the whole queue with the chosen layout. Whatever the outcome, the component is
// deactivated, the button enabled and the panel hidden, since Executar returns normally after an
// error.
void TFrmEtiquetas::btnConfirmarClick()
{
    const int i = cbxEtiqueta->currentIndex();
    if (i < 0 || i >= FModelos.size())
        return;
    const TModeloEtiqueta modelo = FModelos[i];
    if (modelo.COLUNAS < 1 || modelo.COLUNAS > 3) {
        Aviso(QStringLiteral("Informe o número de colunas!"));
        return;
    }
    btnConfirmar->setEnabled(false);
    // Becomes true only when the named system printer is not found. An exception leaves it false,
    // so the user does not get a second message after the one from Executar.
    bool semImpressora = false;
    Executar(QStringLiteral("ERRO_IMPRIMIR_ETIQUETAS"), [&] {
        ConfigurarImpressoraEtiqueta(*FEtq, modelo);
        const QList<TLinhaFila> fila = FFila->LinhasFila();
        // A port whose name contains PDF is taken as the name of a system printer and painted page
        // by page; other ports go through the label component.
        if (PortaImpressoraPDF(modelo.PORTA))
            semImpressora = !ImprimirFilaImpressora(modelo, fila);
        else
            ImprimirFilaEtiquetas(*FEtq, modelo, fila);
    });
    FEtq->Desativar(); // active only while a print runs
    btnConfirmar->setEnabled(true);
    pnlImprimir->hide();
    if (semImpressora)
        Aviso(QStringLiteral("Impressora PDF não encontrada!"));
}

void TFrmEtiquetas::btnConfiguracoesClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    {
        // The inner block destroys the dialog and its editor before the lists are reopened below.
        QDialog dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Configurar Etiqueta"));
        auto* layout = new QVBoxLayout(&dialogo);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* editor = new TFrmConfigEtiqueta(&dialogo);
        // The editor fills the dialog: a plain widget in it, not a (hidden) window of its own.
        editor->setWindowFlags(Qt::Widget);
        editor->setObjectName(QStringLiteral("FrmConfigEtiqueta"));
        layout->addWidget(editor);
        editor->installEventFilter(new TFechaDialogo(dialogo));
        // Each side takes the larger value: a hint of 1000 x 500 gives 1000 x 640.
        dialogo.resize(editor->sizeHint().expandedTo(QSize(900, 640)));
        ui::presenter().execDialog(dialogo);
    }
    edtLocalizarFila->setFocus();
    AbrirFila();
    AbrirProdutos();
}

// Keeps the focus in the edit while Up and Down move the product list's current row. Up stops at
// row 0, and returning true keeps the edit from handling the key as well.
bool TFrmEtiquetas::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edtQuantidade || watched == edtLocalizarProdutos) && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        ui::DataSet& lista = FFila->QryProdutos();
        if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && lista.isOpen()) {
            const int atual = lista.currentRow();
            const int nova = tecla == Qt::Key_Up ? std::max(atual - 1, 0) : atual + 1;
            lista.setCurrentRow(nova);
            return true;
        }
    }
    return app::TfrmUniversal::eventFilter(watched, event);
}

// Returns the action for a key, or the base class's answer when the key has no meaning on the
// current page. F2 to F5 belong to the queue page and F6 to F8 to the product page.
app::TfrmUniversal::TAcaoTecla TFrmEtiquetas::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    const bool naFila = pgcEtiquetas->currentIndex() == 0;
    switch (ATecla) {
    case Qt::Key_F2:
        if (naFila)
            return [this] { btnPesquisarClick(); };
        break;
    case Qt::Key_F3:
        if (naFila)
            return [this] { btnLimparClick(); };
        break;
    case Qt::Key_F4:
        if (naFila)
            return [this] { btnImprimirClick(); };
        break;
    case Qt::Key_F5:
        if (naFila)
            return [this] { edtLocalizarFila->setFocus(); edtLocalizarFila->selectAll(); };
        break;
    case Qt::Key_F6:
        if (!naFila)
            return [this] { btnAdicionarClick(); };
        break;
    case Qt::Key_F7:
        if (!naFila)
            return [this] { edtLocalizarProdutos->setFocus(); edtLocalizarProdutos->selectAll(); };
        break;
    case Qt::Key_F8:
        if (!naFila)
            return [this] { edtQuantidade->setFocus(); edtQuantidade->selectAll(); };
        break;
    case Qt::Key_Escape:
        // Esc over the print panel leaves the panel, not the screen.
        if (pnlImprimir->isVisible())
            return [this] { btnSairPainelClick(); };
        // On the product page the panel is not visible even if it was left open, so Esc there goes
        // to the base class.
        break;
    default: break;
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::operations
