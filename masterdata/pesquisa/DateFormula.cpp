/*
 * Turns a typed formula or plain date into a moment, counted from a "now" that the caller may
 * supply. TryStrToDateFormula strips the blanks, matches a keyword from the text table, reads the
 * rest as a signed count and lets evaluate do the arithmetic; "now" and plain dates are tried only
 * when no keyword matches. The StrToDateFormula pair wraps it and raises instead of returning
 * false.
 */
#include "masterdata/pesquisa/DateFormula.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "masterdata/pesquisa/EstSearchDialogTypes.h"
#include "platform/core/Formats.h"

#include <limits>

namespace tolv::masterdata {

namespace {

// The units with R count from the present moment or day; the others, apart from Second and Day,
// first go back to the start of their period.
enum class Unit {
    RSecond, RMinute, RHour, RDay, RWeek, RMonth, RQuarter, RYear,
    Second, Minute, Hour, Day, Week, Month, Quarter, HalfYear, Year
};

QDateTime midnight(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

// date + months, or an invalid date when the count is beyond what a date can hold.
QDate addMonths(const QDate& date, qint64 months)
{
    // The count arrives as 64 bits because the caller multiplies it: 12 * 2147483647 years is
    // 25769803764 months, which a cast to int would turn into a wrong but valid date.
    if (months > std::numeric_limits<int>::max() || months < std::numeric_limits<int>::min())
        return QDate();
    return date.addMonths(int(months));
}

// Seconds, minutes and hours keep a time of day, while units from the day up give midnight. An
// invalid date from addMonths or addDays passes through midnight and comes out as an invalid
// moment, which the caller tests.
QDateTime evaluate(Unit unit, qint64 n, const QDateTime& now)
{
    const QDate today = now.date();
    switch (unit) {
    case Unit::RSecond:
    case Unit::Second: return now.addSecs(n);
    case Unit::RMinute: return now.addSecs(n * 60);
    case Unit::RHour: return now.addSecs(n * 3600);
    case Unit::RDay:
    case Unit::Day: return midnight(today.addDays(n));
    case Unit::RWeek: return midnight(today.addDays(7 * n));
    // A day the target month lacks becomes its last day: 31 January plus one month is 28 or 29
    // February.
    case Unit::RMonth: return midnight(addMonths(today, n));
    case Unit::RQuarter: return midnight(addMonths(today, 3 * n));
    case Unit::RYear: return midnight(addMonths(today, 12 * n));
    case Unit::Minute: {
        const QTime t = now.time();
        return QDateTime(today, QTime(t.hour(), t.minute())).addSecs(n * 60);
    }
    case Unit::Hour: return QDateTime(today, QTime(now.time().hour(), 0)).addSecs(n * 3600);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this lands on a Monday: on a Wednesday
    // with n = 0 it adds 1 - 3 = -2 days.
    case Unit::Week: return midnight(today.addDays(1 - today.dayOfWeek() + 7 * n));
    case Unit::Month: return midnight(addMonths(QDate(today.year(), today.month(), 1), n));
    case Unit::Quarter: {
        // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
        // July. With n = -1 the result is then 1 April.
        const int first = (today.month() - 1) / 3 * 3 + 1;
        return midnight(addMonths(QDate(today.year(), first, 1), 3 * n));
    }
    case Unit::HalfYear: return midnight(addMonths(QDate(today.year(), 1, 1), 6 * n));
    case Unit::Year: return midnight(addMonths(QDate(today.year(), 1, 1), 12 * n));
    }
    return QDateTime();
}

} // namespace

// Blanks and letter case do not matter for keywords: "day - 1" is read as "DAY-1".
bool TryStrToDateFormula(const QString& text, QDateTime& value, const QDateTime& now)
{
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    QString formula;
    formula.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            formula += c;
    formula = formula.toUpper();

    // The relative keywords first: "RDAY" must not be read as something else, nor "DAY" win over it.
    const std::pair<const QString*, Unit> keywords[] = {
        {&t.DateTimeValueRSecond, Unit::RSecond}, {&t.DateTimeValueRMinute, Unit::RMinute},
        {&t.DateTimeValueRHour, Unit::RHour},     {&t.DateTimeValueRDay, Unit::RDay},
        {&t.DateTimeValueRWeek, Unit::RWeek},     {&t.DateTimeValueRMonth, Unit::RMonth},
        {&t.DateTimeValueRQuarter, Unit::RQuarter}, {&t.DateTimeValueRYear, Unit::RYear},
        {&t.DateTimeValueSecond, Unit::Second},   {&t.DateTimeValueMinute, Unit::Minute},
        {&t.DateTimeValueHour, Unit::Hour},       {&t.DateTimeValueDay, Unit::Day},
        {&t.DateTimeValueWeek, Unit::Week},       {&t.DateTimeValueMonth, Unit::Month},
        {&t.DateTimeValueQuarter, Unit::Quarter}, {&t.DateTimeValueHalfYear, Unit::HalfYear},
        {&t.DateTimeValueYear, Unit::Year},
    };
    for (const auto& [keyword, unit] : keywords) {
        const QString word = keyword->toUpper();
        // Every string starts with the empty one, so a blank entry in the text table would
        // otherwise match any input.
        if (word.isEmpty() || !formula.startsWith(word))
            continue;
        const QString rest = formula.mid(word.size());
        qint64 n = 0;
        if (!rest.isEmpty()) {
            bool ok = false;
            // Takes "-1", "+2" or "2"; a bare keyword keeps n = 0. The first keyword that matches
            // decides: if the rest is no whole number of int size, the text is refused and no
            // later keyword is tried.
            n = rest.toInt(&ok, 10);
            if (!ok)
                return false;
        }
        const QDateTime result = evaluate(unit, n, now);
        // value is assigned only after this test, so a count that leads out of the calendar does
        // not disturb it.
        if (!result.isValid())
            return false;
        value = result;
        return true;
    }

    // This keyword has to match whole and takes no count; "NOW+1" falls through to the date
    // parser.
    if (formula == t.DateTimeValueNow.toUpper()) {
        value = now;
        return true;
    }
    // Parses the text as typed, not the stripped and upper-cased copy.
    const std::optional<QDate> date = core::tryParseDate(text);
    if (!date)
        return false;
    value = midnight(*date);
    return value.isValid();
}

bool TryStrToDateFormula(const QString& text, QDateTime& value)
{
    return TryStrToDateFormula(text, value, QDateTime::currentDateTime());
}

QDateTime StrToDateFormula(const QString& text, const QDateTime& now)
{
    QDateTime value;
    if (!TryStrToDateFormula(text, value, now))
        throw EEstSearchDialogException(EstSearchDialogIntl().ErrorInvalidDateTimeFormula);
    return value;
}

QDateTime StrToDateFormula(const QString& text)
{
    return StrToDateFormula(text, QDateTime::currentDateTime());
}

} // namespace tolv::masterdata
