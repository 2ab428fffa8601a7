/*
 * Gives each test a database of its own without building the schema each time. One template per
 * schema signature is built in the temporary folder, shared between processes under a lock file,
 * and then copied, either to a local path or to the folder of a test server set by environment
 * variables. AppDatabaseTest opens its copy and its transaction on first use and releases them in
 * TearDown.
 */
#include "support/AppDatabase.h"

#include <QLockFile>

#include "app/banco/CriadorBanco.h"
#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

namespace tolv::test {

namespace {

db::ConnectionParams embedded(const QString& path)
{
    db::ConnectionParams p;
    p.database = path;
    return p;
}

QString makeTemplate()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("tolv-testdb"));
    if (!QDir().mkpath(dir))
        throw core::FileError(QStringLiteral("Pasta do modelo de banco de testes: %1").arg(dir));
    // The name comes from the schema signature, so a changed schema leads to a new template
    // instead of reusing an old one.
    const QString digest = QString::fromLatin1(app::TCriadorBanco::AssinaturaEsquema().left(24));
    const QString target = QDir(dir).filePath(digest + QStringLiteral(".fdb"));
    if (QFile::exists(target))
        return target;

    QLockFile lock(QDir(dir).filePath(digest + QStringLiteral(".lock")));
    // Ten minutes instead of Qt's default of 30 seconds, so that a slow build is not taken for an
    // abandoned lock.
    lock.setStaleLockTime(10 * 60 * 1000);
    while (!lock.tryLock(50)) {
        if (QFile::exists(target)) // made by another process while this one waited
            return target;
        // These errors don't pass with waiting; without the throw the loop would never end.
        if (lock.error() == QLockFile::PermissionError || lock.error() == QLockFile::UnknownError)
            throw core::FileError(QStringLiteral("Trava do modelo de banco de testes: %1").arg(dir));
    }
    // Another process may have finished between the last check and getting the lock.
    if (QFile::exists(target))
        return target;

    // Built under a name of its own and renamed when complete, so a half-made file is never used.
    const QString building = QDir(dir).filePath(
        QStringLiteral("%1.%2.tmp").arg(digest).arg(QCoreApplication::applicationPid()));
    QFile::remove(building);
    {
        std::unique_ptr<db::Database> db = app::TCriadorBanco::CriarBanco(embedded(building));
        // The file must be closed before it is renamed, hence the inner scope too.
        db->disconnect();
    }
    // QFile::rename does not replace an existing file. A failure is accepted if the target is
    // there, since its name marks the same schema.
    if (!QFile::rename(building, target)) {
        QFile::remove(building);
        if (!QFile::exists(target))
            throw core::FileError(QStringLiteral("Não foi possível gravar o modelo de banco de testes %1").arg(target));
    }
    return target;
}

} // namespace

QString appDatabaseTemplate()
{
    // The static runs makeTemplate once per process; if it throws, the next call tries again.
    static const QString path = makeTemplate();
    return path;
}

std::unique_ptr<db::Database> openAppDatabaseCopy(const QString& path)
{
    const QString source = appDatabaseTemplate();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy refuses to overwrite, so an earlier copy is removed first.
    QFile::remove(path);
    if (!QFile::copy(source, path))
        throw core::FileError(QStringLiteral("Não foi possível copiar o banco de testes para %1").arg(path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return db::Database::attach(embedded(path));
}

// Returns null, leaving aArquivoLocal untouched, unless all three variables are set. The two
// folder variables give the same place as the server and as this machine see it: the copy uses the
// local path, the connection the server's.
std::unique_ptr<db::Database> openAppDatabaseOnTestServer(QString& aArquivoLocal)
{
    const QString pasta = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA");
    const QString pastaLocal = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL");
    if (qEnvironmentVariable("TOLV_TESTE_SERVIDOR").isEmpty() || pasta.isEmpty() || pastaLocal.isEmpty())
        return nullptr;
    const QString nome = QStringLiteral("TESTE_%1.FDB").arg(QUuid::createUuid().toString(QUuid::Id128));
    aArquivoLocal = QDir(pastaLocal).filePath(nome);
    if (!QFile::copy(appDatabaseTemplate(), aArquivoLocal))
        throw core::FileError(QStringLiteral("Não foi possível copiar o banco de testes para %1").arg(aArquivoLocal));
    QFile(aArquivoLocal).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return db::Database::attach(parametrosNoServidorDeTeste(pasta + QLatin1Char('/') + nome));
}

void AppDatabaseTest::TearDown()
{
    // The transaction was created on the connection, so it goes first.
    tr_.reset();
    db_.reset();
}

db::ConnectionParams AppDatabaseTest::params() const
{
    return embedded(home.file(QStringLiteral("DB/TOLV.FDB")));
}

db::Database& AppDatabaseTest::db()
{
    if (!db_)
        db_ = openAppDatabaseCopy(params().database);
    return *db_;
}

db::Transaction& AppDatabaseTest::tr()
{
    if (!tr_)
        tr_ = std::make_unique<db::Transaction>(db());
    return *tr_;
}

// Waits without a time limit; the lock lasts as long as the returned object, so the caller must
// keep it.
std::unique_ptr<QLockFile> usoExclusivoDoServidorDeTeste()
{
    const QString pasta = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL");
    if (pasta.isEmpty())
        return nullptr;
    auto trava = std::make_unique<QLockFile>(pasta + QStringLiteral("/.uso-exclusivo.lock"));
    trava->lock();
    return trava;
}

db::ConnectionParams parametrosNoServidorDeTeste(const QString& caminho)
{
    const QString servidor = qEnvironmentVariable("TOLV_TESTE_SERVIDOR");
    db::ConnectionParams p;
    // Accepts "host/port": "localhost/3051" gives server localhost and port 3051. Without a slash
    // the port keeps its default.
    p.server = servidor.section(QLatin1Char('/'), 0, 0);
    if (servidor.contains(QLatin1Char('/')))
        p.port = servidor.section(QLatin1Char('/'), 1, 1).toInt();
    p.password = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_SENHA", QStringLiteral("masterkey"));
    p.database = caminho;
    return p;
}

} // namespace tolv::test
