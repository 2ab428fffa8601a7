// Attachments and transactions against real embedded databases.
#include "TempDatabase.h"
#include "platform/db/DatabaseError.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace tolv::db;

namespace {

// These tests drive real embedded databases to pin down when work becomes visible, what ends a
// transaction and which errors are raised. SetUp makes a fresh database holding the table T, and
// the count and insert helpers run one statement each on whichever transaction they are given. The
// shared tr() is created idle, so a test must start it before use and end it itself. Tests that
// need a second point of view build further Transaction objects, or attach to the same file again.
// Nothing carries over from one test to the next, so the ids and counts are exact.
class TransactionTest : public tolv::test::TempDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class opens the database that ddl() works on, so it has to run first. The table
        // is committed by ddl() and is therefore visible to every transaction a test starts later.
        TempDatabaseTest::SetUp();
        ddl(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
    }

    int count(Transaction& t, const QString& where = QStringLiteral("1=1"))
    {
        // The condition is pasted into the SQL as text, so it must be a complete boolean
        // expression; the default 1=1 counts the whole table. COUNT(*) always yields one row,
        // which is why field 0 is read without testing eof().
        Query q(db(), t, QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + where);
        q.open();
        return q.field(0).asInt();
    }

    void insert(Transaction& t, int id, const QString& nome = QStringLiteral("x"))
    {
        // ID is the primary key, so inserting the same id twice raises DatabaseError. Tests below
        // rely on that to provoke a failing statement.
        Query q(db(), t, QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)"));
        q.setInt(QStringLiteral("ID"), id);
        q.setString(QStringLiteral("NOME"), nome);
        q.execute();
    }
};

