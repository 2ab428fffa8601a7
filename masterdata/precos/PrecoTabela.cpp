/*
 * Applies a price table's discount or surcharge to a product price and rounds the result to two
 * decimals as the last step. Both public functions go through ajustar and differ in what they
 * return when it reports no adjustment.
 */
#include "masterdata/precos/PrecoTabela.h"

#include "app/utilitarios/Utilitarios.h"

namespace tolv::masterdata {

using app::TUtilitarios;
using core::Currency;

namespace {

// The adjusted price; false when no adjustment applies (the caller has its own fallback).
bool ajustar(const QString& tipo, Currency percentual, Currency preco, Currency& resultado)
{
    if (tipo == AjusteNao) {
        resultado = preco;
        return true;
    }
    // Tested after 'NAO', so an unadjusted table passes a price of 0 or less through unchanged.
    if (preco <= 0)
        return false;
    if (tipo == AjusteDesconto) {
        resultado = TUtilitarios::ValorComDesconto(preco, percentual);
        return true;
    }
    if (tipo == AjusteAcrescimo) {
        resultado = TUtilitarios::ValorComAcrescimo(preco, percentual);
        return true;
    }
    return false;
}

} // namespace

Currency CalcularPrecoTabela(const QString& AAjusteTipo, Currency APercentual, Currency APreco)
{
    Currency resultado;
    return ajustar(AAjusteTipo.trimmed(), APercentual, APreco, resultado) ? resultado.rounded(2) : Currency();
}

Currency RecalcularItem(const QString& AAjusteTipo, Currency APercentual, Currency APreco)
{
    Currency resultado;
    // With an unknown type, 19.90 stays 19.90 here, where CalcularPrecoTabela gives 0.
    return (ajustar(AAjusteTipo.trimmed(), APercentual, APreco, resultado) ? resultado : APreco).rounded(2);
}

} // namespace tolv::masterdata
