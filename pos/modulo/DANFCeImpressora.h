#pragma once
// The one place that chooses the class of the DANFCe printed on the terminal's receipt printer: the
// receipt-printer DANFCe (tagged text in the printer's buffer), linked to the terminal's printer.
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
