// Exact decimal conversions used for NUMERIC/DECIMAL values and money.
#include "platform/core/Errors.h"
#include "platform/db/ValueConvert.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolv::db::detail;

// These conversions keep a decimal as a qint64 holding the value times ten to the power of its
// scale, so 1234.5678 at scale 4 is 12345678. The tests cover parsing, changing the scale,
// formatting, scaling a double, and the engine's date and time numbers. Malformed text makes
// parseDecimal return false, whereas a well-formed number that does not fit raises
// ConversionError.
TEST(ValueConvert, ParseDecimalScalesAndRoundsHalfAwayFromZero)
{
    struct Case { const char* text; int scale; bool ok; qint64 value; };
    const Case cases[] = {
        {"1234.5678", 4, true, 12345678},
        {"-0.00005", 4, true, -1},          // half away from zero
        {"0.00004", 4, true, 0},
        {"2.675", 2, true, 268},
        {"-2.665", 2, true, -267},
        {"12", 4, true, 120000},
        {" +7.5 ", 1, true, 75},
        {".5", 0, true, 1},
        {"1e3", 2, true, 100000},
        {"922337203685477.5807", 4, true, std::numeric_limits<qint64>::max()},
        {"-922337203685477.5808", 4, true, std::numeric_limits<qint64>::min()},
        {"1,5", 2, false, 0},               // the database layer reads '.' only
        {"abc", 2, false, 0},
        {"", 2, false, 0},
        {"1.2.3", 2, false, 0},
        {"-", 0, false, 0},
    };
    for (const Case& c : cases) {
        qint64 out = 0;
        EXPECT_EQ(parseDecimal(QString::fromLatin1(c.text), c.scale, out), c.ok) << c.text;
        // The output is compared only after a successful parse, so the value in a refused row
        // means nothing.
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
    qint64 out = 0;
    EXPECT_THROW(parseDecimal(QStringLiteral("99999999999999999999"), 0, out), tolv::core::ConversionError);
    EXPECT_THROW(parseDecimal(QStringLiteral("922337203685477.5808"), 4, out), tolv::core::ConversionError);
    // The digits kept at scale 4 equal the largest qint64; it is the final 5 that rounds up to
    // ...5808, one too many. The range must therefore be checked after rounding.
    EXPECT_THROW(parseDecimal(QStringLiteral("922337203685477.58075"), 4, out), tolv::core::ConversionError);
}

TEST(ValueConvert, RescaleAndFormat)
{
    // 123.45 gains two zeros on the way up. On the way down 12350 is 123.5 and becomes 124, while
    // 12349 stays below the half and gives 123; negatives mirror this.
    EXPECT_EQ(rescale(12345, 2, 4), 1234500);
    EXPECT_EQ(rescale(12345, 4, 2), 123);
    EXPECT_EQ(rescale(12350, 4, 2), 124);
    EXPECT_EQ(rescale(-12350, 4, 2), -124);
    EXPECT_EQ(rescale(-12349, 4, 2), -123);
    EXPECT_THROW(rescale(std::numeric_limits<qint64>::max() / 10, 0, 4), tolv::core::ConversionError);

    EXPECT_EQ(formatDecimal(12345678, 4), QStringLiteral("1234.5678"));
    EXPECT_EQ(formatDecimal(-5, 4), QStringLiteral("-0.0005"));
    EXPECT_EQ(formatDecimal(0, 2), QStringLiteral("0.00"));
    // The smallest qint64 has no positive counterpart, so formatting cannot simply negate it.
    EXPECT_EQ(formatDecimal(std::numeric_limits<qint64>::min(), 4), QStringLiteral("-922337203685477.5808"));
    // The double nearest to 2.675 lies slightly below it, yet the result must be 268 and not 267.
    EXPECT_EQ(scaleDouble(2.675, 2), 268);
    EXPECT_EQ(scaleDouble(0.1 + 0.2, 4), 3000);
}

TEST(ValueConvert, FirebirdDateAndTimeEpochs)
{
    EXPECT_EQ(toIscDate(QDate(1858, 11, 17)), 0);
    EXPECT_EQ(fromIscDate(toIscDate(QDate(2026, 1, 5))), QDate(2026, 1, 5));
    // Times count ten-thousandths of a second from midnight, so one second is 10000.
    EXPECT_EQ(toIscTime(QTime(0, 0, 1)), 10000u);
    EXPECT_EQ(fromIscTime(toIscTime(QTime(23, 59, 59, 999))), QTime(23, 59, 59, 999));
}
