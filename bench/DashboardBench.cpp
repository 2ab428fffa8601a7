// The dashboard's reload (TFrmDashboard::GeraDados: the six cards, the chart data, the payables and
// receivables), which runs every time its tab becomes active, on a database of a busy shop: 200,000
// sales over the last year (one in ten of a second company, every status, some incoming), 1,000,000
// sale items over 5,000 products, 5,000 purchases, 40 cash shifts (two open) with 20,000
// movements, and 25,000 open or settled titles. Embedded engine.
//
// Building that database takes a while, so it is kept between runs: in $TOLV_BENCH_CACHE (else the
// system's temporary folder) as tolv_bench_painel_<date>_v1.fdb, the date of the run, since the
// fixture's dates are relative to today. Delete the file to build it again.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"
#include "operations/painel/DmDashboard.h"
#include "operations/painel/FrmDashboard.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "bench/Tamanho.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace tolv;

const int Vendas = bench::tamanho(200000);
constexpr int ItensPorVenda = 5;
const int Produtos = bench::tamanho(5000);

using bench::executar;

// Every table of the fixture, each filled by one block of the engine's own loop.
void preencher(db::Database& banco)
{
    executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')"));
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, PRC_VENDA, ATIVO) "
                                   "VALUES (:I, IIF(MOD(:I, 10) = 0, 2, 1), 'PRODUTO ' || LPAD(:I, 5, '0'), :I, "
                                   "MOD(:I, 50) - 3, 10 + MOD(:I, 90), IIF(MOD(:I, 25) = 0, 'NAO', 'SIM')); "
                                   "I = I + 1; END END")
                                .arg(Produtos));
    // Sales spread evenly over the last 365 days; statuses: 1/20 cancelled, 1/20 open, 8/20 closed,
    // 6/20 invoiced, 4/20 transmitted; one in fifty incoming.
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE S INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "S = MOD(I, 20); "
                                   "INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF) VALUES (:I, "
                                   "IIF(MOD(:I, 10) = 0, 2, 1), DATEADD(-MOD(:I, 365) DAY TO CURRENT_DATE), "
                                   "CASE WHEN :S = 0 THEN 'CANCELADO' WHEN :S = 1 THEN 'ABERTO' WHEN :S < 10 THEN 'FECHADO' "
                                   "WHEN :S < 16 THEN 'FATURADO' ELSE 'TRANSMITIDO' END, "
                                   "IIF(MOD(:I, 50) = 0, 'ENTRADA', 'SAIDA'), 10 + MOD(:I, 500)); "
                                   "I = I + 1; END END")
                                .arg(Vendas));
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "J = 1; WHILE (J <= %2) DO BEGIN "
                                   "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_TOTAL) VALUES "
                                   "(:I, :J, IIF(MOD(:I, 10) = 0, 2, 1), 1 + MOD(:I * 7 + :J * 131, %3), 1 + MOD(:I + :J, 3), 10, 10); "
                                   "J = J + 1; END I = I + 1; END END")
                                .arg(Vendas)
                                .arg(ItensPorVenda)
                                .arg(Produtos));
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                                   "INSERT INTO COMPRAS (CODIGO, EMPRESA, DATA, DATAENTRADA, TOTAL_NF, ATUALIZADO) VALUES (:I, "
                                   "IIF(MOD(:I, 10) = 0, 2, 1), DATEADD(-MOD(:I, 365) DAY TO CURRENT_DATE), "
                                   "DATEADD(-MOD(:I, 365) DAY TO CURRENT_DATE), 100 + MOD(:I, 900), "
                                   "IIF(MOD(:I, 7) = 0, 'NAO', 'SIM')); I = I + 1; END END"));
    // Shifts 1 and 2 open (one per company), the others closed; movements spread over the shifts
    // and the last 60 days.
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 40) DO BEGIN "
                                   "INSERT INTO CAIXA (ID, EMPRESA, STATUS, DATA_ABRE_CAIXA) VALUES (:I, IIF(:I = 2, 2, 1), "
                                   "IIF(:I <= 2, 'ABERTO', 'FECHADO'), DATEADD(-:I DAY TO CURRENT_DATE)); I = I + 1; END END"));
    executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20000) DO BEGIN "
                                   "INSERT INTO CAIXA_MOVIMENTO (CODIGO, ID_CAIXA, EMPRESA, DATA, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
                                   "VALUES (:I, 1 + MOD(:I, 40), IIF(MOD(:I, 40) = 1, 2, 1), DATEADD(-MOD(:I, 60) DAY TO CURRENT_DATE), "
                                   "DECODE(MOD(:I, 6), 0, 'DINHEIRO', 1, 'C-CREDITO', 2, 'C-DEBITO', 3, 'PRAZO', 4, 'CHEQUE', 'PIX'), "
                                   "IIF(MOD(:I, 5) = 0, 0, 5 + MOD(:I, 100)), IIF(MOD(:I, 5) = 0, 3, 0)); I = I + 1; END END"));
    for (const char* tabela : {"FIN_CTARECEBER", "FIN_CTAPAGAR"})
        executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %2) DO BEGIN "
                                       "INSERT INTO %1 (CODIGO, EMPRESA, VENCIMENTO, VALOR, VALOR_SALDO, QUITADO) VALUES (:I, "
                                       "IIF(MOD(:I, 10) = 0, 2, 1), DATEADD(MOD(:I, 401) - 300 DAY TO CURRENT_DATE), 50, 50, "
                                       "IIF(MOD(:I, 3) = 0, 'NAO', 'SIM')); I = I + 1; END END")
                                    .arg(QString::fromLatin1(tabela))
                                    .arg(QLatin1String(tabela) == QLatin1String("FIN_CTARECEBER") ? 20000 : 5000));
}

