// Posting a purchase of 500 linked items to stock (embedded engine, a new database with the
// program's schema): the purchase row locked, 500 movements with their product-row locks and the
// posted flag, in one transaction and one commit. Each round reverses the purchase again outside
// the measured time.
#include "BancoBench.h"
#include "bench/Tamanho.h"

#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "platform/db/ConnectionParams.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;
using invoices::TOperacaoEstoqueCompra;
using invoices::TResultadoEstoqueCompra;

// Times TLancamentoCompra posting the same purchase over and over. The setup hands a new database
// to the connection module, makes that module current, then loads company 1, purchase 1 and its
// items, each statement committed on its own. Only the Fechamento call counts towards the time,
// and a round that does not return Atualizado ends the run with an error.
void BM_BaixarCompra500Itens(benchmark::State& state)
{
    // Declared before the module so that it is destroyed after it: the folder goes only once the
    // connection's owner is gone.
    QTemporaryDir dir;
    qputenv("TOLV_HOME", dir.path().toUtf8());
    db::ConnectionParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("BAIXA.FDB"));
    app::TdmConexao modulo;
    modulo.AssumirConexao(app::TCriadorBanco::CriarBanco(p));
    modulo.TornarAtual();
    db::Database& banco = modulo.DBConexao();
    bench::executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CONF_ESTOQUENEGATIVO) "
                                          "VALUES (1, 'LOJA', 'NAO')"));
    bench::executar(banco, QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE) "
                                          "VALUES (1, 1, 4, '1234', '1')"));
    // Each item points to the product of the same number, which starts at zero stock. The
    // quantities agree by hand: 10 times 12 gives the 120 in QTD_SALDO.
    bench::executar(banco, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO) "
        "VALUES (:I, 1, 'PRODUTO ' || :I, 'REF' || :I, 0); "
        "INSERT INTO COMPRAS_ITENS (CODIGO, IDPRODUTO, ASSOCIAR_AUTO, PRODUTO, QUANTIDADE, QTDE_FRACIONADO, QTD_SALDO, "
        "VL_UNITARIO, LOTE) VALUES (1, :I, 'SIM', 'REF' || :I, 10, 12, 120, 24.5, 'LT-' || :I); "
        "I = I + 1; END END"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);

    invoices::TLancamentoCompra lancamento(banco);
    for (auto _ : state) {
        const auto postado = lancamento.AtualizarEstoqueEntrada(1, TOperacaoEstoqueCompra::Fechamento, 1, QStringLiteral("Bench"));
        state.PauseTiming();
        if (postado != TResultadoEstoqueCompra::Atualizado) {
            state.SkipWithError("the purchase was not posted");
            break;
        }
        // Undoes the posting so that the next round starts from an unposted purchase.
        lancamento.AtualizarEstoqueEntrada(1, TOperacaoEstoqueCompra::Estorno, 1, QStringLiteral("Bench"));
        state.ResumeTiming();
    }
    state.counters["itens"] = 500;
}
// Measured by the wall clock, since CPU time would leave out the waits for the disk.
BENCHMARK(BM_BaixarCompra500Itens)->Iterations(bench::voltas(5))->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
