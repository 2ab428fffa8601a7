#pragma once
// A Firebird transaction on one attachment. An attachment may hold several at once (the screens'
// default transaction and private ones of services). Destroying an active transaction rolls it back.
#include <QString>
#include <memory>

namespace tolv::db {

class Database;

enum class Isolation {
    ReadCommitted, // read committed, record version (sees others' work once committed)
    Snapshot,      // concurrency: a stable view from the start
    Consistency    // table stability
};

struct TransactionOptions
{
    Isolation isolation = Isolation::ReadCommitted;
    // Lock wait in seconds: > 0 waits that long and then reports a lock conflict;
    // 0 = no wait (report at once); < 0 waits without limit.
    int lockTimeout = 10;
    bool readOnly = false;
    // Auto-commit: a statement run while the transaction is not active starts it and commits it
    // when done (execute) or when its cursor closes (open); errors roll it back.
    bool autoCommit = false;
};

class Transaction
{
public:
    explicit Transaction(Database& db, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const;
    const TransactionOptions& options() const;
    void setOptions(const TransactionOptions& options); // takes effect at the next start

    void start();                                   // with options()
    void start(Isolation isolation);                // options() with another isolation
    void start(const TransactionOptions& options);  // this start only
    void commit();
    void rollback();
    void commitRetaining();   // commits and keeps the transaction (and its cursors) open
    void rollbackRetaining();
    bool isActive() const;

    struct Impl;
    Impl* impl() const { return d.get(); } // for the layer's own classes

private:
    std::unique_ptr<Impl> d;
};

} // namespace tolv::db
