/*
 * Converts between Firebird's raw column values and Qt values or text. Decimals are 64-bit
 * integers holding the value times a power of ten, dates are day counts, and times count tenths of
 * a millisecond. Numbers out of range raise ConversionError, while malformed text is reported by a
 * false result or an invalid date or time. parseDecimal and scaleDouble call each other: exponent
 * text becomes a double, which is printed without an exponent and parsed again digit by digit.
 */
#include "platform/db/ValueConvert.h"

#include "platform/core/Errors.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tolv::db::detail {

namespace {

[[noreturn]] void overflow()
{
    throw core::ConversionError(QStringLiteral("Valor numérico fora da faixa"));
}

// a * b with overflow check.
qint64 mulChecked(qint64 a, qint64 b)
{
    qint64 r;
    // Signed overflow is undefined in C++, so it has to be detected by the builtin and not from
    // the result.
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

} // namespace

qint64 pow10(int n)
{
    static constexpr qint64 table[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
                                       100000000LL, 1000000000LL, 10000000000LL, 100000000000LL,
                                       1000000000000LL, 10000000000000LL, 100000000000000LL,
                                       1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                                       1000000000000000000LL};
    // 10^18 is the largest power of ten that fits in a qint64.
    if (n < 0 || n > 18)
        overflow();
    return table[n];
}

// Changes the number of decimals from `from` to `to`, rounding halves away from zero. For -12350
// from 4 to 2, div is 100, q is -123 and r is -50; 50 >= 50 holds, so the result is -124.
qint64 rescale(qint64 value, int from, int to)
{
    if (from == to)
        return value;
    if (to > from)
        return mulChecked(value, pow10(to - from));
    const int diff = from - to;
    if (diff > 18)
        return 0;
    const qint64 div = pow10(diff);
    qint64 q = value / div;
    const qint64 r = value % div;
    // |r| >= div/2 rounds away from zero; compare without overflow.
    const qint64 ar = r < 0 ? -r : r;
    if (ar >= div - ar)
        q += value < 0 ? -1 : 1;
    return q;
}

// Returns false for blank or malformed text and leaves out untouched; a number too large raises
// instead. Only '.' is accepted as the decimal separator.
bool parseDecimal(const QString& input, int scale, qint64& out)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        out = scaleDouble(d, scale);
        return true;
    }
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    // The magnitude is gathered in 128 bits so the most negative 64-bit value parses too.
    __int128 value = 0;
    // 2^63, the magnitude of the most negative value. Checking it after each digit also keeps the
    // 128-bit accumulator from overflowing.
    const __int128 limit = __int128(std::numeric_limits<qint64>::max()) + 1;
    int digits = 0;
    int decimals = -1; // -1 = no point seen
    int roundDigit = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (decimals >= 0)
                return false;
            decimals = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const int digit = c.unicode() - '0';
        ++digits;
        if (decimals >= 0) {
            // Past the scale only the first digit matters, for rounding: at scale 2, "1.235"
            // gathers 123 with round digit 5 and gives 124. Later digits are skipped but must
            // still be digits.
            if (decimals == scale) {
                if (roundDigit < 0)
                    roundDigit = digit;
                continue;
            }
            ++decimals;
        }
        value = value * 10 + digit;
        if (value > limit)
            overflow();
    }
    if (digits == 0)
        return false;
    const int have = decimals < 0 ? 0 : decimals;
    // Pads missing decimals with zeros: "1.5" at scale 4 goes from 15 to 15000.
    for (int k = have; k < scale; ++k) {
        value *= 10;
        if (value > limit)
            overflow();
    }
    // Rounding the magnitude before the sign is applied takes halves away from zero, as in
    // rescale.
    if (roundDigit >= 5)
        ++value;
    if (negative)
        value = -value;
    // The limit above let 2^63 through; it is valid only when negative.
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        overflow();
    out = qint64(value);
    return true;
}

