// The stock reports on a large shop: 20,000 products of company 1 (and 2,000 of a second one),
// 1,000,000 stock movements over the last 60 days (mostly exits, some entries, adjustments and
// cancelled exits) and the sales behind the exits: 62,500 sales of 16 items each over the same
// days (one in 25 cancelled, one in 50 a return to a supplier). Measured from the call to the
// preview being shown (the preview answered at once): the ABC curve over the 60 days (what the
// sales sold) and the stock position of every product (about 400 pages).
// Embedded engine.
//
// The movements are written with the triggers off, and the daily totals of the exits are then
// loaded as the schema update loads them for an existing database (its time: counter carga_s).
// CPU time is the whole process's (the embedded engine included).
//
// The database is kept between runs: in $TOLV_BENCH_CACHE (else the system's temporary folder) as
// tolv_bench_estoque_<date>_v3.fdb, the date of the run (the movements are dated from today).
// Delete the file to build it again.
#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/CriadorBanco.h"
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"
#include "operations/relatorios/RelatoriosEstoque.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "bench/Tamanho.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

const int Produtos = bench::tamanho(20000);
const int Movimentos = bench::tamanho(1000000);
const int Vendas = bench::tamanho(62500);
const int ItensPorVenda = 16;

using bench::executar;

// Writes the fixture's rows; answers the seconds the load of the daily totals took.
double preencher(db::Database& banco)
{
    executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')"));
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, ESTOQUEMINIMO, "
                                   "PRC_CUSTO, PRC_VENDA, LOCAL_ESTOQUE, ATIVO) VALUES (:I, IIF(:I > %2, 2, 1), "
                                   "'PRODUTO DE TESTE NUMERO ' || LPAD(:I, 6, '0'), 'R' || :I, MOD(:I, 50), MOD(:I, 20), "
                                   "1 + MOD(:I, 30), 2 + MOD(:I, 60), 'CORREDOR ' || MOD(:I, 12), "
                                   "IIF(MOD(:I, 40) = 0, 'NAO', 'SIM')); I = I + 1; END END")
                                .arg(Produtos + Produtos / 10)
                                .arg(Produtos));
    // The balance triggers are off while the history is written: the balances above stand. So is
    // the trigger of the daily totals, loaded afterwards.
    executar(banco, QStringLiteral("ALTER TRIGGER TRG_MOV_ESTOQUE_ATUALIZA_SALDO INACTIVE"));
    executar(banco, QStringLiteral("ALTER TRIGGER TRG_MOV_ESTOQUE_SAIDAS_AI INACTIVE"));
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "K = MOD(I, 20); "
                                   "INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, DATA_MOVIMENTO, TIPO_MOVIMENTO, "
                                   "SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, "
                                   "CANCELADO) VALUES (1, 1 + MOD(:I * 7919, %2), DATEADD(-MOD(:I, 60) DAY TO CURRENT_DATE), "
                                   "CASE WHEN :K < 15 THEN 'S' WHEN :K < 18 THEN 'E' ELSE 'A' END, "
                                   "CASE WHEN :K < 15 THEN 'VENDA' WHEN :K < 18 THEN 'COMPRA' ELSE 'AJUSTE' END, "
                                   "1 + MOD(:I, 9), 100, 100, 1 + MOD(:I, 97), 1, IIF(MOD(:I, 50) = 0, 'SIM', 'NAO')); "
                                   "I = I + 1; END END")
                                .arg(Movimentos)
                                .arg(Produtos));
    // The sales of the same days, each of its items charged net of a discount now and then.
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE V INTEGER = 1; DECLARE I INTEGER; BEGIN WHILE (V <= %1) DO BEGIN "
                                   "INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, MODELO, EMISSAO, OPERACAO, FINALIDADE, STATUS) "
                                   "VALUES (:V, 1, 'NFCE', '65', DATEADD(-MOD(:V, 60) DAY TO CURRENT_DATE), "
                                   "IIF(MOD(:V, 25) = 0, 'CANCELADO', 'SAIDA'), IIF(MOD(:V, 50) = 1, '4', '0'), "
                                   "IIF(MOD(:V, 2) = 0, 'TRANSMITIDO', 'FECHADO')); "
                                   "I = 1; WHILE (I <= %2) DO BEGIN "
                                   "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_TOTAL) "
                                   "VALUES (:V, :I, 1, 1 + MOD((:V * %2 + :I) * 7919, %3), 1 + MOD(:I, 9), 2 + MOD(:V, 60), "
                                   "(1 + MOD(:I, 9)) * (2 + MOD(:V, 60)) - IIF(MOD(:I, 7) = 0, 1, 0)); "
                                   "I = I + 1; END V = V + 1; END END")
                                .arg(Vendas)
                                .arg(ItensPorVenda)
                                .arg(Produtos));
    executar(banco, QStringLiteral("ALTER TRIGGER TRG_MOV_ESTOQUE_ATUALIZA_SALDO ACTIVE"));
    executar(banco, QStringLiteral("ALTER TRIGGER TRG_MOV_ESTOQUE_SAIDAS_AI ACTIVE"));
    executar(banco, QStringLiteral("DELETE FROM MOV_ESTOQUE_SAIDAS_CARGA"));
    QElapsedTimer carga;
    carga.start();
    app::TAtualizacaoBanco(banco).ExecutarAtualizacoes();
    const double segundosCarga = carga.elapsed() / 1000.0;
    executar(banco, QStringLiteral("SET STATISTICS INDEX MOV_ESTOQUE_IDX_DATA"));
    executar(banco, QStringLiteral("SET STATISTICS INDEX MOV_ESTOQUE_SAIDAS_DIA_IDX_DATA"));
    executar(banco, QStringLiteral("SET STATISTICS INDEX PK_MOV_ESTOQUE_SAIDAS_DIA"));
    executar(banco, QStringLiteral("SET STATISTICS INDEX IDX_VENDAS_EMPRESA_EMISSAO"));
    return segundosCarga;
}

