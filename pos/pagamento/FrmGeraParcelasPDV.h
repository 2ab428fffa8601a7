#pragma once
// "Gerar Parcelas": store credit of the open sale. The customer and the payment form (store credit
// or bank slip) are lookup edits on the sale row (F8 searches); "Gerar Parcelas" (F3) writes the
// sale's 'CREDITOLOJA' titles by the form's instalment plan, the grid shows them and edits their
// due date, document and value (Up and Down save the edit), "Gravar" (F5 confirms without the
// customer's document) stores the customer on the sale and closes with OK, "Excluir Parcelas"
// (F11) deletes every title of the sale (cheques too) and closes with Cancel, "Sair" (Esc) closes
// with Cancel unless titles of this dialog wait to be saved. FValorParcelas is the sum of the
// sale's store-credit titles however the dialog closes, FValorEntrada the part of it the customer
// pays now in cash (the instalment due on the sale's day, owed until the sale's payments are
// booked in the shift, which settle it).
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

class TFrmGeraParcelasPDV : public QDialog
{
    Q_OBJECT

public:
    TFrmGeraParcelasPDV(core::Currency aValorReceber, int aIDVenda, QWidget* parent = nullptr);
    ~TFrmGeraParcelasPDV() override;

    core::Currency FValorReceber;
    int FIDVenda = 0;
    core::Currency FValorParcelas;
    core::Currency FValorEntrada; // the part of FValorParcelas due today, paid at the counter
    bool FGerouParcelas = false;

    // The name of the sale's payment form shown in the dialog.
    QString NomeFormaPagamento() const;

    void GerarParcelas();
    void Gravar();
    void ExcluirParcelas();
    void Confirmar();
    void Sair();

    masterdata::TIDBEditDialog* IDBEditCliente = nullptr;
    masterdata::TIDBEditDialog* IDBEditFormaPagto = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    QLineEdit* edtNomeFormaPagto = nullptr;
    QLabel* lblSubtitulo = nullptr;
    ui::DataGrid* grdParcelas = nullptr;
    ui::DataSet& QryParcelas() const { return *FQryParcelas; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void done(int r) override;

private:
    // The F-keys of the buttons, whatever control has the focus (TPreviaTeclas); Esc stays the
    // focused control's first (a grid cell being typed drops its typing).
    TPreviaTeclas::TAcao AcaoDaTecla(int ATecla);
    void AbrirParcelas();
    void Somar();

    std::unique_ptr<ui::DataSet> FQryParcelas;
    int mIDCliente = 0;
    int mIDFPagto = 0;
    bool FMostrado = false;
};

} // namespace tolv::pos
