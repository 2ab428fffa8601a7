#pragma once
// The printouts of an NF-e event (cancellation, correction letter, ...) and of a number voiding,
// laid out as the DANFE is: a title, a header with the document's access key (and its barcode)
// and its parties when the NF-e is known, the event's or the request's fields, and SEFAZ's
// protocol. One A4 page in millimetres inside the printout's margins, the printout's Sistema in
// the footer. Both DANFE components print and write these pages.
#include "platform/report/Document.h"
#include "platform/report/Output.h"

#include <QString>

namespace tolv::fiscal {

class TFiscalDFeReport;
class TNFe;
class TinutNFe;
struct TInfEventoCollectionItem;

// The event's pages; ANFe may be null (the key then comes from the event alone).
report::Document PaginasEventoDANFe(const TFiscalDFeReport& AConfig, const TInfEventoCollectionItem& AEvento,
                                    const TNFe* ANFe);
// The voiding request's pages, from SEFAZ's answer to it.
report::Document PaginasInutilizacaoDANFe(const TFiscalDFeReport& AConfig, const TinutNFe& AInut);

// A PDF file: PathPDF + NomeDocumento when it is set, else PathPDF + ANomePadrao. A name with a
// folder keeps its folder.
QString ArquivoPDFNomeado(const QString& APathPDF, const QString& ANomeDocumento, const QString& ANomePadrao);
// The default names: the event Id's digits + "-procEventoNFe.pdf"; the voiding Id's digits +
// "-procInutNFe.pdf".
QString NomePDFEvento(const TInfEventoCollectionItem& AEvento);
QString NomePDFInutilizacao(const TinutNFe& AInut);

// PDF document information of the two printouts.
report::PdfInfo InformacoesPDFEvento(const TFiscalDFeReport& AConfig, const TInfEventoCollectionItem& AEvento);
report::PdfInfo InformacoesPDFInutilizacao(const TFiscalDFeReport& AConfig, const TinutNFe& AInut);

} // namespace tolv::fiscal
