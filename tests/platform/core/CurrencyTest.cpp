/*
 * These tables pin a decimal money type that keeps its value as a 64-bit count of ten-thousandths,
 * together with the rounding functions built on it. Text or a double becomes that count,
 * arithmetic works on it, and the formatters round it again for display. Two tie rules coexist:
 * conversion into the type rounds half away from zero, while products, fiscal rounding and
 * formatting take the even neighbour. Overflow, division by zero and too many decimals raise
 * ArgumentError, and unreadable text raises ConversionError.
 */
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <string>

using tolv::core::ArgumentError;
using tolv::core::ConversionError;
using tolv::core::Currency;

namespace {

// Goes through the real parser, so the other tables also rely on ParseTable holding, and a
// mistyped literal throws instead of becoming zero.
Currency c(const char* text) { return Currency::parse(QString::fromUtf8(text)); }

TEST(Currency, AbntRoundingTable)
{
    struct Case { const char* in; int decimals; const char* out; };
    // Ties look at the digit that would be kept: 2.675 has an odd 7 and goes up to 2.68, 2.665 has
    // an even 6 and stays at 2.66. Anything past the half goes up, so 2.6651 gives 2.67. The sign
    // plays no part, and a result of zero has no minus.
    const Case cases[] = {
        {"2.675", 2, "2.68"},   {"2.665", 2, "2.66"},   {"2.6651", 2, "2.67"}, {"2.6649", 2, "2.66"},
        {"-2.675", 2, "-2.68"}, {"-2.665", 2, "-2.66"}, {"-2.6651", 2, "-2.67"},
        {"2.5", 0, "2"},        {"3.5", 0, "4"},        {"-0.5", 0, "0"},      {"0.005", 2, "0"},
        {"0.015", 2, "0.02"},   {"1.2345", 3, "1.234"}, {"1.2355", 3, "1.236"}, {"9.995", 2, "10"},
        {"1.2345", 4, "1.2345"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        EXPECT_EQ(c(k.in).rounded(k.decimals), c(k.out));
        EXPECT_EQ(tolv::core::arredondarABNT(c(k.in), k.decimals), c(k.out));
    }
}

TEST(Currency, AbntRoundingOfDoublesDecidesOnDecimalText)
{
    struct Case { double in; int decimals; double out; };
    // The double written 2.675 is stored slightly below it, so rounding the binary value would
    // give 2.67. The expected 2.68 needs the tie to be seen on the decimal text. In the same way
    // 0.1 + 0.2, stored just above 0.3, must come back as plain 0.3.
    const Case cases[] = {
        {2.675, 2, 2.68}, {2.665, 2, 2.66}, {2.6651, 2, 2.67}, {-2.675, 2, -2.68}, {1.005, 2, 1.0},
        {1.015, 2, 1.02}, {0.125, 2, 0.12}, {0.135, 2, 0.14}, {123456.785, 2, 123456.78}, {7.0, 2, 7.0},
        {0.1 + 0.2, 2, 0.3}, {1e-20, 2, 0.0}, {2.5, 0, 2.0}, {1.23456789, 6, 1.234568},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        // The comparison is exact, so the result must be the very double that the literal denotes,
        // not one close to it.
        EXPECT_EQ(tolv::core::arredondarABNT(k.in, k.decimals), k.out);
    }
}

TEST(Currency, ArithmeticIsExact)
{
    // A default-constructed value has to start at zero. Each step adds raw 1000, so a thousand
    // steps give raw 1000000, which is exactly 100, where adding up doubles would drift.
    Currency sum;
    for (int i = 0; i < 1000; ++i)
        sum += Currency::fromDouble(0.1);
    EXPECT_EQ(sum, Currency(100));
    EXPECT_EQ(c("10,50") - c("0,75"), c("9,75"));
    EXPECT_EQ(-c("1,5"), c("-1,5"));
    EXPECT_LT(c("-0,0001"), Currency(0));
    EXPECT_EQ(Currency::fromDouble(2.675).raw(), 26750);
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 1);  // half away from zero
    EXPECT_EQ(Currency::fromDouble(-0.00005).raw(), -1);
    EXPECT_EQ(Currency::fromDouble(1234.56).toDouble(), 1234.56);
    // The integer is above the 32-bit range before scaling, so both the argument and the
    // multiplication by 10000 need 64 bits.
    EXPECT_EQ(Currency::fromInteger(5000000000LL).raw(), 50000000000000LL);
}

TEST(Currency, ProductsAndQuotientsRoundToFourDecimals)
{
    EXPECT_EQ(c("10,00") * 0.333, c("3,33"));
    EXPECT_EQ(c("1,99") * 3.0, c("5,97"));
    EXPECT_EQ(c("0,3333") * 0.5, c("0,1666"));   // 0,16665 -> even
    EXPECT_EQ(c("0,3335") * 0.5, c("0,1668"));   // 0,16675 -> even
    EXPECT_EQ(c("2,5") * c("1,5"), c("3,75"));
    EXPECT_EQ(c("-2,5") * c("1,5"), c("-3,75"));
    // The raw factors are 1234567891234 and 10000000. Their product is about 1.23e19, above the
    // 64-bit limit of about 9.22e18, although the final result fits; the intermediate therefore
    // needs a wider form.
    EXPECT_EQ(c("123456789,1234") * c("1000"), c("123456789123,4"));
    EXPECT_EQ(c("10") / c("3"), c("3,3333"));
    EXPECT_EQ(c("20") / c("3"), c("6,6667"));
    EXPECT_EQ(c("-20") / c("3"), c("-6,6667"));
    EXPECT_EQ(c("20") / -3.0, c("-6,6667"));
    EXPECT_EQ(c("1") / 0.001, c("1000"));
    // A result too small for four decimals becomes zero, while one too large raises an error.
    EXPECT_EQ(c("5") * 1e-30, Currency(0));
    EXPECT_THROW(c("1") / Currency(0), ArgumentError);
    EXPECT_THROW(c("1") / 0.0, ArgumentError);
    EXPECT_THROW(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1), ArgumentError);
    // The largest value is about 922 trillion, so 9e14 fits but a hundred times that does not, and
    // must throw rather than wrap round.
    EXPECT_THROW(c("900000000000000") * c("100"), ArgumentError);
    EXPECT_THROW(c("1") * 1e30, ArgumentError);
    EXPECT_THROW(Currency::fromDouble(std::nan("")), ArgumentError);
}

