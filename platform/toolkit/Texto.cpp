/*
 * Strips diacritics by decomposing the text and dropping the marks, and builds on that a
 * comparison key that also folds case, blanks and apostrophes.
 */
#include "platform/toolkit/Texto.h"

namespace tolv::toolkit {

QString RemoverAcentos(QStringView texto)
{
    bool soAscii = true;
    for (QChar c : texto)
        if (c.unicode() >= 0x80) {
            soAscii = false;
            break;
        }
    if (soAscii)
        return texto.toString();

    // Compatibility decomposition splits "ã" into "a" and a combining tilde, which the loop below
    // drops; it also turns "º" into "o".
    const QString decomposto = texto.toString().normalized(QString::NormalizationForm_KD);
    QString saida;
    saida.reserve(decomposto.size());
    for (QChar c : decomposto) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining
            || cat == QChar::Mark_Enclosing)
            continue;
        saida += c;
    }
    return saida;
}

QString NormalizarNome(QStringView texto)
{
    const QString semAcento = RemoverAcentos(texto).toLower();
    QString saida;
    saida.reserve(semAcento.size());
    bool espaco = false;
    for (QChar c : semAcento) {
        if (c.isSpace()) {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing ones vanish: "  São   Paulo " gives "sao paulo".
            espaco = !saida.isEmpty();
            continue;
        }
        if (espaco) {
            saida += QLatin1Char(' ');
            espaco = false;
        }
        const char16_t u = c.unicode();
        if (u == 0x2019 || u == 0x2018 || u == 0x00B4 || u == 0x0060)
            saida += QLatin1Char('\'');
        else
            saida += c;
    }
    return saida;
}

} // namespace tolv::toolkit
