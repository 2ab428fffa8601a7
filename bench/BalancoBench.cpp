// Closing a complete inventory count over 20,000 active products of the company, 5,000 of them
// counted (embedded engine, a new database with the program's schema): the 15,000 uncounted ones
// get their items at 0, then 20,000 adjustments (each product row locked, the movement inserted,
// the triggers run) and the count's new status go in one transaction. Sales of those products
// wait for the rows it locks, so this is the time a shop's checkout may stand still.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "bench/BancoBench.h"
#include "masterdata/balanco/BalancoEstoque.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;
using masterdata::TBalancoEstoque;

const int Produtos = bench::tamanho(20000);
const int Contados = bench::tamanho(5000);

using bench::executar;

void BM_BalancoCompletoFinalizar(benchmark::State& state)
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("BALANCO.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        executar(*banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, "
                                        "PRC_CUSTO, PRC_VENDA) VALUES (:I, 1, 'PRODUTO ' || LPAD(:I, 5, '0'), :I, 5, 2, 3); "
                                        "I = I + 1; END END")
                                 .arg(Produtos));
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
    }
    db::Database& banco = modulo.DBConexao();
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    if (app::SessaoEmpresa().DadosEmpresa().EMPRESA != 1) {
        state.SkipWithError("the company was not selected");
        return;
    }

    for (auto _ : state) {
        state.PauseTiming();
        // Every product back at 5; a new complete count with every fourth product counted at 7.
        executar(banco, QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 5"));
        TBalancoEstoque balanco(banco);
        balanco.NovoBalanco(QStringLiteral("COMPLETO"));
        executar(banco, QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) "
                                       "SELECT %1, CODIGO, ESTOQUESALDO, 7 FROM CAD_PRODUTOS WHERE MOD(CODIGO, 4) = 0")
                                .arg(balanco.IDBalanco()));
        state.ResumeTiming();

        if (balanco.FinalizarBalanco() != TBalancoEstoque::TResultado::Ok || balanco.BalancoAberto())
            state.SkipWithError("the count was not closed");
    }
    state.SetItemsProcessed(state.iterations() * Produtos);
    state.counters["contados"] = Contados;
}
BENCHMARK(BM_BalancoCompletoFinalizar)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
