#pragma once
// Internal to the Firebird layer: the client library's interfaces and the private state of the
// public classes. Never included by headers outside platform/db.
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <firebird/Interface.h>

#include <set>

namespace tolv::db::fb {

Firebird::IMaster* master();
Firebird::IProvider* provider(); // the dispatcher (embedded engine and remote servers)
Firebird::IUtil* util();

// Owns an IStatus for a sequence of calls; check() turns a failure into DatabaseError. Creating
// one clears errno (see the constructor): make it right before the calls it serves.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const;
    void check(); // raises DatabaseError when the last call failed (and clears the status)
    void clear() { wrapper_.init(); }
    DatabaseError error() const;

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

DatabaseError makeError(const Firebird::IStatus* status);

// A parameter-block builder (DPB, TPB, SPB) disposed of with its owner.
class Xpb
{
public:
    explicit Xpb(unsigned kind); // Firebird::IXpbBuilder::DPB, ...; raises DatabaseError
    ~Xpb();
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    Firebird::IXpbBuilder* operator->() const { return builder_; }
    Firebird::IXpbBuilder* get() const { return builder_; }

private:
    Firebird::IXpbBuilder* builder_ = nullptr;
};

// The bytes of a Qt text for the client API.
inline QByteArray utf8(const QString& s) { return s.toUtf8(); }

} // namespace tolv::db::fb

namespace tolv::db {

struct Database::Impl
{
    Database* owner = nullptr;
    ConnectionParams params;
    Firebird::IAttachment* attachment = nullptr;
    std::unique_ptr<Transaction> defaultTransaction;
    std::set<Transaction::Impl*> transactions;
    std::set<Query::Impl*> queries;
    // The server dropped the attachment (it stopped, the network went down): the next
    // transaction attaches again.
    bool lost = false;

    Firebird::IAttachment* handle() const; // raises InvalidOperation when detached
    void attach(bool create, int pageSize);
    void detach(bool raise);
    // Before the attachment goes away: every statement forgotten, every transaction abandoned.
    void abandonWork();
};

struct Transaction::Impl
{
    Database::Impl* db = nullptr;
    Transaction* owner = nullptr;
    TransactionOptions options;
    Firebird::ITransaction* transaction = nullptr;
    std::set<Query::Impl*> openCursors;
    std::set<Query::Impl*> queries; // every query bound to this transaction

    Database::Impl* database() const; // raises InvalidOperation when the database is gone
    void start(const TransactionOptions& opts);
    void end(bool commit);
    void retain(bool commit); // commit or roll back, keeping the transaction running
    // Closes the cursors and rolls back without raising; a handle whose rollback fails is released.
    void abandon();
    void closeCursors();
    void dropHandle(); // the attachment went away: forget the handle without calling the server
    // For statements: makes sure the transaction runs. Returns true when it was started here
    // for auto-commit (the caller then commits or rolls back).
    bool ensureActive();
};

} // namespace tolv::db
