#pragma once
// The registers of the business partners other than customers, one design told by data
// (TConfigParceiro) and laid out in FrmCadParceiro.ui: suppliers (TFrmCadFornecedor), carriers
// (TFrmCadTransportadora) and employees (TFrmCadColaborador). TIPO is 'J' (company, CNPJ) or 'F' (person, CPF), typed in the one document
// edit EditCNPJ (a new record starts as a company); the state registration is RG_IE; "Detalhes" holds the notes (OBS). Employees add
// their classification, salary and commission.
//
// Leaving the document checks it (it may not be left empty) and looks for another record of the
// same table holding it; the state registration is checked when it is left and before saving
// (suppliers only for companies); the registry lookup does nothing for a person.
#include "masterdata/pessoas/FrmCadPessoa.h"

namespace tolv::ui {
class DbMemo;
class DbMoneyEdit;
class DbNumberEdit;
} // namespace tolv::ui

namespace tolv::masterdata {

struct TConfigParceiro
{
    QString Tabela;
    QString Titulo;           // window caption
    QString Nome;             // component name (the permission code)
    bool InscricaoSoJuridica; // the state registration is checked on saving only for companies
    bool FocoAoMudarTipo;     // the type radio focuses the document when its value changes (else on click)
    bool GradeResumida;       // the search grid shows the summary columns (else every column)
    bool CamposColaborador;   // classification, salary and commission

    static TConfigParceiro Fornecedor();
    static TConfigParceiro Transportadora();
    static TConfigParceiro Colaborador();
};

class TFrmCadParceiro : public TfrmCadPessoa
{
    Q_OBJECT

public:
    TFrmCadParceiro(const TConfigParceiro& AConfig, QWidget* parent = nullptr);
    ~TFrmCadParceiro() override;

    const TConfigParceiro& Config() const { return FConfig; }

    QLabel* lblDocumento;
    ui::DbEdit* EditCNPJ;
    ui::DbEdit* EditFantasia;
    ui::DbEdit* EditInscEstadual;
    ui::DbMemo* mmDetalhes;
    ui::DbRadioGroup* rgClassificacao = nullptr; // employees
    ui::DbMoneyEdit* edtSalario = nullptr;
    ui::DbNumberEdit* edtComissao = nullptr;

    // Leaving the document: refused empty or invalid (focus back), else written formatted.
    bool ValidarDocumento();
    // A filled state registration checked for the state in EditUFPJ and written back formatted.
    bool VerificarInscricaoEstadual();
    void EditCNPJExit();

protected:
    bool ValidarCampos() override;
    ui::DbEdit* EditDocumento() const override { return EditCNPJ; }
    bool DocumentoFisica() const override;
    void TipoAlterado() override;

private:
    void NovoRegistro();

    TConfigParceiro FConfig;
    bool FTipoFixo = false;
};

} // namespace tolv::masterdata
