// Item entry at the point of sale on the embedded engine, a new database with the program's schema,
// 100,000 products and 150,000 barcodes (one per product, a second one for every other product):
// the live search the product field runs at each keystroke, measured to its first rows (the grid
// reads the others on demand), for one, two and three letters many descriptions hold, for texts
// few or none hold, and for a 13-digit barcode; and adding
// an item end to end (product lookup, NCM and stock checks, stock exit, item row, item taxes,
// sale totals, items reopened) on a sale that already holds 100 items.
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"

#include "app/sessao/DmConexao.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/venda/VendaPDV.h"
#include "bench/Tamanho.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

const int Produtos = bench::tamanho(100000);

using bench::executar;

// The database, the connection module and the session of user 5 on terminal CAIXA01 with an open
// shift, made once per process.
struct Loja
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    std::unique_ptr<pos::TModuloPDV> pdv;

    Loja()
    {
        auto banco = bench::bancoDoCaixa(dir.path(), QStringLiteral("PDV.FDB"));
        // Descriptions made of three syllables of twenty, so one letter matches most products and
        // three letters a few hundred.
        executar(*banco,
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE S VARCHAR(60) = "
                     "'CADEFIGOLUMANEPIROSUTAVEZOBACEDIFOGULAME'; BEGIN WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, "
                     "ID_NCM, ALIQ_ICMS, ID_CST_ICMS, ID_CST_PIS, ID_CST_COFINS, CODIGO_BARRA) VALUES (:I, 1, 'R' || :I, "
                     "SUBSTRING(:S FROM MOD(:I, 20) * 2 + 1 FOR 2) || SUBSTRING(:S FROM MOD(:I / 20, 20) * 2 + 1 FOR 2) "
                     "|| SUBSTRING(:S FROM MOD(:I / 400, 20) * 2 + 1 FOR 2) || ' PRODUTO ' || :I, 9.9, 1000000, "
                     "'04069000', 18, 0, 1, 1, '789' || LPAD(:I, 10, '0')); "
                     "INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (:I, :I, "
                     "'789' || LPAD(:I, 10, '0')); "
                     "IF (MOD(:I, 2) = 0) THEN INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) "
                     "VALUES (:I + %1, :I, '780' || LPAD(:I, 10, '0')); "
                     "I = I + 1; END END")
                     .arg(Produtos));
        db::Transaction s(*banco);
        s.start();
        for (const char* indice : {"UNQ_CAD_PRODUTOS_REFERENCIA", "IDX_CAD_PRODUTOS_DESCRICAO", "IDX_CAD_PRODUTOS_EMPRESA",
                                   "IDX_CAD_PROD_CODBARRAS_CODIGO", "IDX_CAD_PROD_CODBARRAS_BUSCA"})
            db::Query(*banco, s, QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(indice))).execute();
        s.commit();
        bench::entrarNoCaixa(modulo, std::move(banco));
        pdv = std::make_unique<pos::TModuloPDV>();
    }
};

Loja& loja()
{
    bench::garantirAplicacao();
    static Loja l;
    return l;
}

// The search for the typed text, opened and its first rows read, as the grid shows them.
void pesquisar(benchmark::State& state, const QString& texto)
{
    pos::TModuloPDV& pdv = *loja().pdv;
    int linhas = 0;
    for (auto _ : state) {
        pdv.PesquisarProdutos(texto);
        linhas = pdv.QryPesqProd().fetchedRowCount();
        benchmark::DoNotOptimize(pdv.QryPesqProd().value(QStringLiteral("REFERENCIA")));
    }
    state.counters["linhas"] = linhas;
}

void BM_PesquisaPDVUmaLetra(benchmark::State& state) { pesquisar(state, QStringLiteral("M")); }
BENCHMARK(BM_PesquisaPDVUmaLetra)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaPDVDuasLetras(benchmark::State& state) { pesquisar(state, QStringLiteral("MA")); }
BENCHMARK(BM_PesquisaPDVDuasLetras)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaPDVTresLetras(benchmark::State& state) { pesquisar(state, QStringLiteral("MAN")); }
BENCHMARK(BM_PesquisaPDVTresLetras)->UseRealTime()->Unit(benchmark::kMillisecond);

// Texts few descriptions hold: a letter and two letters no description has, a product's number.
void BM_PesquisaPDVUmaLetraRara(benchmark::State& state) { pesquisar(state, QStringLiteral("Q")); }
BENCHMARK(BM_PesquisaPDVUmaLetraRara)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaPDVDuasLetrasRaras(benchmark::State& state) { pesquisar(state, QStringLiteral("AZ")); }
BENCHMARK(BM_PesquisaPDVDuasLetrasRaras)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaPDVTextoRaro(benchmark::State& state) { pesquisar(state, QStringLiteral("O 12345")); }
BENCHMARK(BM_PesquisaPDVTextoRaro)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaPDVCodigoBarras(benchmark::State& state) { pesquisar(state, QStringLiteral("7800000054322")); }
BENCHMARK(BM_PesquisaPDVCodigoBarras)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AdicionarItemVendaDe100(benchmark::State& state)
{
    Loja& l = loja();
    pos::TVendaPDV venda(*l.pdv);
    venda.GetInformacoes();
    if (venda.IniciarVenda(false) != pos::TInicioVenda::ivNova) {
        state.SkipWithError("no sale");
        return;
    }
    for (int i = 1; i <= 100; ++i)
        venda.AdicionarItem(QStringLiteral("R%1").arg(i * 7));
    int i = 700; // R701 on: past the sale's items (R7 to R700)
    for (auto _ : state) {
        if (!venda.AdicionarItem(QStringLiteral("R%1").arg(++i))) {
            state.SkipWithError("item refused");
            break;
        }
        state.PauseTiming();
        venda.CancelarItem(venda.ItemID()); // back to 100 items
        state.ResumeTiming();
    }
    venda.CancelarVenda();
}
BENCHMARK(BM_AdicionarItemVendaDe100)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
