#pragma once
// A sale's payments as its row keeps them (VENDAS: VALORRECEBIDO, VALORDINHEIRO net of change,
// TROCO, the cards, the store credit, the cheques and VLR_PIX). The payment screen writes them as
// soon as it shows a payment as received, so a checkout that stops finds them with the sale; the
// closing writes them again with the sale's total.
#include "platform/core/Currency.h"

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::pos {

// The amounts the payment screen hands back, each rounded to cents.
struct TPagamentosVenda
{
    core::Currency Recebido;
    core::Currency Dinheiro; // cash tendered, change included
    core::Currency Troco;
    core::Currency Debito;
    core::Currency Credito;
    core::Currency Parcelas; // store credit
    core::Currency Cheques;
    core::Currency PIX;
};

// The sale row's payment columns (VALORDINHEIRO net of change).
void GravarPagamentosVenda(db::Transaction& aTransacao, int aIDVenda, const TPagamentosVenda& aPagamentos);

} // namespace tolv::pos
