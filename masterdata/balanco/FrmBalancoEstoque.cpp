/*
 * Runs the stock count window: it shows the count held by TBalancoEstoque, lets the user search a
 * product and enter its quantity, and starts the new count, closing, reversal, deletion and search
 * commands. TBalancoEstoque keeps which count is on screen, and its header and items are read
 * through that number, so it has to be loaded or selected before MostrarCabecalho and AbrirItens
 * run. Typing in the search edit refills the product list, Enter or a row activation leads to
 * LancarContagem, and the items are then reopened. Closing and reversal both go through Postar,
 * which shows the wait window, reports the outcome and reloads the screen.
 */
#include "masterdata/balanco/FrmBalancoEstoque.h"
#include "ui_FrmBalancoEstoque.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/FrmStatus.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "masterdata/balanco/BalancoEstoque.h"
#include "masterdata/balanco/FrmNovoBalanco.h"
#include "masterdata/balanco/FrmQtdBalancoEstoque.h"
#include "masterdata/EstoqueController.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>

namespace tolv::masterdata {

namespace {

using R = TBalancoEstoque::TResultado;
using app::TSistemaMensagens;

const QString ProcessoEmAndamento = QStringLiteral("Processo em andamento...");
// Serves twice: as the first wait message of a reversal or a basic closing, and as the text
// Progresso switches to when the stock posting of a complete closing starts.
const QString AtualizandoEstoque = QStringLiteral("Atualizando Estoque no casdatro so produtos");

} // namespace

// Builds the screen without reading a count: the datasets get their statements, labels and grids
// here, while the company is set in FormCreate and the count is loaded in FormShow.
TFrmBalancoEstoque::TFrmBalancoEstoque(QWidget* parent)
    : app::TfrmUniversal(parent),
      FUi(std::make_unique<Ui::FrmBalancoEstoque>()),
      FBalanco(std::make_unique<TBalancoEstoque>(app::dmConexao().DBConexao())),
      FQryGridItens(std::make_unique<ui::DataSet>()),
      FQryPesqProd(std::make_unique<ui::DataSet>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("FrmBalancoEstoque"));
    setWindowTitle(QStringLiteral("Balanço de Estoque"));

    db::Transaction& transacao = app::dmConexao().FDTransacao();
    FQryGridItens->setTransaction(transacao);
    // Each count line shows its quantities with its product's decimals (8,745 kg, 10,00 units).
    FQryGridItens->setSql(QStringLiteral("SELECT V.*, ") + SqlCasasQuantidade(QStringLiteral("P"))
                          + QStringLiteral(" AS CASAS_QTD FROM VIEW_BALANCO_ESTOQUE V LEFT JOIN CAD_PRODUTOS P "
                                           "ON P.CODIGO = V.FK_PRODUTO WHERE V.FK_BALANCO = :CODIGO"));
    // The order of the pairs is the order of the grid columns. The description has to stay second,
    // because EsticarDescricao stretches section 1 in every grid.
    const std::pair<const char*, const char*> colunas[] = {{"REFERENCIA", "Codigo"},
                                                           {"PRODUTO_DESCRICAO", "Produto"},
                                                           {"QTD_ATUAL", "Estoque"},
                                                           {"QTD_NOVO", "Contagem"},
                                                           {"QTD_DIFERENCA", "Diferença"}};
    QStringList nomes;
    for (const auto& [coluna, titulo] : colunas) {
        // Column names are plain ASCII, but titles such as "Diferença" hold accents and are read
        // as UTF-8; read as Latin-1 they would show wrong characters.
        FQryGridItens->field(QString::fromLatin1(coluna)).setLabel(QString::fromUtf8(titulo));
        nomes << QString::fromLatin1(coluna);
    }
    // CASAS_QTD is fetched by the statement but left out of the column names: it sets the decimals
    // of the three quantities without being shown itself.
    for (const char* quantidade : {"QTD_ATUAL", "QTD_NOVO", "QTD_DIFERENCA"})
        FQryGridItens->field(QString::fromLatin1(quantidade)).setDecimalsField(QStringLiteral("CASAS_QTD"));
    // The entry page and the consultation page share one dataset, so a single opening in
    // AbrirItens fills both grids, whichever page is in front.
    FUi->GridItens->setDataSet(*FQryGridItens, nomes);
    FUi->GridConsulta->setDataSet(*FQryGridItens, nomes);

