#pragma once
// Date formulas a user may type in place of a date: "DAY-1" (yesterday), "MONTH" (the first of this
// month), "RHOUR+2" (two hours from now), "NOW", ... or a plain date "dd/mm/yyyy". The keywords come
// from the text table (TEstSearchDialogIntl).
#include <QDateTime>
#include <QString>

namespace tolv::masterdata {

// Reads the formula against the given moment. False when the text is no formula and no date.
bool TryStrToDateFormula(const QString& text, QDateTime& value, const QDateTime& now);
// The same against the current local time.
bool TryStrToDateFormula(const QString& text, QDateTime& value);

// Raise EEstSearchDialogException "Forma de data/hora é inválida" when the text does not read.
QDateTime StrToDateFormula(const QString& text, const QDateTime& now);
QDateTime StrToDateFormula(const QString& text);

} // namespace tolv::masterdata
