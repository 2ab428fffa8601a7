// Generating a price table over 100,000 products with a reference (embedded engine, a new database
// with the program's schema), as the register runs it: on the GUI thread, window events run and the
// progress bar set after every row. Each iteration replaces the rows of the one before (their
// deletion is part of the run). "intervalo_max_ms" is the longest time the window went without
// running its events (the progress bar standing still), the first row's wait included.
#include "app/banco/CriadorBanco.h"
#include "bench/AplicacaoTelas.h"
#include "masterdata/precos/ProcessoTabelaPreco.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

using namespace tolv;

constexpr int Produtos = 100000;

void executar(db::Database& banco, const QString& sql)
{
    db::Transaction t(banco);
    t.start();
    banco.executeImmediate(sql, t);
    t.commit();
}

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
    masterdata::TProcessoTabelaPreco processo(*banco);
    QElapsedTimer relogio;
    qint64 ultimo = 0, maiorIntervalo = 0;
    processo.DefinirProgresso([&](int feitos, int total) {
        if (feitos == 0)
            barra.setRange(0, total);
        barra.setValue(feitos);
        QApplication::processEvents();
        const qint64 agora = relogio.nsecsElapsed();
        maiorIntervalo = std::max(maiorIntervalo, agora - ultimo);
        ultimo = agora;
    });
    int linhas = 0;
    for (auto _ : state) {
        ultimo = 0;
        relogio.start();
        linhas = processo.Gerar(1, std::nullopt, std::nullopt).Linhas;
    }
    if (linhas != Produtos)
        state.SkipWithError("not every product got its row");
    state.SetItemsProcessed(state.iterations() * Produtos);
    state.counters["intervalo_max_ms"] = double(maiorIntervalo) / 1e6;
}
BENCHMARK(BM_TabelaPrecoGerar)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
