#pragma once
// Readable QString and QVariant values in GoogleTest failure messages.
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QVariant& valor, std::ostream* os)
{
    if (valor.isNull())
        *os << "NULL";
    else
        *os << valor.typeName() << '(' << valor.toString().toStdString() << ')';
}
