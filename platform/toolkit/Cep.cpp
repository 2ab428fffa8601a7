/*
 * Cleans, checks and masks postcodes. Validation reads the raw text, so it can reject foreign
 * characters that cleaning would drop, while formatting works on the cleaned digits and does not
 * validate them.
 */
#include "platform/toolkit/Cep.h"

#include "platform/toolkit/Documentos.h"

namespace tolv::toolkit {

QString LimparCEP(QStringView cep) { return SomenteNumeros(cep); }

QString ValidarCEP(QStringView cep)
{
    int digitos = 0;
    bool soZeros = true;
    for (QChar c : cep) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            ++digitos;
            soZeros = soZeros && u == u'0';
        } else if (u != u'.' && u != u'-' && u != u' ') {
            return QStringLiteral("CEP deve conter apenas números.");
        }
    }
    // The count is tested before the zeros, so soZeros matters only for exactly 8 digits;
    // "01310-100" passes every test.
    if (digitos == 0)
        return QStringLiteral("CEP não informado.");
    if (digitos != 8)
        return QStringLiteral("CEP deve ter 8 dígitos.");
    if (soZeros)
        return QStringLiteral("CEP inválido.");
    return {};
}

bool CEPValido(QStringView cep) { return ValidarCEP(cep).isEmpty(); }

QString FormatarCEP(QStringView cep)
{
    const QString limpo = LimparCEP(cep);
    if (limpo.size() != 8)
        return cep.trimmed().toString();
    return limpo.left(5) + QLatin1Char('-') + limpo.mid(5);
}

QString FormatarCEP(int cep)
{
    if (cep <= 0)
        return {};
    // 1310100 is padded to "01310100" and comes out as "01310-100".
    return FormatarCEP(QString::number(cep).rightJustified(8, QLatin1Char('0')));
}

} // namespace tolv::toolkit
