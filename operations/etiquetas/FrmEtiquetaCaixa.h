#pragma once
// "Etiqueta de Volumes": finds an NF-e of the selected company through the criteria search
// ("&Procurar - F8"), lists its shipping rows from VIEW_ROMANEIO with the customer's phone and the
// total formatted, keeps "Cópias:" at the current row's volume count and prints the volume label
// ("Imprimir...") in the report preview, whose print starts with that many copies. Esc ("Sair")
// closes the screen.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

class QLineEdit;
class QPushButton;

namespace tolv::ui { class DataGrid; }

namespace tolv::masterdata { class TIDBEditDialog; }

namespace tolv::operations {

class TFrmEtiquetaCaixa : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmEtiquetaCaixa(QWidget* parent = nullptr);
    ~TFrmEtiquetaCaixa() override;

    // The shipping rows of one invoice number of the selected company, with CLIENTE_FONE_FORMATADO
    // ("(DD) phone", the phone alone without a DDD, else "NÃO INFORMADO") and VLR_TOTAL_FORMATADO
    // ("R$ " and the total). Parameters :EMPRESA and :NUMERO_NOTAFISCAL.
    static QString SqlVolumes();

    // Lists the rows of that invoice number (-1 lists none).
    void Abrir(int ANotaFiscal);
    void btnProcurarClick();
    void btnImprimirClick();

    ui::DataSet& QryRomaneio() { return FQryRomaneio; }
    masterdata::TIDBEditDialog* edtProcurar = nullptr;
    ui::DataGrid* grdVolumes = nullptr;
    QLineEdit* edtCopias = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnProcurar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void FormCreate() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void AtualizarCopias();

    ui::DataSet FQryRomaneio;
    int FEmpresa = 0;
};

} // namespace tolv::operations
