/*
 * Sends the roll printout of a consumer invoice, as sale or cancellation, to the printer, the
 * preview, a PDF file or a PDF stream. The public operations pick a document and a set of flags;
 * Documento resolves the document, and Executar builds the form and its report, sets the title,
 * prepares and scales the pages and hands them to the output. Operations that write a PDF file
 * clear ArquivoPDF first, and Executar fills it again after the write. ImprimirPDFs is the path
 * that can go through the whole linked list.
 */
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortesFr.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/toolkit/Documentos.h"

#include <cmath>

namespace tolv::fiscal {

TFiscalNFeDANFCeFortes::TFiscalNFeDANFCeFortes() = default;
TFiscalNFeDANFCeFortes::~TFiscalNFeDANFCeFortes() = default;

double TFiscalNFeDANFCeFortes::LarguraPapelMm(int ALarguraBobina)
{
    // A report pixel is 1/96 inch and an inch is 25.4 mm: a roll of 302 gives 302 * 25.4 / 96 =
    // 79.9, rounded to 80 mm.
    return std::round(ALarguraBobina * 25.4 / 96.0);
}

// A given document needs no linked component. Otherwise the result refers into the component's
// list, so that list must stay unchanged until the printout is done.
const TNFe& TFiscalNFeDANFCeFortes::Documento(const TNFe* ANFe) const
{
    if (ANFe)
        return *ANFe;
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(QStringLiteral("Componente FiscalNFe não atribuído"));
    if (componente->NotasFiscais().Count() == 0)
        throw EFiscalNFeException(QStringLiteral("Nenhuma NFCe carregada para imprimir"));
    return componente->NotasFiscais().Items(0).NFe();
}

// ACancelamento is tested first, so a cancellation ignores AResumido. AStream counts only together
// with fiPDF; a null one then means a file.
void TFiscalNFeDANFCeFortes::Executar(const TNFe& ANFe, bool ACancelamento, bool AResumido, TFiltro AFiltro,
                                       QIODevice* AStream)
{
    FpNFe = &ANFe;
    // The form owns the report that relatorio refers to, so it has to stay in scope until
    // prepare() has run.
    TFiscalNFeDANFCeFortesFr form(*this, ANFe);
    // A sale with ImprimeItens off is built as a summary even when the full printout was asked
    // for.
    report::Report& relatorio = ACancelamento ? form.rlCancelamento() : form.rlVenda(AResumido || !ImprimeItens);

    const QString chave = toolkit::SomenteNumeros(ANFe.infNFe.ID);
    const QString sufixo = ACancelamento ? QStringLiteral("-cancelado") : QString();
    TTrabalhoRelatorio trabalho;
    TDFeReportFortes::AjustarReport(trabalho, *this);
    trabalho.Opcoes.title = NomeDocumento().isEmpty() ? chave + sufixo + QStringLiteral("-nfe.xml") : NomeDocumento();
    relatorio.title = trabalho.Opcoes.title;

    report::Document documento = relatorio.prepare();
    TDFeReportFortes::AplicarEscala(documento, *this);
    // Tested before the output is chosen, so a report without pages leaves neither a print job nor
    // a file behind.
    if (documento.pages.empty())
        throw EFiscalNFeException(QStringLiteral("Não foi possível montar o DANFCe da NFC-e %1.").arg(chave));

    if (AFiltro == TFiltro::fiPDF) {
        TFiltroPDF filtro;
        if (AStream) {
            TDFeReportFortes::AjustarFiltroStream(filtro, *this);
            report::writePdf(documento, *AStream);
            return;
        }
        // NomeDocumento is taken as it stands, with no extension added here. A bare "venda.pdf"
        // goes under PathPDF(), while "saida/venda.pdf" has a slash and keeps its own path.
        QString arquivo = NomeDocumento().isEmpty() ? chave + sufixo + QStringLiteral("-nfe.pdf") : NomeDocumento();
        if (!arquivo.contains(QLatin1Char('/')))
            arquivo = PathPDF() + arquivo;
        filtro.MostrarProgresso = MostraStatus;
        filtro.NomeArquivo = arquivo;
        report::writePdf(documento, filtro.NomeArquivo);
        // Set after writePdf returns, so ArquivoPDF does not name a file whose writing raised.
        setArquivoPDF(filtro.NomeArquivo);
        return;
    }
    if (MostraPreview)
        report::preview(documento, trabalho.Opcoes);
    else
        report::print(documento, trabalho.Opcoes);
}

void TFiscalNFeDANFCeFortes::ImprimirDANFE(const TNFe* ANFe)
{
    Executar(Documento(ANFe), false, false, TFiltro::fiNenhum, nullptr);
}

void TFiscalNFeDANFCeFortes::ImprimirDANFEResumido(const TNFe* ANFe)
{
    Executar(Documento(ANFe), false, true, TFiltro::fiNenhum, nullptr);
}

void TFiscalNFeDANFCeFortes::ImprimirDANFECancelado(const TNFe* ANFe)
{
    ImprimirEVENTO(ANFe);
}

void TFiscalNFeDANFCeFortes::ImprimirEVENTO(const TNFe* ANFe)
{
    Executar(Documento(ANFe), true, true, TFiltro::fiNenhum, nullptr);
}

void TFiscalNFeDANFCeFortes::ImprimirPDFs(const TNFe* ANFe, bool ACancelamento, bool AResumido)
{
    setArquivoPDF(QString());
    if (ANFe) {
        Executar(*ANFe, ACancelamento, AResumido, TFiltro::fiPDF, nullptr);
        return;
    }
    // An empty list is no error on this path, unlike in Documento: the loop does not run and
    // ArquivoPDF stays empty.
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(QStringLiteral("Componente FiscalNFe não atribuído"));
    // The destructor puts the index back to 0 both at the normal end and when Executar raises
    // halfway through the list.
    struct Voltar
    {
        int& indice;
        ~Voltar() { indice = 0; }
    } voltar{IndexImpressaoIndividual};
    for (int i = 0; i < componente->NotasFiscais().Count(); ++i) {
        IndexImpressaoIndividual = i;
        Executar(componente->NotasFiscais().Items(i).NFe(), ACancelamento, AResumido, TFiltro::fiPDF, nullptr);
    }
}

void TFiscalNFeDANFCeFortes::ImprimirDANFEPDF(const TNFe* ANFe)
{
    ImprimirPDFs(ANFe, false, false);
}

void TFiscalNFeDANFCeFortes::ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe)
{
    Executar(Documento(ANFe), false, false, TFiltro::fiPDF, &AStream);
}

void TFiscalNFeDANFCeFortes::ImprimirDANFEResumidoPDF(const TNFe* ANFe)
{
    // Cleared before Documento can raise, so a failure leaves no earlier name behind. Without a
    // document this prints just the first of the list, not one file per document as
    // ImprimirDANFEPDF does.
    setArquivoPDF(QString());
    Executar(Documento(ANFe), false, true, TFiltro::fiPDF, nullptr);
}

void TFiscalNFeDANFCeFortes::ImprimirDANFEResumidoPDF(QIODevice& AStream, const TNFe* ANFe)
{
    Executar(Documento(ANFe), false, true, TFiltro::fiPDF, &AStream);
}

void TFiscalNFeDANFCeFortes::ImprimirEVENTOPDF(const TNFe* ANFe)
{
    setArquivoPDF(QString());
    Executar(Documento(ANFe), true, true, TFiltro::fiPDF, nullptr);
}

void TFiscalNFeDANFCeFortes::ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* ANFe)
{
    Executar(Documento(ANFe), true, true, TFiltro::fiPDF, &AStream);
}

} // namespace tolv::fiscal
