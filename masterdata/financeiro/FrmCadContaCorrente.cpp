/*
 * Edits a company's bank accounts together with the boleto settings of each, held in two data
 * sets: QryCadastro for the account and QryBoleto for its settings row. FID says which account the
 * open settings belong to, with 0 for none or a new one. While browsing, QryBoleto is reopened as
 * the current account changes; during an edit it stays put, and entering the boleto group puts its
 * row in edit or starts one. PostarRegistro writes the account first and the settings after it in
 * one transaction, and on failure rolls back, restores what was typed and passes the error on.
 */
#include "masterdata/financeiro/FrmCadContaCorrente.h"
#include "ui_FrmCadContaCorrente.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLayout>

namespace tolv::masterdata {

namespace {

// Copies the current row into a map by field name, nulls included. The copy does not depend on the
// data set's later state, so it outlives a post, a refresh or a reopening.
QVariantMap digitado(const ui::DataSet& dados)
{
    QVariantMap valores;
    for (int c = 0; c < dados.fieldCount(); ++c)
        valores.insert(dados.fieldAt(c).name(), dados.value(dados.fieldAt(c).name()));
    return valores;
}

// Writes a copy made by digitado back into a row that is already in edit. Fields in ignorar keep
// what the row has, and values that are already equal are not set again.
void repor(ui::DataSet& dados, const QVariantMap& valores, const QStringList& ignorar)
{
    for (auto v = valores.cbegin(); v != valores.cend(); ++v)
        if (!ignorar.contains(v.key()) && dados.value(v.key()) != v.value())
            dados.setValue(v.key(), v.value());
}

} // namespace

TFrmCadContaCorrente::TFrmCadContaCorrente(QWidget* parent)
    : TfrmBaseCadastro(parent), FUi(std::make_unique<Ui::FrmCadContaCorrente>())
{
    setWindowTitle(QStringLiteral("Cadastro de Conta Corrente"));
    resize(1150, 600);
    // :EMPRESA is filled by ParametrosPesquisa, which keeps the list to the session's company; the
    // parentheses around the two names matter, as without them the OR would let in other
    // companies' accounts.
    QryCadastro.setSql(QStringLiteral("SELECT * FROM CONTA_CORRENTE WHERE EMPRESA = :EMPRESA AND "
                                      "(UPPER(NOME_AGENCIA) LIKE UPPER(:Procurar) OR "
                                      "UPPER(NOME_CORRENTISTA) LIKE UPPER(:Procurar)) /*where*/ "
                                      "ORDER BY CODIGO, BANCO, AGENCIA, CTA_CORRENTE"));
    const QList<std::pair<const char*, const char*>> rotulos{
        {"CODIGO", "Código"}, {"BANCO", "Cod. Banco"}, {"AGENCIA", "Agência"}, {"CTA_CORRENTE", "Conta Corrente"},
        {"NOME_CORRENTISTA", "Correntisa"}, {"NOME_AGENCIA", "Nome da Agência"}, {"SALDOINICIAL", "Saldo Inicial"}};
    QStringList colunas;
    for (const auto& [campo, rotulo] : rotulos) {
        QryCadastro.field(QString::fromLatin1(campo)).setLabel(QString::fromUtf8(rotulo));
        colunas << QString::fromLatin1(campo);
    }
    QryCadastro.field(QStringLiteral("CODIGO")).setReadOnly();
    QryCadastro.field(QStringLiteral("SALDOINICIAL")).setFormat(ui::DisplayFormat::Money);
    JvDBGrid1->dataModel()->setColumns(colunas);

    QryBoleto.setTransaction(app::dmConexao().FDTransacao());
    QryBoleto.setSql(QStringLiteral("SELECT * FROM CONTA_CORRENTE_BOLETO WHERE CODIGO = :CODIGO"));
    QryBoleto.setUpdateTable(QStringLiteral("CONTA_CORRENTE_BOLETO"), QStringLiteral("CODIGO"));
    // These columns repeat the account's bank, agency and number. They are filled by
    // PreencherConfiguracaoBoleto, so a column added there as a plain copy of the account belongs
    // in this list too.
    for (const char* copiado : {"BANCO", "BANCONOME", "AGENCIA", "AGENCIADIGITO", "CEDENTECODIGO", "DIGITO"})
        QryBoleto.field(QString::fromLatin1(copiado)).setReadOnly();

    FUi->setupUi(AreaCadastro());
    // The bank lookup takes the place the layout keeps for it.
    IDBEditBanco = new TIDBEditDialog(QryCadastro, QStringLiteral("BANCO"));
    IDBEditBanco->setObjectName(QStringLiteral("IDBEditBanco"));
    IDBEditBanco->setMaximumWidth(140);
    // replaceWidget hands back the old layout item, which the caller must delete; the placeholder
    // widget itself is not deleted by it and goes separately below. The pointer is then cleared so
    // that nothing in FUi refers to the deleted widget.
    delete FUi->linBanco->replaceWidget(FUi->IDBEditBanco, IDBEditBanco);
    FUi->lblBanco->setBuddy(IDBEditBanco->Edit());
    delete FUi->IDBEditBanco;
    FUi->IDBEditBanco = nullptr;
    EditBancoNome = FUi->EditBancoNome;
    IDBEditBanco->SetConnections(app::dmConexao().FDTransacao());
    IDBEditBanco->DialogCaption = QStringLiteral("Pesquisa");
    IDBEditBanco->SearchQuery = QStringLiteral("SELECT * FROM CAD_BANCOS WHERE %WHERE%");
    IDBEditBanco->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    IDBEditBanco->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                                 TSearchComparison::scEqual);
    IDBEditBanco->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                                 TSearchComparison::scBeginsWith);
    IDBEditBanco->SetQuickLookup(QStringLiteral("SELECT * FROM CAD_BANCOS WHERE CODIGO = :CODIGO"), QStringLiteral("CODIGO"),
                                 QStringLiteral("NOME"), EditBancoNome);
    IDBEditBanco->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
    IDBEditBanco->SetEmptyText(QStringLiteral("Tecle F8"));
    EditCorrentista = FUi->EditCorrentista;
    // The boleto group lies inside AreaCadastro and both tables have fields such as BANCO and
    // AGENCIA, so the group is bound to its own data set before the call that covers the whole
    // area.
    ui::bindControls(QryBoleto, *FUi->grpBoleto);
    ui::bindControls(QryCadastro, *AreaCadastro());

    // Both balances start at 0, so an account saved without an initial balance holds a number and
    // not null. DATA_ATUALIZACAO gets today at midnight, because a QDateTime built from a valid
    // date and a null time takes 00:00.
    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] {
        const QDate hoje = QDate::currentDate();
        QryCadastro.setValue(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
        QryCadastro.setValue(QStringLiteral("DATA_CRIACAO"), hoje);
        QryCadastro.setValue(QStringLiteral("DATA_ATUALIZACAO"), QDateTime(hoje, QTime()));
        QryCadastro.setValue(QStringLiteral("DATA"), hoje);
        QryCadastro.setValue(QStringLiteral("SALDOINICIAL"), 0);
        QryCadastro.setValue(QStringLiteral("SALDO"), 0);
    });
    connect(&QryBoleto, &ui::DataSet::newRecord, this, [this] {
        const QDate hoje = QDate::currentDate();
        QryBoleto.setValue(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        QryBoleto.setValue(QStringLiteral("DATA_CRIACAO"), hoje);
        QryBoleto.setValue(QStringLiteral("DATA_ATUALIZACAO"), hoje);
    });
    // While browsing, the settings follow the current account.
    const auto seguir = [this] {
        // Nothing is reopened during an edit, since that would replace the settings row being
        // typed. A closed list gives code 0, which leaves the settings empty.
        if (!QryCadastro.isEditing())
            AbrirBoleto(QryCadastro.isOpen() ? QryCadastro.value(QStringLiteral("CODIGO")).toInt() : 0);
    };
    connect(&QryCadastro, &ui::DataSet::currentChanged, this, seguir);
    connect(&QryCadastro, &ui::DataSet::reset, this, seguir);
    // Reacts when the focus crosses the border of the boleto group: coming in during an account
    // edit opens the settings, going out stores the typed text in the record without posting it. A
    // move between two controls of the group does neither. agora is null when the application
    // loses the focus, which counts as going out.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        QWidget* grupo = FUi->grpBoleto;
        const bool dentro = agora && grupo->isAncestorOf(agora);
        const bool estava = antes && grupo->isAncestorOf(antes);
        if (dentro && !estava && QryCadastro.isEditing())
            AbrirConfiguracaoBoleto();
        else if (estava && !dentro && QryBoleto.isEditing())
            QryBoleto.updateRecord();
    });
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header has
// just its forward declaration.
TFrmCadContaCorrente::~TFrmCadContaCorrente() = default;

