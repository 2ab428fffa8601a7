/*
 * Edits a price table and fills, recalculates or empties its product rows. The table record is
 * posted before its rows are touched, because the rows carry its code; entering the rows group or
 * pressing import goes through EntrarGrupoProdutos for that. Long runs go to FExecucao, which
 * blocks the click handler while window events continue, so FRodando locks buttons, keys and
 * closing meanwhile. Progresso raises that lock and moves the bar, and FinalizarProcesso releases
 * it after success, stop or failure. bParar carries the user's stop request into the run.
 */
#include "masterdata/precos/FrmCadTabelaPreco.h"
#include "ui_FrmCadTabelaPreco.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/AjudantesTela.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/precos/ExecucaoTabelaPreco.h"
#include "masterdata/precos/ProcessoTabelaPreco.h"
#include "platform/db/Database.h"
#include "masterdata/produtos/BuscasProduto.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tolv::masterdata {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString mensagemDe(const std::exception& erro)
{
    return QString::fromUtf8(erro.what());
}

// Puts a lookup edit in the place the layout file keeps for it, under the same name.
TIDBEditDialog* trocarPorBusca(QLineEdit* marcador, ui::DataSet& dados, const QString& campo)
{
    // Created without a parent: replaceWidget below gives it the parent of the layout that takes
    // it.
    auto* edit = new TIDBEditDialog(dados, campo);
    edit->setObjectName(marcador->objectName());
    edit->setMaximumWidth(160);
    QWidget* pai = marcador->parentWidget();
    // The placeholder may sit in a nested layout, so each one under the parent is tried.
    // replaceWidget returns null where the placeholder is absent; otherwise it hands over the old
    // layout item, which the caller must delete.
    for (QLayout* layout : pai->findChildren<QLayout*>())
        if (QLayoutItem* antigo = layout->replaceWidget(marcador, edit)) {
            delete antigo;
            break;
        }
    // Labels pointing at the placeholder are moved to the inner edit before the placeholder goes,
    // so their shortcut keys still reach the field.
    for (QLabel* rotulo : pai->findChildren<QLabel*>())
        if (rotulo->buddy() == marcador)
            rotulo->setBuddy(edit->Edit());
    // From here the pointer held by the generated form dangles; the constructor sets it to null
    // after each call.
    delete marcador;
    return edit;
}

// The question "Informe o código da Referência" under the title "Localizar REFERÊNCIA", proposing
// ASugestao; the answer trimmed and in upper case, or nothing when cancelled.
std::optional<QString> perguntarReferencia(QWidget* pai, const QString& ASugestao)
{
    // The dialog lives on the stack and owns its controls, so they all go when the function
    // returns and the text must be copied out before that.
    QDialog dialogo(pai);
    dialogo.setWindowTitle(QStringLiteral("Localizar REFERÊNCIA"));
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(new QLabel(QStringLiteral("Informe o código da Referência"), &dialogo));
    auto* edit = new QLineEdit(ASugestao, &dialogo);
    edit->setObjectName(QStringLiteral("EditReferencia"));
    edit->selectAll();
    layout->addWidget(edit);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(botoes);
    // Cancelling gives nullopt, which differs from accepting an empty box: that gives an empty
    // string. An accepted " ab12 " comes back as "AB12".
    if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
        return std::nullopt;
    return edit->text().trimmed().toUpper();
}

} // namespace

