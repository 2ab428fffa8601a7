#pragma once
// The price of a product in a price table: the product's sale price with the table's adjustment.
// AAjusteTipo is the table's AJUSTE_TIPO ('NAO', 'ACRECIMO' or 'DESCONTO'), APercentual its
// AJUSTE_VALOR in percent. A rate of 0 (or less) keeps the product's price (the toolbox's
// ValorComDesconto and ValorComAcrescimo return the value unchanged for it). A table's price is
// money the screens show and the sales bill: it is kept at two decimals, rounded once by
// ABNT NBR 5891 (19,035 is kept 19,04, 9,4995 is 9,50).
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::masterdata {

inline const QString AjusteNao = QStringLiteral("NAO");
inline const QString AjusteAcrescimo = QStringLiteral("ACRECIMO"); // spelt so in the database
inline const QString AjusteDesconto = QStringLiteral("DESCONTO");

// A new row of a generation: a discount or surcharge over a price of 0 or less, and an unknown
// adjustment type, give 0.
core::Currency CalcularPrecoTabela(const QString& AAjusteTipo, core::Currency APercentual, core::Currency APreco);

// A row of a recalculation, APreco being the product's current price (0 when it no longer
// exists): a discount or surcharge over a price of 0 or less, and an unknown type, keep APreco.
core::Currency RecalcularItem(const QString& AAjusteTipo, core::Currency APercentual, core::Currency APreco);

} // namespace tolv::masterdata
