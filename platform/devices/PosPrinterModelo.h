#pragma once
// The receipt-printer models of the printer component, in the component's order (the terminal
// settings list them in this order and store the name).
namespace tolv::devices {

enum class TPosPrinterModelo {
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
    ppEscDatecs,
    ppEscSunmi,
    ppExterno
};

} // namespace tolv::devices
