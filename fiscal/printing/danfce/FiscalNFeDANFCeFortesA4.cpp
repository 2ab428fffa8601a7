/*
 * Sends the A4 printout of a consumer invoice to the printer, the preview, a PDF file or a PDF
 * stream. The public operations resolve a document and pass it to Executar, which builds the form,
 * titles and prepares its report, scales the pages and picks the output. The summary operations
 * reach Executar with the same arguments as a full printout. For a file, the name is derived from
 * the report's title and stored in ArquivoPDF after the write.
 */
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortesA4.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/danfce/FiscalDANFCeFortesFrA4.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/toolkit/Documentos.h"

namespace tolv::fiscal {

namespace {

QString naoAtribuido()
{
    // The escape puts a soft hyphen inside the last word, so this text does not compare equal to
    // the same message of the roll printout.
    return QStringLiteral("Componente FiscalNFe não atribuí\u00ADdo");
}

} // namespace

TFiscalNFeDANFCeFortesA4::TFiscalNFeDANFCeFortesA4() = default;
TFiscalNFeDANFCeFortesA4::~TFiscalNFeDANFCeFortesA4() = default;

// Raises one message without a component and another for an empty list. With a given document
// neither is looked at.
const TNFe& TFiscalNFeDANFCeFortesA4::Documento(const TNFe* ANFe) const
{
    if (ANFe)
        return *ANFe;
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(naoAtribuido());
    if (componente->NotasFiscais().Count() == 0)
        throw EFiscalNFeException(QStringLiteral("Nenhuma NFCe carregada para imprimir"));
    return componente->NotasFiscais().Items(0).NFe();
}

void TFiscalNFeDANFCeFortesA4::Executar(const TNFe& ANFe, bool APDF, QIODevice* AStream)
{
    FpNFe = &ANFe;
    // Owns the report behind relatorio, so it must outlive the call to prepare().
    TfrmFiscalDANFCeFortesFrA4 form(*this, ANFe);
    report::Report& relatorio = form.rlReportA4();
    TTrabalhoRelatorio trabalho;
    TDFeReportFortes::AjustarReport(trabalho, *this);
    const QString chave = toolkit::SomenteNumeros(ANFe.infNFe.ID);
    QString titulo = NomeDocumento();
    // The cancelled suffix follows the component's Cancelada flag, not the document's own state.
    if (titulo.isEmpty())
        titulo = chave + (Cancelada ? QStringLiteral("-cancelado") : QString()) + QStringLiteral("-nfe.xml");
    trabalho.Opcoes.title = titulo;
    relatorio.title = titulo;

    report::Document documento = relatorio.prepare();
    TDFeReportFortes::AplicarEscala(documento, *this);
    // Stops before any output is opened, so a report without pages does not become an empty file
    // or job.
    if (documento.pages.empty())
        throw EFiscalNFeException(QStringLiteral("Não foi possível montar o DANFCe da NFC-e %1.").arg(chave));
    if (!APDF) {
        if (MostraPreview)
            report::preview(documento, trabalho.Opcoes);
        else
            report::print(documento, trabalho.Opcoes);
        return;
    }
    TFiltroPDF filtro;
    if (AStream) {
        TDFeReportFortes::AjustarFiltroStream(filtro, *this);
        report::writePdf(documento, *AStream);
        return;
    }
    // Cuts an extension only when the last dot comes after the last slash: "123-nfe.xml" becomes
    // "123-nfe.pdf", and "v1.2/nota" keeps its dot and becomes "v1.2/nota.pdf". With neither sign
    // both searches give -1, so "nota" becomes "nota.pdf".
    const qsizetype ponto = titulo.lastIndexOf(QLatin1Char('.'));
    const QString nome = (ponto > titulo.lastIndexOf(QLatin1Char('/')) ? titulo.left(ponto) : titulo) + QStringLiteral(".pdf");
    TDFeReportFortes::AjustarFiltroPDF(filtro, *this, nome.contains(QLatin1Char('/')) ? nome : PathPDF() + nome);
    report::writePdf(documento, filtro.NomeArquivo);
    setArquivoPDF(filtro.NomeArquivo);
}

void TFiscalNFeDANFCeFortesA4::ImprimirDANFE(const TNFe* ANFe)
{
    Executar(Documento(ANFe), false, nullptr);
}

void TFiscalNFeDANFCeFortesA4::ImprimirDANFEResumido(const TNFe* ANFe)
{
    Executar(Documento(ANFe), false, nullptr);
}

void TFiscalNFeDANFCeFortesA4::ImprimirDANFEPDF(const TNFe* ANFe)
{
    // The component is required even when a document is given, and it is tested before ArquivoPDF
    // is cleared, so this failure leaves the previous name in place.
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(naoAtribuido());
    setArquivoPDF(QString());
    if (ANFe) {
        Executar(*ANFe, true, nullptr);
        return;
    }
    // Returns the index to 0 on leaving the scope, also when a document in the middle of the list
    // raises.
    struct Voltar
    {
        int& indice;
        ~Voltar() { indice = 0; }
    } voltar{IndexImpressaoIndividual};
    for (int i = 0; i < componente->NotasFiscais().Count(); ++i) {
        IndexImpressaoIndividual = i;
        Executar(componente->NotasFiscais().Items(i).NFe(), true, nullptr);
    }
}

void TFiscalNFeDANFCeFortesA4::ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe)
{
    Executar(Documento(ANFe), true, &AStream);
}

void TFiscalNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(const TNFe* ANFe)
{
    // The name is cleared first, so it stays empty if Documento raises. Without a document only
    // the first of the list is written.
    setArquivoPDF(QString());
    Executar(Documento(ANFe), true, nullptr);
}

void TFiscalNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(QIODevice& AStream, const TNFe* ANFe)
{
    Executar(Documento(ANFe), true, &AStream);
}

} // namespace tolv::fiscal
