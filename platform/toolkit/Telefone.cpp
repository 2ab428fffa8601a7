/*
 * Reduces the input to its digits and punctuates them according to their count, falling back to
 * the trimmed input when no pattern fits.
 */
#include "platform/toolkit/Telefone.h"

#include "platform/toolkit/Documentos.h"

namespace tolv::toolkit {

namespace {

bool numeroDeServico(const QString& d)
{
    return d.size() >= 4 && d.at(0) == QLatin1Char('0') && d.mid(2, 2) == QLatin1String("00")
        && QStringView(u"3589").contains(d.at(1));
}

} // namespace

QString FormatarFone(QStringView fone)
{
    QString d = SomenteNumeros(fone);
    // Checked before the trunk zero is dropped: 08001234567 also has 11 digits starting with 0 and
    // would otherwise come out as (80) 0123-4567.
    if (numeroDeServico(d)) {
        if (d.size() == 11)
            return d.left(4) + QLatin1Char(' ') + d.mid(4, 3) + QLatin1Char(' ') + d.mid(7);
        return fone.trimmed().toString();
    }
    // A trunk zero, the area code and 8 or 9 digits make 11 or 12: 01133334444 becomes (11)
    // 3333-4444.
    if (d.startsWith(QLatin1Char('0')) && (d.size() == 11 || d.size() == 12))
        d.remove(0, 1);
    switch (d.size()) {
    case 8: return d.left(4) + QLatin1Char('-') + d.mid(4);
    case 9: return d.left(5) + QLatin1Char('-') + d.mid(5);
    case 10:
        return QLatin1Char('(') + d.left(2) + QLatin1String(") ") + d.mid(2, 4) + QLatin1Char('-') + d.mid(6);
    case 11:
        return QLatin1Char('(') + d.left(2) + QLatin1String(") ") + d.mid(2, 5) + QLatin1Char('-') + d.mid(7);
    default: break;
    }
    return fone.trimmed().toString();
}

} // namespace tolv::toolkit
