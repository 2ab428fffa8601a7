/*
 * Checks the parser that turns texts such as "DAY-1" or "10/02/2025" into a date and time,
 * measured from a clock the caller passes in. A table of valid texts goes through both the Try
 * form and the throwing form, which must agree. A list of invalid texts must make the first return
 * false and the second throw. With fixed clocks, the results do not depend on the day of the run.
 */
#include "masterdata/pesquisa/DateFormula.h"
#include "masterdata/pesquisa/EstSearchDialogTypes.h"

#include <gtest/gtest.h>

using namespace tolv::masterdata;

namespace {

// Wednesday, 13 August 2025, 14:35:27.500.
const QDateTime kAugust(QDate(2025, 8, 13), QTime(14, 35, 27, 500));

// Time parts left out default to zero, so at(2025, 8, 12) is midnight.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

TEST(DateFormula, ValuesAgainstAFixedClock)
{
    struct Case { QDateTime now; const char* text; QDateTime expected; };
    const QDateTime feb(QDate(2025, 2, 11), QTime(9, 0));
    const QDateTime jan31(QDate(2025, 1, 31), QTime(8, 0));
    // Without the R, MINUTE-5 first cuts 14:35:27.500 to 14:35 and then gives 14:30. With it,
    // RHOUR-2 keeps minutes, seconds and milliseconds: 12:35:27.500. From RDAY upwards the date
    // moves from today but the time is still dropped, so RMONTH1 gives 13 September at midnight.
    const Case cases[] = {
        {kAugust, "DAY-1", at(2025, 8, 12)},
        {kAugust, "DAY - 1", at(2025, 8, 12)},
        {kAugust, "day-1", at(2025, 8, 12)},
        {kAugust, "DAY", at(2025, 8, 13)},
        {kAugust, "DAY+2", at(2025, 8, 15)},
        {kAugust, "RDAY+7", at(2025, 8, 20)},
        {kAugust, "RSECOND30", kAugust.addSecs(30)},
        {kAugust, "SECOND30", kAugust.addSecs(30)},
        {kAugust, "RMINUTE-10", kAugust.addSecs(-600)},
        {kAugust, "RHOUR-2", at(2025, 8, 13, 12, 35, 27, 500)},
        {kAugust, "MINUTE", at(2025, 8, 13, 14, 35)},
        {kAugust, "MINUTE-5", at(2025, 8, 13, 14, 30)},
        {kAugust, "HOUR+1", at(2025, 8, 13, 15)},
        {kAugust, "WEEK", at(2025, 8, 11)},          // Monday of this week
        {kAugust, "WEEK-1", at(2025, 8, 4)},
        {kAugust, "RWEEK1", at(2025, 8, 20)},
        {kAugust, "MONTH", at(2025, 8, 1)},
        {kAugust, "MONTH-1", at(2025, 7, 1)},
        {kAugust, "RMONTH1", at(2025, 9, 13)},
        {kAugust, "QUARTER0", at(2025, 7, 1)},
        {kAugust, "QUARTER1", at(2025, 10, 1)},
        {kAugust, "RQUARTER-1", at(2025, 5, 13)},
        {kAugust, "HALFYEAR1", at(2025, 7, 1)},
        {feb, "HALFYEAR1", at(2025, 7, 1)},
        {kAugust, "HALFYEAR", at(2025, 1, 1)},
        {kAugust, "YEAR-1", at(2024, 1, 1)},
        {kAugust, "RYEAR1", at(2026, 8, 13)},
        {jan31, "RMONTH1", at(2025, 2, 28)},         // the month's last day when the day is missing
        {feb, "DAY-1", at(2025, 2, 10)},
        {kAugust, "NOW", kAugust},
        {kAugust, " now ", kAugust},
        {kAugust, "10/02/2025", at(2025, 2, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QDateTime value;
        // The assertion ends the test on a failed parse, as value would hold no result to compare.
        ASSERT_TRUE(TryStrToDateFormula(QString::fromUtf8(c.text), value, c.now));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(StrToDateFormula(QString::fromUtf8(c.text), c.now), c.expected);
    }
}

TEST(DateFormula, InvalidTextsFail)
{
    // Among these are a fraction, a day 32, the wrong date separator and a count too large for 32
    // bits.
    for (const char* text : {"DAYS", "DAY-X", "DAY--1", "DAY1,5", "", "TOMORROW", "32/01/2025", "10-02-2025",
                             "YEAR99999999999", "NOW1"}) {
        SCOPED_TRACE(text);
        // Starts from a known value so that a write by the failing call would show.
        QDateTime value = kAugust;
        EXPECT_FALSE(TryStrToDateFormula(QString::fromUtf8(text), value, kAugust));
        EXPECT_EQ(value, kAugust); // untouched
        try {
            StrToDateFormula(QString::fromUtf8(text), kAugust);
            // Reached only when the call returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EEstSearchDialogException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Forma de data/hora é inválida"));
        }
    }
}

} // namespace
