#pragma once
// Internal to the Firebird layer: exact decimal and date/time conversions between Qt values and
// the server's wire formats.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>

namespace tolv::db::detail {

// 10^n for 0 <= n <= 18.
qint64 pow10(int n);
// Moves a scaled integer from `from` decimals to `to` decimals, rounding half away from zero.
// Raises ConversionError on overflow.
qint64 rescale(qint64 value, int from, int to);
// Parses "-123.4567" (also "1e3" forms) into value × 10^scale, rounding half away from zero.
bool parseDecimal(const QString& text, int scale, qint64& out);
// Text of value × 10^-scale with exactly `scale` decimals and '.'.
QString formatDecimal(qint64 value, int scale);
// The shortest text that reads back as the same double ('.' as decimal point).
QString formatDouble(double value);
// value × 10^scale through its shortest decimal text, so 2.675 gives 268 at scale 2.
qint64 scaleDouble(double value, int scale);

// Firebird dates are days since 1858-11-17; times are 1/10000 s since midnight.
int toIscDate(const QDate& date);
QDate fromIscDate(int value);
unsigned toIscTime(const QTime& time);
QTime fromIscTime(unsigned value);

QDate parseDate(const QString& text);          // "yyyy-MM-dd", "dd/MM/yyyy", "dd.MM.yyyy"
QTime parseTime(const QString& text);          // "hh:mm:ss[.zzz]", "hh:mm"
QDateTime parseDateTime(const QString& text);  // a date, optionally followed by ' ' or 'T' and a time
// 'SIM'/'NAO', 'S'/'N', 'TRUE'/'FALSE', 'T'/'F', '1'/'0' (any case). False when not recognised.
bool parseBool(const QString& text, bool& out);

// Text form of a parameter value for a text column or blob.
QByteArray textOf(const QVariant& value);

} // namespace tolv::db::detail
