#pragma once
// Opening a read that locks its rows (SELECT ... WITH LOCK) while other terminals write them.
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

namespace tolv::app {

// Opens AQuery, a SELECT ... WITH LOCK in a read-committed transaction. Firebird 3 reports an
// update conflict (or a read conflict) to such a transaction that waited for another one's lock
// and saw it commit; the row is committed by then, so the lock is asked for again, up to five
// times in all (a third terminal may take it first). Any other error, or the fifth conflict, is
// raised.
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
        }
    }
}

} // namespace tolv::app
