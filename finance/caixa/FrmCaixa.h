#pragma once
// The cash screen "Caixa" (a tab): the company's open shifts (or its closed ones), the chosen
// shift's lines and totals, its sales with their items, the financial summary on the receipt
// preview, and the shift commands (open, close, withdraw, supply) through their dialogs, which
// always act on the logged-in user's shift on this terminal. The layout is FrmCaixa.ui.
#include "app/telas/FrmUniversal.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/ui/DataSet.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace Ui { class FrmCaixa; }
namespace tolv::ui { class DataGrid; }

namespace tolv::finance {

class TFrmCaixa : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmCaixa(QWidget* AOwner = nullptr);
    ~TFrmCaixa() override;

    void CaixaAbertoFechado();
    void AtualizarValoresCaixa();
    void AtualizarVendasRealizada();
    void LbCaixaClick();
    void btnAbreCaixaClick();
    void btnFecharCaixaClick();
    void btnSangriaClick();
    void btnSuprimentoClick();
    void btnCaixaAbreFechaClick();
    void BtnValorCaixaClick();
    void BtnVendasRealizaClick();
    void CheckBox1Click();
    void BtnImprimirCaixaClick();
    void BtnSairClick();

    // The statements of the lines grid (:ID_CAIXA, :EMPRESA) and the sales grid (:IDCAIXA, :EMPRESA).
    static QString SqlValores();
    static QString SqlVendas();

    bool TipoCaixa = true; // the list shows open shifts
    int IdCaixaUsuario() const { return FIdCaixaUsuario; } // the user's open shift here, 0 when none
    int IdCaixaSelecionado() const;
    const TTotaisTelaCaixa& Totais() const { return FTotais; }

    QComboBox* cbxEmpresa = nullptr;
    QComboBox* LbCaixa = nullptr;
    QPushButton* btnSuprimento = nullptr;
    QPushButton* btnSangria = nullptr;
    QPushButton* btnCaixaAbreFecha = nullptr;
    QPushButton* btnFecharCaixa = nullptr;
    QPushButton* btnAbreCaixa = nullptr;
    QPushButton* BtnSair = nullptr;
    QPushButton* BtnValorCaixa = nullptr;
    QPushButton* BtnVendasRealiza = nullptr;
    QPushButton* BtnImprimirCaixa = nullptr;
    QPushButton* BtnAtualizarValoresCaixa = nullptr;
    QPushButton* BtnAtualizarVendas = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QStackedWidget* pgcCaixa = nullptr;
    QLineEdit* edtSaldo = nullptr;
    QLineEdit* edtDebito = nullptr;
    QLineEdit* edtCredito = nullptr;
    QLineEdit* edtDinheiro = nullptr;
    QLineEdit* edtCheque = nullptr;
    QLineEdit* edtCartao = nullptr;
    ui::DataGrid* grdValores = nullptr;
    ui::DataGrid* grdVendas = nullptr;
    ui::DataGrid* grdItens = nullptr;

    ui::DataSet QryValoresCaixa;
    ui::DataSet QryVendasRealizadas;
    ui::DataSet QryItensVendasRealizadas;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void CarregarEmpresas();
    void CarregarCaixas();
    void LerCaixaUsuario();
    void SelecionarCaixa(int AId);
    int Empresa() const;
    void AtualizarItens();

    std::unique_ptr<Ui::FrmCaixa> FUi;
    TContextoCaixa FContexto;
    int FIdCaixaUsuario = 0;
    TTotaisTelaCaixa FTotais;
};

} // namespace tolv::finance