void TFrmCadContaCorrente::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CONTA_CORRENTE");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME_CORRENTISTA");
    FCampoStatus = QStringLiteral("ATIVO");
}

QVariantMap TFrmCadContaCorrente::ParametrosPesquisa() const
{
    return {{QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA}};
}

// FID is set before the query runs, so it already names the requested account if the opening
// fails.
void TFrmCadContaCorrente::AbrirBoleto(int AID)
{
    FID = AID;
    QryBoleto.setParam(QStringLiteral("CODIGO"), AID);
    QryBoleto.open();
}

// The base may leave the record out of edit, and then the settings on screen stay. Otherwise they
// are emptied and FID becomes 0, so that entering the boleto group starts a new row instead of
// finding the previous account's.
void TFrmCadContaCorrente::ExecutarNovo()
{
    TfrmBaseCadastro::ExecutarNovo();
    if (!QryCadastro.isEditing())
        return;
    AbrirBoleto(0);
    IDBEditBanco->Edit()->setFocus();
}

// The settings do not follow the account during an edit, so they are read here once for the
// account being edited.
void TFrmCadContaCorrente::ExecutarEditar()
{
    TfrmBaseCadastro::ExecutarEditar();
    if (QryCadastro.isEditing())
        AbrirBoleto(FCodigoAtual);
}

