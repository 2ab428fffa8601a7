/*
 * Lists, searches and edits the tax rules stored per NCM in REFORMA_TRIBUTARIA_NCM. One data set,
 * QryReforma, feeds both the grid and the bound controls, and its signals drive AtualizarStatus,
 * which enables the buttons for browsing or for editing. The NCM being chosen is held apart in
 * FIDNCMSelecionado while a record is edited and goes into the row only on saving. A save reads
 * the list again with the last filter, because the NCM and classification columns come from joined
 * tables. Inserts, changes and deletions are written through app::EscreverComGuarda with the right
 * they need.
 */
#include "invoices/reforma/FrmReformaTributariaNCM.h"

#include "ui_FrmReformaTributariaNCM.h"

#include "app/sessao/DmConexao.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Presenter.h"

#include <QDate>
#include <QLabel>
#include <QLayout>

namespace tolv::invoices {

namespace {

// %1 receives the WHERE clause. The inner join leaves out a rule whose NCM does not exist, while
// the left join keeps one that has no classification yet. The newest rule comes first.
const QString kLista = QStringLiteral(
    "SELECT RT.*, NCM.CODIGO AS NCM_CODIGO, NCM.DESCRICAO AS NCM_DESCRICAO, CST.CCLASSTRIB, CST.DESCRICAO_CCLASSTRIB, "
    "CST.CST_CODIGO, CST.NOME AS CST_NOME FROM REFORMA_TRIBUTARIA_NCM RT INNER JOIN CAD_NCM NCM ON NCM.ID = RT.ID_NCM "
    "LEFT JOIN CAD_CST_IBS_CBS CST ON CST.ID = RT.ID_CST_IBS_CBS %1 ORDER BY RT.ID DESC");

// Puts the bound control where the layout file has its marker.
template <typename T>
T* trocar(QWidget* AMarcador, T* AControle)
{
    // The control takes over the marker's name and parent, so whatever finds it by name keeps
    // working.
    AControle->setObjectName(AMarcador->objectName());
    QWidget* pai = AMarcador->parentWidget();
    AControle->setParent(pai);
    // replaceWidget hands back the marker's layout item, which the caller then owns, hence the
    // delete; it gives null when the marker is not found, and deleting null does nothing. The
    // search is recursive because the marker may sit in a nested layout.
    if (QLayout* layout = pai->layout())
        delete layout->replaceWidget(AMarcador, AControle, Qt::FindChildrenRecursively);
    // A label's shortcut goes to its buddy, so the labels are pointed at the new control while the
    // marker still exists to be compared.
    for (QLabel* rotulo : pai->findChildren<QLabel*>())
        if (rotulo->buddy() == AMarcador)
            rotulo->setBuddy(AControle);
    // From here on the FUi member of this marker points to a deleted widget. Code that needs the
    // control later must keep the returned pointer, as is done with cst and IDBEditNCM.
    delete AMarcador;
    return AControle;
}

} // namespace

TFrmReformaTributariaNCM::TFrmReformaTributariaNCM(QWidget* parent)
    : TfrmUniversal(parent), FUi(std::make_unique<Ui::FrmReformaTributariaNCM>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("FrmReformaTributariaNCM"));
    FTipoFormulario = app::TTipoFormulario::tfCadastro;

