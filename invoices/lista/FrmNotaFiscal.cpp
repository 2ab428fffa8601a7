/*
 * Shows the company's NF-e list with the items of the selected document, and starts the operations
 * on it: issue, edit, cancel, void numbers, print, correct and e-mail. Carregar is the centre: it
 * copies the screen's choices into FFiltro, runs the resulting query and fills FLinhas, which the
 * grid mirrors row by row and LinhaAtual reads back. Buttons and function keys lead to the same
 * click handlers, which check permission or selection, reread the document from the database where
 * its state matters, and mostly run inside Executar, where errors are reported. Handlers that can
 * change a document reload the list afterwards, so row pointers taken earlier must not be used
 * past that point.
 */
#include "invoices/lista/FrmNotaFiscal.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/EsperaSefaz.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "finance/caixa/GavetaCaixa.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "invoices/eventos/CartaCorrecaoNFe.h"
#include "invoices/eventos/EventoSefazNFe.h"
#include "invoices/eventos/FrmNFeCC.h"
#include "invoices/eventos/FrmNFeCancelar.h"
#include "invoices/eventos/FrmNFeInutilizar.h"
#include "invoices/eventos/FrmNotaFiscalSituacaoSEFAZ.h"
#include "invoices/eventos/InutilizacaoNFe.h"
#include "invoices/eventos/NotaFiscalVenda.h"
#include "invoices/modulo/EmailNFe.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/CelulaLeitura.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tolv::invoices {

