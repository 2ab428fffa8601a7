/*
 * Holds the observer in one process-wide atomic pointer, so it can be swapped while other threads
 * pass through points.
 */
#include "platform/core/PontoDeControle.h"

#include <atomic>

namespace tolv::core {

namespace {
std::atomic<ObservadorPontos> observador{nullptr};
} // namespace

void PontoDeControle(const char* aNome)
{
    // Loaded once for both test and call, so a concurrent removal cannot leave a null pointer to
    // call.
    if (const ObservadorPontos o = observador.load(std::memory_order_acquire))
        o(aNome);
}

ObservadorPontos DefinirObservadorPontos(ObservadorPontos aObservador)
{
    return observador.exchange(aObservador, std::memory_order_acq_rel);
}

} // namespace tolv::core
