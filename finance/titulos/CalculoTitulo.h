#pragma once
// The amounts of a title's settlement: discount and interest from their percentages of the face
// value, the costs' total, what the title owes and the amount paid. The settlement dialogs run it
// whenever the discount, the interest or a cost changes; the amount paid may then be typed over.
#include "platform/core/Currency.h"

namespace tolv::finance {

struct TValoresTitulo
{
    core::Currency Valor;            // VALOR, the face value
    core::Currency Desconto;         // DESCONTO, percent
    core::Currency DescontoValor;    // DESCONTOVALOR
    core::Currency Juros;            // DESPESAS_JUROS, percent
    core::Currency JurosValor;       // DESPESAS_JUROSVALOR
    core::Currency Multa;            // DESPESAS_MULTA
    core::Currency Cartorio;         // DESPESAS_CARTORIO
    core::Currency Boleto;           // DESPESAS_BOLETO
    core::Currency DespesasTotal;    // DESPESAS_TOTAL
    core::Currency ValorPago;        // VALOR_PAGO
};

// Negative percentages and amounts become 0; discount and interest are the percentages of the
// face value (the whole value above 100 %); the costs' total is boleto + interest + notary + fine
// (a plain sum). Every amount is in whole cents (Currency::rounded, ABNT), the percentages stay as
// typed. The amount paid is left as it is.
void CalcularEncargos(TValoresTitulo& AValores);

// What the title owes once settled: the value less the discount plus the costs' total (a plain
// sum, after CalcularEncargos).
core::Currency ValorDevido(const TValoresTitulo& AValores);

// CalcularEncargos, then the amount paid := ValorDevido.
void CalcularValores(TValoresTitulo& AValores);

} // namespace tolv::finance
