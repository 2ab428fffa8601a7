// Backup and restore jobs on databases of the embedded engine: the program's schema with seed data,
// databases in use by other attachments, a damaged database, and replacing restores.
#include "app/BackupTestSupport.h"

#include "app/backup/BackupArquivos.h"
#include "app/backup/BackupServicos.h"
#include "app/backup/BackupThreads.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tolv;
using namespace tolv::app;

namespace {

// Rows of every table of the database (views and temporary tables left out).
QMap<QString, qint64> contagens(const db::ConnectionParams& p)
{
    // The count uses an attachment and a transaction of its own, so it works while the fixture is
    // disconnected and sees only committed rows.
    auto banco = db::Database::attach(p);
    db::Transaction t(*banco);
    t.start();
    QStringList tabelas;
    {
        // The names come padded with blanks from the system table, hence TRIM, and the flags may
        // be NULL, hence COALESCE. The inner block ends this query before the counting starts.
        db::Query q(*banco, t,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS\n"
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL\n"
                                   "  AND COALESCE(RDB$RELATION_TYPE, 0) = 0"));
        for (q.open(); !q.eof(); q.next())
            tabelas << q.field(0).asString();
    }
    QMap<QString, qint64> linhas;
    for (const QString& tabela : tabelas) {
        // The quotes keep the name exactly as it is stored, so a table with lower-case letters or
        // a reserved word as its name can be counted too.
        db::Query q(*banco, t, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(tabela));
        q.open();
        linhas.insert(tabela, q.field(0).asInt64());
    }
    t.commit();
    return linhas;
}

QStringList nomes(const db::ConnectionParams& p)
{
    auto banco = db::Database::attach(p);
    db::Transaction t(*banco);
    t.start();
    // The order by ID makes the result comparable with a fixed list. Like contagens, this reads
    // through a new attachment, so uncommitted rows of others do not appear.
    db::Query q(*banco, t, QStringLiteral("SELECT NOME FROM BKP_TESTE ORDER BY ID"));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

void executar(db::Database& banco, const QString& sql)
{
    // Committing at once makes the change visible to the other attachments the tests open, and to
    // a backup started afterwards.
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    q.execute();
    t.commit();
}

class BackupServicosTest : public test::AppDatabaseTest
{
protected:
    void SetUp() override
    {
        db::Transaction t(db());
        t.start();
        db().executeImmediate(QStringLiteral("CREATE TABLE BKP_TESTE (ID INTEGER NOT NULL PRIMARY KEY, "
                                             "NOME VARCHAR(40))"),
                              t);
        // Firebird needs the new table committed before rows can be inserted into it, so the
        // inserts below run in later transactions.
        t.commit();
        executar(db(), QStringLiteral("INSERT INTO BKP_TESTE VALUES (1, 'Ação')"));
        executar(db(), QStringLiteral("INSERT INTO BKP_TESTE VALUES (2, 'Pão de queijo')"));
        ASSERT_TRUE(QDir().mkpath(PastaBackup()));
        // A fixed date gives the file a fixed name, and backup() and restore() both read this
        // field, so a restore finds what the backup wrote.
        arquivo = PastaBackup() + QLatin1Char('/') + NomeArquivoBackup(QDateTime(QDate(2026, 1, 5), QTime(9, 8, 7)));
    }

    // Only fills in the job; nothing runs until Executar. The file is taken from arquivo at the
    // time of the call, so a test that changes arquivo must do it before.
    TServicoBackup backup(TOpcoesBackup opcoes = {}) const
    {
        TServicoBackup s;
        s.Parametros = params();
        s.ArquivoBackup = arquivo;
        s.Opcoes = opcoes;
        return s;
    }

    TServicoRestore restore(const QString& destino, bool substituir) const
    {
        TServicoRestore s;
        s.Parametros = params();
        s.ArquivoBackup = arquivo;
        s.BancoDestino = destino;
        s.Substituir = substituir;
        return s;
    }

    // Same connection settings with another database file, used to look into a restored copy.
    db::ConnectionParams em(const QString& banco) const
    {
        db::ConnectionParams p = params();
        p.database = banco;
        return p;
    }

    QString arquivo;
};

TEST_F(BackupServicosTest, RestoreWithoutReplacingGivesACopyBesideTheLiveDatabase)
{
    const QMap<QString, qint64> antes = contagens(params());
    // Guards the comparison below: two nearly empty maps would be equal without proving much.
    ASSERT_GT(antes.size(), 50);
    ASSERT_EQ(antes.value(QStringLiteral("BKP_TESTE")), 2);
    // The fixture lets go of the database first, so no attachment holds a table while it is
    // verified; the two log lines expected below depend on that.
    db().disconnect();

    TOpcoesBackup opcoes;
    opcoes.Compactar = true;
    opcoes.Verificar = true;
    QStringList log;
    backup(opcoes).Executar([&](const QString& l) { log << l; });
    ASSERT_TRUE(QFile::exists(arquivo));
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("] Integridade verificada: nenhum erro encontrado"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(QStringLiteral("] Compactação (sweep) concluída")));

    // The live database gets a row after the backup; the copy must not have it.
    db().reconnect();
    // Row 3 exists only in the live database, so the copy must show two names and the live
    // database three.
    executar(db(), QStringLiteral("INSERT INTO BKP_TESTE VALUES (3, 'Depois do backup')"));
    db().disconnect();

    const QString destino = CaminhoBancoRestore(params().database);
    EXPECT_EQ(destino, home.file(QStringLiteral("DB/TOLV_restore.FDB")));
    restore(destino, false).Executar();

    EXPECT_EQ(contagens(em(destino)), antes);
    EXPECT_EQ(nomes(em(destino)), (QStringList{"Ação", "Pão de queijo"}));
    EXPECT_EQ(nomes(params()), (QStringList{"Ação", "Pão de queijo", "Depois do backup"}));

    // Without replacing, an existing target is refused in words and left alone.
    try {
        // A second run meets the file made by the first. Reaching ADD_FAILURE means nothing was
        // thrown; the check after the block then shows whether the copy was touched.
        restore(destino, false).Executar();
        ADD_FAILURE() << "an existing target was restored over";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), "O banco de dados de destino já existe e não foi substituído.");
    }
    EXPECT_EQ(nomes(em(destino)), (QStringList{"Ação", "Pão de queijo"}));
}

