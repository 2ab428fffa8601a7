/*
 * Turns a date text with an optional time into a QDate and a QTime, or into a QDateTime in local
 * time. DecodificarPartesDataHora does the work: it normalizes the text, cuts it into date and
 * time, picks the date layout by length and separators, and validates the result. Two outcomes
 * must be kept apart: a null value returns false, while unreadable text leaves through Invalido as
 * an exception carrying the caller's original text. The output arguments are written only on
 * success.
 */
#include "platform/xml/DataHoraXml.h"

#include "platform/core/Errors.h"

#include <QStringView>
#include <array>

namespace tolv::xml {

namespace {

[[noreturn]] void Invalido(const QString& texto)
{
    throw tolv::core::ConversionError(QStringLiteral("'%1' não é uma data/hora válida").arg(texto));
}

// Accepts ASCII digits only, since Valor subtracts '0' from each code; an empty text is refused.
bool SoDigitos(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The value of a text of digits.
int Valor(QStringView digitos)
{
    int valor = 0;
    for (QChar c : digitos)
        valor = valor * 10 + (c.unicode() - '0');
    return valor;
}

// The limit of four digits keeps Valor far from overflowing an int. An empty part, as in
// "2024//05", also fails here.
int Numero(QStringView s, const QString& original)
{
    if (!SoDigitos(s) || s.size() > 4)
        Invalido(original);
    return Valor(s);
}

// Positions of year, month and day in the pattern: 0, 1 or 2 each.
std::array<int, 3> Ordem(const QString& formato)
{
    const QString f = formato.toUpper();
    const qsizetype y = f.indexOf(QLatin1Char('Y'));
    const qsizetype m = f.indexOf(QLatin1Char('M'));
    const qsizetype d = f.indexOf(QLatin1Char('D'));
    if (y < 0 || m < 0 || d < 0)
        return {0, 1, 2};
    // A letter's rank is the number of pattern letters before it. In "DD/MM/YYYY" D is at 0, M at
    // 3 and Y at 6, so the result is {2, 1, 0}: the year is the third part.
    auto rank = [&](qsizetype p) { return int(p > y) + int(p > m) + int(p > d); };
    return {rank(y), rank(m), rank(d)};
}

// The parts of a text between its separators, at most N (false when there are more).
template <std::size_t N>
bool Partes(QStringView texto, QStringView separadores, std::array<QStringView, N>& partes, qsizetype& quantas)
{
    quantas = 0;
    qsizetype inicio = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // part. An empty text therefore gives one empty part.
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        if (i < texto.size() && !separadores.contains(texto[i]))
            continue;
        if (quantas == qsizetype(N))
            return false;
        partes[quantas++] = texto.mid(inicio, i - inicio);
        inicio = i + 1;
    }
    return true;
}

} // namespace

QDateTime DecodificarDataHora(const QString& ATexto, const QString& AFormato)
{
    QDate data;
    QTime hora;
    if (!DecodificarPartesDataHora(ATexto, AFormato, data, hora))
        return QDateTime();
    return QDateTime(data, hora);
}

bool DecodificarPartesDataHora(const QString& ATexto, const QString& AFormato, QDate& AData, QTime& AHora)
{
    // Upper-casing first lets a lower-case "t" or "z" work, and trimming makes a blank found later
    // one inside the text. The views below point into this string, so it must not change after
    // them.
    QString normalizado = ATexto.toUpper().trimmed();
    normalizado.remove(QLatin1Char('Z'));
    const QStringView texto(normalizado);
    if (texto.isEmpty() || texto == QLatin1String("0"))
        return false;

    qsizetype corte = texto.indexOf(QLatin1Char('T'));
    if (corte < 0)
        corte = texto.indexOf(QLatin1Char(' '));
    // The cut at ten characters also drops an offset that follows a date directly:
    // "2024-03-05-03:00" leaves "2024-03-05".
    const QStringView data = (corte < 0 ? texto : texto.left(corte)).left(10);
    QStringView hora = corte < 0 ? QStringView() : texto.mid(corte + 1);
    // "-" separates the parts of a date as "/" does.
    const QStringView separadoresData = u"/-";

    std::array<QStringView, 3> partes;
    qsizetype quantas = 0;
    // When a fourth part turns up, quantas stays at 3, so the count alone cannot be relied on and
    // ate3 is tested with it.
    const bool ate3 = Partes(data, separadoresData, partes, quantas);
    int ano = 0, mes = 0, dia = 0;
    if (data.size() == 6 && SoDigitos(data)) {
        ano = Valor(data.left(4));
        mes = Valor(data.mid(4, 2));
        dia = 1;
    } else if (data.size() == 7 && ate3 && quantas == 2) {
        // A separator in the third position means the month comes first: "03/2024" has one there,
        // "2024-03" has a digit.
        const bool mesPrimeiro = separadoresData.contains(data.at(2));
        ano = Numero(mesPrimeiro ? partes[1] : partes[0], ATexto);
        mes = Numero(mesPrimeiro ? partes[0] : partes[1], ATexto);
        dia = 1;
    } else if (data.size() == 8 && SoDigitos(data)) {
        ano = Valor(data.left(4));
        mes = Valor(data.mid(4, 2));
        dia = Valor(data.mid(6, 2));
    } else {
        if (!ate3 || quantas != 3)
            Invalido(ATexto);
        const std::array<int, 3> ordem = Ordem(AFormato);
        ano = Numero(partes[ordem[0]], ATexto);
        mes = Numero(partes[ordem[1]], ATexto);
        dia = Numero(partes[ordem[2]], ATexto);
    }
    // This comes before the validity test because QDate has no year 0: "0000-00-00" would raise an
    // error instead of giving a null value.
    if (ano == 0)
        return false;
    const QDate date(ano, mes, dia);
    if (!date.isValid())
        Invalido(ATexto);

    QTime time(0, 0, 0);
    if (!hora.isEmpty()) {
        // The clock time ends at a UTC offset, a blank or the fractions of a second.
        for (qsizetype i = 0; i < hora.size(); ++i) {
            if (QStringView(u"-+ .").contains(hora[i])) {
                hora = hora.left(i);
                break;
            }
        }
        if (!hora.isEmpty()) {
            std::array<QStringView, 3> partesHora;
            qsizetype quantasHora = 0;
            if (!Partes(hora, QStringView(u":"), partesHora, quantasHora) || quantasHora < 2)
                Invalido(ATexto);
            const int h = Numero(partesHora[0], ATexto);
            const int m = Numero(partesHora[1], ATexto);
            // Seconds may be left out, so "10:20" reads as 10:20:00, but "10:20:" has an empty
            // third part and is refused.
            const int s = quantasHora == 3 ? Numero(partesHora[2], ATexto) : 0;
            time = QTime(h, m, s);
            if (!time.isValid())
                Invalido(ATexto);
        }
    }
    AData = date;
    AHora = time;
    return true;
}

} // namespace tolv::xml
