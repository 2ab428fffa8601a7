#include "invoices/composicao/RateioValor.h"

#include <algorithm>
#include <numeric>

namespace tolv::invoices {

using core::Currency;

std::vector<Currency> RatearPorMaiorResto(Currency Total, const std::vector<Currency>& Pesos)
{
    std::vector<Currency> partes(Pesos.size());
    const qint64 centavos = Total.rounded(2).raw() / (Currency::Scale / 100);
    if (centavos <= 0 || Pesos.empty())
        return partes;

    std::vector<qint64> pesos(Pesos.size());
    std::transform(Pesos.begin(), Pesos.end(), pesos.begin(),
                   [](Currency p) { return std::max<qint64>(p.raw(), 0); });
    if (std::all_of(pesos.begin(), pesos.end(), [](qint64 p) { return p == 0; }))
        std::fill(pesos.begin(), pesos.end(), 1);
    const qint64 soma = std::accumulate(pesos.begin(), pesos.end(), qint64(0));

    // centavos x peso / soma, as quotient and remainder; 128 bits keep the product exact.
    std::vector<qint64> cortes(pesos.size());
    std::vector<qint64> restos(pesos.size());
    qint64 distribuidos = 0;
    for (size_t i = 0; i < pesos.size(); ++i) {
        const __int128 produto = static_cast<__int128>(centavos) * pesos[i];
        cortes[i] = static_cast<qint64>(produto / soma);
        restos[i] = static_cast<qint64>(produto % soma);
        distribuidos += cortes[i];
    }
    std::vector<size_t> ordem(pesos.size());
    std::iota(ordem.begin(), ordem.end(), size_t(0));
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return restos[a] > restos[b]; });
    for (qint64 n = 0; n < centavos - distribuidos; ++n)
        ++cortes[ordem[static_cast<size_t>(n)]];

    for (size_t i = 0; i < pesos.size(); ++i)
        partes[i] = Currency::fromRaw(cortes[i] * (Currency::Scale / 100));
    return partes;
}

} // namespace tolv::invoices