    FQryPesqProd->setTransaction(transacao);
    // As with the items, the description stays second for EsticarDescricao. CODIGO has to remain
    // among the fields read, since LancarContagem takes the product from it.
    const std::pair<const char*, const char*> colunasProduto[] = {{"CODIGO", "Código Produto"},
                                                                  {"DESCRICAO", "Descrição"},
                                                                  {"LOCAL_ESTOQUE", "Local Estoque"},
                                                                  {"UNIDADE", "Und"},
                                                                  {"ESTOQUESALDO", "Estoque"}};
    QStringList nomesProduto;
    for (const auto& [coluna, titulo] : colunasProduto) {
        FQryPesqProd->field(QString::fromLatin1(coluna)).setLabel(QString::fromUtf8(titulo));
        nomesProduto << QString::fromLatin1(coluna);
    }
    FQryPesqProd->field(QStringLiteral("ESTOQUESALDO")).setDecimalsField(QStringLiteral("CASAS_QTD"));
    FUi->GridPesqProduto->setDataSet(*FQryPesqProd, nomesProduto);
    for (ui::DataGrid* grade : {FUi->GridItens, FUi->GridConsulta, FUi->GridPesqProduto})
        grade->horizontalHeader()->setStretchLastSection(false);
    // The list takes no focus, neither by Tab nor by click, so typing goes on in the search edit.
    // The keys that move through the list arrive by eventFilter and TeclaDaPesquisa instead.
    FUi->GridPesqProduto->setFocusPolicy(Qt::NoFocus);
    FUi->GridPesqProduto->hide();
    FUi->GridPesqProduto->setMaximumHeight(260);
    FUi->pgBalanco->setCurrentWidget(FUi->tsLancamento);

    // The dialog is a child of the form, which deletes it. FormCreate casts BalancoProcurar back
    // to TIDBEditDialogEmpresa, so the object put here has to stay of that type.
    auto* procurar = new masterdata::TIDBEditDialogEmpresa(this);
    BalancoProcurar = procurar;
    procurar->setObjectName(QStringLiteral("BalancoProcurar"));
    procurar->hide();
    procurar->SetConnections(transacao);
    // Only closed counts of the company can be found, which is why Procurar may go straight to the
    // consultation page after a choice.
    procurar->SearchQuery = QStringLiteral(
        "SELECT * FROM BALANCO_ESTOQUE WHERE STATUS = 'FECHADO' AND FK_EMPRESA = :EMPRESA AND %WHERE%");
    procurar->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código:"), TFieldType::ftInteger,
                             TSearchComparison::scEqual);
    procurar->AddSearchField(QStringLiteral("DATA"), QStringLiteral("Data"), TFieldType::ftDate,
                             TSearchComparison::scEqual);
    procurar->AddSearchField(QStringLiteral("STATUS"), QStringLiteral("Status:"), TFieldType::ftString,
                             TSearchComparison::scBeginsWith);
    procurar->DialogCaption = QStringLiteral("Pesquisa");
    procurar->TrueExpression = QStringLiteral("1=1");

    connect(FUi->btnNovo, &QPushButton::clicked, this, &TFrmBalancoEstoque::Novo);
    connect(FUi->btnExcluir, &QPushButton::clicked, this, &TFrmBalancoEstoque::Excluir);
    connect(FUi->btnFinalizar, &QPushButton::clicked, this, &TFrmBalancoEstoque::Finalizar);
    connect(FUi->btnProcurar, &QPushButton::clicked, this, &TFrmBalancoEstoque::Procurar);
    connect(FUi->btnEstornar, &QPushButton::clicked, this, &TFrmBalancoEstoque::Estornar);
    connect(FUi->btnSair, &QPushButton::clicked, this, [this] { Sair(); });
    // textChanged is emitted for changes made by code too, not only for typing; EsconderPesquisa
    // relies on this to close the search by clearing the edit.
    connect(FUi->EditPesqProduto, &QLineEdit::textChanged, this, [this] { PesquisarProduto(); });
    connect(FUi->GridPesqProduto, &ui::DataGrid::rowActivated, this, [this] { LancarContagem(); });

    Inicializar(app::TTipoFormulario::tfCadastro, QStringLiteral("FrmBalancoEstoque"));
    // These permission names have to match those that Novo, Finalizar, Estornar and Excluir ask
    // through ExigirPermissao. The methods ask again because the function keys and Delete reach
    // them without passing through the buttons.
    PermissaoDoControle(FUi->btnNovo, QStringLiteral("INCLUIR"));
    PermissaoDoControle(FUi->btnFinalizar, QStringLiteral("ALTERAR"));
    PermissaoDoControle(FUi->btnEstornar, QStringLiteral("EXCLUIR"));
    PermissaoDoControle(FUi->btnExcluir, QStringLiteral("EXCLUIR"));
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
TFrmBalancoEstoque::~TFrmBalancoEstoque() = default;

