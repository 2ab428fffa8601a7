#pragma once
// What the payment forms of a sale's card instalments and store-credit titles add to it or take
// from it: a form's "Acréscimo" and "Desconto" change what the sale costs, never what the cashier
// hands back. The rows of a form (the card rows of one form and NSU, the store-credit titles of one
// form) hold the amount they pay of the sale grown by the surcharge and less the discount, as the
// instalment plan computed it; the amount of the sale they pay is found back from them, so the
// figures follow the rows as they are written, cleared or typed again. The sale carries the
// surcharge as its other charges (the document's vOutro) and the discount with its own (vDesc):
// its total is then what those rows and the other species pay.
#include "platform/core/Currency.h"

#include <QList>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::pos {

struct TAjusteFormas
{
    core::Currency Acrescimo;     // the forms' surcharge, in cents
    core::Currency Desconto;      // the forms' discount, in cents
    core::Currency BaseCartoes;   // what the open card rows pay of the sale before their forms
    core::Currency BaseCrediario; // the same of the store-credit titles

    // What the forms change in the sale's total.
    core::Currency Liquido() const { return Acrescimo - Desconto; }
};

class TAjusteFormasPagamento
{
public:
    TAjusteFormasPagamento() = delete;

    // The sale's open card rows and store-credit titles, grouped by form, with the forms' rates.
    static TAjusteFormas Calcular(db::Transaction& aTransacao, int aIDVenda);
    // For rows of a form summing aTotal (cents) at aAcrescimo % and aDesconto %: the amount they
    // pay of the sale, the surcharge and the discount, base + surcharge - discount being aTotal.
    static TAjusteFormas DaForma(core::Currency aTotal, core::Currency aAcrescimo, core::Currency aDesconto);
    // aValor spread over the weights in their proportion, in cents; what the rounding leaves goes
    // to the last weight above 0. Weights of 0 take nothing.
    static QList<core::Currency> Ratear(core::Currency aValor, const QList<core::Currency>& aPesos);
};

} // namespace tolv::pos
