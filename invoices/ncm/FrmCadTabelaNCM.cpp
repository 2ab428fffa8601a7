/*
 * Edits the NCM register through one dataset, QryCadastro, which feeds the grid and the bound
 * fields alike. A record typed by hand passes through ValidarCampos, which checks it and reduces
 * its code to digits before the base form's own validation. AtualizarNCM takes another path:
 * TAtualizacaoNCM writes straight to the database, so the dataset knows nothing of the new rows
 * until Pesquisar runs. The wait window and the frozen grid are state that AtualizarNCM sets and
 * FecharEspera undoes, on success and on failure.
 */
#include "invoices/ncm/FrmCadTabelaNCM.h"

#include "masterdata/produtos/ServicoProduto.h"

#include "app/log/FrmStatus.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoUsuario.h"
#include "invoices/ncm/AtualizacaoNCM.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/produtos/BuscasProduto.h"
#include "platform/core/Errors.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace tolv::invoices {

// Binds every field to QryCadastro by column name, so a column renamed in CAD_NCM has to be
// renamed here and in ConfigurarCamposTabela too.
TFrmCadTabelaNCM::TFrmCadTabelaNCM(QWidget* parent) : TfrmBaseCadastro(parent)
{
    setWindowTitle(QStringLiteral("Cadastro NCM"));
    resize(760, 520);
    // Upper-casing both sides makes the search ignore case. The SQL adds no wildcards, so a
    // partial match needs them inside the value of Procurar. The parentheses keep the OR as one
    // condition if another is joined to it with AND.
    QryCadastro.setSql(QStringLiteral("SELECT * FROM CAD_NCM WHERE (UPPER(CODIGO) LIKE UPPER(:Procurar) OR "
                                      "UPPER(DESCRICAO) LIKE UPPER(:Procurar)) /*where*/"));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("NCM/SH"));
    QryCadastro.field(QStringLiteral("DESCRICAO")).setLabel(QStringLiteral("Descrição"));
    JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("CEST"), QStringLiteral("DESCRICAO")});
    btnHistorico->setText(QStringLiteral("F7 | Atualizar NCM"));

    QWidget* area = AreaCadastro();
    auto* campos = new QFormLayout(area);
    // Bound to the row's ID but given no place in the layout; left visible, it would be painted
    // over the corner of the area.
    EditID = new ui::DbEdit(QryCadastro, QStringLiteral("ID"), area);
    EditID->setObjectName(QStringLiteral("EditID"));
    EditID->hide();
    EditCodigo = new ui::DbEdit(QryCadastro, QStringLiteral("CODIGO"), area);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaximumWidth(140);
    MemoDescricao = new ui::DbMemo(QryCadastro, QStringLiteral("DESCRICAO"), area);
    MemoDescricao->setObjectName(QStringLiteral("MemoDescricao"));
    // The captions are only for display: the column receives SIM or NAO.
    RadioAtivo = new ui::DbRadioGroup(QryCadastro, QStringLiteral("ATIVO"), QStringLiteral("Status"),
                                      {{QStringLiteral("Ativado"), QStringLiteral("SIM")},
                                       {QStringLiteral("Desativado"), QStringLiteral("NAO")}},
                                      area, 2);
    RadioAtivo->setObjectName(QStringLiteral("RadioAtivo"));

    IDBEditCEST = new masterdata::TIDBEditDialog(QryCadastro, QStringLiteral("CEST"), area);
    IDBEditCEST->setObjectName(QStringLiteral("IDBEditCEST"));
    // A plain line edit, not bound to QryCadastro: the register stores the CEST code alone, and
    // this text is handed to the CEST search set up below.
    EditCESTDescricao = new QLineEdit(area);
    EditCESTDescricao->setObjectName(QStringLiteral("EditCESTDescricao"));
    masterdata::ConfigurarBuscaCest(*IDBEditCEST, EditCESTDescricao);
    IDBEditCEST->SetEmptyText(QStringLiteral(" *** "));
    IDBEditCEST->setMaximumWidth(160);
    // Created without a parent; the form layout takes it over when the CEST row is added.
    auto* linhaCest = new QHBoxLayout();
    linhaCest->addWidget(IDBEditCEST);
    linhaCest->addWidget(EditCESTDescricao, 1);

    RadioEscala = new ui::DbRadioGroup(
        QryCadastro, QStringLiteral("INDESCALA"),
        QStringLiteral("Indicador de Escala Relevante [conforme Cláusula 23 do Convênio ICMS 52/2017]"),
        {{QStringLiteral("Produzido em Escala Relevante"), QStringLiteral("SIM")},
         {QStringLiteral("Produzido em Escala NÃO Relevante"), QStringLiteral("NAO")}},
        area, 2);
    RadioEscala->setObjectName(QStringLiteral("RadioEscala"));

    campos->addRow(QStringLiteral("NCM/SH"), EditCodigo);
    campos->addRow(QStringLiteral("Nome:"), MemoDescricao);
    campos->addRow(RadioAtivo);
    campos->addRow(QStringLiteral("CEST"), linhaCest);
    campos->addRow(RadioEscala);

    // A new record starts active. The value is set only while the dataset is in edit state, and no
    // other column gets a default here, so INDESCALA stays as the dataset left it.
    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] {
        if (QryCadastro.isEditing())
            QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    });
}