TEST_F(BackupServicosTest, ABackupOfADatabaseInUseHoldsOnlyCommittedWork)
{
    // Row 9 is inserted but stays uncommitted through a second attachment for the whole backup,
    // which keeps BKP_TESTE in use.
    auto outra = db::Database::attach(params());
    db::Transaction pendente(*outra);
    pendente.start();
    db::Query q(*outra, pendente, QStringLiteral("INSERT INTO BKP_TESTE VALUES (9, 'Não confirmado')"));
    q.execute();

    // The attachment that asks is not counted, so only the second one is.
    EXPECT_EQ(ContarOutrasConexoes(db()), 1);
    TOpcoesBackup opcoes;
    opcoes.Compactar = true;
    opcoes.Verificar = true;
    QStringList log;
    ASSERT_NO_THROW(backup(opcoes).Executar([&](const QString& l) { log << l; }));
    // Committed only after the backup has ended: the live database then has three rows, while the
    // file must still hold the two that were committed when it was made.
    pendente.commit();
    // The table being written cannot be checked meanwhile: it is named, and it is not damage.
    ASSERT_EQ(log.size(), 3) << log.join('\n').toStdString();
    EXPECT_TRUE(log[1].endsWith(QStringLiteral("] Aviso: tabelas em uso não verificadas: BKP_TESTE")));

    const QString destino = CaminhoBancoRestore(params().database);
    restore(destino, false).Executar();
    EXPECT_EQ(nomes(em(destino)), (QStringList{"Ação", "Pão de queijo"}));
    EXPECT_EQ(nomes(params()).size(), 3);
}

TEST_F(BackupServicosTest, MetadataOnlyBackupRestoresEmptyTables)
{
    TOpcoesBackup opcoes;
    opcoes.ApenasMetadados = true;
    opcoes.IgnorarLimbo = true;
    backup(opcoes).Executar();
    const QString destino = CaminhoBancoRestore(params().database);
    restore(destino, false).Executar();
    const QMap<QString, qint64> linhas = contagens(em(destino));
    // The same table names on both sides show that the whole structure came over; the loop then
    // shows that no rows did, although BKP_TESTE had two in the source.
    EXPECT_EQ(linhas.keys(), contagens(params()).keys());
    for (auto it = linhas.begin(); it != linhas.end(); ++it)
        EXPECT_EQ(it.value(), 0) << it.key().toStdString();
}

