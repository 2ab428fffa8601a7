/*
 * Resets a carrier record to its defaults and formats CPF and CNPJ numbers from their bare digits.
 */
#include "invoices/entrada/Transporta.h"

namespace tolv::invoices {

void TTransporta::Limpar()
{
    *this = TTransporta();
    cPais = 1058;
    xPais = QStringLiteral("BRASIL");
}

QString SoDigitos(const QString& ATexto)
{
    QString digitos;
    // Only ASCII digits count; QChar::isDigit would also let through digits of other scripts.
    for (const QChar c : ATexto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

QString FormatarCPFCNPJ(const QString& ATexto)
{
    const QString d = SoDigitos(ATexto);
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    // The original text is returned, not its digits.
    return ATexto;
}

} // namespace tolv::invoices
