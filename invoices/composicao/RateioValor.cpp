#include "invoices/composicao/RateioValor.h"

#include "app/parcelas/PartesFormaPagamento.h"

#include <algorithm>

namespace tolv::invoices {

using core::Currency;

std::vector<Currency> RatearPorMaiorResto(Currency Total, const std::vector<Currency>& Pesos)
{
    // The one rule of shares, without limits; with every weight 0, by equal weights.
    if (std::all_of(Pesos.begin(), Pesos.end(), [](Currency p) { return p <= Currency(); }))
        return app::TPartesFormaPagamento::Ratear(Total, std::vector<Currency>(Pesos.size(), Currency(1)));
    return app::TPartesFormaPagamento::Ratear(Total, Pesos);
}

} // namespace tolv::invoices
