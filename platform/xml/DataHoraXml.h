#pragma once
// Reading date and time texts of XML messages and stored files.
#include <QDateTime>
#include <QString>

namespace tolv::xml {

// Reads a date with an optional time. AFormato gives the order of year, month and day by the
// position of its first Y, M and D letters ("YYYY/MM/DD", "DD/MM/YYYY", "MM/DD/YYYY"); without
// them the order is year/month/day.
//  - upper-cased, trimmed, "Z" removed; empty or "0" gives a null value;
//  - the date is what stands before "T" (or the first blank), at most 10 characters, "-" read
//    as "/"; YYYYMM gives that month's first day, MM/YYYY and YYYY/MM the first day too,
//    YYYYMMDD is year, month and day;
//  - the time follows "T" or the blank, up to "-", "+" or a blank; fractions of a second are
//    dropped and a UTC offset is ignored (the local time written is the time returned);
//  - a date of the year 0000 gives a null value.
// A date or time that cannot be read raises tolv::core::ConversionError.
QDateTime DecodificarDataHora(const QString& ATexto, const QString& AFormato = QString());
// The same reading as date and clock time apart, before any time zone is applied; false for a
// null value.
bool DecodificarPartesDataHora(const QString& ATexto, const QString& AFormato, QDate& AData, QTime& AHora);

} // namespace tolv::xml
