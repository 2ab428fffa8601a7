/*
 * These tables pin the Brazilian text forms of dates, times and numbers: day first, comma for
 * decimals, dot for thousands. Formatting and parsing are tested as counterparts. The parse
 * functions throw ConversionError, while the try forms return an empty optional. Number formatting
 * here rounds half away from zero, unlike the half-to-even rule of the money type, so the two must
 * not be swapped.
 */
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"

#include <gtest/gtest.h>

using namespace tolv::core;

namespace {

TEST(Formats, DatesAndTimesRoundTrip)
{
    const QDateTime dt(QDate(2024, 2, 9), QTime(7, 5, 3));
    EXPECT_EQ(formatDate(dt.date()), QStringLiteral("09/02/2024"));
    EXPECT_EQ(formatTime(dt.time()), QStringLiteral("07:05:03"));
    EXPECT_EQ(formatDateTime(dt), QStringLiteral("09/02/2024 07:05:03"));
    EXPECT_EQ(parseDateTime(formatDateTime(dt)), dt);
    // An invalid date formats as empty text instead of raising an error.
    EXPECT_EQ(formatDate(QDate()), QString());
}

TEST(Formats, ParseTable)
{
    // Day and month may have one digit, but the year needs four: "1/1/24" is refused below, which
    // avoids guessing a century.
    EXPECT_EQ(parseDate(QStringLiteral("1/2/2024")), QDate(2024, 2, 1));
    EXPECT_EQ(parseDate(QStringLiteral(" 29/02/2024 ")), QDate(2024, 2, 29));
    EXPECT_EQ(parseTime(QStringLiteral("9:05")), QTime(9, 5, 0));
    EXPECT_EQ(parseTime(QStringLiteral("23:59:59")), QTime(23, 59, 59));
    // A date alone is accepted as midnight, and missing seconds count as zero.
    EXPECT_EQ(parseDateTime(QStringLiteral("31/12/2024")), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    EXPECT_EQ(parseDateTime(QStringLiteral("31/12/2024 10:11")), QDateTime(QDate(2024, 12, 31), QTime(10, 11)));
    for (const char* bad : {"", "29/02/2023", "2024-01-01", "01/13/2024", "1/1/24", "01/01/2024x", "a/b/c"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseDate(QString::fromUtf8(bad)), ConversionError);
    }
    for (const char* bad : {"24:00:00", "12:60", "12", "12:00:00:00", "1a:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(tryParseTime(QString::fromUtf8(bad)).has_value());
    }
    // A valid date does not rescue a bad time; the whole text is refused instead of falling back
    // to midnight.
    EXPECT_FALSE(tryParseDateTime(QStringLiteral("31/12/2024 25:00")).has_value());
}

TEST(Formats, NumberFormatTable)
{
    struct Case { double v; int dec; const char* out; };
    // Ties are judged on the shortest decimal text of the double and go away from zero: 1.005
    // gives 1,01 although its binary value lies a little below the half. A value that rounds to
    // zero drops its minus, and 1e20 must print all its digits, which is past the 64-bit integer
    // range.
    const Case cases[] = {
        {1234.5, 2, "1.234,50"}, {0, 2, "0,00"}, {-1234567.891, 2, "-1.234.567,89"}, {2.675, 2, "2,68"},
        {1.005, 2, "1,01"},      {0.004, 2, "0,00"}, {-0.004, 2, "0,00"}, {999.995, 2, "1.000,00"},
        {12.5, 0, "13"},         {0.000123, 4, "0,0001"}, {1e20, 0, "100.000.000.000.000.000.000"},
        {123.456, 3, "123,456"}, {100, 2, "100,00"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.v);
        EXPECT_EQ(formatNumber(k.v, k.dec), QString::fromUtf8(k.out));
    }
}

TEST(Formats, MaskTable)
{
    struct Case { const char* mask; double v; const char* out; };
    // In a mask the comma asks for thousands grouping and the dot marks the decimals; the output
    // swaps them to Brazilian usage. Semicolons separate the sections for positive, negative and
    // zero values. A negative section supplies its own sign, so -1.5 with "(0.00)" prints no
    // minus.
    const Case cases[] = {
        {"###,###,###,##0.0000", 1234.5, "1.234,5000"},
        {",0", 1234, "1.234"},
        {",0", 1234567.6, "1.234.568"},
        {"R$ ,0.00;R$ -,0.00", -2.5, "R$ -2,50"},
        {"R$ ,0.00;R$ -,0.00", 1500, "R$ 1.500,00"},
        {"R$ ,0.00", -2.5, "-R$ 2,50"},           // one section: the sign before the literals
        {"#0.00", 0, "0,00"},
        {"", 1234.5, "1.234,50"},                 // empty mask: ",0.00"
        {",0.00", 2.675, "2,68"},                 // half away from zero on the shortest text
        {",0.00", -0.001, "0,00"},                // no "-0"
        {"0", 2.5, "3"},
        {"0.###", 2.5, "2,5"},                    // '#' decimals only when not zero
        {"0.0##", 2, "2,0"},
        {"#.##", 0.5, ",5"},                      // no integer '0': a zero integer part is dropped
        {"000000", 42, "000042"},
        {"00-00", 1234, "12-34"},                 // a literal between digits stays where it stands
        {"0' un'", 3, "3 un"},                    // quoted text copied
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00)", -1.5, "(1,50)"},
        {",0.0000", 1e9, "1.000.000.000,0000"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.mask) + " " + std::to_string(k.v));
        EXPECT_EQ(formatMask(k.v, QString::fromUtf8(k.mask)), QString::fromUtf8(k.out));
    }
}

TEST(Formats, AmountParseTable)
{
    struct Case { const char* in; double v; };
    // Dots are dropped as thousands separators and the comma marks the decimals. Unlike
    // Currency::parse, this parser takes no currency sign, and it also refuses the exponent and
    // "inf" forms that a general number parser would accept.
    const Case cases[] = {{"1.234,56", 1234.56}, {"1234,56", 1234.56}, {"-0,5", -0.5}, {"12", 12},
                          {" 7,25 ", 7.25},     {"1.000.000", 1e6},   {"+3,1", 3.1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        EXPECT_DOUBLE_EQ(parseAmount(QString::fromUtf8(k.in)), k.v);
    }
    for (const char* bad : {"", "abc", "1,2,3", "1,2.3", "-", "1e5", "inf", "1-2", "R$ 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseAmount(QString::fromUtf8(bad)), ConversionError);
    }
}

} // namespace
