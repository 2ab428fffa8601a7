/*
 * Carries out the DANFE component's print and PDF calls for notes, events and number voiding. A
 * call collects what it needs from the ANFe argument or the attached FiscalNFe component, has the
 * pages built, and then prints them, saves them to files or writes them to a stream. The calls
 * that save files report the paths through ArquivoPDF, joined by CR LF when there are several. The
 * stream calls check the stream first and empty it only after the pages exist, so an error while
 * building them leaves its content alone.
 */
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/danfe/DANFeRL.h"
#include "fiscal/printing/danfe/DANFeRLRetrato.h"
#include "fiscal/printing/danfe/EventoDANFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/toolkit/Documentos.h"

#include <QIODevice>

namespace tolv::fiscal {

namespace {

// Passed as a factory to the TfrlDANFeRL functions, which create the layout through it for the
// documents they are given.
std::unique_ptr<TfrlDANFeRL> retrato(TFiscalNFeDANFeRL& c, const TNFe& nfe)
{
    return std::make_unique<TfrlDANFeRLRetrato>(c, nfe);
}

} // namespace

TFiscalNFeDANFeRL::TFiscalNFeDANFeRL() = default;
TFiscalNFeDANFeRL::~TFiscalNFeDANFeRL() = default;

// Turning to portrait clears FExibeEAN, and leaving portrait later does not bring the old value
// back.
void TFiscalNFeDANFeRL::setTipoDANFE(TFiscalTipoImpressao Value)
{
    TFiscalNFeDANFEClass::setTipoDANFE(Value);
    if (Value == TFiscalTipoImpressao::tiRetrato)
        FExibeEAN = false;
}

// In portrait a request for true is dropped, so TipoDANFE has to be set before ExibeEAN for the
// value to hold.
void TFiscalNFeDANFeRL::setExibeEAN(bool Value)
{
    FExibeEAN = TipoDANFE() == TFiscalTipoImpressao::tiRetrato ? false : Value;
}

// Stops a print before pages are built when the settings ask for a layout other than portrait. The
// type is tested before Etiqueta, so the message names the type when both apply. Settings that
// match none of the tests go on to the portrait factory.
void TFiscalNFeDANFeRL::ConferirLayout() const
{
    QString layout;
    if (TipoDANFE() == TFiscalTipoImpressao::tiPaisagem)
        layout = QStringLiteral("paisagem (tiPaisagem)");
    else if (TipoDANFE() == TFiscalTipoImpressao::tiSimplificado)
        layout = QStringLiteral("simplificado (tiSimplificado)");
    else if (Etiqueta)
        layout = QStringLiteral("etiqueta (Etiqueta)");
    if (!layout.isEmpty())
        throw EFiscalNFeException(QStringLiteral("Layout de DANFE %1 não disponível: use o retrato (tiRetrato)").arg(layout));
}

void TFiscalNFeDANFeRL::ConferirStream(const QIODevice& AStream)
{
    if (!AStream.isOpen() || !AStream.isWritable())
        throw EFiscalNFeException(QStringLiteral("AStream precisa estar definido"));
}

// A given note is used alone; otherwise the component's whole list is, and it may be empty. The
// pointers refer to notes owned elsewhere, so the list must not change while they are in use.
QList<const TNFe*> TFiscalNFeDANFeRL::Documentos(const TNFe* ANFe) const
{
    if (ANFe)
        return {ANFe};
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(QStringLiteral("Componente FiscalNFe não atribuído"));
    QList<const TNFe*> notas;
    for (int i = 0; i < componente->NotasFiscais().Count(); ++i)
        notas << &componente->NotasFiscais().Items(i).NFe();
    return notas;
}

void TFiscalNFeDANFeRL::ImprimirDANFE(const TNFe* ANFe)
{
    ConferirLayout();
    TfrlDANFeRL::Imprimir(retrato, *this, Documentos(ANFe));
}

void TFiscalNFeDANFeRL::ImprimirDANFEPDF(const TNFe* ANFe)
{
    ConferirLayout();
    // Cleared first, so that a failure does not leave the path of an earlier run in place. The new
    // path is set only after SalvarPDF has returned.
    setArquivoPDF(QString());
    if (ANFe) {
        const QString arquivo = ArquivoPDFDANFe(PathPDF(), NomeDocumento(), *ANFe);
        TfrlDANFeRL::SalvarPDF(retrato, *this, *ANFe, arquivo);
        setArquivoPDF(arquivo);
        return;
    }
    const QList<const TNFe*> notas = Documentos(nullptr);
    // The destructor puts the index back to 0 on a normal end and also when an exception leaves
    // the loop.
    struct Voltar
    {
        int& indice;
        ~Voltar() { indice = 0; }
    } voltar{IndexImpressaoIndividual};
    QStringList arquivos;
    for (int i = 0; i < notas.size(); ++i) {
        // Set before the name and pages are worked out, so the index already belongs to this note
        // while they are made.
        IndexImpressaoIndividual = i;
        const QString arquivo = ArquivoPDFDANFe(PathPDF(), NomeDocumento(), *notas[i]);
        TfrlDANFeRL::SalvarPDF(retrato, *this, *notas[i], arquivo);
        arquivos << arquivo;
        // Updated after each file: if the third of five fails, ArquivoPDF still lists the two
        // already written.
        setArquivoPDF(arquivos.join(QStringLiteral("\r\n")));
    }
}

void TFiscalNFeDANFeRL::ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe)
{
    ConferirStream(AStream);
    ConferirLayout();
    const QList<const TNFe*> notas = Documentos(ANFe);
    // Every document's pages in one PDF, in list order; each keeps its own page numbers.
    report::Document paginas;
    for (const TNFe* nfe : notas)
        paginas.append(TfrlDANFeRL::PaginasPDF(retrato, *this, *nfe));
    // With no notes the stream is left as it was, and first() below is never called on an empty
    // list.
    if (notas.isEmpty())
        return;
    // The stream holds this PDF alone.
    TDFeReportFortes::EsvaziarStream(AStream);
    report::writePdf(paginas, AStream, TfrlDANFeRL::InformacoesPDF(*this, *notas.first()));
}

