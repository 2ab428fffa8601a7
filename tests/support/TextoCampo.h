#pragma once
// A column's value as the tests compare it: Field::asString, except that the stock's exact
// quantities (NUMERIC of four places, the domain FQUANTIDADE) read as the shortest decimal that is
// their value ("10", "9.7", "0.456"), the text they had while kept in floating point.
#include "platform/db/Field.h"

#include <QString>

namespace tolv::test {

inline QString TextoDoCampo(const db::Field& ACampo)
{
    QString texto = ACampo.asString();
    if (ACampo.type() != db::FieldType::Numeric || ACampo.scale() != 4 || !texto.contains(QLatin1Char('.')))
        return texto;
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

} // namespace tolv::test