namespace {

// A box of the list, headed by the list's caption unless another heading is given.
void Mensagem(const QWidget* ATela, ui::MessageIcon AIcone, const QString& ATexto, const QString& ATitulo = {})
{
    ui::presenter().message(AIcone, ATitulo.isEmpty() ? ATela->windowTitle() : ATitulo, ATexto);
}

// Strict parsing: the input mask only restricts typing to digits, so an unfilled box or a day 31
// in month 02 arrives here and is refused. The exception type matters, as Carregar catches
// ConversionError to warn without running the query.
QDate LerData(const QString& ATexto)
{
    const QDate d = QDate::fromString(ATexto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw core::ConversionError(QStringLiteral("'%1' não é uma data válida.").arg(ATexto.trimmed()));
    return d;
}

// The object name is set so the button can be found by name. Without auto-default, Enter in a
// field does not press it, and without focus a click leaves the keyboard where it was, in the
// search box or the grid.
QPushButton* Botao(QWidget* pai, QHBoxLayout* layout, const QString& ATexto, const char* ANome)
{
    auto* b = new QPushButton(ATexto, pai);
    b->setObjectName(QString::fromLatin1(ANome));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
    return b;
}

// The editor's widget of that name, when the editor has one.
void Habilitar(QWidget& AEditor, const char* ANome, bool AHabilitado)
{
    // A name that matches no widget is skipped silently, so renaming a widget in the editor would
    // drop its enabling rule without any error.
    if (auto* w = AEditor.findChild<QWidget*>(QString::fromLatin1(ANome)))
        w->setEnabled(AHabilitado);
}

} // namespace

TFrmNotaFiscal::TFrmNotaFiscal(QWidget* parent) : app::TfrmUniversal(parent), FFiltro(DefinicaoListaNFe())
{
    // The widgets are given the form, or a child of it, as parent, so Qt deletes them with the
    // form and no explicit delete is needed.
    auto* layout = new QVBoxLayout(this);
    lblEmpresa = new QLabel(this);
    QFont negrito = lblEmpresa->font();
    negrito.setBold(true);
    lblEmpresa->setFont(negrito);
    layout->addWidget(lblEmpresa);

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Período:"), this));
    edtInicio = new QLineEdit(this);
    edtFim = new QLineEdit(this);
    for (QLineEdit* e : {edtInicio, edtFim}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMaximumWidth(100);
        filtros->addWidget(e);
    }
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    btnFiltrar->setAutoDefault(false);
    filtros->addWidget(btnFiltrar);
    filtros->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    cmbCliente = new QComboBox(this);
    cmbCliente->setMinimumWidth(280);
    filtros->addWidget(cmbCliente);
    grpLocalizar = new QGroupBox(QStringLiteral("F8 | Localizar "), this);
    auto* lb = new QHBoxLayout(grpLocalizar);
    edtLocalizar = new QLineEdit(grpLocalizar);
    edtLocalizar->setMaxLength(35);
    lb->addWidget(edtLocalizar);
    filtros->addWidget(grpLocalizar, 1);
    layout->addLayout(filtros);

    tabSituacao = new QTabBar(this);
    // The tab captions must come in the order of TAbaNFe, because the tab index is cast to that
    // enum and is also the index into the filter's situation codes.
    for (const QString& aba : CaptionsAbasNFe())
        tabSituacao->addTab(aba);
    layout->addWidget(tabSituacao);

    grdNotas = new QTableWidget(this);
    // The grid has as many columns as the filter's definition, and a header index is passed to the
    // filter unchanged, so both must keep the same order.
    grdNotas->setColumnCount(int(FFiltro.Definicao().Colunas.size()));
    grdNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdNotas->setItemDelegate(new ui::DesenharCelulaGrid(grdNotas));
    grdNotas->verticalHeader()->hide();
    grdNotas->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(grdNotas, 3);

    grdItens = new QTableWidget(this);
    // The seven columns match, in order, the seven fields that CarregarItens selects; a change to
    // one needs the same change in the other.
    grdItens->setColumnCount(7);
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                         QStringLiteral("Qtde"), QStringLiteral("Und"), QStringLiteral("Vlr. Unit."),
                                         QStringLiteral("Vlr. Total")});
    grdItens->setItemDelegate(new ui::DesenharCelulaGrid(grdItens));
    grdItens->verticalHeader()->hide();
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdItens, 1);

    auto* rodape = new QHBoxLayout;
    lblChave = new QLabel(QStringLiteral("CHAVE NF-e:"), this);
    lblTotal = new QLabel(this);
    rodape->addWidget(lblChave, 1);
    rodape->addWidget(lblTotal);
    layout->addLayout(rodape);

    auto* botoes = new QHBoxLayout;
    btnNovo = Botao(this, botoes, QStringLiteral("F2 | Novo"), "btnNovo");
    btnAlterar = Botao(this, botoes, QStringLiteral("F3 | Alterar"), "btnAlterar");
    btnCancelar = Botao(this, botoes, QStringLiteral("F4 | Cancelar"), "btnCancelar");
    btnInutilizar = Botao(this, botoes, QStringLiteral("F5 | Inutilizar"), "btnInutilizar");
    btnImprimir = Botao(this, botoes, QStringLiteral("F7 | Imprimir"), "btnImprimir");
    btnCCe = Botao(this, botoes, QStringLiteral("F8 | CCe"), "btnCCe");
    btnEmail = Botao(this, botoes, QStringLiteral("F9 | Email"), "btnEmail");
    botoes->addStretch();
    btnSair = Botao(this, botoes, QStringLiteral("Sair | Esc."), "btnSair");
    layout->addLayout(botoes);

    // The period starts as the current month up to today: opened on the 17th, it runs from the 1st
    // to the 17th. FormShow sets it again each time it runs.
    const QDate hoje = QDate::currentDate();
    edtInicio->setText(core::formatDate(QDate(hoje.year(), hoje.month(), 1)));
    edtFim->setText(core::formatDate(hoje));
    AjustarTitulos();

    // Signals are connected only after the tabs, dates and titles are in place. Adding the first
    // tab already emits currentChanged, which would otherwise run Carregar on a form still being
    // built.
    connect(btnNovo, &QPushButton::clicked, this, &TFrmNotaFiscal::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TFrmNotaFiscal::btnAlterarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmNotaFiscal::btnCancelarClick);
    connect(btnInutilizar, &QPushButton::clicked, this, &TFrmNotaFiscal::btnInutilizarClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TFrmNotaFiscal::btnImprimirClick);
    connect(btnCCe, &QPushButton::clicked, this, &TFrmNotaFiscal::btnCCeClick);
    connect(btnEmail, &QPushButton::clicked, this, &TFrmNotaFiscal::btnEmailClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmNotaFiscal::Sair);
    // The date boxes and the customer box have no reload of their own: a change there takes effect
    // at this button or at the next reload from another cause.
    connect(btnFiltrar, &QPushButton::clicked, this, &TFrmNotaFiscal::Carregar);
    // The buttons follow the tab even while FCarregando is set; only the query is held back.
    connect(tabSituacao, &QTabBar::currentChanged, this, [this] {
        AjustarBotoes();
        if (!FCarregando)
            Carregar();
    });
    connect(grdNotas->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmNotaFiscal::ClicarTitulo);
    // Moving through the grid by mouse or keyboard refreshes the item panel through this signal,
    // whatever caused the move.
    connect(grdNotas, &QTableWidget::currentCellChanged, this, [this] { CarregarItens(); });
    connect(edtLocalizar, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString maiusculo = t.toUpper();
        // The text is replaced only when it differs, and setText emits textChanged but not
        // textEdited, so this handler does not call itself. setText also moves the cursor to the
        // end, hence the saved position: a letter typed in the middle of a word leaves the cursor
        // right after it.
        if (maiusculo != t) {
            const int cursor = edtLocalizar->cursorPosition();
            edtLocalizar->setText(maiusculo);
            edtLocalizar->setCursorPosition(cursor);
        }
    });
    // textChanged rather than textEdited, so text set by code reloads the list as well as typed
    // text does.
    connect(edtLocalizar, &QLineEdit::textChanged, this, [this] {
        if (!FCarregando)
            Carregar();
    });
    // The filter lets eventFilter take the Up and Down keys before the search box handles them.
    edtLocalizar->installEventFilter(this);

    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmNotaFiscal"));
    PermissaoDoControle(btnNovo, QStringLiteral("INCLUIR"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletrônica - NFe"));
    lblEmpresa->setText(app::SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL);
    AjustarBotoes();
}

TFrmNotaFiscal::~TFrmNotaFiscal() = default;

db::Database& TFrmNotaFiscal::Banco() const { return app::dmConexao().DBConexao(); }

void TFrmNotaFiscal::FormShow()
{
    app::TfrmUniversal::FormShow();
    // Wrapped on its own so that a certificate problem is reported and the list still opens.
    Executar(windowTitle(), [this] { dmNFe().SetCertificados(); });
    // The customers are loaded before the list because Carregar reads the chosen customer from
    // this box.
    CarregarClientes();
    const QDate hoje = QDate::currentDate();
    edtInicio->setText(core::formatDate(QDate(hoje.year(), hoje.month(), 1)));
    edtFim->setText(core::formatDate(hoje));
    Carregar();
    // The opening selection is the last row, not the first; later reloads go through
    // PreencherGrade alone.
    if (!FLinhas.isEmpty())
        SelecionarLinha(int(FLinhas.size()) - 1);
    edtLocalizar->setFocus();
    AjustarBotoes();
}

void TFrmNotaFiscal::CarregarClientes()
{
    cmbCliente->clear();
    // The data value 0 is what the filter takes as no customer condition. It is added before the
    // query runs, so the box still offers this choice when the query fails.
    cmbCliente->addItem(QStringLiteral("<Todos os clientes>"), 0);
    try {
        db::TransactionOptions opcoes;
        opcoes.readOnly = true;
        db::Transaction t(Banco(), opcoes);
        t.start();
        db::Query q(Banco(), t,
                    QStringLiteral("SELECT CODIGO, NOME, CPF_CNPJ FROM CAD_CLIENTES WHERE ATIVO = 'SIM' ORDER BY NOME"));
        for (q.open(); !q.eof(); q.next()) {
            // A customer without a document is still listed, with a fixed text in its place, so
            // that the entry keeps its two-part form.
            const QString documento = q.field(2).asString().trimmed();
            cmbCliente->addItem(q.field(1).asString() + QStringLiteral(" | ")
                                    + (documento.isEmpty() ? QStringLiteral("Sem CPF/CNPJ") : documento),
                                q.field(0).asInt());
        }
        t.commit();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
    }
    // Selecting the first entry puts the filter back to all customers whenever the box is
    // refilled.
    cmbCliente->setCurrentIndex(0);
}

void TFrmNotaFiscal::Carregar()
{
    // Declared outside the first try because the work is split in two: the first block reads and
    // checks the screen, the second talks to the database, and each reports its errors
    // differently.
    TConsultaListaNotas consulta;
    try {
        FFiltro.Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
        FFiltro.Inicio = LerData(edtInicio->text());
        FFiltro.Fim = LerData(edtFim->text());
        FFiltro.Cliente = cmbCliente->currentData().toInt();
        // A tab bar without a current tab answers -1, which is taken as the first tab.
        FFiltro.Aba = std::max(0, tabSituacao->currentIndex());
        FFiltro.Texto = edtLocalizar->text();
        consulta = FFiltro.Consulta();
    } catch (const core::ConversionError& erro) {
        // The list stays as it is: the text is refused before the database sees it.
        Mensagem(this, ui::MessageIcon::Warning, core::messageOf(erro));
        return;
    }
    try {
        db::TransactionOptions opcoes;
        opcoes.readOnly = true;
        db::Transaction t(Banco(), opcoes);
        t.start();
        db::Query q(Banco(), t, consulta.Sql);
        // The parameters are bound by name, so their order in the list does not matter; the names
        // are those Consulta wrote into the statement.
        for (const auto& [nome, valor] : consulta.Parametros)
            q.setParam(nome, valor);
        // Rows and total are gathered in locals and handed to the members only after the commit. A
        // failure halfway through reading therefore leaves the previous list, its total and the
        // grid in agreement.
        QList<TLinhaNFe> linhas;
        core::Currency total;
        for (q.open(); !q.eof(); q.next()) {
            TLinhaNFe l;
            l.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
            l.Numero = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInt();
            l.Emissao = q.field(QStringLiteral("EMISSAO")).asDate();
            l.Saida = q.field(QStringLiteral("DATA_ENTRADASAIDA")).asDate();
            l.Cliente = q.field(QStringLiteral("NOME")).asString();
            l.Chave = q.field(QStringLiteral("NFE_CHAVEACESSO")).asString().trimmed();
            l.Protocolo = q.field(QStringLiteral("NFE_PROTOCOLOUSO")).asString().trimmed();
            l.SituacaoCodigo = q.field(QStringLiteral("NFE_SITUACAOCODIGO")).asString().trimmed();
            l.Total = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
            // Summed in the same pass as the rows, so the footer is the total of exactly what the
            // grid shows, with every filter applied.
            total = total + l.Total;
            linhas << l;
        }
        q.close();
        t.commit();
        FLinhas = linhas;
        FTotal = total;
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
        // The grid is not refilled after a failure; it still matches the FLinhas of the last good
        // load.
        return;
    }
    PreencherGrade();
}

void TFrmNotaFiscal::PreencherGrade()
{
    const int codigo = LinhaAtual() ? LinhaAtual()->Codigo : 0;
    // Repainting is held until every cell is set, which spares the screen the intermediate states;
    // it must be switched on again before leaving.
    grdNotas->setUpdatesEnabled(false);
    grdNotas->setRowCount(int(FLinhas.size()));
    for (int r = 0; r < FLinhas.size(); ++r) {
        const TLinhaNFe& l = FLinhas[r];
        // Cell columns 0 to 6 follow the column order of the filter's definition, from which
        // AjustarTitulos takes the headings. Row r of the grid must stay entry r of FLinhas, since
        // LinhaAtual relies on that.
        grdNotas->setItem(r, 0, ui::CelulaLeitura(QString::number(l.Numero), true));
        grdNotas->setItem(r, 1, ui::CelulaLeitura(core::formatDate(l.Emissao)));
        grdNotas->setItem(r, 2, ui::CelulaLeitura(core::formatDate(l.Saida)));
        grdNotas->setItem(r, 3, ui::CelulaLeitura(l.Cliente));
        grdNotas->setItem(r, 4, ui::CelulaLeitura(l.Chave));
        grdNotas->setItem(r, 5, ui::CelulaLeitura(l.Protocolo));
        grdNotas->setItem(r, 6, ui::CelulaLeitura(l.Total.formatBR(2), true));
    }
    grdNotas->setUpdatesEnabled(true);
    int linha = 0;
    for (int r = 0; r < FLinhas.size(); ++r)
        if (FLinhas[r].Codigo == codigo)
            linha = r;
    if (!FLinhas.isEmpty())
        SelecionarLinha(linha);
    else
        CarregarItens();
    lblTotal->setText(QStringLiteral("TOTAL DE NF-E  | ") + core::formatMask(FTotal.toDouble(), QStringLiteral(" ,0.00;- ,0.00")));
}

void TFrmNotaFiscal::SelecionarLinha(int ALinha)
{
    // An index outside the list leaves the current cell alone. The column is kept so that arrow
    // moves stay in it, and becomes 0 when no cell was current.
    if (ALinha >= 0 && ALinha < FLinhas.size())
        grdNotas->setCurrentCell(ALinha, std::max(0, grdNotas->currentColumn()));
    // Called even though currentCellChanged does the same, because Qt emits nothing when the cell
    // is already current, while after a reload that same row may hold another document.
    CarregarItens();
}

const TLinhaNFe* TFrmNotaFiscal::LinhaAtual() const
{
    const int r = grdNotas->currentRow();
    // The pointer refers into FLinhas and is valid only until the next Carregar replaces the list.
    // The row is checked against FLinhas, not the grid, because the two can differ in length while
    // PreencherGrade resizes the grid; null means no usable row.
    return r >= 0 && r < FLinhas.size() ? &FLinhas[r] : nullptr;
}

void TFrmNotaFiscal::CarregarItens()
{
    const TLinhaNFe* atual = LinhaAtual();
    lblChave->setText(QStringLiteral("CHAVE NF-e: ") + (atual ? atual->Chave : QString()));
    // Emptied before the query, so that if it fails no items of the previous document remain under
    // the new key.
    grdItens->setRowCount(0);
    if (!atual)
        return;
    try {
        db::TransactionOptions opcoes;
        opcoes.readOnly = true;
        db::Transaction t(Banco(), opcoes);
        t.start();
        // "Código" is the product's code, as the document carries it (cProd) and its DANFE prints it;
        // the NF-e editor keeps no barcode with the item.
        db::Query q(Banco(), t,
                    QStringLiteral("SELECT I.ITEM, I.ID_PRODUTO, P.DESCRICAO, I.QUANTIDADE, I.UND, I.VLR_UNIT, I.VLR_TOTAL "
                                   "FROM VENDAS_ITENS I LEFT JOIN CAD_PRODUTOS P ON P.CODIGO = I.ID_PRODUTO "
                                   "WHERE I.CODIGO = :CODIGO ORDER BY I.ITEM"));
        q.setInt(QStringLiteral("CODIGO"), atual->Codigo);
        int r = 0;
        for (q.open(); !q.eof(); q.next(), ++r) {
            // The row count is not known beforehand, so the grid grows by one row per record read:
            // the first record has r = 0 and makes the count 1.
            grdItens->setRowCount(r + 1);
            grdItens->setItem(r, 0, ui::CelulaLeitura(QString::number(q.field(0).asInt()), true));
            grdItens->setItem(r, 1, ui::CelulaLeitura(q.field(1).asString()));
            grdItens->setItem(r, 2, ui::CelulaLeitura(q.field(2).asString()));
            grdItens->setItem(r, 3, ui::CelulaLeitura(core::formatNumber(q.field(3).asDouble(), 3), true));
            grdItens->setItem(r, 4, ui::CelulaLeitura(q.field(4).asString()));
            grdItens->setItem(r, 5, ui::CelulaLeitura(q.field(5).asCurrency().formatBR(2), true));
            grdItens->setItem(r, 6, ui::CelulaLeitura(q.field(6).asCurrency().formatBR(2), true));
        }
        t.commit();
    } catch (const std::exception& erro) {
        // A failure here is logged without a message box, unlike in Carregar, since this runs at
        // each move of the selection.
        app::TSistemaMensagens::LogarExcecao(erro, windowTitle());
    }
}

void TFrmNotaFiscal::AjustarTitulos()
{
    QStringList titulos;
    for (int c = 0; c < FFiltro.Definicao().Colunas.size(); ++c)
        titulos << FFiltro.Titulo(c);
    grdNotas->setHorizontalHeaderLabels(titulos);
}

void TFrmNotaFiscal::ClicarTitulo(int AColuna)
{
    // The filter changes first because the headings, the group caption, the box width and the
    // query below all read its new column and direction.
    FFiltro.ClicarTitulo(AColuna);
    AjustarTitulos();
    grpLocalizar->setTitle(FFiltro.TituloBusca());
    edtLocalizar->setMinimumWidth(grdNotas->columnWidth(FFiltro.Coluna()) + 50);
    // The text in the search box is not cleared by the click: it is now matched against the newly
    // chosen column.
    Carregar();
    // On a column the box does not search, the focus goes to the start date instead, since typing
    // in the box would not narrow the list there.
    const TBuscaColuna busca = FFiltro.Definicao().Colunas[FFiltro.Coluna()].Busca;
    if (busca == TBuscaColuna::Nenhuma || busca == TBuscaColuna::Periodo)
        edtInicio->setFocus();
    else
        edtLocalizar->setFocus();
}

void TFrmNotaFiscal::SelecionarAba(TAbaNFe AAba)
{
    // The change of tab does the rest through currentChanged: buttons and list follow. Asking for
    // the tab already showing emits nothing and so reloads nothing.
    tabSituacao->setCurrentIndex(int(AAba));
}

void TFrmNotaFiscal::AjustarBotoes()
{
    // A button appears only when the tab offers the operation and, for those that alter or cancel,
    // the user may do it. Visibility is not the permission check itself: the handlers behind those
    // buttons call ExigirPermissao again, as the function keys reach them without the button.
    const TBotoesAbaNFe b = BotoesAbaNFe(TAbaNFe(std::max(0, tabSituacao->currentIndex())));
    btnAlterar->setVisible(b.Alterar && PodeAlterar());
    btnCancelar->setVisible(b.Cancelar && PodeExcluir());
    btnInutilizar->setVisible(b.Inutilizar && PodeExcluir());
    btnImprimir->setVisible(b.Imprimir);
    btnCCe->setVisible(b.CCe && PodeAlterar());
    btnEmail->setVisible(b.Email);
}

void TFrmNotaFiscal::Executar(const QString& AContexto, const std::function<void()>& AComando)
{
    try {
        AComando();
    } catch (const std::exception& erro) {
        // The wait box is closed before the error is shown. A command that raises between opening
        // and closing it never reaches its own closing line, and the box would stay up behind the
        // message.
        app::TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        app::TSistemaMensagens::TratarErro(erro, AContexto);
    }
}

bool TFrmNotaFiscal::CaixaAberto()
{
    // An empty answer means the session may proceed; any other text is the reason, shown as it
    // comes.
    const QString aviso = TVerificacaoCaixa::ConferirSessao(Banco());
    if (aviso.isEmpty())
        return true;
    Mensagem(this, ui::MessageIcon::Warning, aviso);
    return false;
}

bool TFrmNotaFiscal::ConferirXML()
{
    const TLinhaNFe* atual = LinhaAtual();
    if (!atual)
        return false;
    // Read from the database rather than taken from the grid row, which may be older than the
    // stored document.
    const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(Banco(), atual->Codigo);
    // Kept for the cancellation dialog, which shows this number; the handler must therefore call
    // ConferirXML before it builds that dialog.
    FNumeroAtual = nota.Numero;
    const QString erro = nota.ConferirXML();
    if (erro.isEmpty())
        return true;
    Mensagem(this, ui::MessageIcon::Error, erro);
    return false;
}

void TFrmNotaFiscal::AbrirEditor(int ACodigo, const QString& ASituacaoCodigo)
{
    TFrmCadNFe editor(this);
    // Code 0 opens a new document, a positive one an existing document. When Abrir answers false
    // the editor is never shown.
    if (editor.Abrir(ACodigo)) {
        // Only an existing document has a stored status, so only then are the controls set from
        // it. This must come before execDialog, which does not return until the editor closes.
        if (ACodigo > 0) {
            editor.Edicao().Venda().insert(QStringLiteral("SERIE"), QString::number(app::SessaoEmpresa().DadosEmpresa().NFE_SERIE));
            const TControlesEditorNFe c = ControlesEditorNFe(ASituacaoCodigo, editor.SomenteLeitura());
            Habilitar(editor, "btnGravar", c.Gravar);
            Habilitar(editor, "btnTransmitir", c.Transmitir);
            Habilitar(editor, "btnSair", c.Sair);
            Habilitar(editor, "Panel2", c.PainelTransmitir);
            Habilitar(editor, "edtNumero", c.Numero);
            Habilitar(editor, "tsItens", c.Produtos);
        }
        ui::presenter().execDialog(editor);
    }
}

void TFrmNotaFiscal::btnNovoClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    if (!CaixaAberto())
        return;
    // The button stays disabled while the editor is open, so that a second click cannot start
    // another one.
    btnNovo->setEnabled(false);
    Executar(windowTitle(), [this] { AbrirEditor(0, QString()); });
    // Executar absorbs standard exceptions, so the reload and the enabling of the button below
    // also happen after a failed edit.
    Carregar();
    btnNovo->setEnabled(true);
}