// Two engines serve the screen: FProcesso works on the session connection and is used for the
// quick row count, while FExecucao receives only the connection parameters, because its worker
// thread opens an attachment of its own.
TFrmCadTabelaPreco::TFrmCadTabelaPreco(QWidget* parent)
    : TfrmBaseCadastro(parent), FUi(std::make_unique<Ui::FrmCadTabelaPreco>()),
      FProcesso(std::make_unique<TProcessoTabelaPreco>(app::dmConexao().DBConexao())),
      FExecucao(std::make_unique<TExecucaoTabelaPreco>(app::dmConexao().DBConexao().params()))
{
    setWindowTitle(QStringLiteral("Tabela de Preços"));
    resize(1000, 640);
    QryCadastro.setSql(QStringLiteral("SELECT * FROM TPRECO WHERE UPPER(NOME) LIKE UPPER(:Procurar) /*where*/"));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código")).setReadOnly();
    QryCadastro.field(QStringLiteral("NOME")).setLabel(QStringLiteral("Descrição"));
    QryCadastro.field(QStringLiteral("DATA")).setLabel(QStringLiteral("Data")).setReadOnly();
    QryCadastro.field(QStringLiteral("AJUSTE_VALOR")).setLabel(QStringLiteral("Percentual %"));
    JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME")});

    FUi->setupUi(AreaCadastro());
    // The swap must follow setupUi, which creates the placeholders, and precede bindControls,
    // which then walks an area where they no longer exist.
    IDBEditDialogGrupo = trocarPorBusca(FUi->IDBEditDialogGrupo, QryCadastro, QStringLiteral("GRUPO"));
    FUi->IDBEditDialogGrupo = nullptr;
    ConfigurarBuscaGrupo(*IDBEditDialogGrupo, FUi->EditGrupoDescricao);
    IDBEditDialogSubGrupo = trocarPorBusca(FUi->IDBEditDialogSubGrupo, QryCadastro, QStringLiteral("SUBGRUPO"));
    FUi->IDBEditDialogSubGrupo = nullptr;
    ConfigurarBuscaSubGrupo(*IDBEditDialogSubGrupo, FUi->EditSubGrupoDescricao);
    ui::bindControls(QryCadastro, *AreaCadastro());

    EditDescricao = FUi->EditDescricao;
    EditDescricao->setValidator(new TValidadorCaixa(true, EditDescricao));
    rbGrupoSelecionar = FUi->rbGrupoSelecionar;
    rbSubGrupoSelecionar = FUi->rbSubGrupoSelecionar;
    grpProdutos = FUi->grpProdutos;
    btnImportar = FUi->btnImportar;
    btnRecalcular = FUi->btnRecalcular;
    btnExcluirTudo = FUi->btnExcluirTudo;
    btnCancelaProcesso = FUi->btnCancelaProcesso;
    ProgressBar1 = FUi->ProgressBar1;
    grdReferencias = FUi->grdReferencias;
    btnCancelaProcesso->hide();
    // A range of 0 to 1 at value 0 shows an empty bar. A range of 0 to 0 would show Qt's moving
    // bar, which Progresso uses for steps without a count.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    QryReferencias.setTransaction(app::dmConexao().FDTransacao());
    QryReferencias.setSql(QStringLiteral("SELECT * FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO ORDER BY REFERENCIA"));
    QryReferencias.setUpdateTable(QStringLiteral("TPRECO_REFERENCIAS"), QStringLiteral("ID"));
    QryReferencias.field(QStringLiteral("REFERENCIA")).setLabel(QStringLiteral("Referencia"));
    QryReferencias.field(QStringLiteral("DESCRICAO")).setLabel(QStringLiteral("Descrição"));
    QryReferencias.field(QStringLiteral("PRC_VENDA")).setLabel(QStringLiteral("Preço de Venda")).setFormat(ui::DisplayFormat::Money);
    grdReferencias->setDataSet(QryReferencias,
                               {QStringLiteral("REFERENCIA"), QStringLiteral("DESCRICAO"), QStringLiteral("PRC_VENDA")});
    grdReferencias->setItemDelegate(new ui::DesenharCelulaGrid(grdReferencias));

    QryDescontos.setTransaction(app::dmConexao().FDTransacao());
    QryDescontos.setSql(QStringLiteral("SELECT * FROM TPRECO_DESCONTOS WHERE CODIGO = :CODIGO "
                                       "ORDER BY QTDE1_PARAM, QTDE2_PARAM, DESCONTO"));
    QryDescontos.setUpdateTable(QStringLiteral("TPRECO_DESCONTOS"), QStringLiteral("ID"));

    // Defaults are set on the data set's signal rather than in ExecutarNovo, so they apply however
    // the new record is started.
    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] {
        QryCadastro.setValue(QStringLiteral("DATA"), QDate::currentDate());
        QryCadastro.setValue(QStringLiteral("AJUSTE_TIPO"), QStringLiteral("NAO"));
        QryCadastro.setValue(QStringLiteral("AJUSTE_VALOR"), 0);
        QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    });
    // The buttons depend on both data sets, so changes in either one recompute them all;
    // HabilitarBotoes must therefore stay cheap and work while a set is closed.
    connect(&QryCadastro, &ui::DataSet::reset, this, [this] { HabilitarBotoes(); });
    connect(&QryCadastro, &ui::DataSet::stateChanged, this, [this] { HabilitarBotoes(); });
    connect(&QryReferencias, &ui::DataSet::reset, this, [this] { HabilitarBotoes(); });
    connect(&QryReferencias, &ui::DataSet::currentChanged, this, [this] { HabilitarBotoes(); });
    connect(btnImportar, &QPushButton::clicked, this, [this] { btnImportarClick(); });
    connect(btnRecalcular, &QPushButton::clicked, this, [this] { btnRecalcularClick(); });
    connect(btnExcluirTudo, &QPushButton::clicked, this, [this] { btnExcluirTudoClick(); });
    connect(btnCancelaProcesso, &QPushButton::clicked, this, [this] { btnCancelaProcessoClick(); });
    // Entering the rows group from outside it.
    // Entering the rows group from outside it, within this screen: focus given back by a closing
    // box (the check's own refusal) or by another window is no entry, so a refusal is said once and
    // the screen stays usable.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        if (!agora || !grpProdutos->isAncestorOf(agora) || !antes || grpProdutos->isAncestorOf(antes)
            || antes->window() != agora->window() || !QryCadastro.isEditing() || FRodando || FEntrandoGrupo)
            return;
        // The check can open a message box or send the focus back to the description, which fires
        // this signal again while it is still running. The flag stops that nesting, and the guard
        // lowers it on each way out.
        FEntrandoGrupo = true;
        const auto fim = qScopeGuard([this] { FEntrandoGrupo = false; });
        EntrarGrupoProdutos();
    });
    HabilitarBotoes();
}