TEST_F(BackupServicosTest, OtherAttachmentsAreCounted)
{
    EXPECT_EQ(ContarOutrasConexoes(db()), 0);
    // Given parameters instead of an open database, the count has no attachment of the caller to
    // leave out, so the fixture's own one appears.
    EXPECT_EQ(ContarOutrasConexoes(params()), 1) << "the fixture's own attachment";
    auto a = db::Database::attach(params());
    auto b = db::Database::attach(params());
    EXPECT_EQ(ContarOutrasConexoes(db()), 2);
    // Disconnecting and destroying the object must both end an attachment: 2, then 1 after b, and
    // 0 once a and the fixture are gone too.
    b->disconnect();
    EXPECT_EQ(ContarOutrasConexoes(db()), 1);
    a.reset();
    db().disconnect();
    EXPECT_EQ(ContarOutrasConexoes(params()), 0);
}

// A backup holds every stored secret: the file and the folder the backup screen makes are the
// owner's only.
TEST_F(BackupServicosTest, BackupFileAndFolderAreTheOwnersOnly)
{
    const QString pasta = home.file(QStringLiteral("DB/Backups/Novos"));
    core::ensurePrivateFolder(pasta);
    // In Qt's permission flags the mask 0x0077 covers the bits of the group and of others, so zero
    // means that neither has any right.
    EXPECT_EQ(int(QFile::permissions(pasta)) & 0x0077, 0);
    // Must be set before backup() is called, since the job copies the path from this field.
    arquivo = pasta + QStringLiteral("/novo.fbk");
    backup().Executar();
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(int(QFile::permissions(arquivo)) & 0x0077, 0);
    EXPECT_TRUE(QFile::permissions(arquivo) & QFileDevice::ReadOwner);
}

TEST_F(BackupServicosTest, ReplacingRestorePutsTheBackupInPlaceOnlyWhenItSucceeds)
{
    backup().Executar();
    // Row 3 tells the two states apart from here on: three rows mean the live database is
    // untouched, two mean the backup took its place.
    executar(db(), QStringLiteral("INSERT INTO BKP_TESTE VALUES (3, 'Depois do backup')"));
    db().disconnect();
    // The path is derived from the target, so the test can check that no temporary file remains
    // after a failure or a success.
    const QString temporario = TServicoRestore::ArquivoTemporario(params().database);

    // A backup file cut short: the engine gives up without an error of its own; the restore fails
    // and the live database stays as it was.
    const QString ruim = PastaBackup() + QStringLiteral("/ruim.fbk");
    {
        // The block closes both files, so the half copy is completely on disk before the restore
        // reads it.
        QFile f(ruim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile bom(arquivo);
        ASSERT_TRUE(bom.open(QIODevice::ReadOnly));
        f.write(bom.read(bom.size() / 2));
    }
    test::SemEntradaPadrao semEntrada;
    TServicoRestore falho = restore(params().database, true);
    falho.ArquivoBackup = ruim;
    try {
        falho.Executar();
        ADD_FAILURE() << "a partial restore must fail";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), "O restore não foi concluído: o arquivo de backup " + ruim
                                   + " está incompleto ou danificado.");
    }
    // A failed replacement must remove its temporary file and leave all three rows in the live
    // database.
    EXPECT_FALSE(QFile::exists(temporario));
    EXPECT_EQ(nomes(params()).size(), 3);
    // Into a new file: the partial database is not left behind.
    falho.Substituir = false;
    falho.BancoDestino = CaminhoBancoRestore(params().database);
    EXPECT_THROW(falho.Executar(), core::Error);
    EXPECT_FALSE(QFile::exists(falho.BancoDestino));

    // A leftover temporary file of an interrupted restore does not get in the way.
    {
        // This file is not even a database; the restore has to get past it and still finish.
        QFile f(temporario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("restos");
    }
    restore(params().database, true).Executar();
    EXPECT_FALSE(QFile::exists(temporario));
    EXPECT_EQ(nomes(params()), (QStringList{"Ação", "Pão de queijo"}));
    // The fixture disconnected before the file was replaced, so it has to attach again to reach
    // the restored database.
    db().reconnect();
    executar(db(), QStringLiteral("INSERT INTO BKP_TESTE VALUES (4, 'Depois do restore')"));
    // Rows 1, 2 and 4: row 3 went away with the replaced database, and the restored one accepts
    // new work.
    EXPECT_EQ(nomes(params()).size(), 3);
}

