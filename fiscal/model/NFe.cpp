/*
 * Constructs an empty NF-e whose emitter and recipient start with Brazil as country.
 */
#include "fiscal/model/NFe.h"

namespace tolv::fiscal {

TNFe::TNFe()
{
    Emit.EnderEmit.cPais = 1058;
    Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    Dest.EnderDest.cPais = 1058;
    Dest.EnderDest.xPais = QStringLiteral("BRASIL");
}

} // namespace tolv::fiscal
