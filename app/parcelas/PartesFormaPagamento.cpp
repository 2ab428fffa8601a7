/*
 * Works out a payment form's surcharge and discount and splits them over weighted shares without
 * losing a cent. Figuras derives the two figures from what the rows charge, and RatearNosItens
 * passes each to Ratear with the items' net values as weights. Ratear computes in whole cents with
 * exact integer products and converts back to Currency at the end, so rounding happens on the way
 * in and not between steps.
 */
#include "app/parcelas/PartesFormaPagamento.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace tolv::app {

using core::Currency;

namespace {

constexpr qint64 PorCentavo = Currency::Scale / 100;

qint64 centavos(Currency aValor)
{
    // Rounding first leaves a whole number of cents, so the integer division drops nothing.
    return aValor.rounded(2).raw() / PorCentavo;
}

Currency deCentavos(qint64 aCentavos)
{
    return Currency::fromRaw(aCentavos * PorCentavo);
}

} // namespace

std::vector<Currency> TPartesFormaPagamento::Ratear(Currency aTotal, const std::vector<Currency>& aPesos,
                                                    const std::vector<Currency>& aLimites)
{
    const std::size_t n = aPesos.size();
    std::vector<qint64> partes(n, 0);
    qint64 resta = centavos(aTotal);
    // Captures partes by reference, so each call converts the shares as they stand then: zeros on
    // the early return, the final split at the end.
    const auto resultado = [&] {
        std::vector<Currency> r(n);
        std::transform(partes.begin(), partes.end(), r.begin(), deCentavos);
        return r;
    };
    if (resta <= 0 || n == 0)
        return resultado();

    constexpr qint64 SemLimite = std::numeric_limits<qint64>::max();
    std::vector<qint64> pesos(n), limites(n, SemLimite);
    for (std::size_t i = 0; i < n; ++i) {
        pesos[i] = std::max<qint64>(aPesos[i].raw(), 0);
        // A limit list shorter than the weights counts as 0 for the entries it lacks, not as
        // unlimited.
        if (!aLimites.empty())
            limites[i] = i < aLimites.size() ? std::max<qint64>(centavos(aLimites[i]), 0) : 0;
        // Clearing the weight keeps a share that can take nothing out of both the capacity and the
        // proportions.
        if (limites[i] == 0)
            pesos[i] = 0;
    }
    // The limits of the weighted shares must hold the total.
    __int128 capacidade = 0;
    // Summed in 128 bits because several SemLimite entries would overflow qint64. In the error
    // below the sum is smaller than resta, so casting it back is exact.
    for (std::size_t i = 0; i < n; ++i)
        if (pesos[i] > 0)
            capacidade += limites[i];
    if (capacidade < resta)
        throw core::Error(QStringLiteral("O valor de R$ %1 não cabe nos itens, que suportam R$ %2.")
                              .arg(deCentavos(resta).formatBR(2),
                                   deCentavos(static_cast<qint64>(capacidade)).formatBR(2)));

    // A share whose proportion passes its limit takes the limit; the others share what remains,
    // until every proportion fits.
    std::vector<bool> ativo(n);
    for (std::size_t i = 0; i < n; ++i)
        ativo[i] = pesos[i] > 0;
    // Each pass either fixes at least one more share at its limit or finishes. With 10,00 over
    // equal weights and limits 2,00 and 20,00, the first proportion of 5,00 becomes 2,00, and the
    // next pass gives the other 8,00. The capacity check guarantees that some share stays active,
    // so soma is not 0 at the division.
    for (;;) {
        __int128 soma = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (ativo[i])
                soma += pesos[i];
        bool limitou = false;
        // Compares resta * peso / soma with the limit by cross-multiplying, which avoids a rounded
        // quotient. Shares capped in the same pass use the same resta and soma; that is sound
        // because capping one only raises the proportions of the others.
        for (std::size_t i = 0; i < n; ++i)
            if (ativo[i] && static_cast<__int128>(resta) * pesos[i] > static_cast<__int128>(limites[i]) * soma) {
                partes[i] = limites[i];
                ativo[i] = false;
                limitou = true;
            }
        if (limitou) {
            resta = centavos(aTotal) - std::accumulate(partes.begin(), partes.end(), qint64(0));
            continue;
        }
        // Every proportion fits its limit: the cuts, then the cents left by the largest remainder
        // (a cut with a remainder is below its limit, so the cent it takes keeps it within).
        std::vector<__int128> restos(n, -1);
        qint64 distribuidos = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (ativo[i]) {
                const __int128 produto = static_cast<__int128>(resta) * pesos[i];
                partes[i] = static_cast<qint64>(produto / soma);
                restos[i] = produto % soma;
                distribuidos += partes[i];
            }
        std::vector<std::size_t> ordem(n);
        std::iota(ordem.begin(), ordem.end(), std::size_t(0));
        // 10,00 over three equal weights cuts to 333 cents each; the cent left goes to the first,
        // giving 3,34, 3,33 and 3,33. The stable sort keeps ties in item order, and inactive
        // shares, at -1, come last. Fewer cents are left than there are cuts with a remainder, so
        // the loop does not reach them.
        std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return restos[a] > restos[b]; });
        for (qint64 k = 0; k < resta - distribuidos; ++k)
            ++partes[ordem[static_cast<std::size_t>(k)]];
        return resultado();
    }
}

TFigurasForma TPartesFormaPagamento::Figuras(Currency aValor, Currency aCobrado, Currency aAcrescimo, Currency aDesconto)
{
    TFigurasForma f;
    const Currency valor = aValor.rounded(2);
    const Currency cobrado = aCobrado.rounded(2);
    // For 100,00 at 5 % and 2 % charged as 102,90, the surcharge is 5,00 and the discount 2,10.
    // Without both rates the surcharge starts at 0 and the difference alone decides.
    if (aDesconto > Currency() && aAcrescimo > Currency())
        f.Acrescimo = (valor * aAcrescimo / Currency(100)).rounded(2);
    // amount + surcharge - discount = what the rows charge
    f.Desconto = valor + f.Acrescimo - cobrado;
    // A negative discount means the rows charge more than expected. Moving it to the surcharge
    // keeps the sum intact: 100,00 charged as 105,00 turns -5,00 into a surcharge of 5,00.
    if (f.Desconto < Currency()) {
        f.Acrescimo -= f.Desconto;
        f.Desconto = Currency();
    }
    return f;
}

TPartesItens TPartesFormaPagamento::RatearNosItens(const TFigurasForma& aFiguras, const std::vector<TItemForma>& aItens)
{
    std::vector<Currency> liquidos(aItens.size());
    std::transform(aItens.begin(), aItens.end(), liquidos.begin(), [](const TItemForma& i) {
        return std::max(i.Valor.rounded(2) - i.Desconto.rounded(2), Currency());
    });
    TPartesItens r;
    r.Acrescimos = Ratear(aFiguras.Acrescimo, liquidos);
    try {
        // The net values serve as weights and as limits here, whereas the surcharge above has no
        // limit. Ratear's general error is replaced by one that names the discount.
        r.Descontos = Ratear(aFiguras.Desconto, liquidos, liquidos);
    } catch (const core::Error&) {
        throw core::Error(QStringLiteral("O desconto da forma de pagamento (R$ %1) passa o valor dos itens sem os seus "
                                         "descontos (R$ %2).")
                              .arg(aFiguras.Desconto.rounded(2).formatBR(2),
                                   std::accumulate(liquidos.begin(), liquidos.end(), Currency()).formatBR(2)));
    }
    return r;
}

} // namespace tolv::app
