#include "pos/venda/EtiquetaBalanca.h"

namespace tolv::pos {

std::optional<TEtiquetaBalanca> LerEtiquetaBalanca(const QString& aMascara, const QString& aCodigo)
{
    QString mascara = aMascara.trimmed().toUpper();
    mascara.replace(QStringLiteral("DV"), QStringLiteral("D"));
    const QString codigo = aCodigo.trimmed();
    if (mascara.isEmpty() || codigo.size() != mascara.size())
        return std::nullopt;
    QString produto, total, peso;
    int soma = 0;
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar c = codigo.at(i);
        const QChar m = mascara.at(i);
        if (!c.isDigit())
            return std::nullopt;
        if (m == QLatin1Char('D')) {
            // the check digit closes the code: EAN weights 1 and 3 from the left
            if (i != codigo.size() - 1 || (10 - soma % 10) % 10 != c.digitValue())
                return std::nullopt;
            continue;
        }
        soma += c.digitValue() * (i % 2 == 0 ? 1 : 3);
        if (m.isDigit()) {
            if (m != c)
                return std::nullopt;
        } else if (m == QLatin1Char('C')) {
            produto += c;
        } else if (m == QLatin1Char('T')) {
            total += c;
        } else if (m == QLatin1Char('P')) {
            peso += c;
        } else {
            return std::nullopt;
        }
    }
    if (produto.isEmpty() || total.isEmpty() == peso.isEmpty() || !mascara.endsWith(QLatin1Char('D')))
        return std::nullopt;
    TEtiquetaBalanca etiqueta;
    etiqueta.Produto = produto.toInt();
    if (!total.isEmpty())
        etiqueta.Total = core::Currency::fromDouble(total.toLongLong() / 100.0).rounded(2);
    else
        etiqueta.Peso = core::Currency::fromDouble(peso.toLongLong() / 1000.0).rounded(3);
    if (etiqueta.Produto <= 0 || (etiqueta.Total <= 0 && etiqueta.Peso <= 0))
        return std::nullopt;
    return etiqueta;
}

core::Currency QuantidadeEtiqueta(const TEtiquetaBalanca& aEtiqueta, core::Currency aPrecoUnitario)
{
    if (aEtiqueta.Peso > 0)
        return aEtiqueta.Peso;
    if (aPrecoUnitario <= 0)
        return {};
    return core::Currency::fromDouble(aEtiqueta.Total.toDouble() / aPrecoUnitario.toDouble()).rounded(3);
}

} // namespace tolv::pos
