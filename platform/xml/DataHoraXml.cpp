#include "platform/xml/DataHoraXml.h"

#include "platform/core/Errors.h"

#include <QStringList>
#include <array>

namespace tolv::xml {

namespace {

[[noreturn]] void Invalido(const QString& texto)
{
    throw tolv::core::ConversionError(QStringLiteral("'%1' não é uma data/hora válida").arg(texto));
}

bool SoDigitos(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int Numero(const QString& s, const QString& original)
{
    if (!SoDigitos(s) || s.size() > 4)
        Invalido(original);
    return s.toInt();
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
    auto rank = [&](qsizetype p) { return int(p > y) + int(p > m) + int(p > d); };
    return {rank(y), rank(m), rank(d)};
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
    QString texto = ATexto.toUpper().trimmed();
    texto.remove(QLatin1Char('Z'));
    if (texto.isEmpty() || texto == QLatin1String("0"))
        return false;

    qsizetype corte = texto.indexOf(QLatin1Char('T'));
    if (corte < 0)
        corte = texto.indexOf(QLatin1Char(' '));
    QString data = (corte < 0 ? texto : texto.left(corte)).left(10);
    QString hora = corte < 0 ? QString() : texto.mid(corte + 1);
    data.replace(QLatin1Char('-'), QLatin1Char('/'));

    int ano = 0, mes = 0, dia = 0;
    if (data.size() == 6 && SoDigitos(data)) {
        ano = data.left(4).toInt();
        mes = data.mid(4, 2).toInt();
        dia = 1;
    } else if (data.size() == 7 && data.count(QLatin1Char('/')) == 1) {
        const QStringList partes = data.split(QLatin1Char('/'));
        const bool mesPrimeiro = data.at(2) == QLatin1Char('/');
        ano = Numero(mesPrimeiro ? partes[1] : partes[0], ATexto);
        mes = Numero(mesPrimeiro ? partes[0] : partes[1], ATexto);
        dia = 1;
    } else if (data.size() == 8 && SoDigitos(data)) {
        ano = data.left(4).toInt();
        mes = data.mid(4, 2).toInt();
        dia = data.mid(6, 2).toInt();
    } else {
        const QStringList partes = data.split(QLatin1Char('/'));
        if (partes.size() != 3)
            Invalido(ATexto);
        const std::array<int, 3> ordem = Ordem(AFormato);
        ano = Numero(partes[ordem[0]], ATexto);
        mes = Numero(partes[ordem[1]], ATexto);
        dia = Numero(partes[ordem[2]], ATexto);
    }
    if (ano == 0)
        return false;
    const QDate date(ano, mes, dia);
    if (!date.isValid())
        Invalido(ATexto);

    QTime time(0, 0, 0);
    if (!hora.isEmpty()) {
        qsizetype fim = hora.size();
        for (QChar c : {QLatin1Char('-'), QLatin1Char('+'), QLatin1Char(' ')}) {
            const qsizetype p = hora.indexOf(c);
            if (p >= 0 && p < fim)
                fim = p;
        }
        hora = hora.left(fim);
        const qsizetype fracao = hora.indexOf(QLatin1Char('.'));
        if (fracao >= 0)
            hora = hora.left(fracao);
        if (!hora.isEmpty()) {
            const QStringList partes = hora.split(QLatin1Char(':'));
            if (partes.size() < 2 || partes.size() > 3)
                Invalido(ATexto);
            const int h = Numero(partes[0], ATexto);
            const int m = Numero(partes[1], ATexto);
            const int s = partes.size() == 3 ? Numero(partes[2], ATexto) : 0;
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
