// The number texts of the fiscal XML: decimals written with a fixed count of places (halves away
// from zero on the shortest decimal text of the double) and decimals read from the layout's texts.
#include "fiscal/model/CampoXml.h"
#include "platform/core/Currency.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace tolv::fiscal::campo;

// The digits that count are those of the shortest decimal text that identifies the double, not its
// binary value. The double for 2.675 lies slightly below the half and would round to 2.67, yet its
// text ends in 5, so the result is "2.68"; 1.005 gives "1.01" the same way.
TEST(CampoXml, FormatarDecimalRoundsTheShortestTextHalfAwayFromZero)
{
    struct Caso { double valor; int casas; const char* esperado; };
    // A result of zero carries no sign: -0.004 at two places is "0.00", while -0.005 rounds away
    // from zero to "-0.01". Carries may lengthen the integer part, as 9.995 to "10.00", and
    // exponent forms such as 1.5e-07 are written out in plain digits.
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

// A money value is written from its own decimals, with the text its double would give: both
// roundings, the signs, the limits of that path and the values beyond it.
TEST(CampoXml, MoneyIsWrittenAsItsDoubleWouldBe)
{
    using tolv::core::Currency;
    using tolv::fiscal::TFiscalTipoCampo;
    const TFiscalTipoCampo tipos[] = {TFiscalTipoCampo::tcDe1, TFiscalTipoCampo::tcDe2, TFiscalTipoCampo::tcDe3,
                                      TFiscalTipoCampo::tcDe4, TFiscalTipoCampo::tcDe6, TFiscalTipoCampo::tcDe10};
    // The hand-picked raw values sit just below, on and just above 50, 5000 and 10000, several
    // with both signs, where a half or a carry would go wrong. The larger ones straddle
    // 1000000000000000 and end at the qint64 maximum.
    std::vector<qint64> brutos = {0, 1, -1, 4, 5, -5, 49, 50, -50, 51, 4999, 5000, -5000, 9999, 10000, -10000,
                                  12345, 99995, 999999999999999, -999999999999999, 1000000000000000,
                                  -1000000000000000, 123456789012345678, std::numeric_limits<qint64>::max()};
    // The seed must not be zero, since xorshift never leaves that state.
    quint64 semente = 88172645463325252ull; // a fixed xorshift run: the same values every time
    for (int i = 0; i < 2000; ++i) {
        semente ^= semente << 13;
        semente ^= semente >> 7;
        semente ^= semente << 17;
        // The remainder is cast to signed before the subtraction, otherwise the unsigned
        // difference would wrap. This gives -10^15 to 10^15 - 1; the next line adds a value from
        // -10^8 to 10^8 - 1, so small amounts are covered too.
        brutos.push_back(static_cast<qint64>(semente % 2000000000000000ull) - 1000000000000000);
        brutos.push_back(static_cast<qint64>(semente % 200000000) - 100000000);
    }
    for (const qint64 bruto : brutos) {
        const Currency valor = Currency::fromRaw(bruto);
        for (const TFiscalTipoCampo tipo : tipos)
            for (const QChar separador : {QLatin1Char('.'), QLatin1Char(',')}) {
                const CampoFormatado campo = FormatarCampo(tipo, QVariant::fromValue(valor), 0, 30, 1, false, separador,
                                                           Formatador::Arvore);
                // ASSERT ends the test at the first difference; 4024 raw values, six types and two
                // separators could otherwise print 48288 failures.
                ASSERT_EQ(campo.texto, FormatarDecimal(valor.toDouble(), CasasDecimais(tipo), separador))
                    << bruto << " com " << CasasDecimais(tipo) << " casas";
            }
    }
}

TEST(CampoXml, LerDecimalReadsPlainAndLooseTexts)
{
    // With inteiroImplicito set, a text of digits counts units of the last place: "12345" at two
    // places is 123.45 and "-5" is -0.05. Without it a lone comma is the decimal mark, and in
    // "1.234,56" the dot is dropped as a grouping mark. Unreadable text gives 0, which the caller
    // cannot tell from a written zero.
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

TEST(CampoXml, IntegersAreASignAndDigitsAsTextOrAsBytes)
{
    // The esperado of a refused text is a filler, because the loop compares the value just when
    // lido is true.
    struct Caso { const char* texto; bool em32Bits; bool lido; qint64 esperado; };
    const Caso casos[] = {
        {" 12 ", true, true, 12},
        {"+5", true, true, 5},
        {"-0", true, true, 0},
        {"00012", true, true, 12},
        {"2147483647", true, true, 2147483647},
        {"2147483648", true, false, 0},
        {"2147483648", false, true, 2147483648LL},
        {"9223372036854775807", false, true, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", false, true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, false, 0},
        {"-9223372036854775809", false, false, 0},
        {"+-5", true, false, 0},
        {"-", true, false, 0},
        {"", true, false, 0},
        {"1.0", true, false, 0},
        {"12a", true, false, 0},
        {"\xd9\xa3", true, false, 0}, // an Arabic-Indic digit is not a digit of the layout
    };
    for (const Caso& caso : casos) {
        // Both outputs start at -1, so a reader that reports success without writing its result
        // fails even where 0 is expected, as for "-0".
        qint64 deTexto = -1;
        qint64 deBytes = -1;
        // Decoding as UTF-8 makes the Arabic-Indic digit one character here, while the byte
        // overload sees its two bytes; both must refuse it.
        EXPECT_EQ(LerInteiro(QString::fromUtf8(caso.texto), deTexto, caso.em32Bits), caso.lido) << caso.texto;
        EXPECT_EQ(LerInteiro(QByteArrayView(caso.texto), deBytes, caso.em32Bits), caso.lido) << caso.texto;
        if (caso.lido) {
            EXPECT_EQ(deTexto, caso.esperado) << caso.texto;
            EXPECT_EQ(deBytes, caso.esperado) << caso.texto;
        }
    }
}

TEST(CampoXml, ThePlainDecimalFormReadAsBytesGivesTheValueOfTheGeneralReading)
{
    for (const char* texto : {"12.34", "-0.1", "007.50", "0", "123456789012.1234567890", "0.1000000000"}) {
        double valor = 0;
        ASSERT_TRUE(LerDecimalSimples(QByteArrayView(texto), valor)) << texto;
        // Exact equality is wanted here, not the few-ulp tolerance of EXPECT_DOUBLE_EQ: the fast
        // and the general reading must yield the same double.
        EXPECT_EQ(valor, LerDecimal(QString::fromLatin1(texto), 2, false)) << texto;
    }
    // Refusal is not the same as bad input. "1,5", "1." and "1e3" are texts LerDecimal does read,
    // so a false result here does not mean the text holds no number.
    for (const char* texto : {"1,5", "1.", ".5", "-", "1e3", " 7", "1-2", "--1", "1.2.3", ""}) {
        double valor = 0;
        EXPECT_FALSE(LerDecimalSimples(QByteArrayView(texto), valor)) << texto;
    }
}
