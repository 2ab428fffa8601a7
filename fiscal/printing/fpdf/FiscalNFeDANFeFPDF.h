#pragma once
// The DANFE of an NF-e (model 55) as PDF only, drawn in millimetres: one file per document, or
// one PDF in a stream holding every requested document; and the PDFs of the events. It cannot
// print on paper: printing, the summary DANFE and number voiding keep the base "não
// implementado" error.
#include "fiscal/printing/textos/FiscalNFeDANFEClass.h"

#include <QList>

namespace tolv::report {
struct Document;
}

namespace tolv::fiscal {

struct TInfEventoCollectionItem;

class TFiscalNFeDANFeFPDF : public TFiscalNFeDANFEClass
{
public:
    TFiscalNFeDANFeFPDF();
    ~TFiscalNFeDANFeFPDF() override;

    // ANFe alone, or every document of the linked list when none is given; one file each, named
    // from PathPDF and NomeDocumento (the key digits + "-nfe.pdf" by default). ArquivoPDF holds the
    // last path; an empty list writes nothing and leaves it unchanged.
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    // One PDF in the stream (emptied first) holding the pages of ANFe, or of every listed document
    // in list order; each document keeps its own page numbers. ArquivoPDF becomes the last
    // document's key digits + "-nfe.pdf". A stream not open for writing: "Stream not initialized".
    void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    using TFiscalDFeDANFeReport::ImprimirDANFEPDF;

    // The event printouts: document i of the linked list with event i of the component's event
    // list (fewer events than documents: the list's index error); with no document listed, every
    // event without NF-e data. One file each, named from PathPDF and NomeDocumento (the event type
    // code + the key digits + "-nfe.pdf" by default); ArquivoPDF holds the last path, which the
    // event e-mail attaches.
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    // The same printouts as one PDF in the stream (emptied first).
    void ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;

    // The pages of one document's DANFE, as written into its PDF.
    report::Document Paginas(const TNFe& ANFe) const;

private:
    // The documents of a call with their positions in the list: ANFe alone, else the list's.
    QList<std::pair<int, const TNFe*>> Documentos(const TNFe* ANFe) const;
    // The events to print with their documents (see ImprimirEVENTOPDF).
    QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> Eventos() const;
};

} // namespace tolv::fiscal
