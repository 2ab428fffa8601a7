#include "invoices/entrada/PrecoItemCompra.h"

#include "masterdata/produtos/CalculadoraPrecos.h"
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

double CustoUnidadeEstoque(core::Currency ACustoLinha, core::Currency AUnidades)
{
    if (AUnidades <= core::Currency())
        return 0;
    return (ACustoLinha / AUnidades).toDouble();
}

double CustoUnidadeVenda(const TPrecoItemCompra& AItem)
{
    // The line's discount and charges are spread over its quantity; a line without quantity has
    // no unit share. Worked in exact decimals on the line, as the posting values its units.
    const double fracao = AItem.QtdeFracionado.value_or(0);
    if (AItem.Quantidade <= 0)
        return Arredondar(fracao > 0 ? AItem.VlUnitario / fracao : AItem.VlUnitario, 4);
    const double linha = AItem.VlTotal > 0 ? AItem.VlTotal : AItem.VlUnitario * AItem.Quantidade;
    return CustoUnidadeEstoque(core::Currency::fromDouble(linha)
                                   - core::Currency::fromDouble(AItem.DescontoVlr)
                                   + core::Currency::fromDouble(AItem.VlEncargos),
                               core::Currency::fromDouble(AItem.Quantidade * (fracao > 0 ? fracao : 1.0)));
}

namespace {

using masterdata::TCalculadoraPrecos;
using Preco = masterdata::TCampoPreco;

// The margin a sale price makes on a cost price, (price − cost) ÷ cost × 100 at four decimals by the
// register's arithmetic, negative for a price below the cost; 0 when the cost is 0 or less.
double MargemSobreCusto(double APrecoCusto, double APrecoVenda)
{
    const core::Currency custo = TCalculadoraPrecos::QuatroCasas(APrecoCusto);
    if (custo <= core::Currency())
        return 0;
    return TCalculadoraPrecos::Margem(custo, TCalculadoraPrecos::QuatroCasas(APrecoVenda)).toDouble();
}

// The register's chain over the item: purchase price = the cost of one sale unit, the product's
// cost margin, and the item's margin and price.
struct TCadeiaItem
{
    explicit TCadeiaItem(const TPrecoItemCompra& AItem)
        : Valores{CustoUnidadeVenda(AItem), AItem.MgCusto, 0, AItem.MgLucro.value_or(0), AItem.PrcVenda.value_or(0)},
          Calculadora([this](Preco c) { return Valores[int(c)]; }, [this](Preco c, double v) { Valores[int(c)] = v; })
    {
        Calculadora.CalcularPrecoCusto();
    }
    double Valores[5];
    TCalculadoraPrecos Calculadora;
};

} // namespace

double PrecoCustoItem(const TPrecoItemCompra& AItem)
{
    if (CustoUnidadeVenda(AItem) <= 0)
        return 0;
    return TCadeiaItem(AItem).Valores[int(Preco::PrcCusto)];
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
    TCadeiaItem cadeia(AItem);
    double* v = cadeia.Valores;
    switch (ACampo) {
    case TCampoPreco::QtdeFracionado:
    case TCampoPreco::VlrFracionado:
    case TCampoPreco::MgLucro:
        // A price in cents, and the margin that price really gives (below the cost, a loss).
        cadeia.Calculadora.CalcularPrecoVenda();
        v[int(Preco::PrcVenda)] = Arredondar(v[int(Preco::PrcVenda)], 2);
        AItem.PrcVenda = v[int(Preco::PrcVenda)];
        AItem.MgLucro = MargemSobreCusto(v[int(Preco::PrcCusto)], v[int(Preco::PrcVenda)]);
        break;
    case TCampoPreco::PrcVenda:
        // An empty (or zero) price leaves the margin as it is.
        if (AItem.PrcVenda && *AItem.PrcVenda > 0)
            AItem.MgLucro = MargemSobreCusto(v[int(Preco::PrcCusto)], *AItem.PrcVenda);
        break;
    }
}

} // namespace tolv::invoices
