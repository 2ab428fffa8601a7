// Backup and restore through the services manager of the embedded engine.
#include "TempDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Services.h"

#include <QFile>

using namespace tolv::db;

namespace {

class ServicesTest : public tolv::test::TempDatabaseTest
{
protected:
    void SetUp() override
    {
        TempDatabaseTest::SetUp();
        ddl(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        tr().start();
        Query q(db(), tr(), QStringLiteral("INSERT INTO T VALUES (1, :N)"));
        q.setString(QStringLiteral("N"), QStringLiteral("Ação"));
        q.execute();
        tr().commit();
        db().disconnect(); // as the backup screen does
        backupFile_ = home.file(QStringLiteral("Backup_20260105_101010.fbk"));
    }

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
    EXPECT_TRUE(rows(target).isEmpty());
}

TEST_F(ServicesTest, FailuresAreRaisedWithTheServiceText)
{
    try {
        Services::restore(params(), home.file(QStringLiteral("nao_existe.fbk")), home.file(QStringLiteral("X.FDB")));
        FAIL() << "restore of a missing file reported success";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nao_existe.fbk"))) << e.message().toStdString();
    }
    ConnectionParams missing = params();
    missing.database = home.file(QStringLiteral("NAO_EXISTE.FDB"));
    EXPECT_THROW(Services::backup(missing, backupFile_), DatabaseError);
}

} // namespace
