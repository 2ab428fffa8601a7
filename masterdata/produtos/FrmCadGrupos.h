#pragma once
// The two registers that classify products: product groups (CAD_GRUPO, "Grupo de Produtos") and
// subgroups (CAD_SUBGRUPO, "Sub-Grupo de Produtos"). One description and a status each; the other
// columns take their defaults on insert. They open in a workspace tab from the menu, and modally
// from the product register, which takes the code of the row current in their list when they close.
#include "app/telas/FrmBaseCadastro.h"

namespace tolv::ui { class DbEdit; }

namespace tolv::masterdata {

// What the group and subgroup registers share: the list, the grid, the edit page and the check.
class TFrmCadClassificacaoProduto : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    ui::DbEdit* EditCodigo;
    ui::DbEdit* EditDescricao;

protected:
    TFrmCadClassificacaoProduto(const QString& ATabela, const QString& ATitulo, QWidget* parent);

    void ConfigurarCamposTabela() override;
    void ConfigurarFormulario() override;
    bool ValidarCampos() override;
    // The list stands on the row just saved (the product register takes the current row).
    void AposSalvar() override { FLocalizarSalvo = true; }
    void AposPesquisar() override;
    // The new row's defaults (only while inserting or editing).
    virtual void NovoRegistro();

private:
    QString FTabela;
    bool FLocalizarSalvo = false;
};

class TFrmCadGrupos : public TFrmCadClassificacaoProduto
{
    Q_OBJECT

public:
    explicit TFrmCadGrupos(QWidget* parent = nullptr);

protected:
    void NovoRegistro() override;
};

class TFrmCadSubGrupo : public TFrmCadClassificacaoProduto
{
    Q_OBJECT

public:
    explicit TFrmCadSubGrupo(QWidget* parent = nullptr);

protected:
    void NovoRegistro() override;
};

} // namespace tolv::masterdata
