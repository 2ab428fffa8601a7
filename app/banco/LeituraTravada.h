#pragma once
// Opening a read that locks its rows (SELECT ... WITH LOCK) while other terminals write them.
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <functional>

namespace tolv::app {

// What a wait for another terminal's lock does between two attempts, on this thread: the money
// roads (finance/caixa/TransacaoDinheiro.h) show the wait in words and keep the screen painted
// while it lasts; nothing when none is set.
inline thread_local const std::function<void()>* AoEsperarTrava = nullptr;

// Sets AoEsperarTrava for its life, restoring the previous one after.
class TAoEsperarTrava
{
public:
    explicit TAoEsperarTrava(const std::function<void()>* AAcao) : FAnterior(AoEsperarTrava) { AoEsperarTrava = AAcao; }
    ~TAoEsperarTrava() { AoEsperarTrava = FAnterior; }
    TAoEsperarTrava(const TAoEsperarTrava&) = delete;
    TAoEsperarTrava& operator=(const TAoEsperarTrava&) = delete;

private:
    const std::function<void()>* FAnterior;
};

// Opens AQuery, a SELECT ... WITH LOCK in a read-committed transaction. Firebird 3 reports an
// update conflict (or a read conflict) to such a transaction that waited for another one's lock
// and saw it commit; the row is committed by then, so the lock is asked for again, up to five
// times in all (a third terminal may take it first). Any other error, or the fifth conflict, is
// raised. Between two attempts AoEsperarTrava runs when set.
inline void AbrirTravando(db::Query& AQuery)
{
    constexpr int Tentativas = 5;
    for (int tentativa = 1;; ++tentativa) {
        try {
            AQuery.open();
            return;
        } catch (const db::DatabaseError& erro) {
            AQuery.close();
            if (tentativa >= Tentativas || !erro.isLockConflict())
                throw;
            if (AoEsperarTrava && *AoEsperarTrava)
                (*AoEsperarTrava)();
        }
    }
}

} // namespace tolv::app
