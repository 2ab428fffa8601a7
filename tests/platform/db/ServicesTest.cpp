// Backup, restore, online validation and sweep through the services manager of the embedded engine.
#include "TempDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Services.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

using namespace tolv::db;

namespace {

// Standard input closed while alive: a restore that reads a file ending too early asks on it for
// the next backup volume.
class NoStdin
{
public:
    // Keeps a duplicate of the real standard input, then puts /dev/null in its place. Reads there
    // report end of file at once, so a prompt for another volume cannot hang the test. If
    // /dev/null cannot be opened, the input stays as it was.
    NoStdin() : saved_(::dup(STDIN_FILENO))
    {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }
    ~NoStdin()
    {
        // saved_ is -1 when the duplication failed, and then there is nothing to put back.
        if (saved_ >= 0) {
            ::dup2(saved_, STDIN_FILENO);
            ::close(saved_);
        }
    }
    // A copy would restore and close the same descriptor a second time.
    NoStdin(const NoStdin&) = delete;
    NoStdin& operator=(const NoStdin&) = delete;

private:
    int saved_;
};

// Starts each test from a database with one committed, accented row in table T and no connection
// of the fixture open. Tests run a service on it, then call rows() to see what the resulting file
// holds.
class ServicesTest : public tolv::test::TempDatabaseTest
{
protected:
    void SetUp() override
    {
        TempDatabaseTest::SetUp();
        ddl(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        // The row has to be committed before disconnecting: backups and the connections made by
        // rows() see only committed data.
        tr().start();
        Query q(db(), tr(), QStringLiteral("INSERT INTO T VALUES (1, :N)"));
        q.setString(QStringLiteral("N"), QStringLiteral("Ação"));
        q.execute();
        tr().commit();
        db().disconnect(); // as the backup screen does
        // Just a path so far; the file appears when a test runs a backup.
        backupFile_ = home.file(QStringLiteral("Backup_20260105_101010.fbk"));
    }

    // Reads the NOME values of any database file in ID order, over a connection of its own since
    // the fixture's is closed. The query and transaction are declared after the connection and so
    // are destroyed before it. A database without table T raises here instead of giving an empty
    // list.
    QStringList rows(const QString& database)
    {
        ConnectionParams p = params();
        p.database = database;
        auto other = Database::attach(p);
        Transaction t(*other);
        t.start();
        Query q(*other, t, QStringLiteral("SELECT NOME FROM T ORDER BY ID"));
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    QString backupFile_;
};

TEST_F(ServicesTest, BackupAndRestoreIntoANewFileRoundTrip)
{
    QStringList log;
    BackupOptions options;
    options.verbose = true;
    options.noGarbageCollect = true;
    Services::backup(params(), backupFile_, options, [&](const QString& line) { log << line; });
    EXPECT_TRUE(QFile::exists(backupFile_));
    EXPECT_FALSE(log.isEmpty());
    // Blank lines of the service output must not reach the callback.
    for (const QString& line : log)
        EXPECT_FALSE(line.isEmpty());

    const QString target = home.file(QStringLiteral("TESTE_restore.FDB"));
    Services::restore(params(), backupFile_, target);
    EXPECT_EQ(rows(target), QStringList{QStringLiteral("Ação")});
    EXPECT_EQ(rows(params().database), QStringList{QStringLiteral("Ação")}); // the live one is untouched

    // Without "replace" an existing database is not overwritten; with it, it is.
    EXPECT_THROW(Services::restore(params(), backupFile_, target), DatabaseError);
    RestoreOptions replace;
    replace.replace = true;
    Services::restore(params(), backupFile_, target, replace);
    EXPECT_EQ(rows(target), QStringList{QStringLiteral("Ação")});
}

TEST_F(ServicesTest, AccentedPathsWorkForDatabasesAndBackupFiles)
{
    ConnectionParams accented = params();
    accented.database = home.file(QStringLiteral("Cópia Ação.FDB"));
    // Creates the file and lets go of it, so that the restore below can replace it. This new
    // database has no table T, so finding the row afterwards proves that the content came from the
    // backup.
    Database::create(accented)->disconnect();
    EXPECT_TRUE(QFile::exists(accented.database));
    const QString file = home.file(QStringLiteral("Séries çÃ.fbk"));
    Services::backup(params(), file);
    EXPECT_TRUE(QFile::exists(file));
    RestoreOptions replace;
    replace.replace = true;
    Services::restore(params(), file, accented.database, replace);
    EXPECT_EQ(rows(accented.database), QStringList{QStringLiteral("Ação")});
}

TEST_F(ServicesTest, MetadataOnlyBackupRestoresAnEmptyTable)
{
    BackupOptions options;
    options.metadataOnly = true;
    options.ignoreLimbo = true;
    options.convert = true;
    Services::backup(params(), backupFile_, options);
    const QString target = home.file(QStringLiteral("VAZIO.FDB"));
    Services::restore(params(), backupFile_, target);
    // An empty list means that T exists without rows; had the table itself been lost, rows() would
    // have raised.
    EXPECT_TRUE(rows(target).isEmpty());
}

TEST_F(ServicesTest, FailuresAreRaisedWithTheServiceText)
{
    try {
        // The service runs inside the engine, so its failure has to be brought back as an
        // exception; the message must name the file that could not be opened.
        Services::restore(params(), home.file(QStringLiteral("nao_existe.fbk")), home.file(QStringLiteral("X.FDB")));
        FAIL() << "restore of a missing file reported success";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nao_existe.fbk"))) << e.message().toStdString();
    }
    ConnectionParams missing = params();
    missing.database = home.file(QStringLiteral("NAO_EXISTE.FDB"));
    EXPECT_THROW(Services::backup(missing, backupFile_), DatabaseError);
}

TEST_F(ServicesTest, ARestoreThatDoesNotReachItsEndFails)
{
    Services::backup(params(), backupFile_);
    const QString cut = home.file(QStringLiteral("cortado.fbk"));
    {
        QFile whole(backupFile_);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Keeps the first half of a good backup, so the restore starts normally and runs out of
        // data midway.
        f.write(whole.read(whole.size() / 2));
    }
    // Has to be in place before the restore, which asks for another volume on standard input. It
    // lasts to the end of the test.
    NoStdin noStdin;
    QStringList log;
    try {
        Services::restore(params(), cut, home.file(QStringLiteral("PARCIAL.FDB")), {},
                          [&](const QString& line) { log << line; });
        FAIL() << "a restore of a cut backup file reported success";
    } catch (const DatabaseError& e) {
        FAIL() << "not an engine failure: " << e.message().toStdString();
    } catch (const tolv::core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O restore não foi concluído: o arquivo de backup ") + cut
                                   + QStringLiteral(" está incompleto ou danificado."));
    }
    EXPECT_TRUE(log.isEmpty()) << "progress lines only when asked for";

    // A whole file: the progress lines reach the callback only when asked for.
    Services::restore(params(), backupFile_, home.file(QStringLiteral("QUIETO.FDB")), {},
                      [&](const QString& line) { log << line; });
    EXPECT_TRUE(log.isEmpty());
    RestoreOptions verbose;
    verbose.verbose = true;
    Services::restore(params(), backupFile_, home.file(QStringLiteral("FALANTE.FDB")), verbose,
                      [&](const QString& line) { log << line; });
    // This line closes a complete verbose restore, so it shows that the callback received the
    // output through to the end.
    EXPECT_TRUE(log.join('\n').contains(QStringLiteral("finishing, closing, and going home")))
        << log.join('\n').toStdString();
}

TEST_F(ServicesTest, ValidationOfASoundDatabaseAndSweep)
{
    const ValidationReport report = Services::validate(params());
    EXPECT_TRUE(report.errors.isEmpty()) << report.errors.join('\n').toStdString();
    EXPECT_TRUE(report.tablesInUse.isEmpty());
    Services::sweep(params());
    // The sweep must leave committed rows in place.
    EXPECT_EQ(rows(params().database), QStringList{QStringLiteral("Ação")});

    ConnectionParams missing = params();
    missing.database = home.file(QStringLiteral("NAO_EXISTE.FDB"));
    EXPECT_THROW(Services::validate(missing), DatabaseError);
    EXPECT_THROW(Services::sweep(missing), DatabaseError);
}

TEST_F(ServicesTest, ATableBeingWrittenIsLeftUncheckedAndIsNoError)
{
    // A second connection keeps an uncommitted insert in T, so the table is in use while
    // validation runs.
    auto other = Database::attach(params());
    Transaction pending(*other);
    pending.start();
    Query q(*other, pending, QStringLiteral("INSERT INTO T VALUES (2, 'Pendente')"));
    q.execute();

    const ValidationReport report = Services::validate(params(), 1);
    // A table that could not be checked is listed apart from the errors, so a busy database is not
    // reported as a damaged one.
    EXPECT_EQ(report.tablesInUse, QStringList{QStringLiteral("T")});
    EXPECT_TRUE(report.errors.isEmpty()) << report.errors.join('\n').toStdString();
    Services::sweep(params()); // the sweep does not wait for the writer
    // Committed only now, so the writer was still active during both the validation and the sweep.
    pending.commit();
}

// A database with one table whose first data page is overwritten with noise.
class DamagedDatabaseTest : public tolv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        p.database = home.file(QStringLiteral("DANIFICADO.FDB"));
        // The page size is fixed at 8192 because damage() uses the same number to find where a
        // page starts.
        auto database = Database::create(p, 8192);
        {
            // The table is committed in a transaction of its own before the INSERT that uses it is
            // prepared.
            Transaction t(*database);
            t.start();
            database->executeImmediate(
                QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(60))"), t);
            t.commit();
        }
        Transaction t(*database);
        t.start();
        Query q(*database, t, QStringLiteral("INSERT INTO T VALUES (:ID, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789')"));
        // 2000 rows of 36 letters are 72000 bytes, more than eight pages, so the damage to one
        // page leaves other data pages intact.
        for (int i = 0; i < 2000; ++i) {
            q.setInt(QStringLiteral("ID"), i);
            q.execute();
        }
        t.commit();
        // damage() edits the file directly, so the engine must have written its pages and released
        // the file first.
        database->disconnect();
    }