// ---- events and number voiding ----

TFiscalNFe& TFiscalNFeDANFeRL::Componente() const
{
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(QStringLiteral("Componente FiscalNFe não atribuído"));
    return *componente;
}

// Pairs each loaded event with the note to print beside it. A given ANFe goes with all of them;
// without one, the note is looked up by access key among the loaded notes.
QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> TFiscalNFeDANFeRL::Eventos(const TNFe* ANFe) const
{
    TFiscalNFe& componente = Componente();
    const TNotasFiscais& notas = componente.NotasFiscais();
    QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> eventos;
    for (int i = 0; i < componente.EventoNFe().Evento.Count(); ++i) {
        const TInfEventoCollectionItem& evento = componente.EventoNFe().Evento[i];
        const TNFe* nfe = ANFe;
        if (!ANFe) {
            const QString chave = toolkit::SomenteNumeros(evento.InfEvento.chNFe);
            // The keys are compared by digits alone, because infNFe.ID carries a prefix. The !nfe
            // test ends the search at the first match; with no match the pointer stays null and
            // the page is printed without the parties.
            for (int n = 0; n < notas.Count() && !nfe; ++n)
                if (toolkit::SomenteNumeros(notas.Items(n).NFe().infNFe.ID) == chave)
                    nfe = &notas.Items(n).NFe();
        }
        eventos.append({&evento, nfe});
    }
    return eventos;
}

namespace {

void ImprimirPaginas(const report::Document& APaginas, const TFiscalNFeDANFeRL& ADANFe)
{
    TfrlDANFeRL::MostrarOuImprimir(APaginas, ADANFe);
}

QString SalvarPaginas(const report::Document& APaginas, const TFiscalNFeDANFeRL& ADANFe, const QString& AArquivo,
                      const report::PdfInfo& AInformacoes)
{
    TFiltroPDF filtro;
    // The filter receives the final file name here, so the PDF is written to filtro.NomeArquivo
    // and that name is returned, not AArquivo.
    TDFeReportFortes::AjustarFiltroPDF(filtro, ADANFe, AArquivo);
    report::writePdf(APaginas, filtro.NomeArquivo, AInformacoes);
    return filtro.NomeArquivo;
}

} // namespace