    ui::DataSet& q = QryReforma;
    // The list joins three tables, but only this one is written, by its ID.
    q.setUpdateTable(QStringLiteral("REFORMA_TRIBUTARIA_NCM"), QStringLiteral("ID"));
    const std::pair<const char*, const char*> colunas[] = {
        {"ID", "ID"},
        {"NCM_CODIGO", "Código NCM"},
        {"NCM_DESCRICAO", "Descrição NCM"},
        {"CCLASSTRIB", "cClassTrib"},
        {"ALIQUOTA_IBS_UF", "Alíq. IBS UF (%)"},
        {"ALIQUOTA_IBS_MUN", "Alíq. IBS MUN (%)"},
        {"ALIQUOTA_CBS", "Alíq. CBS (%)"},
        {"TEM_IMPOSTO_SELETIVO", "Tem IS"},
        {"ATIVO", "Ativo"}};
    // The same table of names gives the titles and, in its order, the columns of the grid.
    QStringList nomes;
    for (const auto& [campo, titulo] : colunas) {
        q.field(QLatin1String(campo)).setLabel(QString::fromUtf8(titulo));
        nomes << QLatin1String(campo);
    }
    FUi->grdReforma->setDataSet(q, nomes);
    FUi->grdReforma->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* cst = trocar(FUi->cbxCST, new ui::DbComboBox(q, QStringLiteral("ID_CST_IBS_CBS")));
    trocar(FUi->chkAtivo, new ui::DbCheckBox(q, QStringLiteral("ATIVO"), QStringLiteral("Registro Ativo")));
    const std::pair<QLineEdit*, const char*> aliquotas[] = {{FUi->edtAliqIbsUf, "ALIQUOTA_IBS_UF"},
                                                            {FUi->edtAliqIbsMun, "ALIQUOTA_IBS_MUN"},
                                                            {FUi->edtAliqCbs, "ALIQUOTA_CBS"},
                                                            {FUi->edtAliqIs, "ALIQUOTA_IS"}};
    for (const auto& [marcador, campo] : aliquotas)
        trocar(marcador, new ui::DbNumberEdit(q, QLatin1String(campo), nullptr, 4));
    trocar(FUi->chkTemIS, new ui::DbCheckBox(q, QStringLiteral("TEM_IMPOSTO_SELETIVO"), QStringLiteral("Tem Imposto Seletivo")));
    trocar(FUi->edtCstIs, new ui::DbEdit(q, QStringLiteral("CST_IS")));
    trocar(FUi->edtCClassTribIs, new ui::DbEdit(q, QStringLiteral("CCLASS_TRIB_IS")));
    trocar(FUi->edtCredPres, new ui::DbEdit(q, QStringLiteral("CCRED_PRES")));
    auto* observacoes = trocar(FUi->mmObservacoes, new ui::DbMemo(q, QStringLiteral("OBSERVACOES")));
    // The notes are shown but cannot be typed here.
    observacoes->setReadOnly(true);

    IDBEditNCM = trocar(FUi->edtNCM, new masterdata::TIDBEditDialog(q, QStringLiteral("ID_NCM")));
    IDBEditNCM->SetLabelCaption(QStringLiteral("Tabela NCM"));
    // The lookup brings its own caption, so the layout's label would show a second one.
    FUi->lblNCM->hide();
    IDBEditNCM->SetConnections(app::dmConexao().FDTransacao());
    IDBEditNCM->DialogCaption = QStringLiteral("Pesquisa");
    IDBEditNCM->SearchQuery = QStringLiteral("SELECT * FROM CAD_NCM WHERE %WHERE%");
    IDBEditNCM->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    IDBEditNCM->SQLdbCampoParametro = QStringLiteral("ID");
    IDBEditNCM->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), masterdata::TFieldType::ftString,
                               masterdata::TSearchComparison::scBeginsWith);
    IDBEditNCM->AddSearchField(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), masterdata::TFieldType::ftString,
                               masterdata::TSearchComparison::scBeginsWith);
    IDBEditNCM->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
    // Picking through the button and leaving the field both end in IDBEditNCMExit, so
    // FIDNCMSelecionado follows the choice either way.
    IDBEditNCM->OnClickBtn = [this](QObject*) { IDBEditNCMExit(); };
    connect(IDBEditNCM->Edit(), &QLineEdit::editingFinished, this, &TFrmReformaTributariaNCM::IDBEditNCMExit);
    // The description is derived from the chosen NCM, so the box is kept out of the focus order.
    FUi->edtNCMDescricao->setFocusPolicy(Qt::NoFocus);

    // Starting values of a new rule: active, without selective tax and registered today. They are
    // set on the record itself, so the bound controls show them and the user can change the two
    // flags.
    connect(&q, &ui::DataSet::newRecord, this, [this] {
        QryReforma.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
        QryReforma.setValue(QStringLiteral("TEM_IMPOSTO_SELETIVO"), QStringLiteral("NAO"));
        QryReforma.setValue(QStringLiteral("DATA_CADASTRO"), QDate::currentDate());
    });
    connect(&q, &ui::DataSet::stateChanged, this, &TFrmReformaTributariaNCM::AtualizarStatus);
    connect(&q, &ui::DataSet::reset, this, &TFrmReformaTributariaNCM::AtualizarStatus);
    // Moving to another row changes the description as well as the buttons, since the description
    // box is not bound to the data set.
    connect(&q, &ui::DataSet::currentChanged, this, [this] {
        AtualizarStatus();
        MostrarDescricaoNCM();
    });

    connect(FUi->btnPesquisar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnPesquisarClick);
    connect(FUi->edtPesquisar, &QLineEdit::returnPressed, this, &TFrmReformaTributariaNCM::btnPesquisarClick);
    connect(FUi->btnNovo, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnNovoClick);
    connect(FUi->btnEditar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnEditarClick);
    connect(FUi->btnSalvar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnSalvarClick);
    connect(FUi->btnCancelar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnCancelarClick);
    connect(FUi->btnExcluir, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnExcluirClick);
    connect(FUi->btnAtualizar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnAtualizarClick);

    // A failure to load the classifications is recorded and the constructor goes on, so the rules
    // can still be listed.
    try {
        // Only active classifications are offered. The combo stores the ID and shows the code and
        // description joined as one text.
        cst->setLookup(app::dmConexao().FDTransacao(),
                       QStringLiteral("SELECT ID, CST_CODIGO, CCLASSTRIB, CCLASSTRIB || ' - ' || DESCRICAO_CCLASSTRIB AS NOME "
                                      "FROM CAD_CST_IBS_CBS WHERE ATIVO = 'SIM' ORDER BY ID"),
                       QStringLiteral("ID"), QStringLiteral("NOME"));
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_ABRIR_CLASSIFICACAO"), core::messageOf(erro));
    }
    AtualizarStatus();
    Inicializar(app::TTipoFormulario::tfCadastro, QStringLiteral("FrmReformaTributariaNCM"));
    // These are the same rights the click handlers ask for again through ExigirPermissao.
    PermissaoDoControle(FUi->btnNovo, QStringLiteral("INCLUIR"));
    PermissaoDoControle(FUi->btnEditar, QStringLiteral("ALTERAR"));
    PermissaoDoControle(FUi->btnExcluir, QStringLiteral("EXCLUIR"));
}

