#pragma once
// The in-store label of weighed goods, read by the scale's label mask the settings keep
// (MascaraBalanca, "2CCCC0TTTTTTDV" by default): a digit of the mask must be that digit, "C" is a
// digit of the product's code, "T" of the label's total in cents, "P" of the weight in grams, and
// "DV" the EAN-13 check digit of everything before it. A code of another length, with another
// fixed digit or a wrong check digit is no label.
#include "platform/core/Currency.h"

#include <QString>
#include <optional>

namespace tolv::pos {

struct TEtiquetaBalanca
{
    int Produto = 0;            // the product's code (CODIGO)
    core::Currency Total;       // "T": the amount the label charges (0 when it carries a weight)
    core::Currency Peso;        // "P": the weight in kg (0 when it carries a total)
};

std::optional<TEtiquetaBalanca> LerEtiquetaBalanca(const QString& aMascara, const QString& aCodigo);

// What a label sells at the product's price: a weight label its weight at that price; a label
// that carries its total that total, charged as it stands (Total), over a quantity of three
// decimals, else four, whose product with the price gives the total to the cent (else the item's
// unit value is made the total over the quantity). Quantity 0 when it cannot tell (a total on a
// product without price).
struct TQuantidadeEtiqueta
{
    core::Currency Quantidade;
    std::optional<core::Currency> Total;
};
TQuantidadeEtiqueta QuantidadeEtiqueta(const TEtiquetaBalanca& aEtiqueta, core::Currency aPrecoUnitario);

} // namespace tolv::pos
