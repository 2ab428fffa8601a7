#pragma once
// A document referenced by one item: the item's DFeReferenciado group, also used by the
// consumption groups of the tax-reform events.
#include "fiscal/model/FiscalObjectList.h"

#include <QString>

namespace tolv::fiscal {

struct TDFeReferenciado : TFiscalGrupo<TDFeReferenciado>
{
    QString chaveAcesso;
    int nItem = 0;
};

} // namespace tolv::fiscal
