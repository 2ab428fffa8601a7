/*
 * Opens, closes, reopens and drops one attachment, and runs statements given as plain text.
 * Attaching, creating and reconnecting share Impl::attach, which builds a parameter block from the
 * stored params. The attachment pointer is the mark of being connected: handle() raises while it
 * is null and detach() then does nothing. The Impl also holds sets of the queries and transactions
 * bound to it, so their work can be ended before the attachment goes and their back pointers
 * cleared when the Database is destroyed.
 */
#include "platform/db/Database.h"

#include "platform/db/QueryImpl.h"

#include <QRegularExpression>

namespace tolv::db {

using fb::Status;

Firebird::IAttachment* Database::Impl::handle() const
{
    if (!attachment)
        throw core::InvalidOperation(QStringLiteral("Banco de dados não conectado"));
    return attachment;
}

// Overwrites the attachment pointer without releasing an old one, so the caller must be detached
// first, as reconnect() sees to. The page size is read only when creating.
void Database::Impl::attach(bool create, int pageSize)
{
    fb::Xpb dpb(Firebird::IXpbBuilder::DPB);
    Status st;

    // The path and the strings below are passed as UTF-8; without this tag the engine would take
    // them to be in the system's own encoding.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    if (!params.user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, fb::utf8(params.user).constData());
    if (!params.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, fb::utf8(params.password).constData());
    if (!params.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, fb::utf8(params.role).constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    if (params.forcedWrites)
        dpb->insertInt(&st, isc_dpb_force_write, *params.forcedWrites ? 1 : 0);
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, SQL_DIALECT_V6);
    }
    st.check();

    const QByteArray target = fb::utf8(params.connectionString());
    if (create)
        attachment = fb::provider()->createDatabase(&st, target.constData(), dpb->getBufferLength(&st),
                                                    dpb->getBuffer(&st));
    else
        attachment = fb::provider()->attachDatabase(&st, target.constData(), dpb->getBufferLength(&st),
                                                    dpb->getBuffer(&st));
    if (st.failed()) {
        // Cleared before check() throws, so isConnected() stays false after a failed attempt.
        attachment = nullptr;
        st.check();
    }
}

void Database::Impl::detach(bool raise)
{
    if (!attachment)
        return;
    abandonWork();
    Status st;
    attachment->detach(&st);
    if (st.failed()) {
        DatabaseError e = st.error();
        // A connection that is already gone cannot be detached; drop the handle all the same.
        attachment->release();
        attachment = nullptr;
        if (raise && !e.isConnectionLost())
            throw e;
        return;
    }
    attachment = nullptr;
}

// Statements go first, as they run inside the transactions that are then rolled back.
void Database::Impl::abandonWork()
{
    for (Query::Impl* q : queries)
        q->forgetStatement();
    for (Transaction::Impl* t : transactions)
        t->abandon();
}

Database::Database() : d(std::make_unique<Impl>()) { d->owner = this; }

Database::~Database()
{
    try {
        d->detach(false);
    } catch (...) {
    }
    // Destroyed here while the Impl is whole. Left to the Impl's own destruction it would go last,
    // after the two sets declared below it no longer exist.
    d->defaultTransaction.reset();
    // Objects that outlive their database cannot reach it any more.
    for (Transaction::Impl* t : d->transactions)
        t->db = nullptr;
    for (Query::Impl* q : d->queries)
        q->db = nullptr;
}

std::unique_ptr<Database> Database::attach(const ConnectionParams& params)
{
    std::unique_ptr<Database> db(new Database);
    db->d->params = params;
    db->d->attach(false, 0);
    return db;
}

std::unique_ptr<Database> Database::create(const ConnectionParams& params, int pageSize)
{
    std::unique_ptr<Database> db(new Database);
    db->d->params = params;
    db->d->attach(true, pageSize);
    return db;
}

const ConnectionParams& Database::params() const { return d->params; }

bool Database::isConnected() const { return d->attachment != nullptr; }

void Database::disconnect() { d->detach(true); }

void Database::reconnect()
{
    // An error while dropping the old attachment is swallowed, so it cannot stop the new one. The
    // lost flag is cleared only once attaching has succeeded.
    if (d->attachment)
        d->detach(false);
    d->attach(false, 0);
    d->lost = false;
}

// Created on first use and kept across disconnect() and reconnect(), so references to it stay good
// as long as the Database lives.
Transaction& Database::defaultTransaction()
{
    if (!d->defaultTransaction) {
        TransactionOptions options;
        options.autoCommit = true;
        d->defaultTransaction = std::make_unique<Transaction>(*this, options);
    }
    return *d->defaultTransaction;
}

void Database::executeImmediate(const QString& sql, Transaction& transaction)
{
    Firebird::IAttachment* att = d->handle();
    Transaction::Impl* t = transaction.impl();
    if (t->database() != d.get())
        throw core::ArgumentError(QStringLiteral("A transação pertence a outro banco de dados"));
    // True only when the transaction was started for this one statement, which must then end it on
    // both paths below. A transaction the caller started is left running, even after an error.
    const bool autoStarted = t->ensureActive();
    const QByteArray text = fb::utf8(sql);
    Status st;
    att->execute(&st, t->transaction, static_cast<unsigned>(text.size()), text.constData(), SQL_DIALECT_V6,
                 nullptr, nullptr, nullptr, nullptr);
    if (st.failed()) {
        DatabaseError e = st.error();
        if (autoStarted)
            t->end(false);
        throw e;
    }
    if (autoStarted)
        t->end(true);
}

qint64 Database::nextGeneratorValue(const QString& generator, Transaction& transaction, qint64 step)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    static const QRegularExpression quoted(QStringLiteral("^\"([^\"]|\"\")+\"$"));
    const QString name = generator.trimmed();
    // A name cannot be bound as a parameter and is pasted into the SQL, so anything but one
    // identifier is refused: GEN_A passes, "GEN A" passes only with its quotes, and GEN_A, 1
    // raises.
    if (!plain.match(name).hasMatch() && !quoted.match(name).hasMatch())
        throw core::ArgumentError(QStringLiteral("Nome de gerador inválido: %1").arg(generator));
    Query q(*this, transaction,
            QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(name).arg(step));
    q.open();
    const qint64 value = q.field(0).asInt64();
    q.close();
    return value;
}

void Database::dropDatabase()
{
    Firebird::IAttachment* att = d->handle();
    d->abandonWork();
    Status st;
    att->dropDatabase(&st);
    // When the drop fails this throws with the attachment kept, but the queries and transactions
    // have already been abandoned.
    st.check();
    d->attachment = nullptr;
}

} // namespace tolv::db