TFrmReformaTributariaNCM::~TFrmReformaTributariaNCM() = default;

void TFrmReformaTributariaNCM::FormShow()
{
    AbrirLista(QString());
}

void TFrmReformaTributariaNCM::AbrirLista(const QString& AFiltro)
{
    try {
        // Kept before the read, so that btnAtualizarClick and the reload after a save repeat this
        // search even if the read fails.
        FFiltro = AFiltro;
        QryReforma.close();
        QryReforma.setTransaction(app::dmConexao().FDTransacao());
        if (AFiltro.isEmpty()) {
            QryReforma.setSql(kLista.arg(QStringLiteral("WHERE 1=1")));
        } else {
            // One parameter serves the three columns. Both sides are upper-cased and the text may
            // be anywhere in the column: typing "ab" binds "%AB%", which finds "Cabo" in a
            // description.
            QryReforma.setSql(kLista.arg(QStringLiteral("WHERE (UPPER(NCM.CODIGO) LIKE :FILTRO OR UPPER(NCM.DESCRICAO) "
                                                        "LIKE :FILTRO OR UPPER(CST.CST_CODIGO) LIKE :FILTRO)")));
            QryReforma.setParam(QStringLiteral("FILTRO"), QStringLiteral("%") + AFiltro.toUpper() + QStringLiteral("%"));
        }
        QryReforma.open();
        app::TUtilitarios::FormataCampo(&QryReforma);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_PESQUISAR_REFORMA_NCM"), core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Error, QStringLiteral("Erro"), QStringLiteral("Erro: ") + core::messageOf(erro));
    }
    // Outside the try on purpose of order: after a failed read the buttons, the row count and the
    // description must also match the data set as it was left.
    AtualizarStatus();
    MostrarDescricaoNCM();
}

void TFrmReformaTributariaNCM::btnPesquisarClick()
{
    AbrirLista(FUi->edtPesquisar->text().trimmed());
}

void TFrmReformaTributariaNCM::btnAtualizarClick()
{
    // Repeats the last search applied, not the text now in the search box, which may have been
    // changed without searching.
    AbrirLista(FFiltro);
}

void TFrmReformaTributariaNCM::btnNovoClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    try {
        // An earlier read may have failed and left the data set closed, and a record can only be
        // appended to an open one.
        if (!QryReforma.isOpen())
            AbrirLista(FFiltro);
        QryReforma.append();
        // Zero means that no NCM is chosen, which btnSalvarClick refuses. Signals of append() can
        // show the description while the previous record's id is still held, so it is shown again
        // once the id is cleared.
        FIDNCMSelecionado = 0;
        FUi->pgcDetalhes->setCurrentIndex(0);
        MostrarDescricaoNCM();
        IDBEditNCM->Edit()->setFocus();
    } catch (const std::exception& erro) {
        ui::presenter().message(ui::MessageIcon::Error, QStringLiteral("Erro"), QStringLiteral("Erro: ") + core::messageOf(erro));
    }
}

