/*
 * Turns a stored sale document into two e-mail attachments, the XML taken from memory and the PDF
 * from disk. The document is loaded into the caller's NF-e component, written back out as XML,
 * then printed through a temporary printout linked to that component. The component is shared
 * state: its document list is replaced and still holds this document afterwards, while its
 * printout link is restored. A missing XML or PDF raises an error, so the result is never a
 * partial list.
 */
#include "invoices/modulo/DocumentoFiscalEmailVenda.h"

#include "app/banco/TransacaoPropria.h"
#include "app/documentos/RegistroVenda.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortesA4.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QBuffer>
#include <QFileInfo>
#include <memory>

namespace tolv::invoices {

namespace {

// The printout of the kind: the A4 DANFE set up as every NF-e printout is (TdmNFe::ConfigurarDANFE)
// or the A4 DANFCe (margins 10, two decimals for quantity and unit value, no generation type),
// neither with preview nor progress.
std::unique_ptr<fiscal::TFiscalDFeDANFeReport> Impressao(const QString& ATipo)
{
    std::unique_ptr<fiscal::TFiscalDFeDANFeReport> danfe;
    // The match is exact, so an empty or differently cased kind gets the DANFCe.
    if (ATipo == QLatin1String("NFE")) {
        auto a4 = std::make_unique<fiscal::TFiscalNFeDANFeRL>();
        TdmNFe::ConfigurarDANFE(*a4);
        danfe = std::move(a4);
    } else {
        auto a4 = std::make_unique<fiscal::TFiscalNFeDANFCeFortesA4>();
        // The mask format is chosen together with the two masks below, which give quantity and
        // unit value their two decimals.
        a4->CasasDecimais().Formato = fiscal::TDetFormato::tdetMascara;
        a4->CasasDecimais().MaskqCom = QStringLiteral(",0.00");
        a4->CasasDecimais().MaskvUnCom = QStringLiteral(",0.00");
        a4->setTipoDANFE(fiscal::TFiscalTipoImpressao::tiSemGeracao);
        a4->MargemSuperior = a4->MargemInferior = a4->MargemEsquerda = a4->MargemDireita = 10;
        danfe = std::move(a4);
    }
    danfe->MostraPreview = false;
    danfe->MostraStatus = false;
    return danfe;
}

} // namespace

TDocumentoFiscalEmailVenda::TDocumentoFiscalEmailVenda(db::Database& ABanco, int AVenda, fiscal::TFiscalNFe& AFiscalNFe,
                                                       const QString& APastaPDF)
    : FBanco(ABanco), FVenda(AVenda), FFiscalNFe(AFiscalNFe), FPastaPDF(APastaPDF)
{
}

QList<net::MailAttachment> TDocumentoFiscalEmailVenda::AnexosDoDocumento(const QString& ATipo)
{
    const QString arquivo = app::TRegistroVenda::Documento(FBanco, FFiscalNFe, FVenda);
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        throw core::Error(QStringLiteral("Arquivo XML não foi gerado para enviar por e-mail."));
    // The list is emptied first so that item 0 is the document just loaded and not one left from
    // an earlier operation.
    FFiscalNFe.NotasFiscais().Clear();
    FFiscalNFe.NotasFiscais().LoadFromFile(arquivo);
    fiscal::NotaFiscal& nota = FFiscalNFe.NotasFiscais().Items(0);

    QByteArray xml;
    {
        // The inner block ends the buffer's life before the bytes are used, as QBuffer only
        // borrows the array.
        QBuffer buffer(&xml);
        buffer.open(QIODevice::WriteOnly);
        nota.GravarStream(buffer);
    }

    // The component keeps its own printout; this one is linked for the PDF only.
    fiscal::IDANFeNFe* anterior = FFiscalNFe.DANFE();
    const std::unique_ptr<fiscal::TFiscalDFeDANFeReport> danfe = Impressao(ATipo);
    // Restores the link on every exit, including an exception from printing. It is declared after
    // danfe and so destroyed before it: the component lets go of the temporary printout before
    // that is freed. Swapping the two declarations would leave the component pointing at a deleted
    // object for a moment.
    struct Religar
    {
        fiscal::TFiscalNFe& nfe;
        fiscal::IDANFeNFe* danfe;
        ~Religar() { nfe.setDANFE(danfe); }
    } religar{FFiscalNFe, anterior};
    FFiscalNFe.setDANFE(danfe.get());
    danfe->setPathPDF(FPastaPDF);
    // The nota reference points into the component's list, so the list must not be cleared before
    // the attachments are built.
    danfe->ImprimirDANFEPDF(&nota.NFe());
    // The path is read only after printing, and the file is checked on disk because an unwritten
    // PDF could not be attached.
    const QString pdf = danfe->ArquivoPDF();
    if (pdf.isEmpty() || !QFileInfo(pdf).isFile())
        throw core::Error(QStringLiteral("Não foi possível gerar o PDF do documento fiscal."));
    return {net::MailAttachment::fromData(nota.NumID() + QStringLiteral("-nfe.xml"), xml, "application/xml"),
            net::MailAttachment::fromFile(pdf)};
}

} // namespace tolv::invoices