// Gives the search dialog its company and fills the company box with that single company, its name
// as text and its code as item data. EmpresaSelecionada later takes the name from there for the
// new count dialog.
void TFrmBalancoEstoque::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    try {
        const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
        static_cast<TIDBEditDialogEmpresa*>(BalancoProcurar)->Empresa = empresa;
        FUi->LbEmpresa->clear();
        db::Query q(app::dmConexao().DBConexao(), app::dmConexao().FDTransacao(),
                    QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS ID, EMP_NOME FROM VIEW_EMPRESA WHERE EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("EMPRESA"), empresa);
        for (q.open(); !q.eof(); q.next())
            FUi->LbEmpresa->addItem(q.field(1).asString(), q.field(0).asInt());
        q.close();
        // findData returns -1 when the view gave no row for the company; the box then has no
        // selection and EmpresaSelecionada returns an empty text.
        FUi->LbEmpresa->setCurrentIndex(FUi->LbEmpresa->findData(empresa));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("FormCreate - ") + ObterNomeFormulario(), true);
    }
}

void TFrmBalancoEstoque::FormShow()
{
    CarregarBalanco();
}

QString TFrmBalancoEstoque::NomeUsuario() const
{
    return app::SessaoUsuario().NomeUsuario();
}

QString TFrmBalancoEstoque::EmpresaSelecionada() const
{
    return FUi->LbEmpresa->currentText();
}

// ---- the count on screen ----

void TFrmBalancoEstoque::CarregarBalanco()
{
    // A failure is reported here and goes no further, so Novo, Excluir and Postar can end with
    // this reload without guarding it.
    try {
        // Has to come first: the header and the items below are read for the count number this
        // call sets. With no count the number is 0, the header fields are blanked and the items
        // are opened for code 0.
        FBalanco->CarregarBalanco();
        MostrarCabecalho();
        AbrirItens();
        // The status just read decides the page: an open count goes to the entry page, a closed
        // one or none to the consultation page, where nothing can be entered.
        if (FBalanco->BalancoAberto()) {
            FUi->pgBalanco->setCurrentWidget(FUi->tsLancamento);
            if (isVisible())
                FUi->EditPesqProduto->setFocus();
        } else {
            // Clears a search left over from an open count, for instance when the count has just
            // been closed, so that its product list does not stay on screen.
            EsconderPesquisa();
            FUi->pgBalanco->setCurrentWidget(FUi->tsConsulta);
            if (isVisible())
                FUi->GridConsulta->setFocus(); // the screen's keys need the focus inside it
        }
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("CARREGAR_BALANCO"), app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("CarregarBalanco"), true);
    }
}

