#pragma once
// "Recebimento de Cheque": the cheques received for the open sale. The customer is a lookup edit
// on the sale row; the grid lists the sale's open cheques and takes new ones (Insert or Down on
// the last row adds one; Up and Down save the edit; Ctrl+Delete deletes the current one after
// the grid's question). The totals label counts and sums the cheques of the sale's customer.
// "Gravar" (F5) closes with OK when the cheques do not exceed the remaining amount, "Sair" (Esc)
// closes with Cancel. FValorCheques is the sum of the cheques however the dialog closes.
#include "platform/core/Currency.h"
#include "pos/pagamento/PreviaTeclas.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;

namespace tolv::ui {
class DataGrid;
class DataSet;
} // namespace tolv::ui

namespace tolv::masterdata {
class TIDBEditDialog;
} // namespace tolv::masterdata

namespace tolv::pos {

class TFrmReceberChequePDV : public QDialog
{
    Q_OBJECT

public:
    TFrmReceberChequePDV(core::Currency aValorReceber, int aIDVenda, QWidget* parent = nullptr);
    ~TFrmReceberChequePDV() override;

    core::Currency FValorReceber;
    int FIDVenda = 0;
    core::Currency FValorCheques;

    void Gravar();
    void Sair();
    // A new cheque row with the sale's defaults.
    void NovoCheque();
    // Ctrl+Delete: the current cheque deleted after the question.
    void ExcluirCheque();
    void AtualizarTotais();

    masterdata::TIDBEditDialog* IDBEditCliente = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    QLabel* lblTotais = nullptr;
    ui::DataGrid* grdCheques = nullptr;
    ui::DataSet& QryCheques() const { return *FQryCheques; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The F-keys of the buttons, whatever control has the focus (TPreviaTeclas); Esc stays the
    // focused control's first (a grid cell being typed drops its typing).
    TPreviaTeclas::TAcao AcaoDaTecla(int ATecla);
    void AbrirCheques();
    bool PostarCheque();
    void DarClienteAosCheques(int ACliente);

    std::unique_ptr<ui::DataSet> FQryCheques;
    int mIDCliente = 0;
    bool FMostrado = false;
};

} // namespace tolv::pos