    // Call it with the database disconnected. The ASSERT macros leave only this helper, not the
    // test that calls it.
    void damage()
    {
        QFile f(p.database);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray data = f.readAll();
        const qsizetype found = data.indexOf("ABCDEFGHIJKLMNOP");
        ASSERT_GT(found, 0);
        // Integer division rounds down to the start of the page: an offset of 1000000 gives 122 *
        // 8192 = 999424.
        const qsizetype page = found / 8192 * 8192;
        // The first 24 bytes of the page stay as they are and the next 176 are changed. XOR with a
        // non-zero value alters each of them, whatever it held.
        for (qsizetype i = page + 24; i < page + 200; ++i)
            data[i] = char(data[i] ^ 0x5a);
        // readAll() left the position at the end; without the seek the data would be appended as a
        // second copy instead of overwriting the file.
        f.seek(0);
        f.write(data);
    }

    ConnectionParams p;
};

TEST_F(DamagedDatabaseTest, ValidationReportsTheErrorLinesWithoutTheirTime)
{
    // Checks that the database is sound beforehand, so the errors found later come from damage().
    EXPECT_TRUE(Services::validate(p).errors.isEmpty());
    damage();
    const ValidationReport report = Services::validate(p);
    const QString text = report.errors.join('\n');
    ASSERT_FALSE(report.errors.isEmpty());
    EXPECT_TRUE(report.tablesInUse.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("Data page"))) << text.toStdString();
    // With the multiline option ^ and $ match at each line of the joined text, so the line must
    // begin with "Relation", with no time in front of it.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^Relation \\d+ \\(T\\) : \\d+ ERRORS? found$"),
                                                 QRegularExpression::MultilineOption)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}"),
                                                  QRegularExpression::MultilineOption)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Validation"))) << "only the error lines";
}

} // namespace