// Reads the header from the database again, so a status changed by a closing or a reversal shows
// at once. Without a count all four fields are emptied, leaving nothing of the previous one.
void TFrmBalancoEstoque::MostrarCabecalho()
{
    const std::optional<TBalancoCabecalho> c = FBalanco->Cabecalho();
    FUi->edtCodigo->setText(c ? QString::number(c->CODIGO) : QString());
    FUi->edtData->setText(c ? c->DATA.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    FUi->edtStatus->setText(c ? c->STATUS : QString());
    FUi->edtUsuario->setText(c ? c->USUARIO : QString());
}

void TFrmBalancoEstoque::AbrirItens()
{
    // Closed and opened again even when the count is the same: the new opening is what brings in
    // quantities entered since the last one.
    FQryGridItens->close();
    FQryGridItens->setParam(QStringLiteral("CODIGO"), FBalanco->IDBalanco());
    FQryGridItens->open();
    EsticarDescricao();
}

// Section 1 is the description in all three grids, as it is the second name in both column lists.
// Grids with fewer than two sections are skipped, because QHeaderView needs the section to exist
// before its resize mode is set.
void TFrmBalancoEstoque::EsticarDescricao()
{
    // The description takes the width left.
    for (ui::DataGrid* grade : {FUi->GridItens, FUi->GridConsulta, FUi->GridPesqProduto})
        if (grade->horizontalHeader()->count() > 1)
            grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// ---- the product search ----

void TFrmBalancoEstoque::PesquisarProduto()
{
    if (FUi->EditPesqProduto->isReadOnly())
        return;
    try {
        const QString texto = FUi->EditPesqProduto->text();
        // A blank text closes the dataset as well as hiding the list; LancarContagem then finds no
        // product selected instead of using a row of the previous search.
        if (texto.trimmed().isEmpty()) {
            FQryPesqProd->close();
            FUi->GridPesqProduto->hide();
            return;
        }
        // Only what follows the first "*" is searched: "12*789" gives "789", all digits, looked up
        // by reference or barcode with "789%", while "12*arroz" gives "arroz", looked up by
        // description or reference. "12*" is not blank but leaves an empty term, which counts as
        // digits and searches with "%" alone.
        const QString termo = TBalancoEstoque::TermoPesquisa(texto);
        // The statement differs between a term of digits and any other, so it is set on each
        // search, and the two parameters are filled after it.
        FQryPesqProd->setSql(TBalancoEstoque::SqlPesquisaProduto(TBalancoEstoque::SomenteNumeros(termo)));
        FQryPesqProd->setParam(QStringLiteral("EMP"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        FQryPesqProd->setParam(QStringLiteral("TERMO"), termo + QLatin1Char('%'));
        FQryPesqProd->open();
        EsticarDescricao();
        FUi->GridPesqProduto->show();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("PESQUISAR_PRODUTO"), app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("PesquisarProduto"), true);
    }
}

void TFrmBalancoEstoque::EsconderPesquisa()
{
    FUi->EditPesqProduto->clear(); // runs the search with an empty text: the list hides
    // Needed besides the clear: an edit that was already empty emits no textChanged, and a
    // read-only one makes PesquisarProduto return early, so in both cases the list would not be
    // hidden by the search.
    FUi->GridPesqProduto->hide();
}

// Returns true when the key was used and must not reach the edit. Enter is used in any case, and
// with no product selected it ends in the warning of LancarContagem; the movement keys count only
// while a list with rows is visible.
bool TFrmBalancoEstoque::TeclaDaPesquisa(int ATecla)
{
    if (ATecla == Qt::Key_Return || ATecla == Qt::Key_Enter) {
        LancarContagem();
        return true;
    }
    if (!FUi->GridPesqProduto->isVisible() || !FQryPesqProd->isOpen() || FQryPesqProd->isEmpty())
        return false;
    // Movement stops at both ends. With 5 rows the last index is 4: Down on row 4 gives min(4, 5)
    // = 4 and Up on row 0 gives max(0, -1) = 0. With no current row (-1), both Up and Down land on
    // row 0.
    const int ultima = FQryPesqProd->rowCount() - 1;
    const int atual = FQryPesqProd->currentRow();
    switch (ATecla) {
    case Qt::Key_PageUp:
        FQryPesqProd->setCurrentRow(0);
        return true;
    case Qt::Key_PageDown:
        FQryPesqProd->setCurrentRow(ultima);
        return true;
    case Qt::Key_Up:
        FQryPesqProd->setCurrentRow(std::max(0, atual - 1));
        return true;
    case Qt::Key_Down:
        FQryPesqProd->setCurrentRow(std::min(ultima, atual + 1));
        return true;
    default:
        return false;
    }
}

bool TFrmBalancoEstoque::eventFilter(QObject* watched, QEvent* event)
{
    // The search edit keeps the focus while the list is open, so its key presses are caught here
    // before the edit handles them; returning true stops them there.
    if (event->type() == QEvent::KeyPress && watched == FUi->EditPesqProduto && isVisible()) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // The Enter and arrow keys of the numeric keypad carry KeypadModifier and have to work
        // like the others. Combinations with Shift, Ctrl or Alt stay with the edit and the base
        // form.
        if (tecla->modifiers() == Qt::NoModifier || tecla->modifiers() == Qt::KeypadModifier)
            if (TeclaDaPesquisa(tecla->key()))
                return true;
    }
    return app::TfrmUniversal::eventFilter(watched, event);
}

// Returns the action of a key without running it. Keys not listed here, and those pressed with a
// modifier other than the keypad's, are left to the base form.
app::TfrmUniversal::TAcaoTecla TFrmBalancoEstoque::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if ((AModificadores & ~Qt::KeypadModifier) != Qt::NoModifier)
        return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
    switch (ATecla) {
    case Qt::Key_Escape:
        return [this] {
            // With the focus in the search, Escape first clears it and then leaves; elsewhere it
            // leaves directly.
            if (FUi->EditPesqProduto->hasFocus())
                EsconderPesquisa();
            Sair();
        };
    case Qt::Key_F2:
        return [this] { Novo(); };
    case Qt::Key_F5:
        return [this] { Finalizar(); };
    case Qt::Key_F8:
        return [this] { Procurar(); };
    case Qt::Key_F6:
        return [this] { Estornar(); };
    case Qt::Key_Delete:
        return [this] { Excluir(); };
    default:
        return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
    }
}

// ---- counting ----

double TFrmBalancoEstoque::InformarQuantidade()
{
    // A cancelled box gives 0, which LancarContagem takes as giving up. The value is also kept in
    // QTD, from where LancarContagem reads it after this test.
    TFrmQtdBalancoEstoque caixa(this);
    QTD = ui::presenter().execDialog(caixa) == QDialog::Accepted ? caixa.Quantidade() : 0;
    return QTD;
}

void TFrmBalancoEstoque::LancarContagem()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    // Leaves without a message: entries belong to an open count only, and the entry page is the
    // one shown for it.
    if (!FBalanco->BalancoAberto())
        return;
    // A closed search counts as no selection, so after a successful entry, which clears the
    // search, pressing Enter again cannot repeat the last product.
    if (!FQryPesqProd->isOpen() || FQryPesqProd->currentRow() < 0) {
        TSistemaMensagens::Atencao(QStringLiteral("Nenhum produto selecionado!"), QStringLiteral("ATENÇÃO"));
        return;
    }
    const int produto = FQryPesqProd->value(QStringLiteral("CODIGO")).toInt();
    // This test is what makes cancelling work: TBalancoEstoque::LancarContagem counts a quantity
    // of 0 or less as 1, so passing on the 0 of a cancelled box would add one unit to the product.
    if (InformarQuantidade() <= 0)
        return;
    try {
        // Kept before the call so that the warning names the count the entry was meant for.
        const int balanco = FBalanco->IDBalanco();
        if (FBalanco->LancarContagem(produto, QTD) == R::BalancoNaoAberto) {
            // It was open on this screen: another terminal closed or deleted it meanwhile.
            TSistemaMensagens::Atencao(QStringLiteral("O balanço nº %1 não está mais aberto: foi fechado ou excluído em "
                                                      "outro terminal. A contagem não foi lançada.")
                                           .arg(balanco),
                                       QStringLiteral("ATENÇÃO"));
            // The screen still shows the count as open; the reload moves it to the state now in
            // the database and, if no count is open, to the consultation page.
            CarregarBalanco();
            return;
        }
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("LANCAR_CONTAGEM"), app::MensagemDoErro(erro));
        TSistemaMensagens::Erro(QStringLiteral("Erro ao inserir item: ") + app::MensagemDoErro(erro),
                                QStringLiteral("ERRO"));
        // The search text and list are left as they are after a failure, so the user can try the
        // same product again without searching for it.
        return;
    }
    EsconderPesquisa();
    FUi->EditPesqProduto->setFocus();
    // A try of its own, because the quantity is already in the count. Reported as a failed
    // insertion, a mere refresh error would lead the user to enter it again, and quantities add
    // up: 5 entered twice counts as 10.
    try {
        AbrirItens();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("LancarContagem"), true);
    }
}

