#pragma once
// "Plano de Contas": the chart of accounts (PLANO_CONTAS_DETALHES). An account sits under a parent
// (the list of active synthetic accounts, shown "CODIGO_PLANO | NOME") and may name its line of
// the income statement (ESTRUTURA_DRE without the total lines) on the tab "Demonstrativos"; DRE
// tells whether it has one, set on every save.
#include "app/telas/FrmBaseCadastro.h"

namespace tolv::ui {
class DbComboBox;
class DbEdit;
} // namespace tolv::ui

namespace tolv::masterdata {

class TFrmCadPlanoContas : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadPlanoContas(QWidget* parent = nullptr);

    void ExecutarNovo() override;
    void ExecutarEditar() override;

    // 'SIM' for an income-statement line other than 0, 'NAO' for 0 or none.
    static QString ValorDRE(const QVariant& AIdDre);

    ui::DbEdit* EditCodigo;
    ui::DbComboBox* cbxGrupo;    // ID_PAI
    ui::DbEdit* EditClassificacao;
    ui::DbEdit* EditDescricao;
    ui::DbComboBox* cbxGrupoDRE; // ID_DRE

protected:
    void FormCreate() override;
    void ConfigurarCamposTabela() override;
    // Raises "Descrição Obrigatorio!." while the description is blank.
    bool ValidarCampos() override;
    void AntesSalvar() override;

private:
    // The parent and income-statement lists, read again (accounts may have been added).
    void AbrirListas();
};

} // namespace tolv::masterdata