// The settings are dropped only after the base has really left the edit; if the account is still
// being edited, its typed settings stay as well.
void TFrmCadContaCorrente::ExecutarCancelar()
{
    TfrmBaseCadastro::ExecutarCancelar();
    if (!QryCadastro.isEditing() && QryBoleto.isEditing())
        QryBoleto.cancel();
}

// Checks run from the cheap ones to the one that needs the database, and the first failure throws,
// after moving the focus to its field. A name made of spaces counts as empty.
bool TFrmCadContaCorrente::ValidarCampos()
{
    if (QryCadastro.value(QStringLiteral("NOME_CORRENTISTA")).toString().trimmed().isEmpty()) {
        EditCorrentista->setFocus();
        throw core::ArgumentError(QStringLiteral("O nome do correntista não pode estar vazio."));
    }
    const QVariant banco = QryCadastro.value(QStringLiteral("BANCO"));
    if (banco.isNull() || banco.toInt() <= 0) {
        IDBEditBanco->Edit()->setFocus();
        throw core::ArgumentError(QStringLiteral("O código do banco não pode estar vazio."));
    }
    // A code the bank register does not hold is refused in words, never by the engine's key check.
    const bool cadastrado = app::EmLeituraPropria(QryCadastro.transaction()->database(), [&](db::Transaction& t) {
        // Uses the transaction handed in by EmLeituraPropria, not the one QryCadastro saves in.
        // One row is enough: not being at the end after opening means that the bank exists.
        db::Query q(t.database(), t, QStringLiteral("SELECT 1 FROM CAD_BANCOS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), banco.toInt());
        q.open();
        return !q.eof();
    });
    if (!cadastrado) {
        IDBEditBanco->Edit()->setFocus();
        throw core::ArgumentError(QStringLiteral("O banco de código %1 não está cadastrado. Escolha um banco da pesquisa "
                                                 "ou cadastre-o antes de gravar a conta.")
                                      .arg(banco.toInt()));
    }
    return true;
}

void TFrmCadContaCorrente::AbrirConfiguracaoBoleto()
{
    try {
        // Moves what is still in the controls into the record, because PreencherConfiguracaoBoleto
        // reads the account from QryCadastro and would otherwise copy older values.
        QryCadastro.updateRecord();
        // Coming back to the group finds the row already in edit, and what was typed there is
        // kept.
        if (QryBoleto.isEditing())
            return;
        if (FID > 0 && QryBoleto.locate(QStringLiteral("CODIGO"), FID)) {
            QryBoleto.edit();
            return;
        }
        QryBoleto.append();
        PreencherConfiguracaoBoleto();
    } catch (const std::exception& erro) {
        // Discards a row that may be only partly filled. The error ends here as a message, since
        // this method is called from a focus signal and has no caller to handle it.
        if (QryBoleto.isEditing())
            QryBoleto.cancel();
        FalhaAoSalvar(erro);
    }
}

void TFrmCadContaCorrente::PreencherConfiguracaoBoleto()
{
    const auto conta = [this](const char* campo) { return QryCadastro.value(QString::fromLatin1(campo)); };
    QryBoleto.setValue(QStringLiteral("BANCO"), conta("BANCO"));
    // The name comes from the lookup's box, which the quick lookup fills from CAD_BANCOS; the
    // other copied values are fields of the account.
    QryBoleto.setValue(QStringLiteral("BANCONOME"), EditBancoNome->text());
    QryBoleto.setValue(QStringLiteral("AGENCIA"), conta("AGENCIA"));
    QryBoleto.setValue(QStringLiteral("AGENCIADIGITO"), conta("AGENCIA_DIG"));
    QryBoleto.setValue(QStringLiteral("CEDENTECODIGO"), conta("CTA_CORRENTE"));
    QryBoleto.setValue(QStringLiteral("DIGITO"), conta("CTA_CORRENTE_DIG"));
    QryBoleto.setValue(QStringLiteral("NOME_CEDENTE"), conta("NOME_CORRENTISTA"));
    QryBoleto.setValue(QStringLiteral("TIPOINSCRICAO"), QStringLiteral("CNPJ"));
    QryBoleto.setValue(QStringLiteral("EXPORTAR"), QStringLiteral("pdf"));
    QryBoleto.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryBoleto.setValue(QStringLiteral("CARTEIRA"), QStringLiteral("0"));
    QryBoleto.setValue(QStringLiteral("CNPJ_CEDENTE"), app::SessaoEmpresa().DadosEmpresa().CNPJ);
}

// The account is tested before its code: AID 0 raises the settings error whatever the code is, AID
// 7 with a null code raises the second one, and AID 7 with code 7 returns 7.
QVariant TFrmCadContaCorrente::CodigoConfiguracaoBoleto(int AID, const QVariant& ACodigoConta)
{
    if (AID <= 0)
        throw core::InvalidOperation(QStringLiteral("Erro ao gravar configurações de boleto"));
    if (ACodigoConta.isNull())
        throw core::InvalidOperation(QStringLiteral("Código do cadastro principal não disponível."));
    return ACodigoConta;
}

// Saves the account and, if they are in edit, its settings, and returns the account's key. It
// joins a transaction that is already active or starts its own. The states and typed values are
// taken before anything is written, because posting changes the states and the restore after a
// failure depends on them.
QVariant TFrmCadContaCorrente::PostarRegistro()
{
    const bool inclusao = QryCadastro.state() == ui::DataSetState::Insert;
    if (QryBoleto.isEditing())
        QryBoleto.updateRecord();
    const bool comBoleto = QryBoleto.isEditing();
    const bool boletoNovo = QryBoleto.state() == ui::DataSetState::Insert;
    const QVariantMap conta = digitado(QryCadastro);
    const QVariantMap boleto = comBoleto ? digitado(QryBoleto) : QVariantMap();

    db::Transaction& tr = *QryCadastro.transaction();
    const bool propria = !tr.isActive();
    if (propria)
        tr.start();
    try {
        // Must run before the post, as the statement subtracts the SALDOINICIAL still stored. With
        // SALDO 150 and an initial balance going from 100 to 130, SALDO becomes 150 + 130 - 100 =
        // 180. An unchanged initial balance matches no row, and IS DISTINCT FROM also compares
        // correctly when the stored one is null. A new account has no row to adjust yet.
        if (!inclusao) {
            // The running balance moves with the initial one, relative to what it holds now.
            db::Query saldo(tr.database(), tr,
                            QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = COALESCE(SALDO, 0) + CAST(:SALDOINICIAL AS FVALOR) - "
                                           "COALESCE(SALDOINICIAL, 0), SALDOINICIAL = :SALDOINICIAL "
                                           "WHERE CODIGO = :CODIGO AND SALDOINICIAL IS DISTINCT FROM :SALDOINICIAL"));
            const QVariant inicial = QryCadastro.value(QStringLiteral("SALDOINICIAL"));
            saldo.setParam(QStringLiteral("SALDOINICIAL"), inicial.isNull() ? QVariant(0) : inicial);
            saldo.setParam(QStringLiteral("CODIGO"), FCodigoAtual);
            saldo.execute();
        }
        const QVariant chave = QryCadastro.post();
        FID = chave.toInt();
        if (comBoleto) {
            if (boletoNovo)
                PreencherConfiguracaoBoleto(); // the account as it was saved
            // Set after the account's post, since a new account has no stored code before it. The
            // same value ties the settings row to its account.
            QryBoleto.setValue(QStringLiteral("CODIGO"),
                               CodigoConfiguracaoBoleto(FID, QryCadastro.value(QStringLiteral("CODIGO"))));
            QryBoleto.post();
        }
        // A transaction that was already active is left for the caller to commit.
        if (propria)
            tr.commit();
        return chave;
    } catch (...) {
        // What is restored is read back from the books: the post is undone first, also when it
        // ran in the save's transaction (the base register's, which then has nothing to undo).
        if (tr.isActive())
            tr.rollback();
        // An empty map tells the restore that no settings were in edit. The original exception
        // goes on to the caller afterwards.
        RestaurarDigitado(inclusao, conta, boletoNovo, comBoleto ? boleto : QVariantMap());
        throw;
    }
}

// Each record is handled by itself: one still in edit never got posted and keeps its typed values,
// so just a record that has left the edit is reopened. If the account was posted and the settings
// then failed, the account is put back in edit here and its values are written over the reread
// row.
void TFrmCadContaCorrente::RestaurarDigitado(bool AInclusao, const QVariantMap& AConta, bool ABoletoInclusao,
                                             const QVariantMap& ABoleto)
{
    // What was written before the failure was rolled back: the lists hold rows the database does
    // not, and the records are opened again with what was typed.
    if (!QryCadastro.isEditing()) {
        if (AInclusao) {
            // The row number is taken first, then that one row, which the rollback removed from
            // the database, is dropped from the list before a fresh one is started.
            const int linha = QryCadastro.currentRow();
            QryCadastro.keepRows([linha](int r) { return r != linha; });
            QryCadastro.append();
        } else {
            QryCadastro.refresh();
            QryCadastro.locate(QStringLiteral("CODIGO"), FCodigoAtual);
            QryCadastro.edit();
        }
        // CODIGO stays as the reopened row has it, because the typed copy may not match a key that
        // was rolled back. SALDO is left out too, so that the balance just read is not overwritten
        // by the older copy.
        repor(QryCadastro, AConta, {QStringLiteral("CODIGO"), QStringLiteral("SALDO")});
    }
    // PostarRegistro may already have put the new key in FID; after the rollback that account does
    // not exist, so a new one goes back to 0.
    FID = AInclusao ? 0 : FCodigoAtual;
    if (ABoleto.isEmpty() || QryBoleto.isEditing())
        return;
    AbrirBoleto(FID);
    // A settings row that was being edited but is no longer found is started again as a new one,
    // so the typed values are not lost.
    if (ABoletoInclusao || !QryBoleto.locate(QStringLiteral("CODIGO"), FID))
        QryBoleto.append();
    else
        QryBoleto.edit();
    repor(QryBoleto, ABoleto, {QStringLiteral("CODIGO")});
}

// Records the error before showing it. It serves failed saves and also failures while opening the
// boleto settings, which therefore appear with the same "Erro ao salvar: " prefix.
void TFrmCadContaCorrente::FalhaAoSalvar(const std::exception& AErro)
{
    RegistrarErro(QStringLiteral("ERRO_EXECUTAR_SALVAR"), QString::fromUtf8(AErro.what()));
    ExibirMensagem(QStringLiteral("Erro ao salvar: ") + QString::fromUtf8(AErro.what()), QStringLiteral("ERRO"));
}

} // namespace tolv::masterdata
