#pragma once
// The running totals of the payment screen without the window: the amounts by species, what was
// received, what remains and the change, and the lines of the summary memo. Money is four-decimal
// Currency; the sum received is rounded to two decimals by ABNT NBR 5891.
#include "platform/core/Currency.h"
#include "pos/pagamento/PagamentosVenda.h"

#include <QStringList>

namespace tolv::pos {

struct TTotaisPagamento
{
    core::Currency FValorProdutos; // products value of the sale
    core::Currency FValorVenda;    // amount to pay
    core::Currency FDinheiro;      // cash tendered
    core::Currency FDebito;
    core::Currency FCredito;
    core::Currency FParcelas; // store credit still owed (open titles)
    core::Currency FEntrada;  // the store credit's instalment due today, paid now in cash (within FDinheiro)
    core::Currency FCheque;
    core::Currency FPIX;
    core::Currency FValDesconto; // shown only
    core::Currency FAcrescimo;   // what the payment forms add to the sale (within FValorVenda), shown only

    core::Currency FRecebido; // sum of the species
    core::Currency mReceber;  // still to receive (0 when there is change)
    core::Currency FTroco;

    // Received, remaining and change from the species; the change is never more than the cash.
    void AtualizarTotais();
    // What the species other than cash pay beyond the sale (0 when they fit): no change covers it.
    core::Currency Excedente() const;
    // Every species, the shown discount and the results back to 0.
    void ZerarPagamentos();
    // The store credit of the sale: its titles add up to aTotal, aEntrada of which is the
    // instalment due today, settled at the counter: that money is cash the cashier takes now (it
    // replaces an earlier store credit's in FDinheiro), the rest stays store credit. Then the totals.
    void ReceberCrediario(core::Currency aTotal, core::Currency aEntrada);
    // The species as the sale's row keeps them, each rounded to cents.
    TPagamentosVenda Pagamentos() const;
    bool MostrarTroco() const { return FTroco > 0; }
    bool MostrarDesconto() const { return FValDesconto > 0; }
    // The summary memo: two empty lines, the products value, the forms' surcharge when there is
    // one (so the products and the amount to pay add up), an empty line, each species above 0
    // under a label 23 characters wide with its amount right-aligned in 8, and a rule of 31 '-'
    // when anything was received.
    QStringList Memo() const;
    // "R$ " and the amount as "#,##0.00".
    static QString Caixa(core::Currency aValor);
};

} // namespace tolv::pos
