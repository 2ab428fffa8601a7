#pragma once
// What a payment form adds to a sale or takes from it, and how that is shared, in one place for
// the checkout, its NFC-e and the NF-e editor's billing.
// - The form's figures are what its rows charge beyond the amount of the sale they pay (its
//   surcharge) or below it (its discount): the rows' sum is always the amount plus the surcharge
//   less the discount, to the cent, so no cent appears that nobody gave.
// - A figure is shared by the largest remainder: each share is its exact proportion cut to the
//   cent, the cents left go one each to the largest cuts (the first on a tie); a share never
//   passes its limit (what is left over goes to the others by the same rule); the shares add up
//   to the figure exactly.
// - Over a sale's items both figures are shared by each item's value net of its own discount; a
//   discount share never passes that value, so no item's base goes below zero.
#include "platform/core/Currency.h"

#include <vector>

namespace tolv::app {

// A form's surcharge and discount in money, for one plan or a whole sale.
struct TFigurasForma
{
    core::Currency Acrescimo;
    core::Currency Desconto;

    bool Vazias() const { return Acrescimo.isZero() && Desconto.isZero(); }
};

// An item as the shares see it: its value (the document's vProd) and its own discount.
struct TItemForma
{
    core::Currency Valor;
    core::Currency Desconto;
};

// Each item's share of the surcharge (the document's vOutro) and of the discount (its vDesc).
struct TPartesItens
{
    std::vector<core::Currency> Acrescimos;
    std::vector<core::Currency> Descontos;
};

class TPartesFormaPagamento
{
public:
    TPartesFormaPagamento() = delete;

    // aTotal (rounded to the cent) shared by aPesos by the largest remainder, each share at most its
    // aLimites entry (no limit when aLimites is empty). Weights and limits of 0 or less take
    // nothing. A total of 0 or less gives shares of 0; a total the weighted limits cannot hold
    // raises core::Error.
    static std::vector<core::Currency> Ratear(core::Currency aTotal, const std::vector<core::Currency>& aPesos,
                                              const std::vector<core::Currency>& aLimites = {});

    // The figures of a plan made on aValor of the sale at aAcrescimo % and aDesconto %, whose rows
    // add up to aCobrado: a form with a discount gives the surcharge its rate makes and the
    // discount what the rows leave below it; one without a discount gives, as surcharge or
    // discount, exactly what the rows charge beyond or below aValor.
    static TFigurasForma Figuras(core::Currency aValor, core::Currency aCobrado, core::Currency aAcrescimo,
                                 core::Currency aDesconto);

    // The figures shared by the items (see above); an item of no net value takes nothing. Raises
    // core::Error when the discount passes what the items are worth net of their own discounts.
    static TPartesItens RatearNosItens(const TFigurasForma& aFiguras, const std::vector<TItemForma>& aItens);
};

} // namespace tolv::app
