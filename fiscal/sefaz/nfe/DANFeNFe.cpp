/*
 * Keeps the printout's side of its link with TFiscalNFe and gives the optional printouts a default
 * that throws.
 */
#include "fiscal/sefaz/nfe/DANFeNFe.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"

namespace tolv::fiscal {

IDANFeNFe::~IDANFeNFe()
{
    setFiscalNFe(nullptr);
}

void IDANFeNFe::setFiscalNFe(TFiscalNFe* Value)
{
    if (Value) {
        // FFiscalNFe is not written here: setDANFE, a friend, sets both sides.
        Value->setDANFE(this);
    } else if (FFiscalNFe) {
        TFiscalNFe* componente = FFiscalNFe;
        // Skipped when the component already points to another printout, which must stay linked.
        if (componente->FDANFE == this)
            componente->setDANFE(nullptr);
        FFiscalNFe = nullptr;
    }
}

void IDANFeNFe::ImprimirEVENTO(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTO"));
}

void IDANFeNFe::ImprimirEVENTOPDF(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void IDANFeNFe::ImprimirINUTILIZACAO(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}

void IDANFeNFe::ImprimirINUTILIZACAOPDF(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void IDANFeNFe::NaoImplementado(const QString& Operacao) const
{
    // NomeClasse is virtual, so the message names the derived printout that overrides it.
    throw EFiscalNFeException(Operacao + QStringLiteral(" não implementado em: ") + NomeClasse());
}

} // namespace tolv::fiscal
