// A long simulated trading day on the Firebird server the tests use: the point-of-sale tests' day
// (pos.dia, DiaDeComercioTest) run with more terminals and operations than the short fixed-seed
// day of the test run, its books checked at the end. Items per second = terminal operations per
// second in total, process start-up included. Runs against the server that scripts/firebird-server
// starts (its "export" lines in the environment); skipped without one.
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include "Tamanho.h"

namespace {

void BM_DiaDeComercio(benchmark::State& state)
{
#ifndef TOLV_TESTE_PDV
    state.SkipWithError("built without the point-of-sale tests");
    return;
#else
    if (qEnvironmentVariable("TOLV_TESTE_SERVIDOR").isEmpty()) {
        state.SkipWithError("no test server: eval \"$(scripts/firebird-server start <folder>)\" first");
        return;
    }
    // The small pass only shows the day still runs: two terminals, a few operations each.
    const int terminais = tolv::bench::fixturasPequenas() ? 2 : int(state.range(0));
    const int operacoes = tolv::bench::tamanho(int(state.range(1)));
    for (auto _ : state) {
        QProcess dia;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TOLV_DIA_TERMINAIS"), QString::number(terminais));
        ambiente.insert(QStringLiteral("TOLV_DIA_OPERACOES"), QString::number(operacoes));
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        dia.setProcessEnvironment(ambiente);
        dia.start(QStringLiteral(TOLV_TESTE_PDV), {QStringLiteral("--gtest_filter=DiaDeComercioTest.OsLivrosFechamNoFimDoDia")});
        if (!dia.waitForFinished(-1) || dia.exitCode() != 0) {
            state.SkipWithError(("the day failed: " + dia.readAllStandardOutput().right(2000)).constData());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * terminais * operacoes);
#endif
}
BENCHMARK(BM_DiaDeComercio)->Args({6, 400})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
