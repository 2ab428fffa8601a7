// Stock movements on a Firebird server from several program processes at once: 1, 4 and 10
// terminals, each its own process and attachment, each selling its own product one unit per
// transaction (the product row locked, the movement row, the triggers, the commit). Items per
// second = movements per second in total, process start-up included. Runs against the server
// that scripts/firebird-server starts (its "export" lines in the environment); skipped without one.
#include "app/banco/CriadorBanco.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#ifdef TOLV_TERMINAL_TESTE
#include "support/AppDatabase.h"
#endif
#include "bench/Tamanho.h"

#include <QProcess>
#include <QLockFile>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tolv;

const int MovimentosPorTerminal = bench::tamanho(500);

void BM_EstoqueServidorTerminais(benchmark::State& state)
{
#ifndef TOLV_TERMINAL_TESTE
    state.SkipWithError("built without the tests' terminal program");
    return;
#else
    const QString servidor = qEnvironmentVariable("TOLV_TESTE_SERVIDOR");
    const QString pasta = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA");
    if (servidor.isEmpty() || pasta.isEmpty()) {
        state.SkipWithError("no test server: eval \"$(scripts/firebird-server start <folder>)\" first");
        return;
    }
    // A server test that stops and resumes the server waits for this benchmark, as for the others.
    const auto exclusivo = test::usoExclusivoDoServidorDeTeste();
    const int terminais = int(state.range(0));
    const db::ConnectionParams p = test::parametrosNoServidorDeTeste(
        pasta + QStringLiteral("/BENCH_%1.FDB").arg(QUuid::createUuid().toString(QUuid::Id128)));
    {
        auto banco = app::TCriadorBanco::CriarBanco(p);
        db::Transaction t(*banco);
        t.start();
        db::Query(*banco, t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')")).execute();
        db::Query q(*banco, t, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) "
                                              "VALUES (:C, 1, 'PRODUTO', 1000000)"));
        for (int c = 1; c <= terminais; ++c) {
            q.setInt(QStringLiteral("C"), c);
            q.execute();
        }
        t.commit();
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> lista;
        for (int i = 1; i <= terminais; ++i) {
            auto processo = std::make_unique<QProcess>();
            processo->start(QStringLiteral(TOLV_TERMINAL_TESTE),
                            {QStringLiteral("vender"), p.database, QString::number(i), QString::number(MovimentosPorTerminal)});
            lista.push_back(std::move(processo));
        }
        for (auto& processo : lista)
            if (!processo->waitForFinished(600000) || processo->exitCode() != 0)
                state.SkipWithError("a terminal failed");
    }
    state.SetItemsProcessed(state.iterations() * terminais * MovimentosPorTerminal);
    db::Database::attach(p)->dropDatabase();
#endif
}
BENCHMARK(BM_EstoqueServidorTerminais)->Arg(1)->Arg(4)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