TEST_F(TransactionTest, CreateGivesAUtf8DatabaseThatCanBeAttachedAgain)
{
    EXPECT_TRUE(QFile::exists(params().database));
    tr().start();
    Query q(db(), tr(), QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("UTF8"));
    // The first query reads the default character set of the database; this one reads the set the
    // current attachment talks in. The two are separate settings, so both are checked.
    Query cs(db(), tr(),
             QStringLiteral("SELECT TRIM(C.RDB$CHARACTER_SET_NAME) FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
                            "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
                            "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    cs.open();
    EXPECT_EQ(cs.field(0).asString(), QStringLiteral("UTF8"));
    tr().commit();

    // The fixture's own attachment is still open here, so this also shows that two attachments can
    // share the file.
    auto second = Database::attach(params());
    EXPECT_TRUE(second->isConnected());
    second->disconnect();
    EXPECT_FALSE(second->isConnected());
    second->disconnect(); // harmless when already detached
}

TEST_F(TransactionTest, AttachToAMissingFileOrCreateOverAnExistingOneRaises)
{
    ConnectionParams missing = params();
    missing.database = home.file(QStringLiteral("NAO_EXISTE.FDB"));
    EXPECT_THROW(Database::attach(missing), DatabaseError);
    // params() names the file that SetUp has just created, so create() must refuse it instead of
    // replacing it.
    EXPECT_THROW(Database::create(params()), DatabaseError);
}

TEST_F(TransactionTest, RollbackLeavesNoRowAndCommitKeepsIt)
{
    tr().start();
    insert(tr(), 1);
    // A transaction sees its own uncommitted row; the count drops back to 0 only after the
    // rollback and a new start.
    EXPECT_EQ(count(tr()), 1);
    tr().rollback();
    EXPECT_FALSE(tr().isActive());

    tr().start();
    EXPECT_EQ(count(tr()), 0);
    insert(tr(), 2);
    tr().commit();

    // Row 1 was rolled back and row 2 committed, so a new transaction finds exactly one row.
    tr().start();
    EXPECT_EQ(count(tr()), 1);
    tr().commit();
}

TEST_F(TransactionTest, TwoTransactionsOnOneAttachmentSeeEachOthersWorkOnlyAfterCommit)
{
    // Both use the default read committed isolation. Reader b stays in one transaction throughout,
    // yet its counts go 0, 1, 1, 2 as a commits: each of its statements sees what is committed at
    // that moment.
    Transaction a(db()), b(db());
    a.start();
    b.start();
    insert(a, 1);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 0);
    a.commitRetaining(); // still active, work now visible to read committed readers
    EXPECT_TRUE(a.isActive());
    EXPECT_EQ(count(b), 1);
    // The retained transaction goes on as a new unit of work, so this row stays hidden from b
    // until the final commit.
    insert(a, 2);
    EXPECT_EQ(count(b), 1);
    a.commit();
    EXPECT_EQ(count(b), 2);
    b.commit();
}

TEST_F(TransactionTest, SnapshotKeepsItsViewUntilItEnds)
{
    Transaction reader(db()), writer(db());
    // The reader must start before the writer commits, because its view is fixed at that point.
    // Its count stays 0 after the commit, and only a new start takes a view that includes the row.
    reader.start(Isolation::Snapshot);
    writer.start();
    insert(writer, 1);
    writer.commit();
    EXPECT_EQ(count(reader), 0);
    reader.commit();
    reader.start(Isolation::Snapshot);
    EXPECT_EQ(count(reader), 1);
}

TEST_F(TransactionTest, DestroyingAnActiveTransactionRollsBack)
{
    {
        // The inner block ends with neither commit nor rollback, so the destructor has to end the
        // transaction. If it committed, the count below would be 1.
        Transaction t(db());
        t.start();
        insert(t, 1);
    }
    tr().start();
    EXPECT_EQ(count(tr()), 0);
}

TEST_F(TransactionTest, MisuseIsReportedNotIgnored)
{
    // tr() creates the transaction without starting it, so commit and rollback have nothing to end
    // and must throw.
    EXPECT_THROW(tr().commit(), tolv::core::InvalidOperation);
    EXPECT_THROW(tr().rollback(), tolv::core::InvalidOperation);
    // Building a Query on an idle transaction is allowed; the check comes when it is opened.
    Query q(db(), tr(), QStringLiteral("SELECT COUNT(*) FROM T"));
    EXPECT_THROW(q.open(), tolv::core::InvalidOperation); // not started, not auto-commit
    tr().start();
    EXPECT_THROW(tr().start(), tolv::core::InvalidOperation);
}

TEST_F(TransactionTest, DefaultTransactionAutoCommitsStatementsRunOutsideAnExplicitStart)
{
    Transaction& def = db().defaultTransaction();
    // No start() precedes this insert, so the default transaction starts and commits around the
    // single statement and is idle again afterwards.
    insert(def, 1);
    EXPECT_FALSE(def.isActive());

    // A statement run while it is started explicitly waits for the caller's commit or rollback.
    def.start();
    insert(def, 2);
    def.rollback();

    // A cursor read to its end leaves no transaction behind.
    Query q(db(), def, QStringLiteral("SELECT ID FROM T"));
    // Only id 1 may come back, since row 2 went with the explicit rollback. Reaching eof() is what
    // ends the implicit transaction, so the loop has to read past the last row.
    QList<int> ids;
    for (q.open(); !q.eof(); q.next())
        ids << q.field(0).asInt();
    EXPECT_EQ(ids, QList<int>{1});
    EXPECT_FALSE(def.isActive());

    // A failed auto-commit statement leaves nothing behind either.
    EXPECT_THROW(insert(def, 1), DatabaseError);
    // Id 1 is already committed, so the insert above breaks the primary key. The transaction
    // opened for it must be gone too, or the next statement would join it by accident.
    EXPECT_FALSE(def.isActive());

    // A separate attachment sees only committed work, so a count of 1 proves that row 1 was really
    // committed and not merely visible inside the first attachment.
    auto other = Database::attach(params());
    Transaction t(*other);
    t.start();
    Query c(*other, t, QStringLiteral("SELECT COUNT(*) FROM T"));
    c.open();
    EXPECT_EQ(c.field(0).asInt(), 1);
}

TEST_F(TransactionTest, CommitClosesOpenCursorsAndRetainingKeepsThem)
{
    tr().start();
    insert(tr(), 1);
    insert(tr(), 2);
    Query q(db(), tr(), QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    q.open();
    EXPECT_EQ(q.field(0).asInt(), 1);
    // The cursor stands on row 1 when the work is committed, and it must still be able to fetch
    // row 2 afterwards.
    tr().commitRetaining();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).asInt(), 2);
    // A full commit closes the cursor. The query then reports eof, and next() answers false
    // instead of throwing, so a reading loop simply stops.
    tr().commit();
    EXPECT_FALSE(q.isOpen());
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.next());
}

