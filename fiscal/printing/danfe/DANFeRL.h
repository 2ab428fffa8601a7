#pragma once
// The base of the DANFE forms on the report engine: one form lays out one document; the class
// operations print a list of documents as one job, or write one document's PDF to a file.
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tolv::report {
class Report;
struct Document;
struct PdfInfo;
} // namespace tolv::report

namespace tolv::fiscal {

class TFiscalNFeDANFeRL;
class TNFe;

class TfrlDANFeRL
{
public:
    using TFabrica = std::function<std::unique_ptr<TfrlDANFeRL>(TFiscalNFeDANFeRL&, const TNFe&)>;

    TfrlDANFeRL(TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe);
    virtual ~TfrlDANFeRL();
    TfrlDANFeRL(const TfrlDANFeRL&) = delete;
    TfrlDANFeRL& operator=(const TfrlDANFeRL&) = delete;

    // The form's report, laid out for the document (built on first use).
    report::Report& RLNFe();
    // The laid-out pages; page numbers from 1.
    report::Document Preparar();

    // 0 when printing, 10 when writing a PDF: left-aligned value fields become this much
    // narrower. Set before RLNFe is first used.
    int fpAuxDiferencaPDF = 0;

    // One form per document, chained into one job (page numbers restart per document): preview
    // with MostraPreview, else the printer. Every form is freed, also after an error.
    static void Imprimir(const TFabrica& AFabrica, TFiscalNFeDANFeRL& ADANFe, const QList<const TNFe*>& ANotas);
    // The document's PDF into AFile (folder created when missing; errors raised).
    static void SalvarPDF(const TFabrica& AFabrica, TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe, const QString& AFile);
    // The pages of a document as written into a PDF, and that PDF's document information.
    static report::Document PaginasPDF(const TFabrica& AFabrica, TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe);
    static report::PdfInfo InformacoesPDF(const TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe);
    // Laid-out pages to the preview or the printer, as the component says.
    static void MostrarOuImprimir(const report::Document& APaginas, const TFiscalNFeDANFeRL& ADANFe);

protected:
    // Builds the bands of the form into the report.
    virtual void Montar(report::Report& ARelatorio) = 0;

    TFiscalNFeDANFeRL& fpDANFe;
    const TNFe& fpNFe;

private:
    std::unique_ptr<report::Report> FRelatorio;
};

} // namespace tolv::fiscal
