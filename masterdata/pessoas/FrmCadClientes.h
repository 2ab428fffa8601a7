#pragma once
// "Cadastro de Clientes": the customers (CAD_CLIENTES, shared by every company), people ('FISICA',
// CPF) and companies ('JURIDICA', CNPJ); its own parts are laid out in FrmCadClientes.ui. The type switches the identity fields only (CPF, R.G. and
// issuing body; or CNPJ with its registry lookup, trade name, state registration and the
// "Observações" tab); the address and contacts serve both. "Dados de Cobrança" holds the credit and
// its blocking; "Históricos" lists the customer's receivables and sales orders in the session
// company with their totals. Type and document are fixed once the customer is saved.
//
// Every show makes sure the customer "CONSUMIDOR FINAL" exists. The main window opens the register
// in a tab; the point of sale opens it as a modal window of its own.
#include "masterdata/pessoas/FrmCadPessoa.h"
#include "platform/core/Currency.h"

class QLineEdit;
class QStackedWidget;

namespace tolv::ui {
class DbDateEdit;
class DbMemo;
class DbMoneyEdit;
} // namespace tolv::ui

namespace tolv::masterdata {

class TPainelHistoricoCliente;

class TFrmCadClientes : public TfrmCadPessoa
{
    Q_OBJECT

public:
    explicit TFrmCadClientes(QWidget* parent = nullptr);
    ~TFrmCadClientes() override;

    QStackedWidget* pgcTipo; // the identity fields of a person / of a company
    ui::DbEdit* EditCPF;
    ui::DbEdit* EditRG;
    ui::DbEdit* EditSSP;
    ui::DbEdit* EditCNPJ;
    ui::DbEdit* EditFantasia;
    ui::DbEdit* EditInscEstadual;
    ui::DbRadioGroup* rgContribuinte;
    ui::DbDateEdit* edtDataInclusao;
    ui::DbMoneyEdit* edtLimite;
    // The used and available credit, read-only: the customer's open receivables and the limit (as
    // typed) less them (CreditoCliente.h).
    QLineEdit* edtUtilizado;
    QLineEdit* edtDisponivel;
    ui::DbRadioGroup* rgBloqueado;
    ui::DbRadioGroup* rgProtesto;
    ui::DbMemo* mmObservacoes;
    TPainelHistoricoCliente* TabHistoricos;
    QWidget* TabObservacoes;

    void CriarConsumidorFinal();
    void AtualizarHistorico();
    // A filled state registration checked for the state END_UF (companies, before saving).
    bool VerificarInscricaoEstadual();
    void EditCPFExit();
    void EditCNPJExit();

protected:
    void FormShow() override;
    bool ValidarCampos() override;
    ui::DbEdit* EditDocumento() const override;
    bool DocumentoFisica() const override;
    void TipoAlterado() override;

private:
    void NovoRegistro();
    // The used credit of the current customer read again, and both figures shown.
    void LerCredito();
    // The figures with the limit as typed.
    void MostrarCredito();
    // The figures written into the row being saved.
    void GravarCredito();
    void SairDocumento(ui::DbEdit* AEdit, bool AFisica);

    QString FTipoMostrado;
    bool FDocumentoFixo = false;
    core::Currency FUtilizado;
};

} // namespace tolv::masterdata
