#pragma once
// "Tabela de Preços": alternative sale-price lists (TPRECO) over the base register form, each with
// its rows per product reference (TPRECO_REFERENCIAS, the grid "Produtos da Tabela de Preço") and
// its quantity-discount parameters (TPRECO_DESCONTOS, no control of its own; a pending row is
// posted with the table on save and dropped on cancel). Layout in FrmCadTabelaPreco.ui.
//
// "Gerar Tabela" and "Recalcular Preço" run TProcessoTabelaPreco on the GUI thread: window events
// run after every row, "Cancelar Processo" stops the run, and every run ends with the same
// clean-up (buttons, progress bar, the rows listed again, the table's revision date, the closing
// message), also after a failure, which is then shown. The screen cannot be closed while a run
// goes on. Entering the rows group writes a table being typed (it keeps being edited), so its
// rows have a table to belong to.
#include "app/telas/FrmBaseCadastro.h"

#include <memory>

class QAbstractButton;
class QGroupBox;
class QProgressBar;
class QPushButton;

namespace Ui { class FrmCadTabelaPreco; }

namespace tolv::ui {
class DataGrid;
class DbEdit;
} // namespace tolv::ui

namespace tolv::masterdata {

class TIDBEditDialog;
class TExecucaoTabelaPreco;
class TProcessoTabelaPreco;

class TFrmCadTabelaPreco : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadTabelaPreco(QWidget* parent = nullptr);
    ~TFrmCadTabelaPreco() override;

    void ExecutarNovo() override;
    void ExecutarEditar() override;
    void ExecutarCancelar() override;

    void btnImportarClick();
    void btnRecalcularClick();
    void btnExcluirTudoClick();
    void btnCancelaProcessoClick();
    // F9 in the rows grid: asks a reference and stands on its row.
    void LocalizarReferencia();
    // Entering the rows group: false (after the warning) while the table has no name; otherwise a
    // table being typed is written.
    bool EntrarGrupoProdutos();

    bool Importando() const { return bImportando; }

    ui::DataSet QryReferencias; // TPRECO_REFERENCIAS of the current table
    ui::DataSet QryDescontos;   // TPRECO_DESCONTOS of the current table

    ui::DbEdit* EditDescricao;
    TIDBEditDialog* IDBEditDialogGrupo;
    TIDBEditDialog* IDBEditDialogSubGrupo;
    QAbstractButton* rbGrupoSelecionar;
    QAbstractButton* rbSubGrupoSelecionar;
    QGroupBox* grpProdutos;
    QPushButton* btnImportar;
    QPushButton* btnRecalcular;
    QPushButton* btnExcluirTudo;
    QPushButton* btnCancelaProcesso;
    QProgressBar* ProgressBar1;
    ui::DataGrid* grdReferencias;

protected:
    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;
    QVariant PostarRegistro() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int CodigoTabela() const;
    // Writes a table being inserted or edited and keeps it in edit; false when it is not written.
    bool PostarTabelaPendente();
    void AbrirDetalhes();
    void HabilitarBotoes();
    void IniciarProcesso(int ATotal);
    // Step 7 of every run: buttons, progress, list, revision date, message.
    void FinalizarProcesso(bool AParado, const QString& AMensagemSucesso);
    void GravarRevisao();
    void Progresso(int AFeitos, int ATotal);

    std::unique_ptr<Ui::FrmCadTabelaPreco> FUi;
    std::unique_ptr<TProcessoTabelaPreco> FProcesso;
    std::unique_ptr<TExecucaoTabelaPreco> FExecucao; // the runs, on a worker thread
    bool bImportando = false;
    bool bParar = false;
    bool FEntrandoGrupo = false; // the rows group's entry check is on the stack
    bool FRodando = false; // a run is on the stack (bImportando is cleared by a stop before it ends)
    QString FCodProduto; // the reference last searched
};

} // namespace tolv::masterdata
