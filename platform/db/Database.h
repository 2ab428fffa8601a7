#pragma once
// One attachment to a Firebird database, always with the UTF8 character set.
// One Database is used by one thread at a time.
#include "platform/db/ConnectionParams.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <memory>

namespace tolv::db {

class Database
{
public:
    // Attaches to an existing database. Raises DatabaseError.
    static std::unique_ptr<Database> attach(const ConnectionParams& params);
    // Creates a new database (default character set UTF8, dialect 3) and keeps it attached.
    static std::unique_ptr<Database> create(const ConnectionParams& params, int pageSize = 8192);

    ~Database(); // disconnects
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const ConnectionParams& params() const;
    bool isConnected() const;
    // Rolls back every active transaction of this attachment and detaches. No-op when detached.
    void disconnect();
    // Attaches again with the same parameters (after disconnect or a lost connection).
    void reconnect();

    // The attachment's own transaction: read committed, lock wait with time-out, and auto-commit
    // (a statement run while it is not started runs in a transaction of its own that commits).
    // Started explicitly, it holds the work until commit or rollback.
    Transaction& defaultTransaction();

    // Runs a statement without parameters or result (DDL, SET GENERATOR, PSQL bodies: the text goes
    // to the server as it is; ":name" in it is not treated as a parameter).
    void executeImmediate(const QString& sql, Transaction& transaction);
    // The generator's (sequence's) next value: GEN_ID(name, step). The name is checked to be a
    // plain identifier (or a double-quoted one).
    qint64 nextGeneratorValue(const QString& generator, Transaction& transaction, qint64 step = 1);

    // Drops the database (attachment must have no other users); the object is detached afterwards.
    void dropDatabase();

    struct Impl;
    Impl* impl() const { return d.get(); } // for the layer's own classes

private:
    Database();
    std::unique_ptr<Impl> d;
};

} // namespace tolv::db
