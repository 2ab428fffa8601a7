// The number texts of the fiscal XML: decimals written with a fixed count of places (halves away
// from zero on the shortest decimal text of the double) and decimals read from the layout's texts.
#include "fiscal/model/CampoXml.h"

#include <gtest/gtest.h>

using namespace tolv::fiscal::campo;

TEST(CampoXml, FormatarDecimalRoundsTheShortestTextHalfAwayFromZero)
{
    struct Caso { double valor; int casas; const char* esperado; };
    const Caso casos[] = {
        {0, 2, "0.00"},
        {0.125, 2, "0.13"},
        {0.005, 2, "0.01"},
        {9.995, 2, "10.00"},
        {-0.004, 2, "0.00"},
        {-0.005, 2, "-0.01"},
        {1e+20, 2, "100000000000000000000.00"},
        {1.5e-07, 10, "0.0000001500"},
        {999.9999, 4, "999.9999"},
        {0.99995, 4, "1.0000"},
        {-12.345, 2, "-12.35"},
        {2.675, 2, "2.68"},
        {1.0000000001, 10, "1.0000000001"},
        {123456789.123, 3, "123456789.123"},
        {0.1, 0, "0"},
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {99.5, 0, "100"},
        {3, 4, "3.0000"},
        {1.005, 2, "1.01"},
        {5e-324, 2, "0.00"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(FormatarDecimal(caso.valor, caso.casas), QString::fromLatin1(caso.esperado))
            << caso.valor << " com " << caso.casas << " casas";
    EXPECT_EQ(FormatarDecimal(1.5, 2, QLatin1Char(',')), QStringLiteral("1,50"));
}

TEST(CampoXml, LerDecimalReadsPlainAndLooseTexts)
{
    struct Caso { const char* texto; int casas; bool inteiroImplicito; double esperado; };
    const Caso casos[] = {
        {"12.34", 2, false, 12.34},
        {"-0.1", 2, false, -0.1},
        {"  7  ", 2, false, 7},
        {"007.50", 2, false, 7.5},
        {"1,5", 2, false, 1.5},
        {"1.234,56", 2, false, 1234.56},
        {"1.", 2, false, 1},
        {"1e3", 2, false, 1000},
        {"abc", 2, false, 0},
        {"", 2, false, 0},
        {"1-2", 2, false, 0},
        {"12345", 2, true, 123.45},
        {"-5", 2, true, -0.05},
    };
    for (const Caso& caso : casos)
        EXPECT_DOUBLE_EQ(LerDecimal(QString::fromLatin1(caso.texto), caso.casas, caso.inteiroImplicito), caso.esperado)
            << caso.texto;
}
