#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/danfe/DANFeRL.h"
#include "fiscal/printing/danfe/DANFeRLRetrato.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

namespace tolv::fiscal {

namespace {

std::unique_ptr<TfrlDANFeRL> retrato(TFiscalNFeDANFeRL& c, const TNFe& nfe)
{
    return std::make_unique<TfrlDANFeRLRetrato>(c, nfe);
}

} // namespace

TFiscalNFeDANFeRL::TFiscalNFeDANFeRL() = default;
TFiscalNFeDANFeRL::~TFiscalNFeDANFeRL() = default;

void TFiscalNFeDANFeRL::setTipoDANFE(TFiscalTipoImpressao Value)
{
    TFiscalNFeDANFEClass::setTipoDANFE(Value);
    if (Value == TFiscalTipoImpressao::tiRetrato)
        FExibeEAN = false;
}

void TFiscalNFeDANFeRL::setExibeEAN(bool Value)
{
    FExibeEAN = TipoDANFE() == TFiscalTipoImpressao::tiRetrato ? false : Value;
}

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
    setArquivoPDF(QString());
    if (ANFe) {
        const QString arquivo = ArquivoPDFDANFe(PathPDF(), NomeDocumento(), *ANFe);
        TfrlDANFeRL::SalvarPDF(retrato, *this, *ANFe, arquivo);
        setArquivoPDF(arquivo);
        return;
    }
    const QList<const TNFe*> notas = Documentos(nullptr);
    struct Voltar
    {
        int& indice;
        ~Voltar() { indice = 0; }
    } voltar{IndexImpressaoIndividual};
    QStringList arquivos;
    for (int i = 0; i < notas.size(); ++i) {
        IndexImpressaoIndividual = i;
        const QString arquivo = ArquivoPDFDANFe(PathPDF(), NomeDocumento(), *notas[i]);
        TfrlDANFeRL::SalvarPDF(retrato, *this, *notas[i], arquivo);
        arquivos << arquivo;
        setArquivoPDF(arquivos.join(QStringLiteral("\r\n")));
    }
}

void TFiscalNFeDANFeRL::ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe)
{
    if (!AStream.isOpen() || !AStream.isWritable())
        throw EFiscalNFeException(QStringLiteral("AStream precisa estar definido"));
    ConferirLayout();
    const QList<const TNFe*> notas = Documentos(ANFe);
    // Every document's pages in one PDF, in list order; each keeps its own page numbers.
    report::Document paginas;
    for (const TNFe* nfe : notas)
        paginas.append(TfrlDANFeRL::PaginasPDF(retrato, *this, *nfe));
    if (notas.isEmpty())
        return;
    // The stream holds this PDF alone.
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream)) {
        arquivo->resize(0);
        arquivo->seek(0);
    }
    report::writePdf(paginas, AStream, TfrlDANFeRL::InformacoesPDF(*this, *notas.first()));
}

} // namespace tolv::fiscal