QString formatDecimal(qint64 value, int scale)
{
    if (scale <= 0)
        return QString::number(value);
    const bool negative = value < 0;
    // Work on the unsigned magnitude so INT64_MIN formats too.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const quint64 div = quint64(pow10(scale));
    // Leading zeros of the fraction must be restored: -5 at scale 2 gives "05" and then "-0.05".
    // The sign is added last because a whole part of 0 cannot carry it.
    QString frac = QString::number(magnitude % div).rightJustified(scale, QLatin1Char('0'));
    QString result = QString::number(magnitude / div) + QLatin1Char('.') + frac;
    return negative ? QLatin1Char('-') + result : result;
}

QString formatDouble(double value)
{
    // The shortest text that reads back as the same double; it may use an exponent.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

qint64 scaleDouble(double value, int scale)
{
    if (!std::isfinite(value))
        overflow();
    qint64 out = 0;
    // Going through the shortest decimal text rounds the number as people write it: 1.005 at scale
    // 2 gives 101, whereas multiplying by 100 gives slightly less than 100.5.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!parseDecimal(text, scale, out))
        overflow();
    return out;
}

int toIscDate(const QDate& date)
{
    // Day 0 is 17 November 1858; 1 January 2000 has Julian day 2451545 and becomes 51544.
    return static_cast<int>(date.toJulianDay() - 2400001);
}

QDate fromIscDate(int value)
{
    return QDate::fromJulianDay(qint64(value) + 2400001);
}

unsigned toIscTime(const QTime& time)
{
    // One and a half seconds is 1500 ms, stored as 15000.
    return static_cast<unsigned>(time.msecsSinceStartOfDay()) * 10u;
}

QTime fromIscTime(unsigned value)
{
    // The division drops any fraction below a millisecond.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(value / 10u));
}

QDate parseDate(const QString& input)
{
    const QString text = input.trimmed();
    // Day comes before month in the formats with slashes or dots: "03/04/2024" is 3 April.
    for (const char* format : {"yyyy-MM-dd", "dd/MM/yyyy", "dd.MM.yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

QTime parseTime(const QString& input)
{
    const QString text = input.trimmed();
    for (const char* format : {"hh:mm:ss", "hh:mm:ss.zzz", "hh:mm", "h:mm:ss", "h:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    // More than three decimals of a second ("12:00:00.1234"): keep the milliseconds.
    const int dot = text.indexOf(QLatin1Char('.'));
    // Here the dot is at 8 and the text is cut to "12:00:00.123". The shortened text no longer
    // meets this condition, so the recursion goes one level deep.
    if (dot > 0 && text.size() - dot > 4)
        return parseTime(text.left(dot + 4));
    return {};
}

QDateTime parseDateTime(const QString& input)
{
    const QString text = input.trimmed();
    int sep = text.indexOf(QLatin1Char('T'));
    if (sep < 0)
        sep = text.indexOf(QLatin1Char(' '));
    // A date alone means midnight; once a separator is present, both halves must parse.
    if (sep < 0) {
        const QDate d = parseDate(text);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    const QDate d = parseDate(text.left(sep));
    const QTime t = parseTime(text.mid(sep + 1));
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

// The result tells whether the text was recognised, and out holds the value; unrecognised text
// leaves out unchanged.
bool parseBool(const QString& input, bool& out)
{
    const QString t = input.trimmed().toUpper();
    if (t == QLatin1String("SIM") || t == QLatin1String("S") || t == QLatin1String("TRUE")
        || t == QLatin1String("T") || t == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (t == QLatin1String("NAO") || t == QStringLiteral("NÃO") || t == QLatin1String("N")
        || t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

// Dates, times and booleans are written in forms that the parsers above read back. An invalid
// QVariant becomes empty text, so a caller that must tell null from empty has to check first.
QByteArray textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("SIM") : QByteArrayLiteral("NAO");
    case QMetaType::Double:
    case QMetaType::Float:
        return formatDouble(value.toDouble()).toUtf8();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss")).toUtf8();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime().toLocalTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            .toUtf8();
    }
    default:
        return value.toString().toUtf8();
    }
}

} // namespace tolv::db::detail
