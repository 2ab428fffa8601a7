/*
 * Builds the concrete DANFCe and returns it as its base class, so callers need not know the type.
 */
#include "pos/modulo/DANFCeImpressora.h"

#include "fiscal/printing/escpos/FiscalNFeDANFeESCPOS.h"
#include "platform/devices/FiscalPosPrinter.h"

namespace tolv::pos {

std::unique_ptr<fiscal::TFiscalNFeDANFCEClass> CriarDANFCeImpressora(devices::TFiscalPosPrinter& aImpressora)
{
    auto danfce = std::make_unique<fiscal::TFiscalNFeDANFeESCPOS>();
    // Passed by address: the printer stays the caller's.
    danfce->setPosPrinter(&aImpressora);
    return danfce;
}

} // namespace tolv::pos