// Each event is shown or printed as a document of its own, not joined with the others.
void TFiscalNFeDANFeRL::ImprimirEVENTO(const TNFe* ANFe)
{
    for (const auto& [evento, nfe] : Eventos(ANFe))
        ImprimirPaginas(PaginasEventoDANFe(*this, *evento, nfe), *this);
}

void TFiscalNFeDANFeRL::ImprimirEVENTOPDF(const TNFe* ANFe)
{
    // Collected before ArquivoPDF is cleared, so a missing component raises its error with the
    // earlier value still there.
    const auto eventos = Eventos(ANFe);
    setArquivoPDF(QString());
    struct Voltar
    {
        int& indice;
        ~Voltar() { indice = 0; }
    } voltar{IndexImpressaoEventosIndividual};
    QStringList arquivos;
    for (int i = 0; i < eventos.size(); ++i) {
        IndexImpressaoEventosIndividual = i;
        const auto& [evento, nfe] = eventos[i];
        arquivos << SalvarPaginas(PaginasEventoDANFe(*this, *evento, nfe), *this,
                                  ArquivoPDFNomeado(PathPDF(), NomeDocumento(), NomePDFEvento(*evento)),
                                  InformacoesPDFEvento(*this, *evento));
        setArquivoPDF(arquivos.join(QStringLiteral("\r\n")));
    }
}

void TFiscalNFeDANFeRL::ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* ANFe)
{
    ConferirStream(AStream);
    TFiscalNFe& componente = Componente();
    const TInfEventoCollection& lista = componente.EventoNFe().Evento;
    if (lista.Count() == 0)
        throw EFiscalNFeException(QStringLiteral("Nenhum evento carregado para imprimir"));
    // The stream receives a single event: the first one, unless ANFe's key matches another. When
    // ANFe matches none, nfe stays null, which keeps that note's parties off an event that is not
    // its own.
    const TInfEventoCollectionItem* evento = &lista[0];
    const TNFe* nfe = nullptr;
    if (ANFe) {
        const QString chave = toolkit::SomenteNumeros(ANFe->infNFe.ID);
        for (int i = 0; i < lista.Count(); ++i)
            if (toolkit::SomenteNumeros(lista[i].InfEvento.chNFe) == chave) {
                evento = &lista[i];
                nfe = ANFe;
                break;
            }
    } else {
        // The list is known to have an event, and Eventos returns one pair per event in list
        // order, so first() exists and its note belongs to lista[0].
        nfe = Eventos(nullptr).first().second;
    }
    const report::Document paginas = PaginasEventoDANFe(*this, *evento, nfe);
    TDFeReportFortes::EsvaziarStream(AStream);
    report::writePdf(paginas, AStream, InformacoesPDFEvento(*this, *evento));
}

// A voiding concerns a range of numbers and not an issued note, so the argument is ignored here
// and in the two PDF versions.
void TFiscalNFeDANFeRL::ImprimirINUTILIZACAO(const TNFe* /*ANFe*/)
{
    ImprimirPaginas(PaginasInutilizacaoDANFe(*this, Componente().InutNFe()), *this);
}

void TFiscalNFeDANFeRL::ImprimirINUTILIZACAOPDF(const TNFe* /*ANFe*/)
{
    const TinutNFe& inut = Componente().InutNFe();
    // SalvarPaginas runs as the argument, so the path is published only once the file has been
    // written.
    setArquivoPDF(SalvarPaginas(PaginasInutilizacaoDANFe(*this, inut), *this,
                                ArquivoPDFNomeado(PathPDF(), NomeDocumento(), NomePDFInutilizacao(inut)),
                                InformacoesPDFInutilizacao(*this, inut)));
}

void TFiscalNFeDANFeRL::ImprimirINUTILIZACAOPDF(QIODevice& AStream, const TNFe* /*ANFe*/)
{
    ConferirStream(AStream);
    const TinutNFe& inut = Componente().InutNFe();
    const report::Document paginas = PaginasInutilizacaoDANFe(*this, inut);
    TDFeReportFortes::EsvaziarStream(AStream);
    report::writePdf(paginas, AStream, InformacoesPDFInutilizacao(*this, inut));
}

} // namespace tolv::fiscal
