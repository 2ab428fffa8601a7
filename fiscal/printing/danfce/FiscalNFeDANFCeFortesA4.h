#pragma once
// The DANFCe of an NFC-e on an A4 page through the report engine: an optional receipt stub, the
// issuer block, a table of items, totals, payments and tributes, the fiscal area, the consumer and
// the QR code; to the printer, the preview, or a PDF file or stream. The e-mail of an NFC-e sends
// this PDF.
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"

namespace tolv::fiscal {

class TFiscalNFeDANFCeFortesA4 : public TFiscalNFeDANFCEClass
{
public:
    TFiscalNFeDANFCeFortesA4();
    ~TFiscalNFeDANFCeFortesA4() override;

    // The document given, else the first of the linked list; "Componente FiscalNFe não atribuído"
    // (with a soft hyphen in "atribuído") without either. The summary operations print the same.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    // Needs the linked component. ArquivoPDF cleared first; without a document one PDF per listed
    // document, IndexImpressaoIndividual at its position while it is written, 0 afterwards.
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;

private:
    const TNFe& Documento(const TNFe* ANFe) const;
    void Executar(const TNFe& ANFe, bool APDF, QIODevice* AStream);

    const TNFe* FpNFe = nullptr;
};

} // namespace tolv::fiscal