// ---- the commands ----

void TFrmBalancoEstoque::Novo()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    try {
        // Loaded again before the test, since another terminal may have opened a count after this
        // screen was last loaded.
        FBalanco->CarregarBalanco();
        if (FBalanco->BalancoAberto()) {
            TSistemaMensagens::Atencao(QStringLiteral("\rJá tem um balanço em andamento ") + NomeUsuario(),
                                       QStringLiteral("ATENÇÃO - ") + NomeUsuario());
            // The form's own method, not FBalanco's: the model already has the open count, but the
            // header, items and page still show the previous one.
            CarregarBalanco();
            return;
        }
        if (!TSistemaMensagens::Confirmar(
                QStringLiteral("Balanço e Ajuste de Estoque\rDeseja iniciar um novo balanço para esta empresa?\r"
                               "Essa ação vai atualizar todo o estoque dos produtos."),
                QStringLiteral("Confirmação")))
            return;
        TFrmNovoBalanco novo(this);
        novo.DefinirEmpresa(EmpresaSelecionada());
        // The count is created only when the box is accepted. NovoBalanco may still answer
        // BalancoEmAndamento, as a count can be opened elsewhere while the question and the box
        // are on screen.
        if (ui::presenter().execDialog(novo) == QDialog::Accepted
            && FBalanco->NovoBalanco(novo.Tipo()) == R::BalancoEmAndamento)
            TSistemaMensagens::Atencao(QStringLiteral("\rJá tem um balanço em andamento ") + NomeUsuario(),
                                       QStringLiteral("ATENÇÃO - ") + NomeUsuario());
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("NOVO_BALANCO"), app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Novo Balanço"), true);
    }
    // Reached after a created count, a cancelled box and an error alike, so in each of these the
    // screen shows what the database now holds.
    CarregarBalanco();
}