TEST_F(TransactionTest, ForeignKeyAndUniqueViolationsCarryTheirCodes)
{
    ddl(QStringLiteral("CREATE TABLE FILHO (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER REFERENCES T(ID))"));
    tr().start();
    insert(tr(), 1);
    Query child(db(), tr(), QStringLiteral("INSERT INTO FILHO (ID, PAI) VALUES (1, 1)"));
    child.execute();
    // Parent and child are committed first, so the errors below can only come from the statements
    // that provoke them.
    tr().commit();

    tr().start();
    Query del(db(), tr(), QStringLiteral("DELETE FROM T WHERE ID = :ID"));
    del.setInt(QStringLiteral("ID"), 1);
    try {
        del.execute();
        // FAIL() returns from the test, so a delete that goes through cannot be mistaken for the
        // expected error.
        FAIL() << "delete of a referenced row succeeded";
    } catch (const DatabaseError& e) {
        // One exception is checked through its engine code, its classifiers and its SQL code. The
        // classifiers must exclude each other, because callers branch on them.
        EXPECT_TRUE(e.hasCode(335544466));
        EXPECT_TRUE(e.isForeignKeyViolation());
        EXPECT_FALSE(e.isUniqueViolation());
        EXPECT_FALSE(e.isLockConflict());
        EXPECT_EQ(e.sqlCode(), -530);
        EXPECT_TRUE(e.message().contains(QStringLiteral("FOREIGN KEY"))) << e.message().toStdString();
    }
    try {
        insert(tr(), 1);
        FAIL() << "duplicate key accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.isUniqueViolation());
        EXPECT_FALSE(e.isForeignKeyViolation());
        EXPECT_EQ(e.sqlCode(), -803);
    }
    // The transaction survives statement errors.
    EXPECT_TRUE(tr().isActive());
    // Both the delete and the duplicate insert were refused, so row 1 is still the only row.
    EXPECT_EQ(count(tr()), 1);
}

TEST_F(TransactionTest, LockConflictBetweenTwoAttachmentsIsReportedNotHung)
{
    tr().start();
    insert(tr(), 1);
    tr().commit();

    auto other = Database::attach(params());
    // The holder updates row 1 on its own attachment and stays uncommitted until the end of the
    // test, so both rounds of the loop meet the same lock.
    Transaction holder(*other);
    holder.start();
    Query hold(*other, holder, QStringLiteral("UPDATE T SET NOME = 'A' WHERE ID = 1"));
    hold.execute();

    for (int timeout : {0, 1}) { // no wait, then a one-second lock wait
        SCOPED_TRACE(timeout);
        TransactionOptions options;
        // The time-out belongs to the transaction's options, so each round needs a new
        // Transaction. With 0 the update fails at once, with 1 after waiting a second; both must
        // be reported as a lock conflict, not as a lost connection.
        options.lockTimeout = timeout;
        Transaction t(db(), options);
        t.start();
        Query q(db(), t, QStringLiteral("UPDATE T SET NOME = 'B' WHERE ID = 1"));
        try {
            q.execute();
            FAIL() << "the update went through a held lock";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
            EXPECT_FALSE(e.isConnectionLost());
        }
        // The failed update leaves the transaction active, so it is ended explicitly before the
        // next round.
        t.rollback();
    }
    holder.rollback();
}

TEST_F(TransactionTest, GeneratorsAdvanceAndCheckTheName)
{
    ddl(QStringLiteral("CREATE SEQUENCE GEN_T"));
    tr().start();
    // The values build on each other: 1, then 2 through the lower-case name, then 2 + 10 = 12, and
    // a step of 0 reads 12 again without advancing.
    EXPECT_EQ(db().nextGeneratorValue(QStringLiteral("GEN_T"), tr()), 1);
    EXPECT_EQ(db().nextGeneratorValue(QStringLiteral("gen_t"), tr()), 2);
    EXPECT_EQ(db().nextGeneratorValue(QStringLiteral("GEN_T"), tr(), 10), 12);
    EXPECT_EQ(db().nextGeneratorValue(QStringLiteral("GEN_T"), tr(), 0), 12);
    // Text that is not a plain name is refused with ArgumentError, while a well-formed name that
    // does not exist gives a DatabaseError.
    EXPECT_THROW(db().nextGeneratorValue(QStringLiteral("GEN_T, 1) FROM RDB$DATABASE --"), tr()),
                 tolv::core::ArgumentError);
    EXPECT_THROW(db().nextGeneratorValue(QStringLiteral("NAO_EXISTE"), tr()), DatabaseError);
}