void TFrmNotaFiscal::btnAlterarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    const TLinhaNFe* atual = LinhaAtual();
    if (!atual)
        return;
    // The open cash session is asked only for the statuses that need it, and before the status
    // itself is judged, so a missing session is the first thing the user hears about.
    if (AlterarExigeCaixa(atual->SituacaoCodigo) && !CaixaAberto())
        return;
    if (!PodeAlterarNFe(atual->SituacaoCodigo)) {
        Mensagem(this, ui::MessageIcon::Warning, TEdicaoNFe::TextoNaoAlterar(atual->SituacaoCodigo));
        return;
    }
    // Code and status are copied while the row pointer is certainly valid, so the editor works on
    // fixed values whatever happens to the list.
    const int codigo = atual->Codigo;
    const QString situacao = atual->SituacaoCodigo;
    btnAlterar->setEnabled(false);
    Executar(windowTitle(), [&] { AbrirEditor(codigo, situacao); });
    Carregar();
    btnAlterar->setEnabled(true);
}

void TFrmNotaFiscal::btnCancelarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR"), QStringLiteral("cancelar uma NF-e")))
        return;
    // A fiscal event sells nothing: it asks no shift of this user here (a cancellation's money
    // leaves the drawers it came into, or is owed by this terminal until its next opening).
    if (!LinhaAtual())
        return;
    Executar(windowTitle(), [this] {
        if (!ConferirXML())
            return;
        // The code is copied because the later steps run after Carregar, when the cancelled
        // document may have left this tab and the current row may be another one.
        const int codigo = LinhaAtual()->Codigo;
        // The refusal is decided on the document as stored now, not on the status the list loaded
        // earlier.
        const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(Banco(), codigo);
        const TRecusaCancelamento recusa = TCancelamentoNFe::Conferir(nota);
        if (recusa == TRecusaCancelamento::NaoTransmitida || recusa == TRecusaCancelamento::Denegada) {
            Mensagem(this, ui::MessageIcon::Information, TCancelamentoNFe::TextoRecusa(recusa), QStringLiteral("Nota Fiscal"));
            return;
        }
        if (recusa == TRecusaCancelamento::JaCancelada) {
            Mensagem(this, ui::MessageIcon::Warning, TCancelamentoNFe::TextoRecusa(recusa));
            return;
        }
        fiscal::TFiscalNFe& nfe = dmNFe().FiscalNFe1();
        TCancelamentoNFe servico(Banco(), nfe);
        QString justificativa;
        {
            // The dialog lives in its own block and is destroyed before the confirmation. Its
            // callback holds references to servico and codigo, which outlive it, and stores the
            // reason while the dialog is still open.
            TFrmNFeCancelar dialogo(this);
            dialogo.SetDadosNFe(nota, QString::number(FNumeroAtual));
            dialogo.OnGravarMotivo = [&](const QString& AMotivo) { servico.GravarMotivo(codigo, AMotivo); };
            if (ui::presenter().execDialog(dialogo) == QDialog::Accepted)
                justificativa = dialogo.Justificativa();
        }
        const QString desistiu = QStringLiteral("Nota Fiscal | Cancelar\rDesistiu de cancelar a NF-e número: ") + QString::number(nota.Numero);
        // The text is filled only when the dialog is accepted, so an empty one covers both closing
        // the dialog and accepting it without a reason.
        if (justificativa.isEmpty()) {
            Mensagem(this, ui::MessageIcon::Information, desistiu + QStringLiteral("\rApós abrir a tela que solicita a justificativa."));
            return;
        }
        // Asked after the reason is given and before anything is sent; answering no ends with the
        // plain text, without the sentence about the reason screen.
        if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                      QStringLiteral("CANCELAR NOTA FISCAL\rTem certeza que deseja CANCELAR esta NF-e?"))) {
            Mensagem(this, ui::MessageIcon::Information, desistiu);
            return;
        }
        dmNFe().SetCertificados();
        app::TSistemaMensagens::MsgEsperar(QStringLiteral("Cancelar NF-e: ") + nota.NumeroTexto(),
                                           QStringLiteral("Aguarde... cancelando NF-e."), true);
        TRespostaEvento resposta;
        try {
            // Lives only for the sending: it is destroyed on leaving the try block, also when
            // Cancelar raises, and so before the list is reloaded.
            const app::TEsperaSefaz aguardar(nfe, this, QStringLiteral("Cancelar NF-e: ") + nota.NumeroTexto());
            resposta = servico.Cancelar(codigo, justificativa);
        } catch (...) {
            // The list is reloaded after a failure too, then the exception continues to Executar,
            // which closes the wait box and reports it.
            Carregar();
            throw;
        }
        app::TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        Carregar();
        // From here on the handler uses codigo and nota, never LinhaAtual, because the reload
        // above has replaced the rows.
        TEmailNFe::EnviarEmailNFContador(Banco(), codigo, nfe, true);
        // What the cashier hands back, from which drawer, and what stays owed.
        Mensagem(this, ui::MessageIcon::Information, TCancelamentoNFe::TextoCancelada(nota.NumeroTexto(), resposta),
                 windowTitle());

        TFrmNotaFiscalSituacaoSEFAZ situacao(this);
        situacao.Adicionar(servico.Situacao(codigo));
        ui::presenter().execDialog(situacao);
    });
}

