#pragma once
// "Cadastro NCM": the register of NCM codes (CAD_NCM) that products and the tax-reform table refer
// to, kept by hand or filled in one step from the imported IBPT table ("F7 | Atualizar NCM").
// Opened in a workspace tab.
#include "app/telas/FrmBaseCadastro.h"

class QLineEdit;

namespace tolv::ui {
class DbEdit;
class DbMemo;
class DbRadioGroup;
} // namespace tolv::ui

namespace tolv::masterdata { class TIDBEditDialog; }
namespace tolv::app { class TFrmStatus; }

namespace tolv::invoices {

class TFrmCadTabelaNCM : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadTabelaNCM(QWidget* parent = nullptr);

    // Adds the IBPT table's codes missing from the register (TAtualizacaoNCM), with the wait
    // window and its progress, and lists the register again.
    void AtualizarNCM();
    void btnHistoricoClick() override { AtualizarNCM(); }

    ui::DbEdit* EditID;
    ui::DbEdit* EditCodigo;
    ui::DbMemo* MemoDescricao;
    ui::DbRadioGroup* RadioAtivo;
    masterdata::TIDBEditDialog* IDBEditCEST;
    QLineEdit* EditCESTDescricao;
    ui::DbRadioGroup* RadioEscala;

protected:
    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;

private:
    // Hides the wait window and its progress, and lets the list paint again.
    void FecharEspera(app::TFrmStatus* AEspera);
};

} // namespace tolv::invoices