// Called back by the posting with the items done and the total; the call with 0 done marks the
// change from adding the uncounted products to moving the stock.
void TFrmBalancoEstoque::Progresso(int AFeitos, int ATotal)
{
    app::TFrmStatus* espera = app::TFrmStatus::Instancia();
    if (AFeitos == 0) // the uncounted products are in: the posting starts
        espera->lblStatus->setText(AtualizandoEstoque);
    // The upper limit is at least 1, because QProgressBar shows a busy indicator instead of a
    // percentage when both limits are 0.
    espera->pgbStatus->setRange(0, std::max(ATotal, 1));
    espera->pgbStatus->setValue(AFeitos);
    espera->pgbStatus->show();
    // Events are handled at the start, at the end and every 250 items: with 600 items, at 0, 250,
    // 500 and 600. That keeps the window painted without slowing each item, and leaving out user
    // input prevents a key or click from starting another command in the middle of the posting.
    if (AFeitos == 0 || AFeitos == ATotal || AFeitos % 250 == 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Runs a closing or a reversal given as a callable that takes the progress function and returns a
// TResultado. The result is true for Ok alone; whatever happens, the wait window is closed and the
// count is reloaded.
template <typename F>
bool TFrmBalancoEstoque::Postar(const QString& AMensagemEspera, F&& APostagem, const QString& AMensagemFalha)
{
    // The posting's own failure (the count's status, its uncounted products and the stock moves, in
    // one transaction) is told as such and followed by AMensagemFalha, like a count without items;
    // any other failure by its kind.
    bool ok = false;
    // Stays true for a posting failure and for each result other than Ok, so AMensagemFalha
    // follows them. It is cleared only for other exceptions, whose message already says
    // everything.
    bool mostrarFalha = true;
    TSistemaMensagens::MsgEsperar(ProcessoEmAndamento, AMensagemEspera, true);
    try {
        const R resultado = APostagem([this](int AFeitos, int ATotal) { Progresso(AFeitos, ATotal); });
        // The wait window is closed before any message is shown, here and in both handlers, so
        // that it does not stay up while the user reads.
        TSistemaMensagens::MsgEsperar({}, {}, false);
        if (resultado == R::SemItens)
            TSistemaMensagens::Atencao(QStringLiteral("Nenhum item encontrado no balanço!"), QStringLiteral("ATENÇÃO"));
        ok = resultado == R::Ok;
    } catch (const TErroPostagemBalanco& erro) {
        // Handlers are tried in order, so this specific one stands before the general one; after
        // it, a posting failure would be told as an ordinary error.
        TSistemaMensagens::MsgEsperar({}, {}, false);
        RegistrarErro(QStringLiteral("ATUALIZAR_ESTOQUE_BALANCO"), erro.message());
        TSistemaMensagens::Erro(QStringLiteral("Erro ao atualizar estoque do balanço: %1").arg(erro.message()),
                                QStringLiteral("ERRO"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::MsgEsperar({}, {}, false);
        mostrarFalha = false;
        const bool banco = app::ClassificarErro(erro) == app::TClasseErro::BancoDados;
        RegistrarErro(QStringLiteral("ATUALIZAR_ESTOQUE_BALANCO"), app::MensagemDoErro(erro));
        TSistemaMensagens::Erro((banco ? QStringLiteral("Erro no banco de dados: ") : QStringLiteral("Erro inesperado: "))
                                    + app::MensagemDoErro(erro),
                                QStringLiteral("ERRO"));
    }
    if (!ok && mostrarFalha)
        TSistemaMensagens::Erro(AMensagemFalha, QStringLiteral("ERRO"));
    // Done after failures too: the count may have been closed, reversed or deleted elsewhere, and
    // the status read now decides between the entry and the consultation page.
    CarregarBalanco();
    return ok;
}

void TFrmBalancoEstoque::Finalizar()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (!FBalanco->BalancoAberto()) {
        TSistemaMensagens::Atencao(QStringLiteral("\rNão existe balanço em aberto para finalizar! "),
                                   QStringLiteral("Atenção Usuário: ") + NomeUsuario());
        return;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Balanço e Ajuste de Estoque\rEste balanço será finalizado.\r"
                                                     "Essa ação vai atualizar todo o estoque dos produtos."),
                                      QStringLiteral("Confirmação")))
        return;
    // Read only to choose the first wait message; FinalizarBalanco is not told the type. A
    // complete count starts with the check of uncounted products, and Progresso changes the text
    // when the posting begins. Without a header the plain stock message is used.
    const std::optional<TBalancoCabecalho> c = FBalanco->Cabecalho();
    const bool completo = c && c->TIPO == QLatin1String("COMPLETO");
    Postar(completo ? QStringLiteral("Conferindo Produtos não contabilizados") : AtualizandoEstoque,
           [this](const TProgressoBalanco& AProgresso) { return FBalanco->FinalizarBalanco(AProgresso); },
           QStringLiteral("Erro ao atualizar estoque. Operação cancelada."));
}

void TFrmBalancoEstoque::Estornar()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    // With no count on screen the number is 0 and the command ends without a message.
    if (FBalanco->IDBalanco() <= 0)
        return;
    if (FBalanco->StatusBalanco() == QLatin1String("ABERTO")) {
        TSistemaMensagens::Atencao(QStringLiteral("\rSó é possível estornar um balanço FECHADO! "),
                                   QStringLiteral("Atenção Usuário: ") + NomeUsuario());
        return;
    }
    // The text follows from how a reversal works: it takes back only what the closing moved. Books
    // at 10 and a count of 8 make the closing post -2; after a later sale of 1 the balance is 7,
    // and the reversal adds 2, giving 9, with the sale still in.
    if (!TSistemaMensagens::Confirmar(
            QStringLiteral("Balanço e Ajuste de Estoque\rEste balanço será ABERTO.\rEssa ação vai atualizar todo o "
                           "estoque dos produtos.\rAtenção: os ajustes deste balanço serão desfeitos; as vendas, compras e "
                           "devoluções feitas depois dele permanecem no estoque.\r"
                           "Tem absoluta certeza de que vai fazer isso?"),
            QStringLiteral("Confirmação")))
        return;
    Postar(AtualizandoEstoque,
           [this](const TProgressoBalanco& AProgresso) { return FBalanco->EstornarBalanco(AProgresso); },
           QStringLiteral("Erro ao estornar estoque. Operação cancelada."));
}

