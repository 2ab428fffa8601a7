// Stock movements recorded one after another by one service instance (embedded engine, a new
// database with the program's schema): 10,000 movements on one product, and 10,000 spread over
// 1,000 products. Each movement is its own transaction with the product row locked, the row
// inserted, the triggers run and the commit; items per second = movements per second.
#include "app/banco/CriadorBanco.h"
#include "masterdata/EstoqueController.h"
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
using masterdata::TEstoqueController;
using masterdata::TMovimentacaoEstoque;
using masterdata::TSubtipoMovimento;
using masterdata::TTipoMovimento;

const int Movimentos = bench::tamanho(10000);

std::unique_ptr<db::Database> bancoComProdutos(const QTemporaryDir& dir, int produtos)
{
    db::ConnectionParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("ESTOQUE.FDB"));
    auto banco = app::TCriadorBanco::CriarBanco(p);
    db::Transaction t(*banco);
    t.start();
    db::Query(*banco, t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')")).execute();
    db::Query q(*banco, t,
                QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES (:C, 1, :D, 0)"));
    for (int c = 1; c <= produtos; ++c) {
        q.setInt(QStringLiteral("C"), c);
        q.setString(QStringLiteral("D"), QStringLiteral("Produto %1").arg(c));
        q.execute();
    }
    t.commit();
    return banco;
}

// Entries and exits in turn, so the balances stay small.
void movimentar(benchmark::State& state, int produtos)
{
    QTemporaryDir dir;
    auto banco = bancoComProdutos(dir, produtos);
    {
        TEstoqueController estoque(*banco, true, true);
        TMovimentacaoEstoque m;
        m.UsuarioID = 1;
        m.Quantidade = 1;
        m.ValorUnitario = 2.5;
        m.Documento = QStringLiteral("BENCH");
        int i = 0;
        for (auto _ : state) {
            m.ProdutoID = i % produtos + 1;
            const bool entrada = (i / produtos) % 2 == 0;
            m.TipoMovimento = entrada ? TTipoMovimento::tmEntrada : TTipoMovimento::tmSaida;
            m.SubtipoMovimento = entrada ? TSubtipoMovimento::stCompra : TSubtipoMovimento::stVenda;
            estoque.MovimentarEstoque(m);
            ++i;
        }
        state.SetItemsProcessed(state.iterations());
    }
    banco->disconnect();
}

void BM_MovimentosUmProduto(benchmark::State& state)
{
    movimentar(state, 1);
}
BENCHMARK(BM_MovimentosUmProduto)->Iterations(Movimentos)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MovimentosMilProdutos(benchmark::State& state)
{
    movimentar(state, 1000);
}
BENCHMARK(BM_MovimentosMilProdutos)->Iterations(Movimentos)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
