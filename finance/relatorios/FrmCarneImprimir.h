#pragma once
// "Carnês para Pagamento": the instalments of one invoice of the company, found with F8
// ("Procurar...") and printed as a booklet with F9 ("Gerar Carnês..").
#include "app/telas/FrmUniversal.h"

#include <memory>

class QPushButton;

namespace tolv::ui { class DataGrid; class DataSet; }
namespace tolv::masterdata { class TIDBEditDialogEmpresa; }

namespace tolv::finance {

class TFrmCarneImprimir : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmCarneImprimir(QWidget* parent = nullptr);
    ~TFrmCarneImprimir() override;

    // Lists the company's instalments of an invoice.
    void AbrirNotaFiscal(const QString& ANotaFiscal);
    // F8: the search; a chosen row lists its invoice.
    void Procurar();
    // F9: the booklet of the listed rows in the preview.
    void GerarCarnes();

    ui::DataSet& QryCarne() { return *FQryCarne; }
    ui::DataGrid* grdCarne = nullptr;
    QPushButton* btnProcurar = nullptr;
    QPushButton* btnGerar = nullptr;
    QPushButton* btnFechar = nullptr;
    masterdata::TIDBEditDialogEmpresa* Pesquisa = nullptr;

protected:
    void FormCreate() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    std::unique_ptr<ui::DataSet> FQryCarne;
    QString FNotaFiscal;
};

} // namespace tolv::finance
