/*
 * Converts dates, times and numbers to and from the texts the user sees, with separators fixed in
 * the code rather than taken from a locale. Date and time reading goes through readFields, which
 * checks the digits, and then through QDate or QTime, which check the calendar and the clock. The
 * tryParse functions return nullopt on bad text, and their parse counterparts turn that into a
 * ConversionError. Both number writers, formatNumber and formatMask, take their digits from
 * roundDigits, so they round alike. The functions keep no state between calls.
 */
#include "platform/core/Formats.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tolv::core {

namespace {

// Splits text on sep into numeric fields of 1..maxDigits[i] digits each; false when malformed.
bool readFields(const QString& text, QChar sep, int count, const int* maxDigits, int* out, int minCount)
{
    // split keeps empty parts, so "1//2024" still yields three parts and is refused below at the
    // empty one.
    const QStringList parts = text.split(sep);
    if (parts.size() < minCount || parts.size() > count)
        return false;
    // Fields left out of the text stay zero: "9:05" has two parts and out becomes 9, 5, 0.
    for (int i = 0; i < count; ++i)
        out[i] = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // The length limit also keeps v from overflowing: the callers' tables allow four digits at
        // most.
        if (p.isEmpty() || p.size() > maxDigits[i])
            return false;
        int v = 0;
        for (QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        out[i] = v;
    }
    return true;
}

// Takes the fields as day, month, year. QDate refuses days the calendar lacks, so "31/02/2024"
// gives nullopt. A blank is not a digit, so callers trim the text first.
std::optional<QDate> dateFromText(const QString& text)
{
    static const int maxDigits[] = {2, 2, 4};
    int f[3];
    if (!readFields(text, QLatin1Char('/'), 3, maxDigits, f, 3))
        return std::nullopt;
    // readFields sets only an upper limit of four digits, so "1/2/24" passes it and is refused
    // here. The text has exactly three parts by now, so whatever follows the second '/' is the
    // year.
    if (text.section(QLatin1Char('/'), 2).size() != 4)
        return std::nullopt;
    const QDate d(f[2], f[1], f[0]);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The minimum of two fields makes the seconds optional. QTime refuses values off the clock, so
// "24:00" gives nullopt.
std::optional<QTime> timeFromText(const QString& text)
{
    static const int maxDigits[] = {2, 2, 2};
    int f[3];
    if (!readFields(text, QLatin1Char(':'), 3, maxDigits, f, 2))
        return std::nullopt;
    const QTime t(f[0], f[1], f[2]);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

QString formatDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatTime(const QTime& time)
{
    if (!time.isValid())
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    return formatDate(dateTime.date()) + QLatin1Char(' ') + formatTime(dateTime.time());
}

std::optional<QDate> tryParseDate(const QString& text)
{
    return dateFromText(text.trimmed());
}

std::optional<QTime> tryParseTime(const QString& text)
{
    return timeFromText(text.trimmed());
}

std::optional<QDateTime> tryParseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // The first blank parts date from time. More blanks after it are trimmed off the time, so they
    // do no harm. A tab is no split point: the whole text is then tried as a date and refused.
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    if (space < 0) {
        const auto d = dateFromText(t);
        if (!d)
            return std::nullopt;
        return QDateTime(*d, QTime(0, 0));
    }
    const auto d = dateFromText(t.left(space));
    const auto tm = timeFromText(t.mid(space + 1).trimmed());
    if (!d || !tm)
        return std::nullopt;
    return QDateTime(*d, *tm);
}

// The message quotes the text as it came in, before trimming.
QDate parseDate(const QString& text)
{
    if (auto d = tryParseDate(text))
        return *d;
    throw ConversionError(QStringLiteral("\"%1\" não é uma data válida (dd/mm/aaaa).").arg(text));
}

QTime parseTime(const QString& text)
{
    if (auto t = tryParseTime(text))
        return *t;
    throw ConversionError(QStringLiteral("\"%1\" não é uma hora válida (hh:mm:ss).").arg(text));
}

QDateTime parseDateTime(const QString& text)
{
    if (auto dt = tryParseDateTime(text))
        return *dt;
    throw ConversionError(QStringLiteral("\"%1\" não é uma data e hora válida (dd/mm/aaaa hh:mm:ss).").arg(text));
}

namespace {

// A finite value rounded to `decimals` (0..15) places: its sign and its integer and fraction digits
// (the integer part without leading zeros, at least one digit). Rounds half away from zero on the
// shortest decimal text of the value (2.675 -> 2.68).
struct RoundedDigits
{
    bool negative = false;
    std::string intPart, fracPart;
};

// Needs a finite value, since the text of NaN or an infinity has no exponent to read; both
// callers' paths filter those out first. Trace of 2.675 to 2 decimals: digits "2675", intDigits 1,
// keep 3; the '5' at index 3 rounds "267" up to "268", which splits into "2" and "68".
RoundedDigits roundDigits(double value, int decimals)
{
    // Shortest decimal text of the value, as digits and the position of the decimal point.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    RoundedDigits out;
    std::string digits;
    std::size_t i = 0;
    if (sci[i] == '-') {
        out.negative = true;
        ++i;
    }
    for (; i < sci.size() && sci[i] != 'e'; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    int exp10 = 0;
    {
        // to_chars writes the exponent as in "1.5e+03", but from_chars accepts no leading '+'.
        const char* first = sci.data() + i + 1;
        if (*first == '+')
            ++first;
        std::from_chars(first, sci.data() + sci.size(), exp10);
    }
    // value = 0.d1d2d3... * 10^(exp10 + 1); intDigits = digits before the decimal point.
    int intDigits = exp10 + 1;
    // Pad so that there are at least `decimals` fraction digits and at least one integer digit.
    if (intDigits <= 0) {
        // 0.05 to one decimal: digits "5", exp10 -2, intDigits -1, so two zeros go in front. The
        // cut of "005" at keep = 2 then rounds up to "01", that is 0.1.
        digits.insert(0, std::size_t(1 - intDigits), '0');
        intDigits = 1;
    }
    const std::size_t keep = std::size_t(intDigits + decimals);
    if (digits.size() < keep)
        digits.append(keep - digits.size(), '0');
    if (digits.size() > keep) {
        const bool up = digits[keep] >= '5'; // half away from zero
        digits.resize(keep);
        if (up) {
            // The carry turns trailing nines into zeros and adds one to the digit before them. If
            // all are nines, the number grows by a digit: 9.99 to one decimal keeps "99", which
            // becomes "00" and then "100", with intDigits 2, hence "10" and "0".
            int k = int(keep) - 1;
            while (k >= 0 && digits[std::size_t(k)] == '9') {
                digits[std::size_t(k)] = '0';
                --k;
            }
            if (k < 0) {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            } else {
                ++digits[std::size_t(k)];
            }
        }
    }
    // Drop leading zeros of the integer part (keep one).
    std::size_t lead = 0;
    while (int(lead) < intDigits - 1 && digits[lead] == '0')
        ++lead;
    out.intPart = digits.substr(lead, std::size_t(intDigits) - lead);
    out.fracPart = digits.substr(std::size_t(intDigits));
    if (digits.find_first_not_of('0') == std::string::npos)
        out.negative = false; // no "-0"
    return out;
}

} // namespace

QString formatNumber(double value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        throw ArgumentError(QStringLiteral("Número de casas decimais inválido: %1.").arg(decimals));
    if (!std::isfinite(value))
        return {};
    const RoundedDigits r = roundDigits(value, decimals);
    QString out;
    if (r.negative)
        out += QLatin1Char('-');
    const int n = int(r.intPart.size());
    for (int k = 0; k < n; ++k) {
        // n - k is the number of digits still to write, so a dot falls before each full group of
        // three: for "1234" at k = 1.
        if (k > 0 && (n - k) % 3 == 0)
            out += QLatin1Char('.');
        out += QLatin1Char(r.intPart[std::size_t(k)]);
    }
    if (decimals > 0) {
        out += QLatin1Char(',');
        out += QString::fromLatin1(r.fracPart.data(), qsizetype(r.fracPart.size()));
    }
    return out;
}

namespace {

// One section of a number mask, read into its parts.
struct MaskToken
{
    // Digit comes from a '0' in the mask, Optional from a '#'.
    enum Kind { Digit, Optional, Literal } kind;
    QString text; // literal text
};

struct MaskSection
{
    std::vector<MaskToken> integer;  // before the decimal point
    std::vector<MaskToken> fraction; // after it
    // Also steers the reading: once true, readSection puts tokens into fraction and ignores
    // further points and commas.
    bool hasPoint = false;
    bool grouping = false;
};

// The sections of a mask split on ';' outside quotes.
QStringList maskSections(const QString& mask)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        // Quotes stay in the section's text because readSection needs them to tell literals from
        // placeholders. An unclosed quote takes in the rest of the mask, ';' included.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Added even when empty, so formatMask can count on sections[0].
    out << current;
    return out;
}

// Turns a section into tokens, joining neighbouring literals into one. "R$ ,0.00" gives the
// literal "R$ " and one Digit before the point, two Digits after it, and grouping on.
MaskSection readSection(const QString& text)
{
    MaskSection s;
    auto add = [&s](MaskToken t) {
        auto& list = s.hasPoint ? s.fraction : s.integer;
        if (t.kind == MaskToken::Literal && !list.empty() && list.back().kind == MaskToken::Literal)
            list.back().text += t.text;
        else
            list.push_back(std::move(t));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('0')) {
            add({MaskToken::Digit, {}});
        } else if (c == QLatin1Char('#')) {
            add({MaskToken::Optional, {}});
        } else if (c == QLatin1Char('.') && !s.hasPoint) {
            s.hasPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!s.hasPoint)
                s.grouping = true;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            add({MaskToken::Literal, text.mid(i + 1, end - i - 1)});
            // Lands on the closing quote, which the loop's ++i steps over. Without a closing quote
            // it ends the loop.
            i = end;
        } else if (c != QLatin1Char('.')) {
            add({MaskToken::Literal, QString(c)});
        }
    }
    return s;
}

bool isPlaceholder(const MaskToken& t)
{
    return t.kind != MaskToken::Literal;
}

// Rounds first, then fills the integer placeholders from the right and the fraction from the left.
// With "00-00", 12345 becomes "123-45": the right-hand placeholders take 5, 4 and 3, and the
// leftmost takes both 2 and 1. A section made for negative numbers gets the magnitude with
// writeSign false, as its own literals show the sign.
QString applySection(const MaskSection& s, double magnitude, bool writeSign)
{
    // requiredDecimals ends up as the position of the last '0' after the point. "0.0#" gives
    // decimals 2 and requiredDecimals 1, so 1.5 is written "1,5" and 1.55 "1,55".
    int decimals = 0, requiredDecimals = 0;
    for (const MaskToken& t : s.fraction)
        if (isPlaceholder(t)) {
            ++decimals;
            if (t.kind == MaskToken::Digit)
                requiredDecimals = decimals;
        }
    // Placeholders past the fifteenth write nothing, as the fraction has no digits left for them.
    const RoundedDigits r = roundDigits(magnitude, std::min(decimals, 15));
    // Decided after rounding: -0.001 under ",0.00" rounds to zero and gets no '-'.
    writeSign = writeSign && r.negative;

    // Integer digits: at least as many as the placeholders from the first '0' on.
    int minInt = 0;
    bool seenZero = false;
    for (const MaskToken& t : s.integer) {
        if (t.kind == MaskToken::Digit)
            seenZero = true;
        if (seenZero && isPlaceholder(t))
            ++minInt;
    }
    QString digits = QString::fromLatin1(r.intPart.data(), qsizetype(r.intPart.size()));
    // Without a '0' before the point, a zero integer part is not written: 0.5 under "#.00" gives
    // ",50".
    if (digits == QLatin1String("0") && minInt == 0)
        digits.clear();
    while (digits.size() < minInt)
        digits.prepend(QLatin1Char('0'));

    // The integer part, right to left: one digit per placeholder, every digit left over at the
    // leftmost one, literals where they stand.
    std::vector<MaskToken> integer = s.integer;
    if (std::none_of(integer.begin(), integer.end(), isPlaceholder)) {
        // No integer placeholder: the digits stand just before the point.
        integer.push_back({MaskToken::Optional, {}});
    }
    // The search ends inside the vector, because the step above guarantees at least one
    // placeholder.
    qsizetype leftmost = 0;
    while (!isPlaceholder(integer[std::size_t(leftmost)]))
        ++leftmost;
    QString intText;
    qsizetype remaining = digits.size();
    int written = 0;
    // Moves the last unwritten digit to the front of intText. Grouping counts written digits only,
    // so literals between them do not shift the dots.
    auto putDigit = [&]() {
        if (s.grouping && written > 0 && written % 3 == 0)
            intText.prepend(QLatin1Char('.'));
        intText.prepend(digits[--remaining]);
        ++written;
    };
    for (qsizetype k = qsizetype(integer.size()) - 1; k >= 0; --k) {
        const MaskToken& t = integer[std::size_t(k)];
        if (!isPlaceholder(t)) {
            intText.prepend(t.text);
        } else if (k == leftmost) {
            while (remaining > 0)
                putDigit();
        } else if (remaining > 0) {
            putDigit();
        }
    }

    // The fraction: trailing zeros beyond the required places dropped.
    QString frac = QString::fromLatin1(r.fracPart.data(), qsizetype(r.fracPart.size()));
    while (frac.size() > requiredDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString fracText;
    qsizetype used = 0;
    for (const MaskToken& t : s.fraction) {
        if (!isPlaceholder(t))
            fracText += t.text;
        else if (used < frac.size())
            fracText += frac[used++];
    }
    // A negative number of a one-section mask takes its '-' in front of everything, literals too.
    const QString sign = writeSign ? QStringLiteral("-") : QString();
    if (frac.isEmpty()) {
        // No decimals written: no point either, literals after it kept.
        return sign + intText + fracText;
    }
    return sign + intText + QLatin1Char(',') + fracText;
}

} // namespace

QString formatMask(double value, const QString& mask)
{
    if (!std::isfinite(value))
        return {};
    const QStringList sections = maskSections(mask.isEmpty() ? QStringLiteral(",0.00") : mask);
    // An empty section counts as absent: under "0.00;;-" a negative number uses the first section
    // and takes a '-' in front.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return applySection(readSection(sections[1]), -value, false);
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return applySection(readSection(sections[2]), 0, false);
    return applySection(readSection(sections[0]), value, true);
}

// Rewrites the text into the form from_chars reads: "-1.234,56" becomes "-1234.56". Dots before
// the comma are dropped wherever they stand, so "1.5" reads as 15; a dot after the comma is
// refused.
std::optional<double> tryParseAmount(const QString& text)
{
    const QString t = text.trimmed();
    std::string s;
    s.reserve(std::size_t(t.size()));
    bool comma = false;
    bool digit = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            s += char(c.unicode());
            digit = true;
        } else if (c == QLatin1Char('.')) {
            if (comma)
                return std::nullopt;
        } else if (c == QLatin1Char(',')) {
            if (comma)
                return std::nullopt;
            comma = true;
            s += '.';
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
            // A '+' is accepted but not copied, because from_chars would refuse it.
            if (c == QLatin1Char('-'))
                s += '-';
        } else {
            return std::nullopt;
        }
    }
    // Refuses a text of signs and separators alone, such as "-" or ",".
    if (!digit)
        return std::nullopt;
    double v = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // An amount too large for a double sets ec, and so also gives nullopt.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

double parseAmount(const QString& text)
{
    if (auto v = tryParseAmount(text))
        return *v;
    throw ConversionError(QStringLiteral("\"%1\" não é um número válido.").arg(text));
}

} // namespace tolv::core