// A price times a quantity and a rate on a base, rounded once from the exact value: never through
// a four-decimal step first (double rounding) nor a binary double.
TEST(Currency, ProductAndPercentageRoundedOnce)
{
    struct Case { const char* a; const char* b; int decimals; const char* product; };
    const Case products[] = {
        {"0,750", "2,70", 2, "2,02"},   // exactly 2,025: the even neighbour (a double gives 2,0250000000000004)
        {"0,101", "25,00", 2, "2,52"},  // exactly 2,525
        {"0,75", "1,10", 2, "0,82"},    // exactly 0,825
        {"0,75", "4,70", 2, "3,52"},    // exactly 3,525
        {"0,75", "5,90", 2, "4,42"},    // exactly 4,425
        {"0,75", "7,90", 2, "5,92"},    // exactly 5,925
        {"2,5", "1,01", 2, "2,52"},
        {"1,0001", "2,0248", 2, "2,03"}, // 2,02500248: above half, though its four decimals read 2,0250
        {"-0,750", "2,70", 2, "-2,02"},
        {"0,125", "100,00", 2, "12,50"},
        {"3", "0,3333", 4, "0,9999"},
    };
    for (const auto& k : products) {
        SCOPED_TRACE(std::string(k.a) + " x " + k.b);
        EXPECT_EQ(tolv::core::produtoArredondado(c(k.a), c(k.b), k.decimals), c(k.product));
    }
    struct Rate { const char* base; const char* rate; const char* value; };
    // The rate is in percent. For 2,2999 at 5 the exact value is 0,114995, below the half, so
    // 0,11. Rounding to four decimals first would give 0,1150, a tie that then goes to the even
    // 0,12.
    const Rate rates[] = {
        {"100,00", "18", "18,00"}, {"2,2999", "5", "0,11"},   // 0,114995
        {"29,00", "18", "5,22"},   {"12,50", "18", "2,25"},
        {"0,25", "18", "0,04"},    // exactly 0,045: even
        {"1,0001", "4,5", "0,05"}, // 0,0450045: above half
    };
    for (const auto& k : rates) {
        SCOPED_TRACE(std::string(k.rate) + " % of " + k.base);
        EXPECT_EQ(tolv::core::percentualArredondado(c(k.base), c(k.rate)), c(k.value));
    }
    // Five decimals are finer than the type can hold, so the request is refused instead of being
    // cut to four.
    EXPECT_THROW(tolv::core::produtoArredondado(c("1"), c("1"), 5), ArgumentError);
}