TFrmCadTabelaPreco::~TFrmCadTabelaPreco() = default;

// Names the table and key columns the base form works with; FTabelaPrincipal is also what
// PostarTabelaPendente writes in the operation log.
void TFrmCadTabelaPreco::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("TPRECO");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

// Gives 0 when the data set is closed or the code is null, so callers take anything below 1 as
// having no stored table.
int TFrmCadTabelaPreco::CodigoTabela() const
{
    return QryCadastro.isOpen() ? QryCadastro.value(QStringLiteral("CODIGO")).toInt() : 0;
}

// Runs the base checks first and stops at their refusal. Both limits are accepted: 0 and 100 pass,
// 100.5 and -1 do not, and an empty percentage reads as 0 and passes.
bool TFrmCadTabelaPreco::ValidarCampos()
{
    if (!TfrmBaseCadastro::ValidarCampos())
        return false;
    const double percentual = QryCadastro.value(QStringLiteral("AJUSTE_VALOR")).toDouble();
    if (percentual < 0 || percentual > 100) {
        ExibirMensagem(QStringLiteral("O percentual deve estar entre 0 e 100."), QStringLiteral("AVISO"));
        // Back to the field to correct, outside the rows.
        FUi->EditPercentual->setFocus();
        return false;
    }
    return true;
}

// Loads the product rows and discounts of the current table. It must run again whenever the code
// changes or the rows are altered outside the data set, as the import and the DELETE do. Failures
// are left to the callers, which know which action to name in the message.
void TFrmCadTabelaPreco::AbrirDetalhes()
{
    const int codigo = CodigoTabela();
    QryReferencias.setParam(QStringLiteral("CODIGO"), codigo);
    QryReferencias.open();
    app::TUtilitarios::FormataCampo(&QryReferencias);
    QryDescontos.setParam(QStringLiteral("CODIGO"), codigo);
    QryDescontos.open();
    HabilitarBotoes();
}

