/*
 * Turns documents into laid-out pages and sends them to the preview, the printer or a PDF file.
 * The concrete form comes from the factory passed in; it draws its bands through Montar when its
 * report is first asked for, and Preparar then prepares and scales the pages. Printing chains the
 * pages of several forms into one job, while the PDF path handles a single document. The two paths
 * set fpAuxDiferencaPDF differently, and have to do so before the report is built.
 */
#include "fiscal/printing/danfe/DANFeRL.h"

#include "fiscal/model/NFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"

#include <vector>

namespace tolv::fiscal {

TfrlDANFeRL::TfrlDANFeRL(TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe) : fpDANFe(ADANFe), fpNFe(ANFe) {}

TfrlDANFeRL::~TfrlDANFeRL() = default;

report::Report& TfrlDANFeRL::RLNFe()
{
    // Montar runs once per form, so a change to fpAuxDiferencaPDF after this point no longer
    // reaches the layout.
    if (!FRelatorio) {
        FRelatorio = std::make_unique<report::Report>();
        FRelatorio->unit = report::Unit::DesignPixel;
        FRelatorio->paper = report::Report::a4();
        Montar(*FRelatorio);
    }
    return *FRelatorio;
}

report::Document TfrlDANFeRL::Preparar()
{
    report::Document paginas = RLNFe().prepare();
    TDFeReportFortes::AplicarEscala(paginas, fpDANFe);
    return paginas;
}

void TfrlDANFeRL::Imprimir(const TFabrica& AFabrica, TFiscalNFeDANFeRL& ADANFe, const QList<const TNFe*>& ANotas)
{
    // The forms live until the whole job is out; unique_ptr frees them on every way out.
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    report::Document job;
    for (const TNFe* nfe : ANotas) {
        forms.push_back(AFabrica(ADANFe, *nfe));
        forms.back()->fpAuxDiferencaPDF = 0;
        report::Document parte = forms.back()->Preparar();
        // The job takes the first title that isn't empty. It has to be read before parte is moved
        // into the job.
        if (job.title.isEmpty())
            job.title = parte.title;
        job.append(std::move(parte));
    }
    // An empty list, or forms that gave no pages, opens neither the preview nor the printer.
    if (job.pages.empty())
        return;
    MostrarOuImprimir(job, ADANFe);
}

void TfrlDANFeRL::MostrarOuImprimir(const report::Document& APaginas, const TFiscalNFeDANFeRL& ADANFe)
{
    TTrabalhoRelatorio trabalho;
    TDFeReportFortes::AjustarReport(trabalho, ADANFe);
    trabalho.Opcoes.title = APaginas.title;
    if (ADANFe.MostraPreview)
        report::preview(APaginas, trabalho.Opcoes);
    else
        report::print(APaginas, trabalho.Opcoes);
}

report::PdfInfo TfrlDANFeRL::InformacoesPDF(const TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe)
{
    report::PdfInfo info;
    info.title = TituloPDFDANFe(ANFe, ADANFe.FormatarNumeroDocumento);
    info.keywords = PalavrasChavePDFDANFe(ANFe, ADANFe.FormatarNumeroDocumento);
    info.creator = QStringLiteral("Tolv (Componente NF-e)");
    info.author = ADANFe.Sistema;
    return info;
}

report::Document TfrlDANFeRL::PaginasPDF(const TFabrica& AFabrica, TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe)
{
    std::unique_ptr<TfrlDANFeRL> form = AFabrica(ADANFe, ANFe);
    // Has to come before Preparar, which builds the report: the 10 is read while the cells are
    // placed.
    form->fpAuxDiferencaPDF = 10;
    return form->Preparar();
}

void TfrlDANFeRL::SalvarPDF(const TFabrica& AFabrica, TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe, const QString& AFile)
{
    TFiltroPDF filtro;
    TDFeReportFortes::AjustarFiltroPDF(filtro, ADANFe, AFile);
    const report::Document paginas = PaginasPDF(AFabrica, ADANFe, ANFe);
    report::writePdf(paginas, filtro.NomeArquivo, InformacoesPDF(ADANFe, ANFe));
}

} // namespace tolv::fiscal