TEST(Currency, ParseTable)
{
    struct Case { const char* in; qint64 raw; };
    // With a comma present, dots are thousands separators. A single dot without a comma is the
    // decimal point, as in "1234.56", but several dots are thousands again. The sign may stand
    // before or after the currency sign, and the no-break space is skipped. Digits beyond the
    // fourth round half away from zero, so "0,00005" gives raw 1.
    const Case cases[] = {
        {"1.234,56", 12345600}, {"1234,56", 12345600}, {"1234.56", 12345600}, {"-1,5", -15000},
        {"R$ 1.234,56", 12345600}, {"-R$ 1,50", -15000}, {"R$ -1,50", -15000}, {" 7 ", 70000},
        {"1.234.567", 12345670000}, {",5", 5000}, {"0,00005", 1}, {"-0,00005", -1}, {"0,00004", 0},
        {"+3", 30000}, {"r$2", 20000}, {"1\u00a0234,00", 12340000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        EXPECT_EQ(c(k.in).raw(), k.raw);
    }
    for (const char* bad : {"", "abc", "1,2,3", "1,2.3", "R$", "--1", "1-", "12a", "-R$ -1", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(c(bad), ConversionError);
        // The value 9 is a marker: a failed tryParse must leave the caller's variable as it was.
        Currency out = Currency(9);
        EXPECT_FALSE(Currency::tryParse(QString::fromUtf8(bad), out));
        EXPECT_EQ(out, Currency(9));
    }
}

TEST(Currency, FormatTable)
{
    struct Case { const char* in; const char* money; const char* br2; const char* xml2; const char* xml4; };
    // Two-decimal columns round ties to even, so -1234,565 shows as -1.234,56. The minus is
    // decided after rounding: -0,001 loses it at two decimals and keeps it at four. A carry can
    // add a thousands group, as 999,999 shows.
    const Case cases[] = {
        {"1234,56", "R$ 1.234,56", "1.234,56", "1234.56", "1234.5600"},
        {"-1234,565", "-R$ 1.234,56", "-1.234,56", "-1234.56", "-1234.5650"},
        {"0", "R$ 0,00", "0,00", "0.00", "0.0000"},
        {"-0,001", "R$ 0,00", "0,00", "0.00", "-0.0010"},
        {"1234567,675", "R$ 1.234.567,68", "1.234.567,68", "1234567.68", "1234567.6750"},
        {"999,999", "R$ 1.000,00", "1.000,00", "1000.00", "999.9990"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        const Currency v = c(k.in);
        EXPECT_EQ(v.formatMoney(), QString::fromUtf8(k.money));
        EXPECT_EQ(v.formatBR(), QString::fromUtf8(k.br2));
        EXPECT_EQ(v.formatXml(), QString::fromUtf8(k.xml2));
        EXPECT_EQ(v.formatXml(4), QString::fromUtf8(k.xml4));
    }
    // 1234,5 is a tie at zero decimals and goes to the even 1234.
    EXPECT_EQ(c("1234,5").formatBR(0), QStringLiteral("1.234"));
    EXPECT_EQ(c("1234,5").formatBR(3), QStringLiteral("1.234,500"));
    // The lowest raw value has no positive counterpart in 64 bits, so a formatter that simply
    // negates it would overflow.
    EXPECT_EQ(Currency::fromRaw(INT64_MIN).formatXml(4), QStringLiteral("-922337203685477.5808"));
    EXPECT_THROW(c("1").formatBR(5), ArgumentError);
    // Round trip through the user text
    for (const char* t : {"0,01", "-123.456,78", "922.337.203.685.477,58"})
        EXPECT_EQ(c(t).formatBR(), QString::fromUtf8(t).remove(QLatin1Char('-')).prepend(t[0] == '-' ? "-" : ""));
}

} // namespace