void TFrmNotaFiscal::btnCCeClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR"), QStringLiteral("emitir uma carta de correção")))
        return;
    if (!LinhaAtual())
        return;
    Executar(windowTitle(), [this] {
        if (!ConferirXML())
            return;
        const int codigo = LinhaAtual()->Codigo;
        const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(Banco(), codigo);
        const TRecusaCartaCorrecao recusa = TCartaCorrecaoNFe::Conferir(nota);
        // Any refusal ends here, with a heading that depends on the reason as well as the text.
        if (recusa != TRecusaCartaCorrecao::Nenhuma) {
            Mensagem(this, ui::MessageIcon::Information, TCartaCorrecaoNFe::TextoRecusa(recusa), TCartaCorrecaoNFe::TituloRecusa(recusa));
            return;
        }
        QString texto;
        QDateTime dataEvento;
        {
            TFrmNFeCC dialogo(this);
            // The event's time as SEFAZ will read it: the clock of the UF the access key names.
            dialogo.SetDataEvento(toolkit::TextoDataHoraFiscal(QDateTime::currentDateTime(), nota.Chave.left(2).toInt()));
            dialogo.SetUsuario(app::SessaoUsuario().NomeUsuario());
            if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
                return;
            // Taken when the dialog is accepted, so the time sent is that of the decision and not
            // the earlier one the dialog displayed while the text was being written.
            dataEvento = QDateTime::currentDateTime();
            texto = dialogo.Justificativa();
        }
        if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                      QStringLiteral("Tem certeza que deseja enviar a Carta de Correção?\r\nNF-e: ") + nota.NumeroTexto()))
            return;
        fiscal::TFiscalNFe& nfe = dmNFe().FiscalNFe1();
        dmNFe().SetCertificados();
        app::TSistemaMensagens::MsgEsperar(QStringLiteral("Carta de Correção NF-e: ") + nota.NumeroTexto(),
                                           QStringLiteral("Aguarde... Enviando Carta de Correção NF-e."), true);
        {
            const app::TEsperaSefaz aguardar(nfe, this, QStringLiteral("Carta de Correção NF-e: ") + nota.NumeroTexto());
            TCartaCorrecaoNFe(Banco(), nfe).Enviar(codigo, texto, dataEvento);
        }
        app::TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        Carregar();
        Mensagem(this, ui::MessageIcon::Information,
                 QStringLiteral("Nota Fiscal ") + nota.NumeroTexto() + QStringLiteral(" Carta de Correção enviada com sucesso."),
                 windowTitle());
    });
}