TEST_F(TransactionTest, DisconnectRollsBackAndQueriesWorkAgainAfterReconnect)
{
    tr().start();
    insert(tr(), 1);
    Query q(db(), tr(), QStringLiteral("SELECT COUNT(*) FROM T"));
    q.open();
    EXPECT_EQ(q.field(0).asInt(), 1);

    // Disconnecting ends the transaction and drops the prepared statement, but the Transaction and
    // Query objects stay usable. Until the reconnect, start() must throw.
    db().disconnect();
    EXPECT_FALSE(db().isConnected());
    EXPECT_FALSE(tr().isActive());
    EXPECT_FALSE(q.isPrepared());
    EXPECT_THROW(tr().start(), tolv::core::InvalidOperation);

    db().reconnect();
    tr().start();
    q.open(); // prepared again on the new attachment
    // The same query counts 0 because the insert was never committed and went with the old
    // attachment.
    EXPECT_EQ(q.field(0).asInt(), 0);
}

// A signal caught while the event loop waits leaves errno at EINTR, and the shutdown it starts
// detaches right away: the engine must not be entered with it (its shared-file opener spins on it).
// The work runs in a thread of its own so that a hang fails the test instead of stalling the run.
TEST_F(TransactionTest, AStaleInterruptedErrnoNeitherHangsDetachNorAttach)
{
    std::mutex mutex;
    std::condition_variable sinal;
    bool terminou = false;
    // While this thread runs, the test's own thread only waits, so the fixture's database and
    // transaction are never used from two threads at once.
    std::thread trabalho([&] {
        tr().start();
        insert(tr(), 1);
        // errno is separate for each thread, so it has to be set inside this one. It is set again
        // before each step because the calls in between may change it.
        errno = EINTR;
        db().disconnect();
        EXPECT_FALSE(db().isConnected());
        errno = EINTR;
        db().reconnect();
        errno = EINTR;
        tr().start();
        EXPECT_EQ(count(tr()), 0);
        tr().commit();
        errno = EINTR;
        db().disconnect();
        // The flag is changed under the mutex, and the waiting side tests it as its predicate, so
        // the signal is not lost if the work ends before the wait begins.
        std::lock_guard<std::mutex> trava(mutex);
        terminou = true;
        sinal.notify_one();
    });
    std::unique_lock<std::mutex> trava(mutex);
    if (!sinal.wait_for(trava, std::chrono::seconds(60), [&] { return terminou; })) {
        // The engine spins in that thread and cannot be stopped: end this test's process.
        std::fprintf(stderr, "detach/attach hung with errno == EINTR\n");
        std::fflush(stderr);
        // Joining would never return, and leaving the scope would destroy a joinable thread, which
        // calls std::terminate. _Exit ends the process without running destructors.
        std::_Exit(1);
    }
    trava.unlock();
    trabalho.join();
}

TEST_F(TransactionTest, ObjectsOutlivingTheirDatabaseFailCleanly)
{
    auto other = Database::attach(params());
    auto t = std::make_unique<Transaction>(*other);
    t->start();
    auto q = std::make_unique<Query>(*other, *t, QStringLiteral("SELECT COUNT(*) FROM T"));
    q->open();
    // The database goes first while its transaction and an open query still exist. Both must
    // notice it: the transaction turns inactive, and later calls throw InvalidOperation.
    other.reset();
    EXPECT_FALSE(t->isActive());
    EXPECT_THROW(t->start(), tolv::core::InvalidOperation);
    EXPECT_THROW(q->open(), tolv::core::InvalidOperation);
    // Now the query has lost its transaction as well as its database, and it must still throw
    // instead of following a dangling reference.
    t.reset();
    EXPECT_THROW(q->execute(), tolv::core::InvalidOperation);
}

} // namespace
