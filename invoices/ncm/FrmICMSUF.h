#pragma once
// "ICMS por UF": the internal ICMS rate and the general poverty fund of every state as the shop
// keeps them (CAD_ICMS_UF), read in a list and corrected one state at a time. The destination's
// share of a sale to a consumer in another state and the ST rate of an interstate sale read them.
// Opened modally from the menu "Estoque" → "Tabelas".
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolv::ui { class DataGrid; }

namespace tolv::invoices {

class TFrmICMSUF : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmICMSUF(QWidget* parent = nullptr);

    // Writes the typed rates into the selected state's row (the right to change asked first);
    // a refused rate is shown in words and nothing is written.
    void Gravar();

    ui::DataGrid* grdEstados;
    QLabel* lblUF;
    QLineEdit* edtAliquota;
    QLineEdit* edtFCP;
    QPushButton* btnGravar;
    ui::DataSet QryEstados;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Abrir();
    // The selected state's figures into the fields.
    void MostrarEstado();
};

} // namespace tolv::invoices