void TFrmNotaFiscal::btnInutilizarClick()
{
    // No row needs to be selected: the numbers come from the dialog, not from a document in the
    // list.
    if (!ExigirPermissao(QStringLiteral("EXCLUIR"), QStringLiteral("inutilizar números de NF-e")))
        return;
    fiscal::TFiscalNFe& nfe = dmNFe().FiscalNFe1();
    TInutilizacaoNFe servico(Banco(), nfe);
    TDadosInutilizacao dados;
    {
        // The dialog and the sending share one servico. The data is copied out before the block
        // ends, since the dialog does not survive it.
        TFrmNFeInutilizar dialogo(servico, app::SessaoEmpresa().DadosEmpresa().EMPRESA, this);
        if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
            return;
        dados = dialogo.Dados();
    }
    if (!ui::presenter().question(QStringLiteral("Confirmação"), TInutilizacaoNFe::TextoConfirmacao(dados)))
        return;
    // This handler reports its own errors instead of using Executar, so that the message keeps its
    // particular heading; it must then close the wait box itself on both paths.
    try {
        dmNFe().SetCertificados();
        app::TSistemaMensagens::MsgEsperar(QStringLiteral("Inutilizar NF-e de %1 a %2").arg(dados.NumeroInicial).arg(dados.NumeroFinal),
                                           QStringLiteral("Aguarde... Enviando inutilização para SEFAZ."), true);
        // The function is called on the spot, so the SEFAZ wait ends with it while the text it
        // returns is kept for the message below.
        const QString sucesso = [&] {
            const app::TEsperaSefaz aguardar(nfe, this, QStringLiteral("Inutilizar NF-e"));
            return servico.Inutilizar(app::SessaoEmpresa().DadosEmpresa().CNPJ, dados);
        }();
        app::TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        Mensagem(this, ui::MessageIcon::Information, sucesso, QStringLiteral("Inutilizar NF-e"));
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        app::TSistemaMensagens::LogarExcecao(erro, windowTitle());
        const QString cabecalho = QStringLiteral("ERRO AO INUTILIZAR\r\n\r\n");
        const QString texto = core::messageOf(erro);
        // The heading is added only when the error does not already begin with it, which keeps it
        // from appearing twice.
        Mensagem(this, ui::MessageIcon::Error, texto.startsWith(cabecalho) ? texto : cabecalho + texto,
                 QStringLiteral("Inutilizar NF-e"));
    }
    // Reached after success and after a reported failure alike.
    Carregar();
}

