#pragma once
// The total of one NF-e item from its quantity, unit price and discount percentage, in
// four-decimal money with ABNT NBR 5891 rounding.
#include "platform/core/Currency.h"

namespace tolv::invoices {

struct TTotalItemNFe
{
    core::Currency QUANTIDADE;   // 1 when it was 0 or less
    core::Currency VLR_UNIT;     // the price the item is sold at: two decimals
    core::Currency VLR_DESCONTO; // gross less the total
    core::Currency VLR_TOTAL;
};

// A quantity of 0 or less counts as 1; the price is rounded to two decimals, the quantity to four;
// the percentage (two decimals) is held between 0 and 100. A price of 0 or less gives a total and
// a discount of 0. Otherwise the discounted unit price (four decimals) times the quantity, rounded
// to two decimals, is the total and the gross less the total the discount. Each product is rounded
// once from its exact value, so the gross is what the document carries as the item's vProd.
TTotalItemNFe CalcularTotalItem(core::Currency aQuantidade, core::Currency aValorUnitario, core::Currency aDescontoPercentual);

} // namespace tolv::invoices
