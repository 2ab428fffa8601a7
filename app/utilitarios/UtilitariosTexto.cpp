// The toolbox's text, number and date helpers.
#include "app/utilitarios/Utilitarios.h"

#include "platform/core/Errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <cmath>
#include <limits>

namespace tolv::app {

using core::Currency;

namespace {

using Int128 = __int128;

// Percent with four decimals: raw 1000000 is 100 %.
constexpr qint64 CemPorCentoRaw = 100 * Currency::Scale;

// num / den rounded to an integer by ABNT NBR 5891: a dropped part above one half goes up, below
// goes down, exactly one half goes to the even neighbour. den > 0.
Int128 dividirABNT(Int128 num, Int128 den)
{
    // Division truncates toward zero and the remainder keeps the sign of num, so rounding away
    // from zero means adding -1 for a negative num. 25/10 stays at 2 (tie, even), 35/10 goes from
    // 3 to 4, and -35/10 from -3 to -4.
    Int128 q = num / den;
    const Int128 r = num % den;
    const Int128 absR = r < 0 ? -r : r;
    // Comparing the remainder with what is missing to den finds the half without doubling it, and
    // works for an odd den too.
    const Int128 resto = den - absR;
    if (absR > resto || (absR == resto && q % 2 != 0))
        q += num < 0 ? -1 : 1;
    return q;
}

// Valor x fatorRaw / 100 %, in one exact step with one rounding.
Currency aplicarFator(Currency valor, qint64 fatorRaw)
{
    // The product of two 64-bit values can exceed 64 bits, hence the 128-bit step; the range is
    // checked before narrowing. 10.00 at 95 % is 100000 x 950000 / 1000000 = 95000, that is 9.50.
    const Int128 raw = dividirABNT(Int128(valor.raw()) * fatorRaw, CemPorCentoRaw);
    if (raw > std::numeric_limits<qint64>::max() || raw < std::numeric_limits<qint64>::min())
        throw core::ArgumentError(QStringLiteral("Valor monetário fora do intervalo permitido."));
    return Currency::fromRaw(qint64(raw));
}

// True for an empty text as well; tabs and line breaks do not count as blanks.
bool soBrancos(const QString& texto)
{
    for (QChar c : texto)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

// Pads on the right and cuts an excess there, so the start survives: "12345" in 3 columns gives
// "123".
QString TUtilitarios::AlinhaEsquerda(const QString& Texto, int Tamanho)
{
    if (Tamanho <= 0)
        return {};
    return Texto.leftJustified(Tamanho, QLatin1Char(' '), true);
}

// The counterpart keeps the end: "12345" in 3 columns gives "345". The cut is done by right(),
// since the truncation of rightJustified would keep the start.
QString TUtilitarios::AlinhaDireita(const QString& Texto, int Tamanho)
{
    // A negative count would make right() return the whole text.
    if (Tamanho <= 0)
        return {};
    return Texto.rightJustified(Tamanho, QLatin1Char(' ')).right(Tamanho);
}

// A value longer than Tamanho comes back whole, so no digit is lost but the width may be exceeded.
QString TUtilitarios::ZeroEsquerda(const QString& Valor, int Tamanho)
{
    return Valor.rightJustified(Tamanho, QLatin1Char('0'), false);
}

// Only the digits 0 to 9 pass: a sign, a separator or a blank fails. An empty text returns true,
// so callers that need a value must test for it themselves.
bool TUtilitarios::EhNumero(const QString& S)
{
    for (QChar c : S)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString TUtilitarios::SubstituirCampoTexto(const QString& Text, const QString& oldstring, const QString& newstring)
{
    // Qt would match an empty search text at every position and insert newstring between all
    // characters.
    if (oldstring.isEmpty())
        return Text;
    QString resultado = Text;
    return resultado.replace(oldstring, newstring, Qt::CaseSensitive);
}

// Punctuation already present is discarded first, so a formatted number can be passed again. The
// count of digits alone picks the layout; check digits are not verified.
QString TUtilitarios::Formata_CNPJ_CPF(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(c);
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() > 15)
        return QStringLiteral("0");
    return {};
}

// Expects Brazilian notation: "1.234,56" loses its dots and becomes 1234.56. A dot is always taken
// as a thousands separator, so "12.5" gives 125.
double TUtilitarios::StringParaFloat(const QString& aValor)
{
    QString texto = aValor;
    texto.remove(QLatin1Char('.'));
    // Only the first comma is turned into a point; a second one makes the conversion fail, and the
    // result is 0.
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        texto[virgula] = QLatin1Char('.');
    bool ok = false;
    const double valor = texto.toDouble(&ok); // the C locale: '.' is the decimal point
    return ok && std::isfinite(valor) ? valor : 0.0;
}

// Null, zero, a blank text and an unset date count as empty. A type without a branch here is empty
// only when null or invalid.
bool TUtilitarios::Empty(const QVariant& xValue)
{
    if (!xValue.isValid() || xValue.isNull())
        return true;
    const QMetaType tipo = xValue.metaType();
    switch (tipo.id()) {
    case QMetaType::Short:
        return xValue.value<short>() == 0;
    case QMetaType::Int:
        return xValue.toInt() == 0;
    case QMetaType::Float:
        return xValue.value<float>() == 0.0f;
    case QMetaType::Double:
        return xValue.toDouble() == 0.0;
    case QMetaType::QDate: {
        const QDate data = xValue.toDate();
        // 30 December 1899 is day zero of the OLE date count, so a date stored as zero is read as
        // unset.
        return !data.isValid() || data == QDate(1899, 12, 30);
    }
    case QMetaType::QDateTime: {
        const QDateTime momento = xValue.toDateTime();
        // Only midnight of that day counts: with another time the value is not empty.
        return !momento.isValid() || momento == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    }
    case QMetaType::QString:
        return soBrancos(xValue.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = xValue.toByteArray();
        for (char c : bytes)
            if (c != ' ')
                return false;
        return true;
    }
    default:
        break;
    }
    // Currency is not a built-in type with a constant id, so it cannot be a case of the switch.
    if (tipo == QMetaType::fromType<Currency>())
        return xValue.value<Currency>().isZero();
    return false;
}

Currency TUtilitarios::ValorComDesconto(Currency Valor, Currency nDesconto)
{
    // A rate of 0 would otherwise zero the value (and with it a whole price table being adjusted).
    if (nDesconto <= 0)
        return Valor;
    // The rate is taken off 100 % first, so the value is rounded once: 5 % leaves a factor of
    // 950000.
    return aplicarFator(Valor, CemPorCentoRaw - nDesconto.raw());
}

Currency TUtilitarios::ValorComAcrescimo(Currency Valor, Currency nAcrescimo)
{
    if (nAcrescimo <= 0)
        return Valor;
    return aplicarFator(Valor, CemPorCentoRaw + nAcrescimo.raw());
}

// Returns the share itself, not the adjusted value: 5 % of 200.00 is 10.00. The share never
// exceeds aValor, as rates above 100 return it whole.
Currency TUtilitarios::GetValorPercentual(Currency aValor, Currency aPercentual)
{
    if (aValor <= 0 || aPercentual <= 0)
        return 0;
    if (aPercentual > 100)
        return aValor;
    return aplicarFator(aValor, aPercentual.raw());
}

// For an invalid date QDate returns 0 in these three.
int TUtilitarios::Dia(const QDate& vData) { return vData.day(); }
int TUtilitarios::Mes(const QDate& vData) { return vData.month(); }
int TUtilitarios::Ano(const QDate& vData) { return vData.year(); }

} // namespace tolv::app
