#pragma once
// A fresh embedded Firebird database per test, in the test's temporary base folder.
// Header-only so any test binary linking tolv_platform_db can use it:
//
//   class MyTest : public tolv::test::TempDatabaseTest {};
//   TEST_F(MyTest, Something) { db().executeImmediate("CREATE TABLE ...", tr()); }
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/TempHome.h"

#include <memory>

namespace tolv::test {

// The parameters of an embedded database file `name` under `home`.
inline db::ConnectionParams embeddedParams(const TempHome& home, const QString& name = QStringLiteral("TESTE.FDB"))
{
    db::ConnectionParams p;
    p.database = home.file(name);
    return p;
}

class TempDatabaseTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        params_ = embeddedParams(home);
        db_ = db::Database::create(params_);
    }

    void TearDown() override
    {
        tr_.reset();
        db_.reset();
    }

    db::Database& db() { return *db_; }
    const db::ConnectionParams& params() const { return params_; }
    // A plain transaction (read committed, lock wait with time-out) on the test database, created on first use.
    db::Transaction& tr()
    {
        if (!tr_)
            tr_ = std::make_unique<db::Transaction>(*db_);
        return *tr_;
    }
    // Runs DDL in its own committed transaction.
    void ddl(const QString& sql)
    {
        db::Transaction t(*db_);
        t.start();
        db_->executeImmediate(sql, t);
        t.commit();
    }

    db::ConnectionParams params_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Transaction> tr_;
};

} // namespace tolv::test
