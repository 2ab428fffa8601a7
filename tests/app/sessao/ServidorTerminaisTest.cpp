// Several terminals against one Firebird server: real program processes, each with its own
// attachment, competing for the same rows of the server the test run started (scripts/
// firebird-server; TOLV_TESTE_SERVIDOR and its companions). Skipped, with the reason, without it.
#include "platform/db/Query.h"
#include "support/AppDatabase.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Servidor
{
    QString endereco;    // host/port
    QString pasta;       // the database folder as the server sees it
    QString pastaLocal;  // the same folder seen from here
};

std::optional<Servidor> servidorDeTeste()
{
    Servidor s{qEnvironmentVariable("TOLV_TESTE_SERVIDOR"), qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA"),
               qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL")};
    if (s.endereco.isEmpty() || s.pasta.isEmpty() || s.pastaLocal.isEmpty())
        return std::nullopt;
    return s;
}

class ServidorTerminaisTest : public tolv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        const auto s = servidorDeTeste();
        if (!s)
            GTEST_SKIP() << "no Firebird server for the several-terminals tests (./test.sh starts one)";
        servidor = *s;
        exclusivo = tolv::test::usoExclusivoDoServidorDeTeste();
        // The program's database, copied from the tests' template into the server's folder.
        nome = QStringLiteral("TERMINAIS_%1.FDB").arg(QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(QFile::copy(tolv::test::appDatabaseTemplate(), servidor.pastaLocal + QLatin1Char('/') + nome));
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'LOJA TESTE LTDA')"));
    }
    // One statement in a transaction of its own, through the server as a terminal reaches it.
    void executar(const QString& sql)
    {
        tolv::db::ConnectionParams p;
        p.server = servidor.endereco.section(QLatin1Char('/'), 0, 0);
        p.port = servidor.endereco.section(QLatin1Char('/'), 1, 1).toInt();
        p.database = servidor.pasta + QLatin1Char('/') + nome;
        p.password = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_SENHA");
        auto banco = tolv::db::Database::attach(p);
        tolv::db::Transaction t(*banco);
        t.start();
        tolv::db::Query q(*banco, t, sql);
        q.execute();
        t.commit();
        banco->disconnect();
    }
    void TearDown() override
    {
        if (!nome.isEmpty())
            QFile::remove(servidor.pastaLocal + QLatin1Char('/') + nome);
    }

    // Starts `n` terminals with these arguments after the server and the database.
    std::vector<std::unique_ptr<QProcess>> terminais(int n, const QStringList& argumentos)
    {
        std::vector<std::unique_ptr<QProcess>> lista;
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(TOLV_TERMINAL_TESTE),
                     QStringList{argumentos.first(), servidor.endereco, servidor.pasta + QLatin1Char('/') + nome}
                         + argumentos.mid(1));
            lista.push_back(std::move(p));
        }
        for (auto& p : lista)
            EXPECT_TRUE(p->waitForStarted(10000));
        return lista;
    }

    Servidor servidor;
    std::unique_ptr<QLockFile> exclusivo;
    QString nome;
};

// Ten terminals drawing the company's NFC-e numbers at once, one hundred each: a thousand
// distinct numbers in one run, none skipped, none given twice.
TEST_F(ServidorTerminaisTest, DezTerminaisNumeramNFCeSemBuracoNemRepeticao)
{
    auto lista = terminais(10, {QStringLiteral("numeros"), QStringLiteral("1"), QStringLiteral("100")});
    QList<int> numeros;
    for (auto& p : lista) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        for (const QByteArray& linha : p->readAllStandardOutput().split('\n'))
            if (!linha.trimmed().isEmpty())
                numeros << linha.trimmed().toInt();
    }
    ASSERT_EQ(numeros.size(), 1000);
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(QSet<int>(numeros.begin(), numeros.end()).size(), 1000);
    EXPECT_EQ(numeros.last() - numeros.first(), 999) << "from " << numeros.first() << " to " << numeros.last();
}

} // namespace