void TFrmNotaFiscal::btnImprimirClick()
{
    if (!LinhaAtual())
        return;
    Executar(windowTitle(), [this] {
        if (!ConferirXML())
            return;
        const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(Banco(), LinhaAtual()->Codigo);
        // A document that passes ConferirXML may still carry no key; it stops here because the key
        // is needed below to load its events.
        if (nota.Chave.isEmpty()) {
            Mensagem(this, ui::MessageIcon::Error, QStringLiteral("Chave de acesso da NFe não informada!"));
            return;
        }
        fiscal::TFiscalNFe& nfe = dmNFe().FiscalNFe1();
        // Caught here rather than left to Executar, so that the message can name the error's class
        // and the number of the document.
        try {
            // The receipt is set only when one is stored; otherwise the component keeps whatever
            // receipt it already has.
            if (!nota.Recibo.isEmpty())
                nfe.WebServices().Retorno().setRecibo(nota.Recibo);
            // The same DANFE as the issue printed, from the same stored document.
            dmNFe().ImprimirDANFE(nota.CaminhoXML(), tabSituacao->currentIndex() == int(TAbaNFe::Cancelada),
                                  nota.Protocolo);
            // The NF-e's correction letters and cancellation follow, as their files keep them.
            if (eventonfe::CarregarEventosArmazenados(Banco(), nota.Codigo, nfe, nota.Chave) > 0)
                nfe.ImprimirEvento();
        } catch (const std::exception& erro) {
            app::TSistemaMensagens::LogarExcecao(erro, windowTitle());
            Mensagem(this, ui::MessageIcon::Error, QStringLiteral("Erro ao gerar PDF do DANFE\r\nDetalhes: ") + core::messageOf(erro)
                                                 + QStringLiteral("\r\nClasse: ") + app::NomeClasseErro(erro)
                                                 + QStringLiteral("\r\n\r\nNFe: ") + QString::number(nota.Numero));
        }
    });
}