QString arquivoDoBanco()
{
    QString pasta = qEnvironmentVariable("TOLV_BENCH_CACHE");
    if (pasta.isEmpty())
        pasta = QDir::tempPath();
    return QDir(pasta).filePath(
        bench::nomeDoCache(QStringLiteral("tolv_bench_estoque_%1_v3.fdb").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))));
}

std::unique_ptr<db::Database> abrirBanco(double& segundosMontagem, double& segundosCarga)
{
    db::ConnectionParams p;
    p.database = arquivoDoBanco();
    segundosMontagem = 0;
    segundosCarga = 0;
    if (!QFile::exists(p.database)) {
        QElapsedTimer relogio;
        relogio.start();
        db::ConnectionParams temporario = p;
        temporario.database = p.database + QStringLiteral(".montando");
        QFile::remove(temporario.database);
        {
            auto banco = app::TCriadorBanco::CriarBanco(temporario);
            segundosCarga = preencher(*banco);
        }
        if (!QFile::rename(temporario.database, p.database))
            return nullptr;
        segundosMontagem = relogio.elapsed() / 1000.0;
    }
    return db::Database::attach(p);
}

template <typename F>
void medir(benchmark::State& state, F relatorio, int linhasEsperadas)
{
    bench::garantirAplicacao();
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo(presenter);
    double montagem = 0, carga = 0;
    auto banco = abrirBanco(montagem, carga);
    if (!banco) {
        state.SkipWithError("the fixture database could not be kept");
        return;
    }
    operations::TRelatoriosEstoque rel(*banco, nullptr, 1);
    for (auto _ : state)
        relatorio(rel);
    if (presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty() || rel.Dados().Linhas.size() < linhasEsperadas)
        state.SkipWithError("the report was not previewed with the fixture's rows");
    state.counters["linhas"] = double(rel.Dados().Linhas.size());
    state.counters["montagem_s"] = montagem;
    state.counters["carga_s"] = carga;
}

void BM_RelatorioCurvaABC(benchmark::State& state)
{
    const QDate hoje = QDate::currentDate();
    medir(state, [&](operations::TRelatoriosEstoque& rel) {
        rel.RelatorioCurvaABC(hoje.addDays(-59), hoje, 0, QStringLiteral("VALOR"));
    }, Produtos / 2);
}
BENCHMARK(BM_RelatorioCurvaABC)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RelatorioPosicaoEstoque(benchmark::State& state)
{
    medir(state, [](operations::TRelatoriosEstoque& rel) {
        rel.RelatorioPosicaoEstoque(QDate::currentDate(), 0, 0, 0, QString(), 2, QStringLiteral("DESCRICAO"));
    }, Produtos);
}
BENCHMARK(BM_RelatorioPosicaoEstoque)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