void TFrmBalancoEstoque::Excluir()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    if (FBalanco->IDBalanco() <= 0)
        return;
    try {
        // A closed count has already moved the stock, so it can only be reversed, which opens it
        // again; after that it can be deleted.
        if (FBalanco->StatusBalanco() != QLatin1String("ABERTO")) {
            TSistemaMensagens::Atencao(QStringLiteral("\rNão pode excluir balanço já finalizado"),
                                       QStringLiteral("Atenção Usuário: ") + NomeUsuario());
        } else if (TSistemaMensagens::Confirmar(
                       QStringLiteral("Balanço e Ajuste de Estoque\rEste balanço será EXCLUÍDO.\r"
                                      "Essa ação vai excluir todos os dados deste balanço."),
                       QStringLiteral("Confirmação"))) {
            FBalanco->ExcluirBalanco();
        }
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("EXCLUIR_BALANCO"), app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Excluir Balanço"), true);
    }
    // Also runs after the refusal and a declined question, so a closed count chosen in the search
    // gives way to the one CarregarBalanco picks.
    CarregarBalanco();
}

void TFrmBalancoEstoque::Procurar()
{
    // While a count is open the screen stays on it; choosing a closed one would take the entry
    // page away from the count in progress.
    if (FBalanco->BalancoAberto()) {
        TSistemaMensagens::Atencao(QStringLiteral("\rJá tem um balanço em andamento ") + NomeUsuario(),
                                   QStringLiteral("ATENÇÃO - ") + NomeUsuario());
        return;
    }
    try {
        if (!BalancoProcurar->Execute())
            return;
        // The selection comes first, as the header and items are read for its number.
        // CarregarBalanco is not used here: it would put the company's latest closed count in
        // place of the chosen one.
        FBalanco->SelecionarBalanco(BalancoProcurar->ResultFieldAsInteger(QStringLiteral("CODIGO")),
                                    BalancoProcurar->ResultFieldAsString(QStringLiteral("STATUS")));
        MostrarCabecalho();
        AbrirItens();
        FUi->pgBalanco->setCurrentWidget(FUi->tsConsulta);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("PROCURAR_BALANCO"), app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Procurar Balanço"), true);
    }
}

} // namespace tolv::masterdata
