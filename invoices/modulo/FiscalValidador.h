#pragma once
// The NF-e data module's validator: the toolkit's checks of a code after removing the characters
// the module ignores ("./-" by default), so a barcode typed with separators is read as its digits.
#include <QString>

namespace tolv::invoices {

class TFiscalValidador
{
public:
    // Characters removed before every check.
    QString IgnorarChar = QStringLiteral("./-");

    // The code without the ignored characters.
    QString Limpar(const QString& ADocumento) const;
    // The toolkit's GTIN message for the cleaned code: empty when it is a valid GTIN-8, 12, 13 or 14.
    QString ValidarGTIN(const QString& ADocumento) const;
    bool GTINValido(const QString& ADocumento) const { return ValidarGTIN(ADocumento).isEmpty(); }
};

} // namespace tolv::invoices
