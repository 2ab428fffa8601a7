// Firebird layer throughput: one prepared, parameterised INSERT executed 100,000 times in one
// transaction, and reading the same rows back through a cursor (embedded engine, temporary file).
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tolv::db;

// Measures writing and reading rows on a newly created Firebird file. freshDatabase makes the
// empty table, insertRows fills it in one transaction, and both benchmarks share these two steps.
// The insert benchmark times insertRows alone, on a new file each pass; the read benchmark fills
// one file beforehand and times the cursor loop. This count drives the inserts, the check on rows
// read and the reported rates.
const int kRows = tolv::bench::tamanho(100000);

// The file lives inside dir, so the caller's QTemporaryDir must outlive the returned database.
std::unique_ptr<Database> freshDatabase(const QTemporaryDir& dir, const QString& name)
{
    ConnectionParams p;
    p.database = QDir(dir.path()).filePath(name);
    auto db = Database::create(p);
    Transaction t(*db);
    t.start();
    db->executeImmediate(QStringLiteral("CREATE TABLE ITENS (ID INTEGER NOT NULL PRIMARY KEY, "
                                        "DESCRICAO VARCHAR(60), VALOR NUMERIC(15,4), DATA DATE)"),
                         t);
    // The table has to be committed here, since insertRows works in a transaction of its own.
    t.commit();
    return db;
}

void insertRows(Database& db)
{
    Transaction t(db);
    t.start();
    // Built once outside the loop; each pass only replaces the four parameter values and executes
    // again.
    Query q(db, t, QStringLiteral("INSERT INTO ITENS (ID, DESCRICAO, VALOR, DATA) VALUES (:ID, :DESCRICAO, :VALOR, :DATA)"));
    const QString text = QStringLiteral("Produto de teste com acentuação ");
    const QDate date(2026, 1, 5);
    for (int i = 1; i <= kRows; ++i) {
        q.setInt(QStringLiteral("ID"), i);
        q.setString(QStringLiteral("DESCRICAO"), text);
        // Raw values run 125, 250, 375 and so on. Widening i before multiplying keeps the product
        // from overflowing an int, which would happen above 17,179,869 rows.
        q.setCurrencyRaw(QStringLiteral("VALOR"), qint64(i) * 125);
        q.setDate(QStringLiteral("DATA"), date);
        q.execute();
    }
    // The commit falls inside the timed part, so the insert figure includes making the rows
    // permanent.
    t.commit();
}

void BM_DatabaseInsertPrepared(benchmark::State& state)
{
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // IDs restart at 1 on every pass and are the primary key, so each pass needs an empty
        // table. The counter gives INSERT_1.FDB, INSERT_2.FDB and so on, as earlier files stay in
        // dir until the end.
        auto db = freshDatabase(dir, QStringLiteral("INSERT_%1.FDB").arg(++round));
        state.ResumeTiming();
        insertRows(*db);
        state.PauseTiming();
        // Closes the database while the timer is paused, so that shutting it down is not counted
        // as inserting.
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
// Wall-clock time is used so that waiting for the disk counts, not just processor time; the rates
// follow the same clock.
BENCHMARK(BM_DatabaseInsertPrepared)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DatabaseReadBack(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = freshDatabase(dir, QStringLiteral("READ.FDB"));
    insertRows(*db);
    // One transaction serves every pass. It is declared after db and before q, so destruction runs
    // query, transaction, database.
    Transaction t(*db);
    t.start();
    Query q(*db, t, QStringLiteral("SELECT ID, DESCRICAO, VALOR, DATA FROM ITENS"));
    for (auto _ : state) {
        // Needs 64 bits: the IDs 1 to 100,000 alone add up to 5,000,050,000.
        qint64 sum = 0;
        int rows = 0;
        for (q.open(); !q.eof(); q.next()) {
            sum += q.field(0).asInt();
            benchmark::DoNotOptimize(q.field(1).asString());
            sum += q.field(2).asCurrencyRaw();
            benchmark::DoNotOptimize(q.field(3).asDate());
            ++rows;
        }
        // The cursor is closed here because the next pass opens the same query again.
        q.close();
        // Guards the figure: a pass that read fewer rows would otherwise look fast.
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DatabaseReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
