#pragma once
// The one place that chooses the class of the DANFCe printed on the terminal's receipt printer.
// Until the receipt-printer DANFCe exists, the report DANFCe (printed directly, without preview)
// stands in for it; the printer is then not used by the printout.
#include <memory>

namespace tolv::devices {
class TFiscalPosPrinter;
} // namespace tolv::devices

namespace tolv::fiscal {
class TFiscalNFeDANFCEClass;
} // namespace tolv::fiscal

namespace tolv::pos {

std::unique_ptr<fiscal::TFiscalNFeDANFCEClass> CriarDANFCeImpressora(devices::TFiscalPosPrinter& aImpressora);

} // namespace tolv::pos