// On a Firebird server (TOLV_TESTE_SERVIDOR = host or host/port, TOLV_TESTE_SERVIDOR_PASTA = a
// folder of the server's machine it can write, TOLV_TESTE_SERVIDOR_SENHA = SYSDBA's password):
// a truncated backup restored over a live database of 2,000 rows leaves all of them; a good one
// replaces it and drops the scratch database. Skipped without a server.
TEST_F(BackupServicosTest, ServerReplacingRestoreGoesThroughAScratchDatabase)
{
    const QString servidor = qEnvironmentVariable("TOLV_TESTE_SERVIDOR");
    const QString pasta = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA");
    if (servidor.isEmpty() || pasta.isEmpty())
        GTEST_SKIP() << "no Firebird server configured for this test";
    const auto exclusivo = test::usoExclusivoDoServidorDeTeste();
    db::ConnectionParams remoto = test::parametrosNoServidorDeTeste(pasta + QStringLiteral("/TOLV_RESTORE_TESTE.FDB"));
    const QString backupRemoto = pasta + QStringLiteral("/TOLV_RESTORE_TESTE.fbk");
    const QString ruimRemoto = pasta + QStringLiteral("/TOLV_RESTORE_RUIM.fbk");
    {
        // The block ends the attachment before the backup and the restores, which must not find
        // the test itself connected to the database.
        auto banco = db::Database::create(remoto);
        db::Transaction t(*banco);
        t.start();
        banco->executeImmediate(QStringLiteral("CREATE TABLE BKP_TESTE (ID INTEGER NOT NULL PRIMARY KEY, "
                                               "NOME VARCHAR(40))"),
                                t);
        t.commit();
        // The block's ":I" is its own variable, not a parameter: it goes in as written.
        db::Transaction carga(*banco);
        carga.start();
        banco->executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO "
                                               "BEGIN INSERT INTO BKP_TESTE VALUES (:I, 'linha'); I = I + 1; END END"),
                                carga);
        carga.commit();
        banco->disconnect();
    }
    TServicoBackup b;
    b.Parametros = remoto;
    b.ArquivoBackup = backupRemoto;
    b.Executar();
    // The truncated copy is made on the server's side by a backup of its own cut short by the
    // test's share of the folder (TOLV_TESTE_SERVIDOR_PASTA_LOCAL, the same folder seen from here).
    const QString local = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL");
    // The database exists by now, and the skip returns from the test at once, so it has to be
    // dropped first.
    if (local.isEmpty()) {
        db::Database::attach(remoto)->dropDatabase();
        GTEST_SKIP() << "no local view of the server folder to cut the backup";
    }
    {
        // The same folder is reached under a local path here, so the file written as
        // TOLV_RESTORE_RUIM.fbk is the one the server opens through ruimRemoto.
        QFile bom(local + QStringLiteral("/TOLV_RESTORE_TESTE.fbk"));
        ASSERT_TRUE(bom.open(QIODevice::ReadOnly));
        QFile ruim(local + QStringLiteral("/TOLV_RESTORE_RUIM.fbk"));
        ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
        ruim.write(bom.read(bom.size() / 2));
    }
    TServicoRestore r;
    r.Parametros = remoto;
    r.BancoDestino = remoto.database;
    r.Substituir = true;
    r.ArquivoBackup = ruimRemoto;
    EXPECT_THROW(r.Executar(), core::Error);
    // Had the truncated backup been restored straight over the target, the rows would be missing
    // or fewer than 2000.
    EXPECT_EQ(contagens(remoto).value(QStringLiteral("BKP_TESTE")), 2000);

    r.ArquivoBackup = backupRemoto;
    r.Executar();
    EXPECT_EQ(contagens(remoto).value(QStringLiteral("BKP_TESTE")), 2000);
    // Attaching must fail, because after a successful replacement no database may remain under the
    // temporary name.
    db::ConnectionParams rascunho = remoto;
    rascunho.database = TServicoRestore::ArquivoTemporario(remoto.database);
    EXPECT_THROW(db::Database::attach(rascunho), db::DatabaseError) << "the scratch database is dropped";
    db::Database::attach(remoto)->dropDatabase();
}

