/*
 * Computes an item's discount on the unit price first, then derives the total and the discount in
 * money.
 */
#include "invoices/nfe/TotalItemNFe.h"

namespace tolv::invoices {

using core::Currency;

TTotalItemNFe CalcularTotalItem(Currency aQuantidade, Currency aValorUnitario, Currency aDescontoPercentual)
{
    TTotalItemNFe t;
    t.QUANTIDADE = aQuantidade <= 0 ? Currency(1) : aQuantidade;
    const Currency q = t.QUANTIDADE.rounded(4);
    const Currency preco = aValorUnitario.rounded(2);
    Currency percentual = aDescontoPercentual.rounded(2);
    if (percentual < 0)
        percentual = 0;
    if (percentual > 100)
        percentual = 100;
    t.VLR_UNIT = preco;
    if (preco <= 0)
        return t;
    const Currency bruto = core::produtoArredondado(q, preco, 2);
    // Example: 3 x 9.99 at 3.33% takes 0.3327 off the price, leaving 9.6573; the total is 28.97,
    // the gross 29.97 and the discount 1.00.
    const Currency precoComDesconto = (preco - core::percentualArredondado(preco, percentual, 4)).rounded(4);
    t.VLR_TOTAL = core::produtoArredondado(q, precoComDesconto, 2);
    t.VLR_DESCONTO = (bruto - t.VLR_TOTAL).rounded(2);
    return t;
}

} // namespace tolv::invoices
