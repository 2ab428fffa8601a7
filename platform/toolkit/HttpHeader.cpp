/*
 * Keeps header lines as plain strings, with IndiceDe locating the line that AddHeader replaces and
 * GetHeaderValue reads.
 */
#include "platform/toolkit/HttpHeader.h"

namespace tolv::toolkit {

qsizetype THttpHeader::IndiceDe(const QString& Name) const
{
    const QString nome = Name.trimmed();
    for (qsizetype i = 0; i < size(); ++i) {
        const QString& linha = at(i);
        const qsizetype doisPontos = linha.indexOf(QLatin1Char(':'));
        // A line without a colon, or starting with one, has no name and never matches.
        if (doisPontos > 0 && linha.left(doisPontos).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void THttpHeader::AddHeader(const QString& Name, const QString& Value)
{
    const QString linha = Name.trimmed() + QStringLiteral(": ") + Value;
    const qsizetype i = IndiceDe(Name);
    if (i >= 0)
        (*this)[i] = linha;
    else
        append(linha);
}

QString THttpHeader::GetHeaderValue(const QString& Name) const
{
    const qsizetype i = IndiceDe(Name);
    if (i < 0)
        return {};
    const QString& linha = at(i);
    // Cuts at the first colon only, so "Host: a:80" gives "a:80".
    return linha.mid(linha.indexOf(QLatin1Char(':')) + 1).trimmed();
}

} // namespace tolv::toolkit