void TFrmNotaFiscal::btnEmailClick()
{
    if (!LinhaAtual())
        return;
    Executar(windowTitle(), [this] {
        dmNFe().SetCertificados();
        if (!ConferirXML())
            return;
        const QString enviado = TEmailNFe::EnviarEmailNF(Banco(), LinhaAtual()->Codigo, dmNFe().FiscalNFe1(), true);
        // An empty answer shows no box; only a returned text is displayed.
        if (!enviado.isEmpty())
            Mensagem(this, ui::MessageIcon::Information, enviado, QStringLiteral("E-Mail"));
    });
}

app::TfrmUniversal::TAcaoTecla TFrmNotaFiscal::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The action is returned, not run; the caller decides when to run it. The keys repeat those
    // written on the buttons, so a change here needs the matching caption in the constructor.
    // Other keys, Esc among them, are left to the base form.
    switch (ATecla) {
    case Qt::Key_F2: return [this] { btnNovoClick(); };
    case Qt::Key_F3: return [this] { btnAlterarClick(); };
    case Qt::Key_F4: return [this] { btnCancelarClick(); };
    case Qt::Key_F5: return [this] { btnInutilizarClick(); };
    case Qt::Key_F7: return [this] { btnImprimirClick(); };
    case Qt::Key_F8: return [this] { btnCCeClick(); };
    case Qt::Key_F9: return [this] { btnEmailClick(); };
    default: return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
    }
}

bool TFrmNotaFiscal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtLocalizar && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && !FLinhas.isEmpty()) {
            // Without a current row the count starts at 0, so Down goes to row 1. The clamp stops
            // at the ends: with 5 rows and row 4 current, Down computes 5 and stays on 4.
            const int atual = std::max(0, grdNotas->currentRow());
            SelecionarLinha(std::clamp(atual + (tecla == Qt::Key_Down ? 1 : -1), 0, int(FLinhas.size()) - 1));
            // Returning true consumes the key, so the focus stays in the search box and the user
            // can go on typing while moving through the list.
            return true;
        }
    }
    return app::TfrmUniversal::eventFilter(watched, event);
}

} // namespace tolv::invoices
