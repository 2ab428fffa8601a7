#pragma once
// "Etiqueta de Volumes": finds an NF-e of the selected company through the criteria search
// ("&Procurar - F8"), lists the chosen document's shipping row from VIEW_ROMANEIO (by the sale's
// code: another series' NF-e of the same number is another document) with its series, the
// customer's phone and the total formatted, keeps "Cópias:" at its volume count and prints its
// volume label ("Imprimir...") in the report preview, whose print starts with that many copies; a
// cancelled, denied or voided NF-e is refused in words. Esc ("Sair") closes the screen.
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

    // The shipping row of one sale of the selected company, with CLIENTE_FONE_FORMATADO
    // ("(DD) phone", the phone alone without a DDD, else "NÃO INFORMADO") and VLR_TOTAL_FORMATADO
    // ("R$ " and the total). Parameters :EMPRESA and :ROMANEIO (the sale's code).
    static QString SqlVolumes();

    // Lists the shipping row of that sale (-1 lists none).
    void Abrir(int AVenda);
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