QString arquivoDoBanco()
{
    QString pasta = qEnvironmentVariable("TOLV_BENCH_CACHE");
    if (pasta.isEmpty())
        pasta = QDir::tempPath();
    return QDir(pasta).filePath(
        bench::nomeDoCache(QStringLiteral("tolv_bench_painel_%1_v1.fdb").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))));
}

// The fixture's database, built when the cache has none for today (written under a temporary name
// and renamed when complete, so an interrupted build is never taken).
std::unique_ptr<db::Database> abrirBanco(double& segundosMontagem)
{
    db::ConnectionParams p;
    p.database = arquivoDoBanco();
    segundosMontagem = 0;
    if (!QFile::exists(p.database)) {
        QElapsedTimer relogio;
        relogio.start();
        db::ConnectionParams temporario = p;
        temporario.database = p.database + QStringLiteral(".montando");
        QFile::remove(temporario.database);
        {
            auto banco = app::TCriadorBanco::CriarBanco(temporario);
            preencher(*banco);
        }
        if (!QFile::rename(temporario.database, p.database))
            return nullptr;
        segundosMontagem = relogio.elapsed() / 1000.0;
    }
    return db::Database::attach(p);
}

double cargaDaMaquina()
{
    double carga = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &carga) != 1)
            carga = -1;
        std::fclose(f);
    }
    return carga;
}

void BM_DashboardGeraDados(benchmark::State& state)
{
    bench::garantirAplicacao();
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo(presenter);
    double montagem = 0;
    app::TdmConexao modulo;
    {
        auto banco = abrirBanco(montagem);
        if (!banco) {
            state.SkipWithError("the fixture database could not be kept");
            return;
        }
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
    }
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    bench::entrarComoAdministrador(modulo.DBConexao()); // sees every figure
    if (app::SessaoEmpresa().DadosEmpresa().EMPRESA != 1) {
        state.SkipWithError("the company was not selected");
        return;
    }
    operations::TdmDashboard dados(&modulo.DBConexao());
    operations::TFrmDashboard tela(nullptr, &dados); // its first load, as when the tab is made
    const double carga = cargaDaMaquina();
    for (auto _ : state)
        tela.GeraDados();
    if (!presenter.shown().isEmpty())
        state.SkipWithError(("the dashboard showed: " + presenter.shown().first().text.toStdString()).c_str());
    // A plausibility check: the fixture was read.
    if (tela.DadosFinanceiros().ReceberHoje <= 0)
        state.SkipWithError("nothing receivable today: the fixture was not read");
    state.counters["carga_1min"] = carga;
    state.counters["montagem_s"] = montagem;
}
BENCHMARK(BM_DashboardGeraDados)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same reload split into the module's queries (company 1, this and last month), each one's
// mean time in milliseconds as a counter: where the reload's time goes.
void BM_DashboardConsultas(benchmark::State& state)
{
    double montagem = 0;
    auto banco = abrirBanco(montagem);
    if (!banco) {
        state.SkipWithError("the fixture database could not be kept");
        return;
    }
    operations::TdmDashboard dados(banco.get());
    const QDate hoje = QDate::currentDate();
    const auto atual = operations::TPeriodo::MesDe(hoje);
    const auto anterior = operations::TPeriodo::MesDe(hoje.addMonths(-1));
    const std::vector<std::pair<const char*, std::function<void()>>> consultas{
        {"compras", [&] { dados.TotalCompras(1, atual); }},
        {"vendas", [&] { dados.TotalVendas(1, atual); }},
        {"produtos", [&] { dados.ProdutosAtivos(1); dados.ProdutosEstoqueNegativo(1); }},
        {"vendas_dia", [&] { dados.VendasPorDia(1, anterior); }},
        {"mais_vendidos", [&] { dados.ProdutosMaisVendidos(1, atual); }},
        {"formas", [&] { dados.FormasPagamento(1, atual); }},
        {"caixa", [&] { dados.CaixaAberto(1); }},
        {"financeiro", [&] { dados.Financeiro(1, hoje); }},
    };
    std::vector<qint64> tempos(consultas.size());
    for (auto _ : state) {
        for (size_t i = 0; i < consultas.size(); ++i) {
            QElapsedTimer relogio;
            relogio.start();
            consultas[i].second();
            tempos[i] += relogio.nsecsElapsed();
        }
    }
    for (size_t i = 0; i < consultas.size(); ++i)
        state.counters[consultas[i].first] = double(tempos[i]) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_DashboardConsultas)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
