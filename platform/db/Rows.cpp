/*
 * Copies the rows out of the cursor before the transaction ends; if anything throws on the way,
 * the transaction's destructor rolls it back.
 */
#include "platform/db/Rows.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::db {

QList<Row> readRows(Database& database, const QString& sql, const Params& params)
{
    TransactionOptions options;
    options.readOnly = true;
    Transaction t(database, options);
    t.start();
    Query q(database, t, sql);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    QList<Row> rows;
    for (q.open(); !q.eof(); q.next()) {
        Row row;
        // Columns that share a name share a key: the later one's value replaces the earlier.
        for (int c = 0; c < q.fieldCount(); ++c)
            row.insert(q.field(c).name(), q.field(c).asVariant());
        rows << row;
    }
    q.close();
    t.commit();
    return rows;
}

} // namespace tolv::db
