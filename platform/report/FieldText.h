#pragma once
// A column's value as the reports write it: a date (or the date of a time stamp) as "dd/mm/yyyy",
// anything else as its text without surrounding blanks; NULL as an empty text.
#include <QString>

class QVariant;

namespace tolv::report {

QString fieldText(const QVariant& value);

} // namespace tolv::report
