#pragma once
// A document amount (freight, insurance) shared out over the items in proportion to their values.
#include "platform/core/Currency.h"

#include <vector>

namespace tolv::invoices {

// Total, rounded to cents, shared in proportion to the weights by the largest remainder: each share
// is the exact proportion cut down to cents, and the cents left go one each to the shares whose cut
// was largest (the first on a tie). Every share is at least 0 and the shares add up to the total
// exactly. Weights of 0 or less count as 0; when every weight is 0 the total is shared evenly. A
// total of 0 or less or no weights: every share 0.
std::vector<core::Currency> RatearPorMaiorResto(core::Currency Total, const std::vector<core::Currency>& Pesos);

} // namespace tolv::invoices
