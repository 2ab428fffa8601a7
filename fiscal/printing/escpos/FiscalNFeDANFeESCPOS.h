#pragma once
// The DANFCe as tagged text for the receipt printer, and the short printouts of an event
// (cancellation, correction letter) and of a number voiding, a free report and a QR code with a
// footer message. The lines go into the linked printer component's buffer, which translates the
// tags into the printer's commands and prints the whole document as one job per copy.
//
// Usage: link a TFiscalPosPrinter (setPosPrinter) and, for printing without a document, for the
// event and voiding printouts and for documents without their QR text, the NF-e component
// (setFiscalNFe or TFiscalNFe::setDANFE); then call the print operations.
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"

#include <QStringList>

#include <memory>

namespace tolv::devices {
class TFiscalPosPrinter;
}

namespace tolv::fiscal {

class TNFe;

class TFiscalNFeDANFeESCPOS : public TFiscalNFeDANFCEClass
{
public:
    TFiscalNFeDANFeESCPOS();
    ~TFiscalNFeDANFeESCPOS() override;

    // The printer whose buffer receives the text; none when unlinked or when the linked printer
    // object no longer exists. Not owned.
    devices::TFiscalPosPrinter* PosPrinter() const;
    void setPosPrinter(devices::TFiscalPosPrinter* Value);

    // The printer prints condensed text: the "<c>" prefix and its condensed column count.
    bool SuportaCondensado = true;

    // The DANFCe of the document, or of the first document of the linked component's list; with
    // Cancelada set, the event printout instead.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // The DANFCe without the item lines; ImprimeItens is left as it was, also on failure.
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    // The printout of the first event of the linked component's event list (the same operation).
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    // The printout of the linked component's number voiding.
    void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr) override;
    // The document's key, its identification beside the QR code of QRCode, and MsgRodape; one copy.
    void ImprimirCupomVerde(const QString& QRCode, const QString& MsgRodape, const TNFe* ANFe = nullptr) override;
    // Free lines (tags allowed) after a reset, with the stored logo when ALogo; AVias copies.
    void ImprimirRelatorio(const QStringList& ATexto, int AVias = 1, bool ACortaPapel = true, bool ALogo = true);

    // The PDF operations keep the base "não implementado" error.
    using TFiscalNFeDANFCEClass::ImprimirDANFEPDF;
    using TFiscalNFeDANFCEClass::ImprimirDANFEResumidoPDF;
    using TFiscalNFeDANFCEClass::ImprimirEVENTOPDF;
    using TFiscalNFeDANFCEClass::ImprimirINUTILIZACAOPDF;

    // Adds the tagged lines of the DANFCe of ANFe to the printer's buffer without printing
    // (what ImprimirDANFE sends); the same checks as ImprimirDANFE, except the printer activation.
    void MontarDANFCe(const TNFe& ANFe, bool AResumido = false);

private:
    class TMontagem;

    devices::TFiscalPosPrinter& Impressora() const;
    void AtivarImpressora();
    const TNFe& Documento(const TNFe* ANFe) const;
    void Imprimir(int ACopias);

    devices::TFiscalPosPrinter* FPosPrinter = nullptr;
    std::weak_ptr<const void> FVidaPosPrinter;
};

} // namespace tolv::fiscal
