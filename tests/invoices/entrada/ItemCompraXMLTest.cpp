/*
 * Checks two calculations made for a purchase item, with no database or screen: the codes derived
 * from the supplier's CFOP, and one unit's share of the freight.
 */
#include "invoices/entrada/ItemCompraXML.h"

#include <gtest/gtest.h>

namespace tolv::invoices {
namespace {

using core::Currency;

TEST(MapeamentoCFOPTest, CFOPDoFornecedorViraCFOPCSOSNECFOPDeEntrada)
{
    struct Caso { int fornecedor, cfop, csosn, entrada; };
    // Codes 5401 to 6405 here give 5405 with CSOSN 500; the rest, even 0, fall back to 5102 with
    // 102. A leading 6 makes the entry code start with 2: 6401 gives 2403.
    const Caso casos[] = {
        {5101, 5102, 102, 1102}, {5102, 5102, 102, 1102}, {6101, 5102, 102, 2102}, {6102, 5102, 102, 2102},
        {5401, 5405, 500, 1403}, {5403, 5405, 500, 1403}, {5405, 5405, 500, 1403}, {6401, 5405, 500, 2403},
        {6403, 5405, 500, 2403}, {6405, 5405, 500, 2403}, {5949, 5102, 102, 1102}, {0, 5102, 102, 1102},
    };
    for (const Caso& c : casos) {
        const TMapeamentoCFOP m = MapearCFOPFornecedor(c.fornecedor);
        EXPECT_EQ(m.CFOP, c.cfop) << c.fornecedor;
        EXPECT_EQ(m.CSOSN, c.csosn) << c.fornecedor;
        EXPECT_EQ(m.CFOPEntrada, c.entrada) << c.fornecedor;
    }
}

TEST(FreteItemTest, ParteDoFreteDeUmaUnidadeESeuPercentualDoPrecoUnitario)
{
    // 30 over 300 is 10 %, and 10 % of 12 is 1,20.
    const TFreteItem frete = CalcularFreteItem(Currency(30), Currency(300), Currency(12));
    EXPECT_EQ(frete.Valor, Currency::parse(QStringLiteral("1,20")));
    EXPECT_EQ(frete.Percentual, Currency(10));

    // A third of a cent per unit keeps four decimals.
    const TFreteItem fino = CalcularFreteItem(Currency(1), Currency(3), Currency(1));
    EXPECT_EQ(fino.Valor, Currency::parse(QStringLiteral("0,3333")));
    // The percentage is rounded to two decimals, unlike the value.
    EXPECT_EQ(fino.Percentual, Currency::parse(QStringLiteral("33,33")));

    // A zero divisor or zero unit price must give zeros in both fields.
    for (const TFreteItem zero : {CalcularFreteItem(Currency(30), Currency(0), Currency(12)),
                                  CalcularFreteItem(Currency(30), Currency(300), Currency(0))}) {
        EXPECT_TRUE(zero.Valor.isZero());
        EXPECT_TRUE(zero.Percentual.isZero());
    }
}

} // namespace
} // namespace tolv::invoices
