#pragma once
// What the NF-e component and its document list ask of a DANFE or DANFCe printout. The printouts
// of the printing layer implement it; the component only ever calls these operations.
//
// The link between a printout and a component is one link seen from both sides: linking either
// side (TFiscalNFe::setDANFE or IDANFeNFe::setFiscalNFe) links both and unlinks their former
// partners; destroying either side unlinks it, so a destroyed printout is never called.
#include "fiscal/model/CodigosDFe.h"

#include <QString>

class QIODevice;

namespace tolv::fiscal {

class TFiscalNFe;
class TNFe;

class IDANFeNFe
{
public:
    IDANFeNFe() = default;
    virtual ~IDANFeNFe();
    IDANFeNFe(const IDANFeNFe&) = delete;
    IDANFeNFe& operator=(const IDANFeNFe&) = delete;

    // The component this printout belongs to; none when unlinked.
    TFiscalNFe* FiscalNFe() const { return FFiscalNFe; }
    void setFiscalNFe(TFiscalNFe* Value);

    // Layout kind of the printout; new documents take it as their tpImp.
    virtual TFiscalTipoImpressao TipoDANFE() const = 0;
    // Full name of the last PDF written (several names on separate lines).
    virtual QString ArquivoPDF() const = 0;
    // Position in the document list of the document a one-document PDF is written for.
    int IndexImpressaoIndividual = 0;

    // Every operation takes the document to print, or none for every document of the linked
    // component's list.
    virtual void ImprimirDANFE(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) = 0;
    // The event and voiding printouts: a printout without them raises EFiscalNFeException
    // "<operation> não implementado em: " + NomeClasse().
    virtual void ImprimirEVENTO(const TNFe* ANFe = nullptr);
    virtual void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr);
    // The class name in messages.
    virtual QString NomeClasse() const { return QStringLiteral("IDANFeNFe"); }

private:
    [[noreturn]] void NaoImplementado(const QString& Operacao) const;

    friend class TFiscalNFe;
    TFiscalNFe* FFiscalNFe = nullptr;
};

} // namespace tolv::fiscal
