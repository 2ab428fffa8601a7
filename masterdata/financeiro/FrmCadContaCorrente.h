#pragma once
// "Cadastro de Conta Corrente": the selected company's bank accounts (CONTA_CORRENTE) with their
// boleto settings (CONTA_CORRENTE_BOLETO, at most one row per account, keyed by the account's
// CODIGO; the group "Configurar Boleto Bancário"). Layout in FrmCadContaCorrente.ui.
//
// The account and its settings are written in one transaction by the save: a failure writes
// neither and leaves both as typed, shown as "Erro ao salvar: " and the cause. A new account's
// SALDO starts at its SALDOINICIAL (the database does it); a later change of SALDOINICIAL moves
// SALDO by the same difference in the same statement, so the movements already added to it stay.
#include "app/telas/FrmBaseCadastro.h"

#include <memory>

class QLineEdit;

namespace Ui { class FrmCadContaCorrente; }

namespace tolv::ui { class DbEdit; }

namespace tolv::masterdata {

class TIDBEditDialog;

class TFrmCadContaCorrente : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadContaCorrente(QWidget* parent = nullptr);
    ~TFrmCadContaCorrente() override;

    void ExecutarNovo() override;
    void ExecutarEditar() override;
    void ExecutarCancelar() override;

    // Entering the group "Configurar Boleto Bancário": the current account's settings are put in
    // edit, or a new row is filled from the account (PreencherConfiguracaoBoleto). Nothing is
    // written before the save.
    void AbrirConfiguracaoBoleto();
    void PreencherConfiguracaoBoleto();
    // The settings row's CODIGO: the account's, while the account (AID) is known. Raises
    // "Código do cadastro principal não disponível." for a known account without a code, and
    // "Erro ao gravar configurações de boleto" without an account.
    static QVariant CodigoConfiguracaoBoleto(int AID, const QVariant& ACodigoConta);

    int ID() const { return FID; }

    ui::DataSet QryBoleto; // CONTA_CORRENTE_BOLETO of the current account

    TIDBEditDialog* IDBEditBanco;
    QLineEdit* EditBancoNome;
    ui::DbEdit* EditCorrentista;

protected:
    void ConfigurarCamposTabela() override;
    // Raises "O nome do correntista não pode estar vazio." or "O código do banco não pode estar vazio.".
    bool ValidarCampos() override;
    QVariant PostarRegistro() override;
    void FalhaAoSalvar(const std::exception& AErro) override;
    QVariantMap ParametrosPesquisa() const override;

private:
    // Reads the settings of account AID (none for 0) and keeps AID in FID.
    void AbrirBoleto(int AID);
    // After a rolled-back save: the account and its settings again as they were typed.
    void RestaurarDigitado(bool AInclusao, const QVariantMap& AConta, bool ABoletoInclusao, const QVariantMap& ABoleto);

    std::unique_ptr<Ui::FrmCadContaCorrente> FUi;
    int FID = 0;
};

} // namespace tolv::masterdata
