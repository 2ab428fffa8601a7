/*
 * Builds a fixed-width receipt line by counting the columns the parts leave free and sharing them
 * out as blanks between the parts.
 */
#include "fiscal/printing/base/JustificarTexto.h"

#include <QStringList>

#include <algorithm>

namespace tolv::fiscal {

QString JustificarTexto(const QString& ATexto, int ALargura)
{
    const int largura = std::max(ALargura, 0);
    const QString texto = ATexto.trimmed().left(largura);
    const QStringList partes = texto.split(QLatin1Char('|'));
    // Leaving here when there is no mark keeps vaos at 1 or more for the divisions below.
    if (partes.size() == 1)
        return texto.leftJustified(largura, QLatin1Char(' '));
    qsizetype ocupadas = 0;
    for (const QString& parte : partes)
        ocupadas += parte.size();
    const qsizetype livres = std::max<qsizetype>(largura - ocupadas, 0);
    const qsizetype vaos = partes.size() - 1;
    const qsizetype porVao = livres / vaos;
    const qsizetype sobra = livres % vaos;
    QString out = partes.front();
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const qsizetype vao = i - 1;
        // With livres 8 and vaos 3, porVao is 2 and sobra 2, so the gaps get 2, 3 and 3 blanks.
        out += QString(porVao + (vao >= vaos - sobra ? 1 : 0), QLatin1Char(' '));
        out += partes[i];
    }
    return out;
}

} // namespace tolv::fiscal
