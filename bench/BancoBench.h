#pragma once
// The benchmarks' data loading: a statement (an EXECUTE BLOCK that fills a table, usually) run and
// committed in a transaction of its own.
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QString>

namespace tolv::bench {

inline void executar(db::Database& banco, const QString& sql)
{
    db::Transaction t(banco);
    t.start();
    banco.executeImmediate(sql, t);
    t.commit();
}

} // namespace tolv::bench
