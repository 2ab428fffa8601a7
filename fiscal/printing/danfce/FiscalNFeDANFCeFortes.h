#pragma once
// The DANFCe of an NFC-e on the report engine, for a roll of paper (80 mm by default): to the
// printer, the preview, or a PDF file or stream. The sale report prints the issuer, the items,
// totals and payments, the access key, the consumer, the QR code and the footer; the cancellation
// report (also used for events) prints the cancelled document's summary.
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"
#include "platform/report/Fonts.h"

namespace tolv::fiscal {

class TFiscalNFeDANFCeFortes : public TFiscalNFeDANFCEClass
{
public:
    TFiscalNFeDANFCeFortes();
    ~TFiscalNFeDANFCeFortes() override;

    int TamanhoLogoHeight = 50; // report pixels
    int TamanhoLogoWidth = 77;
    report::FontSpec FonteLinhaItem = report::font(QStringLiteral("Lucida Console"), 7);

    // The document of every operation: the given one, else the first of the linked component's
    // list; "Componente FiscalNFe não atribuído" without either.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    // The cancellation report, as ImprimirEVENTO.
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    // ArquivoPDF cleared first. Without a document, one PDF per document of the linked list, each
    // named by its key, with IndexImpressaoIndividual at its position while it is written (back to
    // 0 afterwards, also on failure); ArquivoPDF holds the last name.
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    // The cancellation report's PDF: the key's digits + "-cancelado-nfe.pdf" unless NomeDocumento is set.
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;

    // The paper width of a roll of ALarguraBobina report pixels, rounded to whole millimetres.
    static double LarguraPapelMm(int ALarguraBobina);

private:
    enum class TFiltro { fiNenhum, fiPDF };
    const TNFe& Documento(const TNFe* ANFe) const;
    void Executar(const TNFe& ANFe, bool ACancelamento, bool AResumido, TFiltro AFiltro, QIODevice* AStream);
    void ImprimirPDFs(const TNFe* ANFe, bool ACancelamento, bool AResumido);

    const TNFe* FpNFe = nullptr; // the document being printed
};

} // namespace tolv::fiscal
