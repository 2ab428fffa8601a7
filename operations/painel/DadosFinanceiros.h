#pragma once
// The six payable and receivable totals of the dashboard.
#include "platform/core/Currency.h"

namespace tolv::operations {

struct TDadosFinanceiros
{
    core::Currency ReceberHoje;
    core::Currency PagarHoje;
    core::Currency RestanteReceber;
    core::Currency RestantePagar;
    core::Currency RecebimentosAtraso;
    core::Currency PagamentosAtraso;

    void Clear() { *this = TDadosFinanceiros{}; }
    // The amounts of today and of the rest of the month are none of them negative.
    bool IsValid() const
    {
        const core::Currency zero;
        return ReceberHoje >= zero && PagarHoje >= zero && RestanteReceber >= zero && RestantePagar >= zero;
    }
};

} // namespace tolv::operations
