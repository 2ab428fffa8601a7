#pragma once
// The DANFE of an NF-e (model 55) on the report engine: to the printer (with or without
// preview), as PDF files, or into a stream. One form per document; a list prints as one job whose
// page numbers restart for every document. The NF-e screens link one to the NF-e component.
#include "fiscal/printing/textos/FiscalNFeDANFEClass.h"

#include <QColor>
#include <QList>

#include <utility>

namespace tolv::fiscal {

struct TInfEventoCollectionItem;

enum class TNomeFonte { nfTimesNewRoman, nfCourierNew, nfArial };

// Font settings of the DANFE.
struct TFonte
{
    TNomeFonte Nome = TNomeFonte::nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0; // 0 or less: 7
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;
};

class TFiscalNFeDANFeRL : public TFiscalNFeDANFEClass
{
public:
    TFiscalNFeDANFeRL();
    ~TFiscalNFeDANFeRL() override;

    QString MarcadAgua;                // picture printed as a watermark in the items area
    int LarguraCodProd = 54;           // item code column, form pixels
    bool AlternaCoresProdutos = false; // shade every second item row
    QColor CorDestaqueProdutos = QColor(255, 255, 255); // kept for the settings; the form shades in its own grey
    int TamanhoLogoHeight = 0, TamanhoLogoWidth = 0; // either non-zero: the sized-logo layout
    int RecuoEndereco = 0, RecuoEmpresa = 0, RecuoLogo = 0;
    bool LogoemCima = false;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;
    int AltLinhaComun = 30;            // row height of the fixed blocks, form pixels

    TFonte& Fonte() { return FFonte; }
    const TFonte& Fonte() const { return FFonte; }

    // tiRetrato also switches ExibeEAN off.
    void setTipoDANFE(TFiscalTipoImpressao Value) override;
    bool ExibeEAN() const { return FExibeEAN; }
    // Forced off while TipoDANFE is tiRetrato.
    void setExibeEAN(bool Value);
    // Item row height; values below 13 give 12.
    int EspacoEntreProdutos() const { return FEspacoEntreProdutos; }
    void setEspacoEntreProdutos(int Value) { FEspacoEntreProdutos = Value; }
    int AlturaLinhaItem() const { return FEspacoEntreProdutos < 13 ? 12 : FEspacoEntreProdutos; }

    // ANFe, or every document of the linked list as one job (page numbers per document).
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // One PDF file per document; the paths in ArquivoPDF, separated by CR LF.
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    // One PDF in the stream holding ANFe or every listed document, in list order.
    void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    using TFiscalDFeDANFeReport::ImprimirDANFEPDF;

    // Every event of the linked component's event list, each as a job of its own, in list order.
    // Without ANFe an event goes with the first listed document of its key (none: printed
    // without NF-e data); with ANFe every event goes with it.
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    // One PDF file per event, paired as above, named from PathPDF and NomeDocumento (the event
    // Id's digits + "-procEventoNFe.pdf" by default); the paths in ArquivoPDF, separated by CR LF.
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    // The PDF of one event in the stream (emptied first): the first event of ANFe's key, else the
    // first event without NF-e data. "AStream precisa estar definido" for a stream not open for
    // writing.
    void ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    // The voiding request held by the linked component, printed; as a PDF file (the Id's digits
    // + "-procInutNFe.pdf" by default, its path in ArquivoPDF); or as a PDF in the stream.
    void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;

private:
    // The linked component; raises without one.
    TFiscalNFe& Componente() const;
    // The events of a call, each with the document it prints with (may be null).
    QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> Eventos(const TNFe* ANFe) const;
    // The documents of a call: ANFe, or the linked list's.
    QList<const TNFe*> Documentos(const TNFe* ANFe) const;
    // Raises for the layouts this program does not print.
    void ConferirLayout() const;
    // "AStream precisa estar definido" for a stream not open for writing.
    static void ConferirStream(const QIODevice& AStream);

    TFonte FFonte;
    bool FExibeEAN = false;
    int FEspacoEntreProdutos = 7;
};

} // namespace tolv::fiscal
