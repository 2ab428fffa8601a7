// A card payment at the checkout on a payment form with a surcharge and on one without, for sales
// of 4 and 100 items entered as the cashier enters them: the card rows written with the sale's
// totals (and, on the form with a surcharge, every item's share of it and its taxes on it), timed;
// the rows removed again untimed. And an item's cancellation on a sale of 100 items: the item
// added untimed, its cancellation (stock back, the item row, the sale's totals, the list read
// again) timed.
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"

#include "app/sessao/DmConexao.h"
#include "platform/db/Database.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/venda/VendaPDV.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;
using bench::executar;

// The database with 1,000 products, a credit form of 3 instalments with a 3 % surcharge (21) and
// one without (22), the session of user 5 on terminal CAIXA01 with an open shift; once per process.
struct LojaFormas
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    std::unique_ptr<pos::TModuloPDV> pdv;

    LojaFormas()
    {
        auto banco = bench::bancoDoCaixa(dir.path(), QStringLiteral("FORMAS.FDB"), QStringLiteral("SP"));
        executar(*banco, QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO) VALUES "
                                        "(21, 'CREDITO 3X COM ACRESCIMO', 'FPCARTAOCREDITO', 3)"));
        executar(*banco, QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES "
                                        "(22, 'CREDITO 3X', 'FPCARTAOCREDITO')"));
        for (int forma : {21, 22})
            for (int dias : {30, 60, 90})
                executar(*banco, QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (%1, %2)").arg(forma).arg(dias));
        executar(*banco,
                 QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, "
                                "ID_NCM, ALIQ_ICMS, ID_CST_ICMS, ID_CST_PIS, ID_CST_COFINS, CODIGO_BARRA) VALUES (:I, 1, "
                                "'R' || :I, 'PRODUTO ' || :I, 1.37 * MOD(:I, 37) + 0.99, 1000000, '04069000', 18, 0, 1, 1, "
                                "'789' || LPAD(:I, 10, '0')); I = I + 1; END END"));
        bench::entrarNoCaixa(modulo, std::move(banco));
        pdv = std::make_unique<pos::TModuloPDV>();
    }
};

LojaFormas& loja()
{
    bench::garantirAplicacao();
    static LojaFormas l;
    return l;
}

// A new sale of n items (R1, R2, ...), or none.
std::unique_ptr<pos::TVendaPDV> vendaDe(LojaFormas& l, int n)
{
    auto venda = std::make_unique<pos::TVendaPDV>(*l.pdv);
    venda->GetInformacoes();
    if (venda->IniciarVenda(false) != pos::TInicioVenda::ivNova)
        return nullptr;
    for (int i = 1; i <= n; ++i)
        if (!venda->AdicionarItem(QStringLiteral("R%1").arg(i)))
            return nullptr;
    return venda;
}

core::Currency totalDaVenda(int aVenda)
{
    db::Database& banco = app::dmConexao().DBConexao();
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :C"));
    q.setInt(QStringLiteral("C"), aVenda);
    q.open();
    const core::Currency total = q.field(0).asCurrency();
    q.close();
    t.commit();
    return total;
}

// range(0): the sale's items; range(1): 1 on the form with a surcharge, 0 on the form without.
void BM_PagamentoCartaoForma(benchmark::State& state)
{
    LojaFormas& l = loja();
    const int itens = int(state.range(0));
    const int forma = state.range(1) == 1 ? 21 : 22;
    std::unique_ptr<pos::TVendaPDV> venda = vendaDe(l, itens);
    if (!venda) {
        state.SkipWithError("no sale");
        return;
    }
    const int codigo = venda->CodigoVenda();
    const core::Currency total = totalDaVenda(codigo);
    try {
        for (auto _ : state) {
            const pos::TGeracaoParcelas g = pos::TParcelamentoPDV::GerarParcelasCartao(
                codigo, forma, total, QStringLiteral("CREDITO"), QStringLiteral("123456"), 1);
            if (g.Resultado != pos::TResultadoParcelas::rpGeradas) {
                state.SkipWithError("no card rows");
                break;
            }
            state.PauseTiming();
            pos::TParcelamentoPDV::ExcluirCartoes(codigo);
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    venda->CancelarVenda();
    state.counters["itens"] = itens;
    state.counters["acrescimo"] = forma == 21 ? 1 : 0;
}
BENCHMARK(BM_PagamentoCartaoForma)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_CancelarItemVendaDe100(benchmark::State& state)
{
    LojaFormas& l = loja();
    std::unique_ptr<pos::TVendaPDV> venda = vendaDe(l, 100);
    if (!venda) {
        state.SkipWithError("no sale");
        return;
    }
    int i = 100;
    for (auto _ : state) {
        state.PauseTiming();
        const bool adicionado = venda->AdicionarItem(QStringLiteral("R%1").arg(++i));
        state.ResumeTiming();
        if (!adicionado || !venda->CancelarItem(venda->ItemID())) {
            state.SkipWithError("item refused");
            break;
        }
    }
    venda->CancelarVenda();
}
BENCHMARK(BM_CancelarItemVendaDe100)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
