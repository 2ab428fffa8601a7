#pragma once
// The safe screen "Cofre" (a tab): the chosen company's open period with its statement (the 'SIM'
// cash lines) and sums, the opening and closing of periods, the transfer of money between the
// safe and the company's shifts and bank accounts, and the conference of the company's closed
// shifts ("Conferir Valores Caixa"). Thin over TCofre and TConferenciaCaixa; the layout is
// FrmCofre.ui.
#include "app/telas/FrmUniversal.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/cofre/Cofre.h"
#include "platform/ui/DataSet.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace Ui { class FrmCofre; }
namespace tolv::db { class Transaction; }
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
    void BtnConfereCofreClick(); // "Conferir Valores Caixa"
    void SpeedButton3Click();    // "Conferir Caixa"
    void SpeedButton4Click();    // "Confirmar"
    void SpeedButton5Click();    // "Voltar"
    void SpeedButton6Click();   // "Transferência de Valores"
    void BtnSairClick();
    // Reopens the statement and its sums, the closed shifts and the waiting lines, and shows the
    // open or the close command by the state.
    void Atualizar();

    int Empresa() const; // the "Empresa" lookup's key, 0 when none
    int CofreAberto() const { return FCofre; } // the chosen company's open period, 0 when none
    const TTotaisCofre& Totais() const { return FTotais; }
    int IDCaixaConferencia = 0; // the shift under conference, 0 when none

    QComboBox* cbxEmpresa = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* btnFechaCofre = nullptr;
    QPushButton* BtnValoresCofre = nullptr;
    QPushButton* BtnConfereCofre = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QStackedWidget* pgcConferencia = nullptr;
    ui::DataGrid* grdCaixaFechado = nullptr;
    ui::DataGrid* JvDBGrid1 = nullptr; // the conference lines; "Valor Conferido" typed in
    QPushButton* BtnSair = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QStackedWidget* pgcCofre = nullptr;
    QLineEdit* edtSaldo = nullptr;
    QLabel* lblAguardando = nullptr; // what the safe's balance holds beyond the conferred statement
    QLineEdit* edtCredito = nullptr;
    QLineEdit* edtDebito = nullptr;
    ui::DataGrid* grdValores = nullptr;

    ui::DataSet QryValoresCofre;
    ui::DataSet QryCaixaFechado;
    ui::DataSet QryConfereCofre;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    // When the window holding the screen is active again (a dialog over it closed, one opened from
    // the menu included), the figures are read again, unless a conference is being typed.
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    // "Diferença" of the line being edited, when leaving a column, on Enter and before its post.
    void JvDBGrid1ColExit();
    void JvDBGrid1KeyPress();
    void QryConfereCofreBeforePost();
    void CarregarEmpresas();
    void AbrirLinhasConferencia(); // reopens the company's waiting lines
    bool LinhaEditavel(int ALinha) const; // its counted value may be typed (TConferenciaCaixa::LinhaEditavel)
    TContextoCaixa Contexto() const; // the session's, for the chosen company

    std::unique_ptr<Ui::FrmCofre> FUi;
    // The conference lines' own transaction, committing each line as it is posted: a line typed
    // never waits in the screens' default transaction (which another screen's open cursor may keep
    // running), where the confirmation's and the return's own transactions would meet it.
    std::unique_ptr<db::Transaction> FTransacaoConferencia;
    TContextoCaixa FContexto;
    int FCofre = 0;
    TTotaisCofre FTotais;
};

} // namespace tolv::finance
