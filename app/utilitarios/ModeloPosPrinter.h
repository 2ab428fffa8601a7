#pragma once
// The receipt-printer models as the toolbox and the point of sale name them: the printer component's
// own enumeration (CONFIG_TERMINAIS.MODELOESCPOS stores the name).
#include "platform/devices/PosPrinterModelo.h"

namespace tolv::app {

using devices::TPosPrinterModelo;

} // namespace tolv::app
