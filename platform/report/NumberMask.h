#pragma once
// Display masks of numbers in the reports' columns: a literal prefix, a digit pattern and a
// literal suffix ("#,##0.00", "R$ #,##0.00", "#0.00"). A ',' in the pattern asks for thousands
// separators, the digits after '.' are the decimals. The user's forms: decimal comma, '.' between
// thousands; a negative number takes its '-' in front of the prefix ("-R$ 5,00").
#include <QString>

namespace tolv::report {

struct NumberMask
{
    QString text; // the mask as given, written by core::formatMask
    QString prefix;
    QString suffix;
    int decimals = 0;
    bool thousands = false;
    bool valid = false; // false: the text held no digit pattern

    static NumberMask parse(const QString& mask);
    QString format(double value) const;
    // The same mask in a spreadsheet's number-format syntax (literal texts quoted).
    QString spreadsheetFormat() const;
};

// Shorthand: NumberMask::parse(mask).format(value); an empty or patternless mask gives the
// number with its shortest decimals.
QString formatNumberMask(double value, const QString& mask);

} // namespace tolv::report
