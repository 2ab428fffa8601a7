// The sales analysis of the financial statements refreshed (the five cards of a month and the two
// series of the last twelve months), on a year of a shop: 100,000 sales (one in ten of a second
// company, every status) and 10,000 purchases between 16/06/2025 and 15/06/2026, the reference
// day. Embedded engine. Once through the statements' service, once through the screen's refresh.
//
// The database is kept between runs in $TOLV_BENCH_CACHE (else the system's temporary folder) as
// tolv_bench_demonstrativos_v1.fdb; its dates are fixed. Delete the file to build it again.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"
#include "finance/demonstrativos/Demonstrativos.h"
#include "finance/demonstrativos/FrmDemonstrativos.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/ui/AutoPresenter.h"
#include "bench/Tamanho.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

const int Vendas = bench::tamanho(100000);
const int Compras = bench::tamanho(10000);
const QDate Referencia(2026, 6, 15);

void preencher(db::Database& banco)
{
    bench::executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    bench::executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')"));
    // Statuses: 1/20 cancelled, 1/20 open, the others closed, invoiced or transmitted.
    bench::executar(banco, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE S INTEGER; BEGIN WHILE (I <= %1) DO BEGIN S = MOD(I, 20); "
        "INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, VLR_CUSTO_PRODUTO) VALUES (:I, "
        "IIF(MOD(:I, 10) = 0, 2, 1), DATEADD(-MOD(:I, 365) DAY TO DATE '2026-06-15'), "
        "CASE WHEN :S = 0 THEN 'CANCELADO' WHEN :S = 1 THEN 'ABERTO' WHEN :S < 10 THEN 'FECHADO' "
        "WHEN :S < 16 THEN 'FATURADO' ELSE 'TRANSMITIDO' END, 'SAIDA', 10 + MOD(:I, 500), 5 + MOD(:I, 200)); "
        "I = I + 1; END END").arg(Vendas));
    bench::executar(banco, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO COMPRAS (CODIGO, EMPRESA, DATA, DATAENTRADA, TOTAL_NF) VALUES (:I, IIF(MOD(:I, 10) = 0, 2, 1), "
        "DATEADD(-MOD(:I, 365) DAY TO DATE '2026-06-15'), DATEADD(-MOD(:I, 365) DAY TO DATE '2026-06-15'), "
        "100 + MOD(:I, 900)); I = I + 1; END END").arg(Compras));
}

std::unique_ptr<db::Database> abrirBanco()
{
    QString pasta = qEnvironmentVariable("TOLV_BENCH_CACHE");
    if (pasta.isEmpty())
        pasta = QDir::tempPath();
    db::ConnectionParams p;
    p.database = QDir(pasta).filePath(bench::nomeDoCache(QStringLiteral("tolv_bench_demonstrativos_v1.fdb")));
    if (!QFile::exists(p.database)) {
        db::ConnectionParams temporario = p;
        temporario.database = p.database + QStringLiteral(".montando");
        QFile::remove(temporario.database);
        {
            auto banco = app::TCriadorBanco::CriarBanco(temporario);
            preencher(*banco);
        }
        if (!QFile::rename(temporario.database, p.database))
            return nullptr;
    }
    return db::Database::attach(p);
}

void BM_DemonstrativosAnaliseVendas(benchmark::State& state)
{
    auto banco = abrirBanco();
    if (!banco) {
        state.SkipWithError("the fixture database could not be kept");
        return;
    }
    const finance::TDemonstrativos demonstrativos(*banco);
    int meses = 0;
    for (auto _ : state) {
        const auto cartoes = demonstrativos.Cartoes(1, QDate(2026, 6, 1), Referencia);
        const auto series = demonstrativos.UltimosDozeMeses(1, Referencia);
        benchmark::DoNotOptimize(cartoes.TotalNF);
        meses = int(series.Faturamento.size() + series.CompraVenda.size());
    }
    if (meses != 24) // twelve months in each series (July 2025 to June 2026)
        state.SkipWithError("the series do not hold the fixture's months");
}
BENCHMARK(BM_DemonstrativosAnaliseVendas)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FrmDemonstrativosAtualizar(benchmark::State& state)
{
    bench::garantirAplicacao();
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo(presenter);
    app::TdmConexao modulo;
    {
        auto banco = abrirBanco();
        if (!banco) {
            state.SkipWithError("the fixture database could not be kept");
            return;
        }
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
    }
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    finance::TFrmDemonstrativos tela;
    tela.setDataReferencia(Referencia);
    tela.GarantirCriado();
    tela.cbxEmpresa->setCurrentIndex(tela.cbxEmpresa->findData(1));
    tela.dtpDataInicial->setDate(QDate(2026, 6, 1));
    tela.dtpDataFinal->setDate(Referencia);
    for (auto _ : state)
        tela.AtualizarDemonstrativo(finance::TTipoDemonstrativo::tdAnaliseVendas);
    if (!presenter.shown().isEmpty())
        state.SkipWithError(("the screen showed: " + presenter.shown().first().text.toStdString()).c_str());
    else if (tela.Cartoes().QtdClientes == 0)
        state.SkipWithError("no sale counted: the fixture was not read");
}
BENCHMARK(BM_FrmDemonstrativosAtualizar)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
