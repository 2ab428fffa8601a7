/*
 * Writes the DANFEs and event printouts of the linked component as PDF, to one file per item or to
 * a single stream. Documentos and Eventos choose what to print, Paginas or PaginasEventoDANFe lays
 * out the pages, and report::writePdf writes them. The file versions name and write item by item;
 * the stream versions gather the pages first and empty the stream only once all are ready. When
 * something was printed, ArquivoPDF is left with the name of the last output.
 */
#include "fiscal/printing/fpdf/FiscalNFeDANFeFPDF.h"

#include "fiscal/model/NFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/printing/danfe/EventoDANFe.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "fiscal/printing/fpdf/NFeDANFeFPDF.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Errors.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/toolkit/Documentos.h"

#include <QIODevice>

namespace tolv::fiscal {

namespace {

// Title and keywords come from one NF-e, so a PDF of several documents carries those of the
// document the caller picks.
report::PdfInfo informacoes(const TFiscalNFeDANFEClass& d, const TNFe& nfe)
{
    report::PdfInfo info;
    info.title = TituloPDFDANFe(nfe, d.FormatarNumeroDocumento);
    info.keywords = PalavrasChavePDFDANFe(nfe, d.FormatarNumeroDocumento);
    info.creator = QStringLiteral("Tolv (Componente NF-e)");
    info.author = d.Sistema;
    return info;
}

} // namespace

TFiscalNFeDANFeFPDF::TFiscalNFeDANFeFPDF() = default;
TFiscalNFeDANFeFPDF::~TFiscalNFeDANFeFPDF() = default;

QList<std::pair<int, const TNFe*>> TFiscalNFeDANFeFPDF::Documentos(const TNFe* ANFe) const
{
    QList<std::pair<int, const TNFe*>> notas;
    TFiscalNFe* componente = FiscalNFe();
    if (ANFe) {
        // Position 0 stands when there is no component or ANFe is not in its list. The match is by
        // address, so an equal copy of a listed NF-e is not found.
        int indice = 0;
        if (componente)
            for (int i = 0; i < componente->NotasFiscais().Count(); ++i)
                if (&componente->NotasFiscais().Items(i).NFe() == ANFe)
                    indice = i;
        notas << std::make_pair(indice, ANFe);
        return notas;
    }
    if (componente)
        for (int i = 0; i < componente->NotasFiscais().Count(); ++i)
            notas << std::make_pair(i, &componente->NotasFiscais().Items(i).NFe());
    return notas;
}

report::Document TFiscalNFeDANFeFPDF::Paginas(const TNFe& ANFe) const
{
    // A new report for each document, so page numbers and saved positions start over.
    TNFeDANFeFPDF relatorio(&ANFe, *this);
    relatorio.MensagemRodape = Sistema;
    return relatorio.Gerar();
}

void TFiscalNFeDANFeFPDF::ImprimirDANFEPDF(const TNFe* ANFe)
{
    for (const auto& [indice, nfe] : Documentos(ANFe)) {
        // Follows the list position of the document in hand and keeps the last one after the loop.
        IndexImpressaoIndividual = indice;
        const QString arquivo = ArquivoPDFDANFe(PathPDF(), NomeDocumento(), *nfe);
        TFiltroPDF filtro;
        TDFeReportFortes::AjustarFiltroPDF(filtro, *this, arquivo);
        report::writePdf(Paginas(*nfe), filtro.NomeArquivo, informacoes(*this, *nfe));
        setArquivoPDF(filtro.NomeArquivo);
    }
}

void TFiscalNFeDANFeFPDF::ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe)
{
    if (!AStream.isOpen() || !AStream.isWritable())
        throw core::Error(QStringLiteral("Stream not initialized"));
    const auto notas = Documentos(ANFe);
    // Returns before the stream is touched, so with nothing to print its old content stays.
    if (notas.isEmpty())
        return;
    report::Document paginas;
    for (const auto& [indice, nfe] : notas) {
        IndexImpressaoIndividual = indice;
        paginas.append(Paginas(*nfe));
    }
    // Emptied only now: an exception during layout leaves the previous content in place.
    TDFeReportFortes::EsvaziarStream(AStream);
    report::writePdf(paginas, AStream, informacoes(*this, *notas.last().second));
    setArquivoPDF(toolkit::SomenteNumeros(notas.last().second->infNFe.ID) + QStringLiteral("-nfe.pdf"));
}

QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> TFiscalNFeDANFeFPDF::Eventos() const
{
    QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> eventos;
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        return eventos;
    const TInfEventoCollection& lista = componente->EventoNFe().Evento;
    const TNotasFiscais& notas = componente->NotasFiscais();
    // With no documents listed the events go out alone, and the null NF-e makes NomePadraoEvento
    // take the key from the event itself.
    if (notas.Count() == 0) {
        for (int i = 0; i < lista.Count(); ++i)
            eventos.append({&lista[i], nullptr});
        return eventos;
    }
    // Pairs by position, not by key: event 2 goes with document 2, and events beyond the number of
    // documents are left out.
    for (int i = 0; i < notas.Count(); ++i)
        eventos.append({&lista[i], &notas.Items(i).NFe()});
    return eventos;
}

namespace {

QString NomePadraoEvento(const TInfEventoCollectionItem& AEvento, const TNFe* ANFe)
{
    const QString chave = ANFe ? ANFe->infNFe.ID : AEvento.InfEvento.chNFe;
    return TpEventoToStr(AEvento.InfEvento.tpEvento) + toolkit::SomenteNumeros(chave) + QStringLiteral("-nfe.pdf");
}

} // namespace

void TFiscalNFeDANFeFPDF::ImprimirEVENTOPDF(const TNFe* /*ANFe*/)
{
    // The argument is not read; Eventos alone decides what is printed.
    for (const auto& [evento, nfe] : Eventos()) {
        TFiltroPDF filtro;
        TDFeReportFortes::AjustarFiltroPDF(filtro, *this,
                                           ArquivoPDFNomeado(PathPDF(), NomeDocumento(), NomePadraoEvento(*evento, nfe)));
        report::writePdf(PaginasEventoDANFe(*this, *evento, nfe), filtro.NomeArquivo, InformacoesPDFEvento(*this, *evento));
        setArquivoPDF(filtro.NomeArquivo);
    }
}

void TFiscalNFeDANFeFPDF::ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* /*ANFe*/)
{
    if (!AStream.isOpen() || !AStream.isWritable())
        throw core::Error(QStringLiteral("Stream not initialized"));
    const auto eventos = Eventos();
    if (eventos.isEmpty())
        return;
    report::Document paginas;
    for (const auto& [evento, nfe] : eventos)
        paginas.append(PaginasEventoDANFe(*this, *evento, nfe));
    TDFeReportFortes::EsvaziarStream(AStream);
    report::writePdf(paginas, AStream, InformacoesPDFEvento(*this, *eventos.last().first));
    setArquivoPDF(NomePadraoEvento(*eventos.last().first, eventos.last().second));
}

} // namespace tolv::fiscal
