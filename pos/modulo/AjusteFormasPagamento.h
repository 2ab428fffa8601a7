#pragma once
// What the payment forms of a sale's card instalments and store-credit titles add to it or take
// from it: a form's "Acréscimo" and "Desconto" change what the sale costs, never what the cashier
// hands back. Each row keeps its share of its form's surcharge and discount as the plan made them
// (app::TPartesFormaPagamento::Figuras): the amount of the sale the rows pay is their value less
// the one plus the other, as the rows are written, cleared or typed again. The sale carries the
// surcharge as its other charges (the document's vOutro) and the discount with its own (vDesc):
// its total is then what those rows and the other species pay.
#include "platform/core/Currency.h"

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::pos {

struct TAjusteFormas
{
    core::Currency Acrescimo;     // the forms' surcharge, in cents
    core::Currency Desconto;      // the forms' discount, in cents
    core::Currency BaseCartoes;   // what the card rows pay of the sale before their forms
    core::Currency BaseCrediario; // the same of the store-credit titles

    // What the forms change in the sale's total.
    core::Currency Liquido() const { return Acrescimo - Desconto; }
};

class TAjusteFormasPagamento
{
public:
    TAjusteFormasPagamento() = delete;

    // The sale's card rows (every one, settled or not: each is a payment of the sale) and
    // store-credit titles with the shares they keep.
    static TAjusteFormas Calcular(db::Transaction& aTransacao, int aIDVenda);
};

} // namespace tolv::pos
