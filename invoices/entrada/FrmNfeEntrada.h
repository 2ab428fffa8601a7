#pragma once
// "Compra - Nota de Entrada [XML]": the purchases of a period, and a purchase with its items and
// payables. "Importa XML" turns a supplier's NF-e file into a purchase (TImportacaoCompraXML, with
// the screen's own NF-e component), "Procurar" and "Visualizar" open a purchase already entered.
// Hosted in a workspace tab; layout in FrmNfeEntrada.ui.
#include "app/telas/FrmUniversal.h"
#include "invoices/entrada/FornecedorRecord.h"
#include "platform/ui/DataSet.h"

#include <functional>
#include <memory>

namespace tolv::fiscal { class TFiscalNFe; }
namespace tolv::masterdata { class TIDBEditDialog; }
namespace Ui { class FrmNfeEntrada; }

namespace tolv::invoices {

class TImportacaoCompraXML;

class TFrmNfeEntrada : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmNfeEntrada(QWidget* parent = nullptr);
    ~TFrmNfeEntrada() override;

    void btnImportaXMLClick();
    void btnProcurarClick();
    void btnVisualizarClick();
    void btnLancarClick();
    void btnConsultaClick();

    // Opens or closes the purchase, its items and its two title lists; closing sets their keys to 0.
    void AbrirConsultas(bool AAbrir);
    // Binds the item and title lists to the purchase shown and takes its supplier and carrier keys.
    void VincularConsultas();
    // The purchases of the current company entered between the two typed dates.
    void FiltrarCompras();
    // Shows the purchase of that key on the purchase page.
    void AbrirCompra(int ACompra);

    // The import, shared with the distribution downloads.
    TImportacaoCompraXML& Importacao() { return *FImportacao; }
    fiscal::TFiscalNFe& FiscalNFe1() { return *FFiscalNFe; }

    std::unique_ptr<Ui::FrmNfeEntrada> FUi;
    ui::DataSet QryEntrada;
    ui::DataSet QryEntradaItem;
    ui::DataSet QryCtaPagar;
    ui::DataSet QryFretePagar;
    ui::DataSet QryConsultaEntrada;
    masterdata::TIDBEditDialog* edtProcurar = nullptr;

protected:
    void FormShow() override;

private:
    void MostrarCabecalho();
    void Executar(const QString& AAcao, const std::function<void()>& ATrabalho);

    std::unique_ptr<fiscal::TFiscalNFe> FFiscalNFe;
    std::unique_ptr<TImportacaoCompraXML> FImportacao;
    TFornecedorRecord FornecedorRec;
};

} // namespace tolv::invoices