void TFrmReformaTributariaNCM::btnEditarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (!QryReforma.isOpen() || QryReforma.currentRow() < 0)
        return;
    try {
        QryReforma.edit();
        // Takes the stored NCM as the current choice; without it, a save that changes only a rate
        // would be refused for lack of an NCM, or would write the NCM of an earlier edit.
        FIDNCMSelecionado = QryReforma.value(QStringLiteral("ID_NCM")).toInt();
        FUi->pgcDetalhes->setCurrentIndex(0);
    } catch (const std::exception& erro) {
        ui::presenter().message(ui::MessageIcon::Error, QStringLiteral("Erro"), QStringLiteral("Erro: ") + core::messageOf(erro));
    }
}

void TFrmReformaTributariaNCM::IDBEditNCMExit()
{
    // The field also loses focus while the user is just browsing, and then the row's own NCM
    // counts.
    if (!QryReforma.isEditing())
        return;
    bool ok = false;
    // The text is read as the ID of CAD_NCM, not as the NCM code. "123" selects 123; an empty or
    // non-numeric text selects 0, so clearing the field also clears the choice.
    const int id = IDBEditNCM->text().trimmed().toInt(&ok);
    FIDNCMSelecionado = ok ? id : 0;
    MostrarDescricaoNCM();
}

void TFrmReformaTributariaNCM::btnSalvarClick()
{
    // Checked before anything is written to the row; the record stays in edit, so the user can
    // choose an NCM and save again.
    if (FIDNCMSelecionado == 0) {
        ui::presenter().message(ui::MessageIcon::Warning, QStringLiteral("Atenção"), QStringLiteral("Selecione um NCM!"));
        return;
    }
    try {
        // The order matters: ID_NCM is set after updateRecord(), so the validated choice is the
        // last value the field receives before the post.
        QryReforma.updateRecord();
        QryReforma.setValue(QStringLiteral("ID_NCM"), FIDNCMSelecionado);
        // Read before the post, which ends the insert state. It decides which right and which
        // action name go with the write.
        const bool inclusao = QryReforma.state() == ui::DataSetState::Insert;
        QVariant id;
        // The post runs inside the guarded write, and the id it returns is carried out by
        // reference so that the row can be found again below.
        app::EscreverComGuarda(*QryReforma.transaction(), CodigoFuncionalidade(),
                               inclusao ? QStringLiteral("INCLUIR") : QStringLiteral("ALTERAR"),
                               inclusao ? QStringLiteral("incluir regras da reforma") : QStringLiteral("alterar as regras da reforma"),
                               windowTitle(), [&](db::Transaction&) { id = QryReforma.post(); });
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Sucesso"),
                                QStringLiteral("Registro salvo com sucesso!"));
        // The list again, for the NCM and classification columns of the row saved.
        AbrirLista(FFiltro);
        // Reading the list again loses the current row, so it is looked up by its ID. A row that
        // no longer matches the filter is not in the list to be found.
        QryReforma.locate(QStringLiteral("ID"), id);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_SALVAR_REFORMA_NCM"), core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Error, QStringLiteral("Erro"),
                                QStringLiteral("Erro ao salvar: ") + core::messageOf(erro));
    }
}

void TFrmReformaTributariaNCM::btnCancelarClick()
{
    if (QryReforma.isEditing()) {
        QryReforma.cancel();
        // FIDNCMSelecionado still holds the abandoned choice, but with editing over the
        // description is read from the current row's ID_NCM.
        MostrarDescricaoNCM();
    }
}

void TFrmReformaTributariaNCM::btnExcluirClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    // There must be a current row, and a record being inserted or changed has to be saved or
    // cancelled first.
    if (!QryReforma.isOpen() || QryReforma.currentRow() < 0 || QryReforma.isEditing())
        return;
    if (!ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Confirma a exclusão?")))
        return;
    try {
        // The right is given again with the write, because the confirmation may have stayed open
        // for a while since the first check.
        app::EscreverComGuarda(*QryReforma.transaction(), CodigoFuncionalidade(), QStringLiteral("EXCLUIR"),
                               QStringLiteral("excluir regras da reforma"), windowTitle(),
                               [this](db::Transaction&) { QryReforma.deleteRecord(); });
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Sucesso"), QStringLiteral("Registro excluído!"));
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXCLUIR_REFORMA_NCM"), core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Error, QStringLiteral("Erro"), QStringLiteral("Erro: ") + core::messageOf(erro));
    }
    AtualizarStatus();
}

