#pragma once
// The texts the user reads and types: dates "dd/MM/yyyy", times "HH:mm:ss", date-times
// "dd/MM/yyyy HH:mm:ss" and numbers "#,##0.00" (decimal comma, '.' between thousands).
// Fixed formats, independent of the process locale. The fiscal XML has its own formats and never
// goes through these.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace tolv::core {

QString formatDate(const QDate& date);             // "31/12/2024"; empty for an invalid date
QString formatTime(const QTime& time);             // "23:59:58"; empty for an invalid time
QString formatDateTime(const QDateTime& dateTime); // "31/12/2024 23:59:58"; empty when invalid

// Reading accepts one or two digits for day, month, hour, minute and second, and a four-digit
// year ("1/2/2024", "9:05"); seconds may be left out; a date-time may be a date alone (midnight).
// Surrounding blanks are ignored. The parse* functions raise ConversionError.
std::optional<QDate> tryParseDate(const QString& text);
std::optional<QTime> tryParseTime(const QString& text);
std::optional<QDateTime> tryParseDateTime(const QString& text);
QDate parseDate(const QString& text);
QTime parseTime(const QString& text);
QDateTime parseDateTime(const QString& text);

// "#,##0.00" with the given number of decimals (0..15): 1234.5 -> "1.234,50". Rounds half away
// from zero on the shortest decimal text of the value (2.675 -> "2,68"). NaN and infinities give
// an empty text.
QString formatNumber(double value, int decimals = 2);

// A number written through a picture mask, with the decimal comma and the '.' between thousands
// whatever the locale. "0" is a digit always written, "#" a digit written only when significant,
// the first "." the decimal point, a "," before the point turns on thousands grouping; text in
// quotes and any other character are copied where they stand. Up to three sections separated by
// ";": positive, negative (written without its sign: "R$ ,0.00;R$ -,0.00"), zero; with one
// section a negative number takes its '-' in front of everything ("R$ ,0.00": -5 -> "-R$ 5,00"). Rounds half away
// from zero to the mask's decimals; decimals beyond the last "0" are written only when not zero.
// An empty mask is ",0.00"; NaN and infinities give an empty text.
// ",0.00": 1234.5 -> "1.234,50"; "#0.00": 0 -> "0,00"; ",0": 1234 -> "1.234".
QString formatMask(double value, const QString& mask);

// A typed amount: thousands dots are dropped and the comma is the decimal separator
// ("1.234,56" -> 1234.56, "-0,5" -> -0.5, "12" -> 12). Raises ConversionError on anything else.
std::optional<double> tryParseAmount(const QString& text);
double parseAmount(const QString& text);

} // namespace tolv::core
