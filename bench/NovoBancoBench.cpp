// Creating a new database with the whole schema and seed data (base schema and every update step),
// and copying such a database file, as the test fixture does per test (embedded engine).
#include "bench/Tamanho.h"
#include "app/banco/CriadorBanco.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

void BM_CriarBancoNovo(benchmark::State& state)
{
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("NOVO%1.FDB").arg(n++));
        auto db = app::TCriadorBanco::CriarBanco(p);
        db->disconnect();
    }
}
BENCHMARK(BM_CriarBancoNovo)->Unit(benchmark::kMillisecond)->Iterations(bench::voltas(5));

void BM_CopiarBancoModelo(benchmark::State& state)
{
    QTemporaryDir dir;
    db::ConnectionParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("MODELO.FDB"));
    app::TCriadorBanco::CriarBanco(p)->disconnect();
    const QString copia = QDir(dir.path()).filePath(QStringLiteral("COPIA.FDB"));
    for (auto _ : state) {
        QFile::remove(copia);
        if (!QFile::copy(p.database, copia))
            state.SkipWithError("copy failed");
    }
}
BENCHMARK(BM_CopiarBancoModelo)->Unit(benchmark::kMillisecond);

} // namespace
