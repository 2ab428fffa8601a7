#include "invoices/entrada/PrecoItemCompra.h"

#include "platform/core/Currency.h"

namespace tolv::invoices {

namespace {

// Rounded to 0..4 decimals, halves away from zero (decided on the value at four decimals).
double Arredondar(double AValor, int ACasas)
{
    const qint64 bruto = core::Currency::fromDouble(AValor).raw();
    qint64 passo = 1;
    for (int i = ACasas; i < core::Currency::Decimals; ++i)
        passo *= 10;
    const qint64 metade = passo / 2;
    const qint64 inteiro = bruto >= 0 ? (bruto + metade) / passo : -((-bruto + metade) / passo);
    return core::Currency::fromRaw(inteiro * passo).toDouble();
}

} // namespace

std::optional<TCampoPreco> CampoPrecoPorNome(const QString& ACampo)
{
    const QString campo = ACampo.toUpper();
    if (campo == QLatin1String("QTDE_FRACIONADO"))
        return TCampoPreco::QtdeFracionado;
    if (campo == QLatin1String("VLR_FRACIONADO"))
        return TCampoPreco::VlrFracionado;
    if (campo == QLatin1String("MG_LUCRO"))
        return TCampoPreco::MgLucro;
    if (campo == QLatin1String("PRC_VENDA"))
        return TCampoPreco::PrcVenda;
    return std::nullopt;
}

double CustoUnidadeVenda(const TPrecoItemCompra& AItem)
{
    // The line's discount is spread over its quantity; a line without quantity has no unit share.
    const double descontoUnidade = AItem.Quantidade > 0 ? AItem.DescontoVlr / AItem.Quantidade : 0.0;
    const double liquido = AItem.VlUnitario - descontoUnidade;
    const double fracao = AItem.QtdeFracionado.value_or(0);
    return Arredondar(fracao > 0 ? liquido / fracao : liquido, 4);
}

void RecalcularItem(TPrecoItemCompra& AItem, TCampoPreco ACampo)
{
    const double custo = CustoUnidadeVenda(AItem);
    if (AItem.QtdeFracionado.value_or(0) > 0)
        AItem.VlrFracionado = custo;
    else
        AItem.VlrFracionado.reset();
    if (custo <= 0)
        return;
    switch (ACampo) {
    case TCampoPreco::QtdeFracionado:
    case TCampoPreco::VlrFracionado:
    case TCampoPreco::MgLucro:
        AItem.PrcVenda = Arredondar(custo * (1 + AItem.MgLucro.value_or(0) / 100), 2);
        break;
    case TCampoPreco::PrcVenda:
        // An empty price leaves the margin as it is.
        if (AItem.PrcVenda)
            AItem.MgLucro = Arredondar((*AItem.PrcVenda - custo) / custo * 100, 4);
        break;
    }
}

} // namespace tolv::invoices
