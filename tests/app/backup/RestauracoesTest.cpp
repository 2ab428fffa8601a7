// The restores the books remember: a replacing restore brings the books it put in place to this
// program's schema (a backup of an earlier version lacks the restores' table) and records itself in
// them; the latest is the one a cancellation registered by SEFAZ is compared with.
#include "app/backup/SituacoesAposBackup.h"
#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/CriadorBanco.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/AppDatabase.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tolv;
using app::TSituacoesAposBackup;

namespace {

using RestauracoesTest = test::AppDatabaseTest;

QStringList restauracoes(db::Database& ABanco)
{
    db::Transaction t(ABanco);
    t.start();
    db::Query q(ABanco, t,
                QStringLiteral("SELECT DATA_HORA, DATA_COPIA, ARQUIVO FROM RESTAURACOES ORDER BY ID"));
    QStringList r;
    for (q.open(); !q.eof(); q.next())
        r << QStringLiteral("%1|%2|%3")
                 .arg(q.field(0).asDateTime().toString(Qt::ISODate),
                      q.field(1).isNull() ? QStringLiteral("<null>") : q.field(1).asDateTime().toString(Qt::ISODate),
                      q.field(2).asString());
    t.commit();
    return r;
}

// Books at step 103, as a backup made before the restores were recorded holds them: the restore
// brings them to the latest step and records itself; a second restore is the latest.
TEST_F(RestauracoesTest, ARestoredOlderBackupReachesTheLatestStepAndRecordsTheRestore)
{
    QList<app::TAtualizacaoInfo> passos;
    for (const app::TAtualizacaoInfo& p : app::AtualizacoesSistema())
        if (p.Versao <= 103)
            passos << p;
    db::ConnectionParams p = params();
    p.database = QDir(home.path()).filePath(QStringLiteral("DB/VERSAO103.FDB"));
    const std::unique_ptr<db::Database> banco = app::TCriadorBanco::CriarBanco(p, passos);
    ASSERT_EQ(app::TAtualizacaoBanco(*banco).ObterVersaoBanco(), 103);

    const QDateTime copia(QDate(2026, 3, 2), QTime(18, 0));
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    TSituacoesAposBackup::PrepararRestaurado(*banco, copia, QStringLiteral("/backups/TOLV_20260302.fbk"));
    EXPECT_EQ(app::TAtualizacaoBanco(*banco).ObterVersaoBanco(), app::TAtualizacaoBanco::VersaoMaisRecente());
    const QStringList linhas = restauracoes(*banco);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("|2026-03-02T18:00:00|/backups/TOLV_20260302.fbk"))) << linhas[0].toStdString();
    const QDateTime ultima = TSituacoesAposBackup::UltimaRestauracao(*banco);
    EXPECT_GE(ultima, antes);
    EXPECT_LE(ultima, QDateTime::currentDateTime().addSecs(1));

    // Another restore later, of a copy whose time is unknown.
    const QDateTime depois = ultima.addSecs(3600);
    TSituacoesAposBackup::RegistrarRestauracao(*banco, {}, QStringLiteral("copia.fbk"), depois);
    EXPECT_EQ(restauracoes(*banco).value(1), depois.toString(Qt::ISODate) + QStringLiteral("|<null>|copia.fbk"));
    EXPECT_EQ(TSituacoesAposBackup::UltimaRestauracao(*banco), depois);
    banco->disconnect();
}

// Books never restored have no latest restore.
TEST_F(RestauracoesTest, BooksNeverRestoredHaveNoLatestRestore)
{
    EXPECT_FALSE(TSituacoesAposBackup::UltimaRestauracao(db()).isValid());
}

} // namespace
