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
    // cents and grams, in ten-thousandths
    if (!total.isEmpty())
        etiqueta.Total = core::Currency::fromRaw(total.toLongLong() * 100);
    else
        etiqueta.Peso = core::Currency::fromRaw(peso.toLongLong() * 10);
    if (etiqueta.Produto <= 0 || (etiqueta.Total <= 0 && etiqueta.Peso <= 0))
        return std::nullopt;
    return etiqueta;
}

namespace {

// aTotal over aPreco rounded once to aCasas decimals (half away from zero), on integers.
core::Currency quociente(core::Currency aTotal, core::Currency aPreco, int aCasas)
{
    qint64 passo = 1; // ten-thousandths in one unit of the last decimal kept
    for (int i = aCasas; i < core::Currency::Decimals; ++i)
        passo *= 10;
    const __int128 numerador = static_cast<__int128>(aTotal.raw()) * core::Currency::Scale;
    const __int128 divisor = static_cast<__int128>(aPreco.raw()) * passo;
    return core::Currency::fromRaw(qint64((numerador + divisor / 2) / divisor * passo));
}

} // namespace

TQuantidadeEtiqueta QuantidadeEtiqueta(const TEtiquetaBalanca& aEtiqueta, core::Currency aPrecoUnitario)
{
    if (aEtiqueta.Peso > 0)
        return {aEtiqueta.Peso, std::nullopt};
    if (aPrecoUnitario <= 0)
        return {};
    const core::Currency total = aEtiqueta.Total;
    for (int casas : {3, 4}) {
        const core::Currency quantidade = quociente(total, aPrecoUnitario, casas);
        if (quantidade > 0 && core::produtoArredondado(quantidade, aPrecoUnitario, 2) == total)
            return {quantidade, total};
    }
    // No quantity of four decimals gives the total at this price: the weight to the gram (at
    // least the smallest quantity), the unit value following the total.
    const core::Currency gramas = quociente(total, aPrecoUnitario, 3);
    const core::Currency quantidade = gramas > 0 ? gramas : qMax(quociente(total, aPrecoUnitario, 4), core::Currency::fromRaw(1));
    return {quantidade, total};
}

} // namespace tolv::pos