// Importing needs only a table, since it creates the rows; recalculating and emptying need rows to
// work on. A run in progress disables all three, whatever the data sets hold.
void TFrmCadTabelaPreco::HabilitarBotoes()
{
    const bool livre = !FRodando;
    const bool temTabelas = QryCadastro.isOpen() && !QryCadastro.isEmpty();
    const bool temLinhas = QryReferencias.isOpen() && !QryReferencias.isEmpty();
    btnImportar->setEnabled(livre && temTabelas);
    btnRecalcular->setEnabled(livre && temLinhas);
    btnExcluirTudo->setEnabled(livre && temLinhas);
}

void TFrmCadTabelaPreco::ExecutarNovo()
{
    TfrmBaseCadastro::ExecutarNovo();
    try {
        // Back to "all" for a new table, so a choice made for the previous one does not narrow its
        // first import.
        FUi->rbGrupoTodos->setChecked(true);
        FUi->rbSubGrupoTodos->setChecked(true);
        AbrirDetalhes();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_NOVO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao abrir os produtos da tabela: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// The base form may leave the record out of editing; the details are then left as they are.
void TFrmCadTabelaPreco::ExecutarEditar()
{
    TfrmBaseCadastro::ExecutarEditar();
    if (!QryCadastro.isEditing())
        return;
    try {
        AbrirDetalhes();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_EDITAR"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao abrir os produtos da tabela: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// The base posts the table first because its key is what the pending rows must carry; for a new
// table that key is known only after the post.
QVariant TFrmCadTabelaPreco::PostarRegistro()
{
    const QVariant chave = TfrmBaseCadastro::PostarRegistro();
    // Pending detail rows belong to the table just written.
    if (QryReferencias.isEditing()) {
        QryReferencias.setValue(QStringLiteral("CODIGO"), chave);
        // Stamps the time of the price change on the row that was being edited by hand.
        QryReferencias.setValue(QStringLiteral("DTPRECOALTERADO"), QDateTime::currentDateTime());
        QryReferencias.post();
    }
    if (QryDescontos.isEditing()) {
        QryDescontos.setValue(QStringLiteral("CODIGO"), chave);
        QryDescontos.post();
    }
    return chave;
}

// Cancelling is ignored during a run, which still works on this table. Otherwise the base decides
// first, and pending detail rows are dropped only once the table itself has left editing.
void TFrmCadTabelaPreco::ExecutarCancelar()
{
    if (FRodando)
        return;
    TfrmBaseCadastro::ExecutarCancelar();
    if (QryCadastro.isEditing())
        return; // the user kept editing
    if (QryReferencias.isEditing())
        QryReferencias.cancel();
    if (QryDescontos.isEditing())
        QryDescontos.cancel();
}

// Makes sure the table exists in the database before its rows are worked on, and tells whether it
// does. Outside editing nothing is written and a positive code is enough; in editing the record is
// checked, posted and reopened. Database errors pass to EntrarGrupoProdutos, which reports them.
bool TFrmCadTabelaPreco::PostarTabelaPendente()
{
    if (!QryCadastro.isEditing())
        return CodigoTabela() > 0;
    // Brings what is still in the controls into the record first, so the check and the post see
    // the latest typing.
    QryCadastro.updateRecord();
    if (!ValidarCampos())
        return false;
    // Read before the post, which ends the insert state and would hide that the record was new.
    const bool inclusao = QryCadastro.state() == ui::DataSetState::Insert;
    const QVariant chave = QryCadastro.post();
    // The insertion is logged here because the record goes straight back to editing, and a later
    // save will find an existing table rather than a new one.
    if (inclusao) {
        FCodigoAtual = chave.toInt();
        RegistrarOperacao(FTabelaPrincipal, QStringLiteral("INSERT"), FCodigoAtual, QString(), QStringLiteral("Novo registro"));
    }
    // The table stays open for editing: saving or cancelling afterwards works as usual.
    QryCadastro.edit();
    // The form's state follows the data set: after the post a table begun as new is handled as an
    // edit.
    FEstadoAtual = app::TEstadoFormulario::efEdicao;
    // The details were opened before the new record had its final key, so they are read again
    // under it.
    if (inclusao)
        AbrirDetalhes();
    return true;
}

// Checks the description and posts the pending table. The import goes on only when this gives
// true, while the focus handler ignores the result because messages and focus have been dealt with
// here.
bool TFrmCadTabelaPreco::EntrarGrupoProdutos()
{
    if (QryCadastro.isEditing())
        QryCadastro.updateRecord();
    // Applies outside editing too, and a description made only of spaces counts as empty.
    if (QryCadastro.value(QStringLiteral("NOME")).toString().trimmed().isEmpty()) {
        app::TSistemaMensagens::Avisar(QStringLiteral("O Campo descrição não pode ser fazio."));
        EditDescricao->setFocus();
        return false;
    }
    try {
        return PostarTabelaPendente();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_SALVAR"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao salvar registro: ") + mensagemDe(erro), QStringLiteral("ERRO"));
        return false;
    }
}

// Puts the screen into its running state: stop button shown, save and cancel disabled, and the
// other actions blocked through FRodando. FinalizarProcesso undoes each of these, so a control
// locked here must be released there.
void TFrmCadTabelaPreco::IniciarProcesso(int ATotal)
{
    // At least 1, because a total of 0 would give the range 0 to 0 and show the moving bar.
    ProgressBar1->setRange(0, qMax(1, ATotal));
    ProgressBar1->setValue(0);
    btnCancelaProcesso->show();
    bImportando = true;
    FRodando = true;
    HabilitarBotoes();
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
}

// Receives each report of the run on the window's thread. With a total of 500, a report of 0 sets
// the range 0 to 500; Ocupado turns it into 0 to 0; a later report of 120 restores 0 to 500 and
// shows 120. Reports may skip values, so nothing here may count calls.
void TFrmCadTabelaPreco::Progresso(int AFeitos, int ATotal)
{
    // The first report starts the running state whatever its value, and a report of 0 starts the
    // bar over.
    if (!FRodando || AFeitos == 0)
        IniciarProcesso(ATotal);
    if (AFeitos == TProcessoTabelaPreco::Ocupado) {
        ProgressBar1->setRange(0, 0); // the moving bar of a step without a count
    } else if (AFeitos > 0) {
        // A maximum of 0 means the bar was left moving by a step without a count, so the real
        // range must return before the value is set.
        if (ProgressBar1->maximum() == 0)
            ProgressBar1->setRange(0, qMax(1, ATotal));
        ProgressBar1->setValue(AFeitos);
    }
    // The request is passed on again with each report because FExecucao clears its own flag at the
    // start of a run, while bParar holds until FinalizarProcesso.
    if (bParar)
        FExecucao->Parar();
}

// Only asks for the stop: the engine ends after the current row, and Gerar or Recalcular then
// returns with Parado set. FRodando stays true until that return, so closing and the other buttons
// remain blocked.
void TFrmCadTabelaPreco::btnCancelaProcessoClick()
{
    bParar = true;
    bImportando = false;
    FExecucao->Parar();
}

// Stores the revision date at once and reopens the record, so the user goes on editing. The post
// also writes any other change pending in the table record.
void TFrmCadTabelaPreco::GravarRevisao()
{
    if (!QryCadastro.isEditing())
        QryCadastro.edit();
    QryCadastro.setValue(QStringLiteral("DATAREVISAO"), QDate::currentDate());
    QryCadastro.post();
    QryCadastro.edit();
    FEstadoAtual = app::TEstadoFormulario::efEdicao;
}

// Ends the running state and reads the rows again. An empty message means the run failed: no
// revision date is stored and nothing is announced, because the caller reports the error itself.
// With a message, a stopped run still gets its revision date and only the text shown differs.
void TFrmCadTabelaPreco::FinalizarProcesso(bool AParado, const QString& AMensagemSucesso)
{
    bImportando = false;
    // Lowered before the details are reopened, so the button updates which that triggers already
    // see the screen as free.
    FRodando = false;
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    btnCancelaProcesso->hide();
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    // A failed reload is only logged, so the revision date and the closing message still follow.
    try {
        AbrirDetalhes();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_LISTAR_PRODUTOS"), mensagemDe(erro));
    }
    HabilitarBotoes();
    if (!AMensagemSucesso.isEmpty()) {
        try {
            GravarRevisao();
        } catch (const std::exception& erro) {
            RegistrarErro(QStringLiteral("ERRO_GRAVAR_REVISAO"), mensagemDe(erro));
            ExibirMensagem(QStringLiteral("Erro ao gravar a data de revisão: ") + mensagemDe(erro), QStringLiteral("ERRO"));
        }
        if (AParado)
            app::TSistemaMensagens::Informar(QStringLiteral("Importação cancela pelo usuário"));
        else
            app::TSistemaMensagens::Sucesso(AMensagemSucesso);
    }
    bParar = false;
}

// Rebuilds the rows from the products. The order matters: the table is posted so that it has a
// code, the filter is checked, the user confirms the loss of existing rows, and only then does the
// run start.
void TFrmCadTabelaPreco::btnImportarClick()
{
    if (FRodando)
        return;
    if (!EntrarGrupoProdutos())
        return;
    const int codigo = CodigoTabela();
    if (codigo < 1)
        return;
    // An empty optional means no restriction. A selected option with a null field reads as 0,
    // which the check below refuses.
    std::optional<int> grupo, subGrupo;
    if (rbGrupoSelecionar->isChecked())
        grupo = QryCadastro.value(QStringLiteral("GRUPO")).toInt();
    if (rbSubGrupoSelecionar->isChecked())
        subGrupo = QryCadastro.value(QStringLiteral("SUBGRUPO")).toInt();
    // "Selecionar" without a group would empty the table.
    if ((grupo && *grupo <= 0) || (subGrupo && *subGrupo <= 0)) {
        // The group is tested first: if both are missing, only the group is asked for and the
        // focus goes to it.
        app::TSistemaMensagens::Avisar(grupo && *grupo <= 0 ? QStringLiteral("Informe o grupo de produtos.")
                                                            : QStringLiteral("Informe o sub-grupo de produtos."));
        (grupo && *grupo <= 0 ? IDBEditDialogGrupo : IDBEditDialogSubGrupo)->Edit()->setFocus();
        return;
    }
    bParar = false;
    try {
        // Counts the stored rows rather than those in the grid. With none there is nothing to
        // lose, so the question is skipped and the run starts directly.
        if (FProcesso->ContarLinhas(codigo) > 0
            && !app::TSistemaMensagens::Confirmar(
                QStringLiteral("Há itens na grade. \r\nEste processo irá excluir tudo e refazer a grade... Deseja continuar?"),
                QStringLiteral("Confirmação")))
            return;
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_GERAR_TABELA"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao gerar a tabela de preços: ") + mensagemDe(erro), QStringLiteral("ERRO"));
        return;
    }
    // The callback may touch the controls directly, because FExecucao delivers progress on the
    // thread that called it.
    FExecucao->DefinirProgresso([this](int feitos, int total) { Progresso(feitos, total); });
    try {
        // Does not return until the run ends, yet clicks, keys and repaints are handled meanwhile;
        // other handlers can therefore run in the middle of this one.
        const auto resultado = FExecucao->Gerar(codigo, grupo, subGrupo);
        FinalizarProcesso(resultado.Parado, QStringLiteral("Importação concluida com sucesso"));
    } catch (const std::exception& erro) {
        // The run was rolled back whole: the table keeps its rows and its revision date.
        FinalizarProcesso(false, QString());
        RegistrarErro(QStringLiteral("ERRO_GERAR_TABELA"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao gerar a tabela de preços: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// Works on the rows already stored, so unlike the import it neither posts the table record first
// nor looks at the group filter.
void TFrmCadTabelaPreco::btnRecalcularClick()
{
    if (FRodando)
        return;
    const int codigo = CodigoTabela();
    if (codigo < 1)
        return;
    if (!app::TSistemaMensagens::Confirmar(QStringLiteral("Deseja refazer todos os valores?"), QStringLiteral("Confirmação")))
        return;
    bParar = false;
    FExecucao->DefinirProgresso([this](int feitos, int total) { Progresso(feitos, total); });
    try {
        const auto resultado = FExecucao->Recalcular(codigo);
        FinalizarProcesso(resultado.Parado, QStringLiteral("Importação concluida com sucesso!"));
    } catch (const std::exception& erro) {
        // The rows recalculated before the failure are kept: the table was revised.
        FinalizarProcesso(false, QString());
        // The date is stored here because the empty message made FinalizarProcesso skip it. A
        // second failure is only logged, so the message shown is about the recalculation itself.
        try {
            GravarRevisao();
        } catch (const std::exception& erroRevisao) {
            RegistrarErro(QStringLiteral("ERRO_GRAVAR_REVISAO"), mensagemDe(erroRevisao));
        }
        RegistrarErro(QStringLiteral("ERRO_RECALCULAR_TABELA"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao recalcular a tabela de preços: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// Checks the rows again although the button is disabled without them, then asks before deleting.
void TFrmCadTabelaPreco::btnExcluirTudoClick()
{
    if (FRodando || !QryReferencias.isOpen() || QryReferencias.isEmpty())
        return;
    if (!app::TSistemaMensagens::Confirmar(QStringLiteral("Há itens na grade. \r\nEste processo irá excluir tudo. Deseja continuar?"),
                                           QStringLiteral("Confirmação")))
        return;
    try {
        // One DELETE in the session transaction removes the rows without passing through the data
        // set, so the grid shows them until AbrirDetalhes reads again.
        db::Transaction& transacao = app::dmConexao().FDTransacao();
        db::Query apagar(transacao.database(), transacao, QStringLiteral("DELETE FROM TPRECO_REFERENCIAS WHERE CODIGO=:CODIGO"));
        apagar.setInt(QStringLiteral("CODIGO"), CodigoTabela());
        apagar.execute();
        AbrirDetalhes();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXCLUIR_TUDO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao excluir os produtos da tabela: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// Proposes the reference of the current row and moves the grid to the one typed. Cancelling leaves
// both the position and FCodProduto unchanged.
void TFrmCadTabelaPreco::LocalizarReferencia()
{
    if (bImportando || !QryReferencias.isOpen())
        return;
    const QString atual = QryReferencias.value(QStringLiteral("REFERENCIA")).toString().trimmed().toUpper();
    const std::optional<QString> referencia = perguntarReferencia(this, atual);
    if (!referencia)
        return;
    FCodProduto = *referencia;
    QryReferencias.locate(QStringLiteral("REFERENCIA"), FCodProduto);
}

// Returns the action for a key instead of running it. The screen's own cases come first and all
// others fall to the base form.
app::TfrmBaseCadastro::TAcaoTecla TFrmCadTabelaPreco::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is masked out because it is not a modifier the user holds; F9 with Ctrl,
    // Shift or Alt goes to the base.
    if (ATecla == Qt::Key_F9 && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier && !bImportando
        && FEstadoAtual != app::TEstadoFormulario::efNavegacao) {
        // The screen's focused control (also while its window is not the active one).
        const QWidget* foco = focusWidget();
        if (foco && (foco == grdReferencias || grdReferencias->isAncestorOf(foco)))
            return [this] { LocalizarReferencia(); };
    }
    // An empty action, unlike passing the key on, keeps the base form from giving these keys its
    // own meaning.
    if (FRodando && FEstadoAtual != app::TEstadoFormulario::efNavegacao
        && (ATecla == Qt::Key_F4 || ATecla == Qt::Key_F5 || ATecla == Qt::Key_Escape))
        return [] {}; // nothing leaves the record while a run goes on
    return TfrmBaseCadastro::AcaoDaTecla(ATecla, AModificadores);
}

void TFrmCadTabelaPreco::closeEvent(QCloseEvent* event)
{
    if (FRodando) {
        // Gerar or Recalcular is still waiting inside a handler of this screen and will use its
        // members on return, so the window must outlive the run.
        event->ignore();
        ExibirMensagem(QStringLiteral("Há um processo em andamento. Cancele-o antes de fechar."), QStringLiteral("AVISO"));
        return;
    }
    // Pending changes to the table are dropped before the base handles the closing, so it finds
    // the record out of editing.
    if (QryCadastro.isEditing())
        QryCadastro.cancel();
    TfrmBaseCadastro::closeEvent(event);
}

} // namespace tolv::masterdata