// Tells the base form which table and columns to work on. FCampoCodigo receives the ID column, not
// the CODIGO column that holds the NCM itself.
void TFrmCadTabelaNCM::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_NCM");
    FCampoCodigo = QStringLiteral("ID");
    FCampoDescricao = QStringLiteral("DESCRICAO");
    FCampoStatus = QStringLiteral("ATIVO");
}

// Refuses by throwing, with the focus already on the field to correct; a false result can come
// only from the base form. The description is checked before the code, so with both wrong the user
// hears of the description first.
bool TFrmCadTabelaNCM::ValidarCampos()
{
    if (QryCadastro.value(QStringLiteral("DESCRICAO")).toString().trimmed().isEmpty()) {
        MemoDescricao->setFocus();
        throw core::ArgumentError(QStringLiteral("Campo Descrição obrigatório."));
    }
    // The service answers with the text of the refusal; an empty text means the code is accepted.
    const QString ncm = masterdata::TServicoProduto::ValidarCodigoNcm(QryCadastro.value(QStringLiteral("CODIGO")).toString());
    if (!ncm.isEmpty()) {
        EditCodigo->setFocus();
        throw core::ArgumentError(ncm);
    }
    // Kept as the documents carry it and the products look it up: its digits ("0406.90.00" → 04069000).
    const QString digitos = QryCadastro.value(QStringLiteral("CODIGO")).toString().trimmed().remove(QLatin1Char('.'));
    // Compared with the raw value, so surrounding spaces count as a difference as well as dots; a
    // code already in digits leaves the record untouched.
    if (digitos != QryCadastro.value(QStringLiteral("CODIGO")).toString())
        QryCadastro.setValue(QStringLiteral("CODIGO"), digitos);
    // Runs last, so the base form validates the record with its code already normalised.
    return TfrmBaseCadastro::ValidarCampos();
}

// Checks the permission, then that there is an IBPT table to read, and only then opens the wait
// window. Standard exceptions end here, logged and shown, so the caller gets no sign of a failure.
void TFrmCadTabelaNCM::AtualizarNCM()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    // Tells the handler whether there is a wait to undo: an error before the window opens, such as
    // a failed connection, finds espera still null.
    bool esperando = false;
    app::TFrmStatus* espera = nullptr;
    try {
        db::Transaction consulta(app::dmConexao().DBConexao());
        consulta.start();
        if (!TAtualizacaoNCM::IBPTImportado(consulta)) {
            ui::presenter().message(ui::MessageIcon::Information,
                                    QStringLiteral("Atenção ") + app::SessaoUsuario().NomeUsuario(),
                                    QStringLiteral("Primeiro importe a tabela IBPT\rPara poder atualizar os NCM"));
            return;
        }
        app::TSistemaMensagens::MsgEsperar(QStringLiteral("Processo em andamento..."),
                                           QStringLiteral("Cadastrando NCM, aguarde finalizar"), true);
        esperando = true;
        espera = app::TFrmStatus::Instancia();
        // The callback below lets events run during the import; the grid is kept from repainting
        // until FecharEspera.
        JvDBGrid1->setUpdatesEnabled(false);
        QStringList ignorados;
        const int lidos = TAtualizacaoNCM::AtualizarNCM(
            app::dmConexao().DBConexao(),
            [espera](int AAtual, int ATotal) {
                // The total is known only once the import reports a row, so the range is set along
                // with each value.
                espera->pgbStatus->setRange(0, ATotal);
                espera->pgbStatus->setValue(AAtual);
                espera->pgbStatus->show();
                // Events run at rows 50, 100, 150 and so on: 120 rows give two turns, enough to
                // keep the window painted without paying for one on every row.
                if (AAtual % 50 == 0)
                    QApplication::processEvents();
            },
            &ignorados);
        // The wait ends before the result is shown, so that the message does not compete with it.
        FecharEspera(espera);
        QString texto = QStringLiteral("Processo concluído com sucesso!\rTotal de registros processados: %1").arg(lidos);
        if (!ignorados.isEmpty())
            texto += QStringLiteral("\r\rCódigos da tabela IBPT que não têm 8 dígitos e não foram cadastrados: ")
                     + ignorados.join(QStringLiteral(", "));
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Sucesso"), texto);
        Pesquisar();
    } catch (const std::exception& erro) {
        if (esperando)
            FecharEspera(espera);
        RegistrarErro(QStringLiteral("ERRO_ATUALIZAR_NCM"), core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Erro"),
                                QStringLiteral("Erro durante o processo: ") + core::messageOf(erro));
    }
}

// Dereferences its argument unchecked: call it only once AtualizarNCM has obtained the window from
// Instancia().
void TFrmCadTabelaNCM::FecharEspera(app::TFrmStatus* AEspera)
{
    AEspera->pgbStatus->hide();
    app::TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    // Without this the grid would stay frozen after the import, whichever way it ended.
    JvDBGrid1->setUpdatesEnabled(true);
}

} // namespace tolv::invoices