void TFrmReformaTributariaNCM::AtualizarStatus()
{
    // All the states below come from the data set, so the method can be called at any time, even
    // before the list is first opened. Disabling the grid and the search while editing keeps the
    // user from leaving the record half typed.
    const bool editando = QryReforma.isEditing();
    const bool navegando = !editando;
    const bool temLinha = QryReforma.isOpen() && QryReforma.currentRow() >= 0;
    FUi->btnNovo->setEnabled(navegando);
    FUi->grdReforma->setEnabled(navegando);
    FUi->edtPesquisar->setEnabled(navegando);
    FUi->btnPesquisar->setEnabled(navegando);
    FUi->btnAtualizar->setEnabled(navegando);
    FUi->btnEditar->setEnabled(navegando && temLinha);
    FUi->btnExcluir->setEnabled(navegando && temLinha);
    FUi->btnSalvar->setEnabled(editando);
    FUi->btnCancelar->setEnabled(editando);
    const ui::DataSetState estado = QryReforma.state();
    FUi->lblModo->setText(estado == ui::DataSetState::Insert ? QStringLiteral("Modo: INCLUSÃO")
                          : estado == ui::DataSetState::Edit ? QStringLiteral("Modo: EDIÇÃO")
                                                             : QStringLiteral("Modo: CONSULTA"));
    FUi->lblRegistros->setText(QStringLiteral("Registros: %1").arg(QryReforma.isOpen() ? QryReforma.rowCount() : 0));
}

void TFrmReformaTributariaNCM::MostrarDescricaoNCM()
{
    // While editing, the choice not yet saved counts; while browsing, the current row's NCM; with
    // no row, 0. Changing a rule from NCM 5 to 8 thus shows 8 at once, and 5 again after a cancel.
    const int id = QryReforma.isEditing() ? FIDNCMSelecionado
                   : QryReforma.isOpen() && QryReforma.currentRow() >= 0
                       ? QryReforma.value(QStringLiteral("ID_NCM")).toInt()
                       : 0;
    QString descricao;
    if (id > 0) {
        try {
            // Read from CAD_NCM instead of the list's NCM_DESCRICAO, which still belongs to the
            // NCM the row had when the list was read.
            db::Transaction& transacao = app::dmConexao().FDTransacao();
            db::Query consulta(transacao.database(), transacao, QStringLiteral("SELECT DESCRICAO FROM CAD_NCM WHERE ID = :ID"));
            consulta.setInt(QStringLiteral("ID"), id);
            consulta.open();
            if (!consulta.eof())
                descricao = consulta.field(0).asString();
            consulta.close();
        } catch (const std::exception& erro) {
            // The failure is recorded without a message box, as this runs on row changes; the box
            // then shows the "no NCM" text, the same as for an id that is not found.
            RegistrarErro(QStringLiteral("ERRO_DESCRICAO_NCM"), core::messageOf(erro));
        }
    }
    FUi->edtNCMDescricao->setText(descricao.isEmpty() ? QStringLiteral("Nenhum NCM selecionado") : descricao);
}

app::TfrmUniversal::TAcaoTecla TFrmReformaTributariaNCM::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // Each shortcut first looks at its button's enabled state, so a key does nothing here that the
    // button would not allow at that moment. Deleting asks for Ctrl, which leaves the plain Delete
    // key to the text fields.
    const bool semModificador = AModificadores == Qt::NoModifier;
    if (ATecla == Qt::Key_F2 && semModificador && FUi->btnNovo->isEnabled())
        return [this] { btnNovoClick(); };
    if (ATecla == Qt::Key_F3 && semModificador && FUi->btnEditar->isEnabled())
        return [this] { btnEditarClick(); };
    if (ATecla == Qt::Key_F5 && semModificador && FUi->btnAtualizar->isEnabled())
        return [this] { btnAtualizarClick(); };
    if (ATecla == Qt::Key_Delete && AModificadores == Qt::ControlModifier && FUi->btnExcluir->isEnabled())
        return [this] { btnExcluirClick(); };
    // During an edit, Escape drops the changes before leaving, so the screen is not left with a
    // pending record. Otherwise the key goes to the base class, like any other not handled here.
    if (ATecla == Qt::Key_Escape && QryReforma.isEditing())
        return [this] {
            btnCancelarClick();
            Sair();
        };
    return TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::invoices
