#include "pos/modulo/DANFCeImpressora.h"

#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "platform/devices/FiscalPosPrinter.h"

namespace tolv::pos {

std::unique_ptr<fiscal::TFiscalNFeDANFCEClass> CriarDANFCeImpressora(devices::TFiscalPosPrinter& /*aImpressora*/)
{
    auto danfce = std::make_unique<fiscal::TFiscalNFeDANFCeFortes>();
    danfce->MostraPreview = false;
    return danfce;
}

} // namespace tolv::pos
