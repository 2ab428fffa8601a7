/*
 * Keeps the replaceable clock in one atomic function pointer, where null stands for the computer's
 * own local time.
 */
#include "platform/core/Relogio.h"

#include <atomic>

namespace tolv::core {

namespace {
std::atomic<RelogioFn> relogio{nullptr};
} // namespace

QDateTime Agora()
{
    // One load serves the test and the call, so a reset in between cannot null r.
    if (const RelogioFn r = relogio.load(std::memory_order_acquire))
        return r();
    return QDateTime::currentDateTime();
}

RelogioFn DefinirRelogio(RelogioFn aRelogio)
{
    return relogio.exchange(aRelogio, std::memory_order_acq_rel);
}

} // namespace tolv::core
