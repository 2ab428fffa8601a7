#pragma once
// Telephone numbers as printed on the fiscal documents.
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// By the number of digits (a trunk "0" before the area code is dropped first): 10 "(00) 0000-0000",
// 11 "(00) 00000-0000", 8 "0000-0000", 9 "00000-0000"; the service numbers 0300, 0500, 0800 and
// 0900 with 11 digits as "0800 000 0000". Any other input comes back trimmed and unchanged.
QString FormatarFone(QStringView fone);

} // namespace tolv::toolkit
