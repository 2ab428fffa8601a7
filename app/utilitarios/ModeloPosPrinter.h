#pragma once
// The receipt-printer models of the point of sale's printer component, in the component's order
// (the terminal settings list them in this order; CONFIG_TERMINAIS.MODELOESCPOS stores the name).
namespace tolv::app {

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

} // namespace tolv::app
