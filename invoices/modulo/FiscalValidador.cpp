/*
 * Characters listed in IgnorarChar are dropped wherever they stand, so "12.3/4-5" is checked as
 * "12345"; with an empty list the code goes on unchanged.
 */
#include "invoices/modulo/FiscalValidador.h"

#include "platform/toolkit/Gtin.h"

namespace tolv::invoices {

QString TFiscalValidador::Limpar(const QString& ADocumento) const
{
    QString limpo;
    limpo.reserve(ADocumento.size());
    for (const QChar c : ADocumento) {
        if (!IgnorarChar.contains(c))
            limpo.append(c);
    }
    return limpo;
}

QString TFiscalValidador::ValidarGTIN(const QString& ADocumento) const
{
    return toolkit::ValidarGTIN(Limpar(ADocumento));
}

} // namespace tolv::invoices