// A database with one table whose first data page is overwritten with noise.
class BancoDanificadoTest : public test::TempHomeTest
{
protected:
    void SetUp() override
    {
        p.database = home.file(QStringLiteral("DANIFICADO.FDB"));
        // The page size is fixed because danificar computes the start of a page with the same
        // 8192; the two must change together.
        auto banco = db::Database::create(p, 8192);
        {
            db::Transaction t(*banco);
            t.start();
            banco->executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(60))"), t);
            t.commit();
        }
        db::Transaction t(*banco);
        t.start();
        // One query is executed again for each ID, all in a single transaction. The 2000 rows put
        // the text that danificar looks for into the data pages.
        db::Query q(*banco, t, QStringLiteral("INSERT INTO T VALUES (:ID, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789')"));
        for (int i = 0; i < 2000; ++i) {
            q.setInt(QStringLiteral("ID"), i);
            q.execute();
        }
        t.commit();
        // The attachment is closed so that the file can be changed directly, without the engine
        // holding it.
        banco->disconnect();
    }

    void danificar()
    {
        QFile f(p.database);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray dados = f.readAll();
        // The characters of the text do not repeat, so the engine's run-length compression leaves
        // them readable in the file and a plain search finds a record.
        const qsizetype achado = dados.indexOf("ABCDEFGHIJKLMNOP");
        ASSERT_GT(achado, 0);
        // Integer division rounds down to the start of the page: a match at 20000 gives 20000 /
        // 8192 = 2, so the page begins at 16384.
        const qsizetype pagina = achado / 8192 * 8192;
        // The first 24 bytes of the page are left alone and the next 176 are changed. XOR with a
        // value other than zero alters each of them, whatever it held.
        for (qsizetype i = pagina + 24; i < pagina + 200; ++i)
            dados[i] = char(dados[i] ^ 0x5a);
        // Reading left the position at the end of the file; without going back, the damaged copy
        // would be appended after the intact data.
        f.seek(0);
        f.write(dados);
    }

    db::ConnectionParams p;
};

TEST_F(BancoDanificadoTest, VerificationFindsTheDamageAndNoBackupIsMade)
{
    // The undamaged database must verify without errors first, so that the errors found later can
    // only come from the damage.
    EXPECT_TRUE(VerificarIntegridade(p).Erros.isEmpty());
    danificar();
    const QStringList erros = VerificarIntegridade(p).Erros;
    ASSERT_FALSE(erros.isEmpty());
    EXPECT_TRUE(erros.join('\n').contains(QStringLiteral("Data page"))) << erros.join('\n').toStdString();

    TServicoBackup s;
    s.Parametros = p;
    s.ArquivoBackup = home.file(QStringLiteral("danificado.fbk"));
    // With this option the verification comes before the backup, so its errors stop the job and no
    // file is left, as the last check confirms.
    s.Opcoes.Verificar = true;
    try {
        s.Executar();
        FAIL() << "the damage must fail the job";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A verificação de integridade encontrou erros")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("Validation"))) << "only the error lines";
    }
    EXPECT_FALSE(QFile::exists(s.ArquivoBackup));
}

TEST_F(BackupServicosTest, ThreadsReportTheirEndAndTheirFailure)
{
    db().disconnect();
    TBackupThread ok(backup(), arquivo);
    // The spy is attached before the thread starts so that no line is lost. It is read only after
    // wait() has returned, when the thread can no longer add to it.
    QSignalSpy linhasOk(&ok, &TBackupThread::OnLog);
    ok.start();
    // The limit is in milliseconds; a job that hangs fails the test after a minute instead of
    // blocking it.
    ASSERT_TRUE(ok.wait(60000));
    EXPECT_TRUE(ok.ErroMensagem().isEmpty()) << ok.ErroMensagem().toStdString();
    // No options are set, so no verification or sweep lines appear and the closing line stands
    // alone.
    ASSERT_EQ(linhasOk.size(), 1);
    EXPECT_TRUE(linhasOk[0][0].toString().contains(QRegularExpression(
        QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] Backup executado com sucesso$"))));

    // The folders of the target do not exist, so the engine cannot create the database. The
    // failure must end up in ErroMensagem and the log, not leave the thread as an exception.
    TServicoRestore r = restore(home.file(QStringLiteral("nao_existe/pasta/X.FDB")), false);
    TRestoreThread falha(r);
    QSignalSpy linhasFalha(&falha, &TRestoreThread::OnLog);
    falha.start();
    ASSERT_TRUE(falha.wait(60000));
    EXPECT_FALSE(falha.ErroMensagem().isEmpty());
    // The engine's own text goes to the log first; the failure the user reads is in words.
    ASSERT_EQ(linhasFalha.size(), 2);
    EXPECT_TRUE(linhasFalha[0][0].toString().contains(QStringLiteral("] Detalhe do Firebird: ")));
    EXPECT_EQ(linhasFalha[1][0].toString(), QStringLiteral("[ERRO] ") + falha.ErroMensagem());

    // Restores the file written by the first thread, so this part must come after it; the two
    // seeded rows show that the threaded backup was complete.
    TServicoRestore bom = restore(CaminhoBancoRestore(params().database), false);
    TRestoreThread restaurado(bom);
    restaurado.start();
    ASSERT_TRUE(restaurado.wait(60000));
    EXPECT_TRUE(restaurado.ErroMensagem().isEmpty()) << restaurado.ErroMensagem().toStdString();
    EXPECT_EQ(nomes(em(bom.BancoDestino)).size(), 2);
}

} // namespace
