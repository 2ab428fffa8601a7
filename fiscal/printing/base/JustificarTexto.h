#pragma once
// Column justification of a receipt line: parts separated by "|" spread over a fixed number of
// characters.
#include <QString>

namespace tolv::fiscal {

// The text trimmed and cut to ALargura characters; its "|"-separated parts then fill exactly
// ALargura columns: the first at the left, the last at the right, the free columns divided as
// evenly as possible between the gaps (the surplus going to the rightmost gaps), the marks removed.
// A text without "|" is padded with blanks at the right.
QString JustificarTexto(const QString& ATexto, int ALargura);

} // namespace tolv::fiscal
