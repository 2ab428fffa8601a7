#include "platform/db/Transaction.h"

#include "platform/db/QueryImpl.h"

namespace tolv::db {

using fb::Status;

Database::Impl* Transaction::Impl::database() const
{
    if (!db)
        throw core::InvalidOperation(QStringLiteral("O banco de dados da transação foi fechado"));
    return db;
}

void Transaction::Impl::start(const TransactionOptions& opts)
{
    if (transaction)
        throw core::InvalidOperation(QStringLiteral("A transação já está ativa"));
    Database::Impl* base = database();
    // After the server dropped the attachment, a new transaction is where the work goes on: the
    // attachment is made again (raising while the server is still away). Work of the old one was
    // lost with it and its transactions say so ("não está ativa") when their owners go on.
    if (base->lost)
        base->owner->reconnect();
    Firebird::IAttachment* att = base->handle();

    fb::Xpb tpb(Firebird::IXpbBuilder::TPB);
    Status st;

    tpb->insertTag(&st, opts.readOnly ? isc_tpb_read : isc_tpb_write);
    switch (opts.isolation) {
    case Isolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        break;
    case Isolation::Snapshot:
        tpb->insertTag(&st, isc_tpb_concurrency);
        break;
    case Isolation::Consistency:
        tpb->insertTag(&st, isc_tpb_consistency);
        break;
    }
    if (opts.lockTimeout == 0) {
        tpb->insertTag(&st, isc_tpb_nowait);
    } else {
        tpb->insertTag(&st, isc_tpb_wait);
        if (opts.lockTimeout > 0)
            tpb->insertInt(&st, isc_tpb_lock_timeout, opts.lockTimeout);
    }
    st.check();

    Firebird::ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    if (st.failed()) {
        DatabaseError e = st.error();
        if (!e.isConnectionLost())
            throw e;
        // The attachment died since its last use (the server restarted meanwhile): attach again
        // once and start there.
        base->lost = true;
        base->owner->reconnect();
        att = base->handle();
        tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        st.check();
    }
    transaction = tra;
}

void Transaction::Impl::closeCursors()
{
    // Copy first: closing a cursor unregisters it.
    const std::set<Query::Impl*> cursors = openCursors;
    for (Query::Impl* q : cursors)
        q->closeCursor(false);
    openCursors.clear();
}

void Transaction::Impl::end(bool commit)
{
    if (!transaction)
        throw core::InvalidOperation(QStringLiteral("A transação não está ativa"));
    closeCursors();
    Status st;
    if (commit)
        transaction->commit(&st);
    else
        transaction->rollback(&st);
    if (st.failed()) {
        DatabaseError e = st.error();
        if (!commit || e.isConnectionLost()) {
            // Nothing more can be done with it: the server has dropped it or will at disconnect.
            transaction->release();
            transaction = nullptr;
        }
        if (e.isConnectionLost())
            db->lost = true;
        throw e;
    }
    transaction = nullptr; // released by a successful commit or rollback
}

void Transaction::Impl::retain(bool commit)
{
    if (!transaction)
        throw core::InvalidOperation(QStringLiteral("A transação não está ativa"));
    Status st;
    if (commit)
        transaction->commitRetaining(&st);
    else
        transaction->rollbackRetaining(&st);
    st.check();
}

void Transaction::Impl::abandon()
{
    if (!transaction)
        return;
    closeCursors();
    Status st;
    transaction->rollback(&st);
    if (st.failed())
        transaction->release();
    transaction = nullptr;
}

void Transaction::Impl::dropHandle()
{
    openCursors.clear();
    if (transaction) {
        transaction->release();
        transaction = nullptr;
    }
}

bool Transaction::Impl::ensureActive()
{
    if (transaction)
        return false;
    if (!options.autoCommit)
        throw core::InvalidOperation(QStringLiteral("A transação não está ativa"));
    start(options);
    return true;
}

Transaction::Transaction(Database& db, TransactionOptions options) : d(std::make_unique<Impl>())
{
    d->db = db.impl();
    d->owner = this;
    d->options = options;
    d->db->transactions.insert(d.get());
}

Transaction::~Transaction()
{
    d->abandon();
    for (Query::Impl* q : d->queries)
        q->tx = nullptr;
    if (d->db)
        d->db->transactions.erase(d.get());
}

Database& Transaction::database() const
{
    // The Database object owns its Impl; find the owner through the attachment registry.
    return *d->database()->owner;
}

const TransactionOptions& Transaction::options() const { return d->options; }

void Transaction::setOptions(const TransactionOptions& options) { d->options = options; }

void Transaction::start() { d->start(d->options); }

void Transaction::start(Isolation isolation)
{
    TransactionOptions o = d->options;
    o.isolation = isolation;
    d->start(o);
}

void Transaction::start(const TransactionOptions& options) { d->start(options); }

void Transaction::commit() { d->end(true); }

void Transaction::rollback() { d->end(false); }

void Transaction::commitRetaining() { d->retain(true); }

void Transaction::rollbackRetaining() { d->retain(false); }

bool Transaction::isActive() const { return d->transaction != nullptr; }

} // namespace tolv::db
