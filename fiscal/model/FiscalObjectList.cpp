/*
 * Keeps the throw for a bad index outside the list template, whose checked() calls it.
 */
#include "fiscal/model/FiscalObjectList.h"

#include "platform/core/Errors.h"

namespace tolv::fiscal::detail {

void raiseIndexOutOfRange(int index, int count)
{
    throw tolv::core::ArgumentError(
        QStringLiteral("Índice da lista fora dos limites (%1); a lista tem %2 item(ns).").arg(index).arg(count));
}

} // namespace tolv::fiscal::detail
