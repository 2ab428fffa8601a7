#pragma once
// A customer's credit as the register shows it: the used credit is what the customer's open
// receivables still owe (QUITADO 'NAO', in every company: the register is shared), the available
// credit the limit less that, below 0 when the customer owes more than the limit.
#include "platform/core/Currency.h"

namespace tolv::db { class Transaction; }

namespace tolv::masterdata {

struct TCreditoCliente
{
    core::Currency Limite;
    core::Currency Utilizado;
    core::Currency Disponivel() const { return (Limite - Utilizado).rounded(2); }

    // What customer ACliente's open receivables still owe.
    static core::Currency LerUtilizado(db::Transaction& ATransacao, int ACliente);
};

} // namespace tolv::masterdata
