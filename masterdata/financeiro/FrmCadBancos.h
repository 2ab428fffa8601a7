#pragma once
// "Cadastro Bancos": the banks by their national number (CAD_BANCOS). The number is the key and is
// typed by the user; a number already used is refused by the database as a failed save.
#include "app/telas/FrmBaseCadastro.h"

class QToolButton;

namespace tolv::ui { class DbEdit; }

namespace tolv::masterdata {

class TfrmCadBancos : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TfrmCadBancos(QWidget* parent = nullptr);

    // The "?" button: what the bank's number is, with examples.
    void btnAjudaClick();
    static QString TextoAjuda();

    ui::DbEdit* EditCodigo;
    ui::DbEdit* EditNome;
    QToolButton* btnAjuda;

protected:
    void ConfigurarCamposTabela() override;
    // Raises "Necessário informar o Nº do Banco." while the number is not above 0.
    bool ValidarCampos() override;
};

} // namespace tolv::masterdata
