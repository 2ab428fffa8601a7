#pragma once
// The pricing of one purchase item on the purchase screen: the cost of one sale unit, the fraction
// value, the profit margin and the sale price the item will give its product kept consistent when
// the user leaves one of the item grid's pricing columns, or links the item to a product.
//
// Cost of one sale unit = (unit price − line discount ÷ quantity + the charges the note bills for
// the line ÷ quantity) ÷ fraction count when the count is above 0 (that is then also the fraction
// value, VLR_FRACIONADO), else the unit price less the discount of one unit plus its charges (and
// no fraction value): what the posting values each unit of stock at. The margin is on the product register's basis, as
// it will stand once the purchase is posted: the cost price, that cost plus the linked product's
// cost margin (MG_CUSTO), by the register's own price calculator (TCalculadoraPrecos), so the grid
// and the register show the same margin for the same sale price. Leaving the fraction count or the
// margin sets the sale price to cost price × (1 + margin ÷ 100), rounded to cents, and the margin
// to the one that price gives; leaving the sale price (or linking) sets the margin to
// (price − cost price) ÷ cost price × 100, negative for a price below the cost price: the loss the
// price makes is shown (the register's own screen shows 0 there). An empty or zero price leaves the
// margin. A cost of 0 or less derives nothing: margin and price stay.
#include "platform/core/Currency.h"

#include <QString>
#include <optional>

namespace tolv::invoices {

// The pricing columns of a COMPRAS_ITENS row (an empty column is nullopt).
struct TPrecoItemCompra
{
    double VlUnitario = 0;    // VL_UNITARIO
    double Quantidade = 0;    // QUANTIDADE
    double VlTotal = 0;       // VL_TOTAL, the line's value (0: unit price × quantity)
    double DescontoVlr = 0;   // DESCONTO_VLR, the discount of the whole line
    double VlEncargos = 0;    // VL_ENCARGOS, what the note bills for the whole line beyond it
                              // (freight, insurance, other costs, IPI, ICMS-ST, FCP-ST)
    std::optional<double> QtdeFracionado; // QTDE_FRACIONADO
    std::optional<double> VlrFracionado;  // VLR_FRACIONADO
    std::optional<double> MgLucro;        // MG_LUCRO
    std::optional<double> PrcVenda;       // PRC_VENDA
    double MgCusto = 0; // the linked product's cost margin (MG_CUSTO); 0 when none is linked
};

// The column the user left.
enum class TCampoPreco { QtdeFracionado, VlrFracionado, MgLucro, PrcVenda };

// The column of that COMPRAS_ITENS name; nullopt for any other column.
std::optional<TCampoPreco> CampoPrecoPorNome(const QString& ACampo);

// What one unit of stock cost: what the line cost the shop over the units it brings in, to four
// decimals; 0 without units.
double CustoUnidadeEstoque(core::Currency ACustoLinha, core::Currency AUnidades);
// The cost of one sale unit (may be 0 or less): CustoUnidadeEstoque of the line's value less its
// discount plus its charges, over its quantity times the fraction count (1 when none).
double CustoUnidadeVenda(const TPrecoItemCompra& AItem);
// The cost price of one sale unit on the register's basis: that cost plus the cost margin.
double PrecoCustoItem(const TPrecoItemCompra& AItem);

// Recomputes the fraction value and, by the column left, the sale price or the margin.
void RecalcularItem(TPrecoItemCompra& AItem, TCampoPreco ACampo);

} // namespace tolv::invoices
