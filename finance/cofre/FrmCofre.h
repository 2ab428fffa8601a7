#pragma once
// The safe screen "Cofre" (a tab): the chosen company's open period with its statement (the 'SIM'
// cash lines) and sums, the opening and closing of periods, and the transfer of money between the
// safe and the company's shifts and bank accounts. Thin over TCofre; the layout is FrmCofre.ui.
#include "app/telas/FrmUniversal.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/cofre/Cofre.h"
#include "platform/ui/DataSet.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace Ui { class FrmCofre; }
namespace tolv::ui { class DataGrid; }

namespace tolv::finance {

class TFrmCofre : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmCofre(QWidget* AOwner = nullptr);
    ~TFrmCofre() override;

    void SpeedButton2Click();   // "Abre Cofre"
    void btnFechaCofreClick();  // "Fecha Cofre"
    void BtnValoresCofreClick(); // "Consultar Valores"
    void SpeedButton6Click();   // "Transferência de Valores"
    void BtnSairClick();
    // Reopens the statement and its sums, and shows the open or the close command by the state.
    void Atualizar();

    int Empresa() const; // the "Empresa" lookup's key, 0 when none
    int CofreAberto() const { return FCofre; } // the chosen company's open period, 0 when none
    const TTotaisCofre& Totais() const { return FTotais; }

    QComboBox* cbxEmpresa = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* btnFechaCofre = nullptr;
    QPushButton* BtnValoresCofre = nullptr;
    QPushButton* BtnSair = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QStackedWidget* pgcCofre = nullptr;
    QLineEdit* edtSaldo = nullptr;
    QLineEdit* edtCredito = nullptr;
    QLineEdit* edtDebito = nullptr;
    ui::DataGrid* grdValores = nullptr;

    ui::DataSet QryValoresCofre;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void CarregarEmpresas();
    TContextoCaixa Contexto() const; // the session's, for the chosen company

    std::unique_ptr<Ui::FrmCofre> FUi;
    TContextoCaixa FContexto;
    int FCofre = 0;
    TTotaisCofre FTotais;
};

} // namespace tolv::finance
