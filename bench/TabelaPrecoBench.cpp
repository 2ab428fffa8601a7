// Generating a price table over 100,000 products with a reference (embedded engine, a new database
// with the program's schema), as the register runs it: on a worker thread while the window's thread
// runs its events and sets the progress bar. Each iteration replaces the rows of the one before
// (their deletion and the final commit are part of the run). "intervalo_max_ms" is the longest time
// the window's thread went without running its events (a 5 ms timer's ticks), from the start of
// the run to its end; "progresso_max_ms" the longest the progress bar stood still showing a count
// (while it shows no count, during the reading, deletion and commit, it moves on its own).
#include "app/banco/CriadorBanco.h"
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"
#include "masterdata/precos/ExecucaoTabelaPreco.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "bench/Tamanho.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

using namespace tolv;

const int Produtos = bench::tamanho(100000);

using bench::executar;

void BM_TabelaPrecoGerar(benchmark::State& state)
{
    bench::garantirAplicacao();
    QTemporaryDir dir;
    db::ConnectionParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("PRECOS.FDB"));
    auto banco = app::TCriadorBanco::CriarBanco(p);
    executar(*banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                    "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, PRC_VENDA) "
                                    "VALUES (:I, 1, 'PRODUTO ' || LPAD(:I, 6, '0'), 'R' || LPAD(:I, 6, '0'), 1 + MOD(:I, 300)); "
                                    "I = I + 1; END END")
                                 .arg(Produtos));
    executar(*banco, QStringLiteral("INSERT INTO TPRECO (CODIGO, NOME, AJUSTE_TIPO, AJUSTE_VALOR) VALUES (1, 'ATACADO', 'DESCONTO', 5)"));

    QProgressBar barra;
    barra.resize(400, 24);
    barra.show();
    QApplication::processEvents();
    masterdata::TExecucaoTabelaPreco execucao(banco->params());
    QElapsedTimer relogio;
    qint64 ultimoTique = 0, maiorIntervalo = 0, ultimoProgresso = 0, maiorProgresso = 0;
    bool ocupada = false; // a bar without a count moves on its own: its time does not count as standing
    execucao.DefinirProgresso([&](int feitos, int total) {
        const qint64 agora = relogio.nsecsElapsed();
        if (!ocupada)
            maiorProgresso = std::max(maiorProgresso, agora - ultimoProgresso);
        ultimoProgresso = agora;
        ocupada = feitos == masterdata::TProcessoTabelaPreco::Ocupado;
        if (ocupada)
            barra.setRange(0, 0);
        else if (feitos == 0)
            barra.setRange(0, total);
        else
            barra.setValue(feitos);
    });
    QTimer tique;
    tique.setInterval(5);
    QObject::connect(&tique, &QTimer::timeout, [&] {
        const qint64 agora = relogio.nsecsElapsed();
        maiorIntervalo = std::max(maiorIntervalo, agora - ultimoTique);
        ultimoTique = agora;
    });
    int linhas = 0;
    for (auto _ : state) {
        relogio.start();
        ultimoTique = ultimoProgresso = 0;
        ocupada = false;
        tique.start();
        linhas = execucao.Gerar(1, std::nullopt, std::nullopt).Linhas;
        tique.stop();
        maiorIntervalo = std::max(maiorIntervalo, relogio.nsecsElapsed() - ultimoTique);
    }
    if (linhas != Produtos)
        state.SkipWithError("not every product got its row");
    state.SetItemsProcessed(state.iterations() * Produtos);
    state.counters["intervalo_max_ms"] = double(maiorIntervalo) / 1e6;
    state.counters["progresso_max_ms"] = double(maiorProgresso) / 1e6;
}
BENCHMARK(BM_TabelaPrecoGerar)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
