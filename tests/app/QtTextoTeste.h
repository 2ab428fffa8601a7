#pragma once
// Texts and text lists in test failures as readable strings.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QStringList& lista, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < lista.size(); ++i)
        *os << (i ? ", \"" : "\"") << lista[i].toStdString() << '"';
    *os << '}';
}
