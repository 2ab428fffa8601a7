#pragma once
// A database with the program's whole schema and seed data for every test that needs one.
//
// The first test that asks for it creates a template database (base schema, seeds and every
// update step) in the system's temporary folder, named by the digest of the schema, and keeps it
// for every later test process of the same schema; each test then gets a file copy of it under its
// own base folder, at the program's default place <TOLV_HOME>/DB/TOLV.FDB. Test processes that run
// in parallel wait for one another while the template is being made (a lock file beside it).
//
//   class ClienteTest : public tolv::test::AppDatabaseTest {};
//   TEST_F(ClienteTest, Something) {
//       tr().start();
//       db::Query q(db(), tr(), "SELECT COUNT(*) FROM MUNICIPIOS");
//       ...
//   }
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "support/TempHome.h"

#include <QString>
#include <memory>

class QLockFile;

namespace tolv::test {

// Path of the template database of the program's current schema (created when missing).
QString appDatabaseTemplate();

// Copies the template to `path` (replacing a file there) and attaches the copy.
std::unique_ptr<db::Database> openAppDatabaseCopy(const QString& path);

// The tests on the shared test server (TOLV_TESTE_SERVIDOR_PASTA_LOCAL) take it one at a time,
// through a lock file in its folder held while the result lives: a replacing restore there must not
// run beside the terminals' tests. Null without a server folder.
std::unique_ptr<QLockFile> usoExclusivoDoServidorDeTeste();

// A database on that server: TOLV_TESTE_SERVIDOR ("host" or "host/port") and SYSDBA's password
// (TOLV_TESTE_SERVIDOR_SENHA, "masterkey" when unset); `caminho` is the file as the server sees it.
db::ConnectionParams parametrosNoServidorDeTeste(const QString& caminho);

// A copy of the template in the test server's folder (TOLV_TESTE_SERVIDOR_PASTA, seen from here
// as TOLV_TESTE_SERVIDOR_PASTA_LOCAL), attached through the server as a terminal reaches it; the
// copy's local path goes to aArquivoLocal, for its removal. Null without a server.
std::unique_ptr<db::Database> openAppDatabaseOnTestServer(QString& aArquivoLocal);

class AppDatabaseTest : public TempHomeTest
{
protected:
    void TearDown() override;

    // The test's database, copied from the template and attached on first use.
    db::Database& db();
    // Its connection parameters (embedded engine, <TOLV_HOME>/DB/TOLV.FDB).
    db::ConnectionParams params() const;
    // A plain transaction on it (read committed, lock wait), created on first use, not started.
    db::Transaction& tr();

private:
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Transaction> tr_;
};

} // namespace tolv::test
