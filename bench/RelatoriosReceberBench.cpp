// The receivables printouts laid out and written as PDF (embedded engine, a new database with the
// program's schema): the booklet of an invoice of 120 instalments, and the extract over 10,000
// titles of one company.
#include "bench/Tamanho.h"
#include "app/banco/CriadorBanco.h"
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"
#include "finance/relatorios/RelatorioCarne.h"
#include "finance/relatorios/RelatoriosReceber.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Rows.h"
#include "platform/db/Transaction.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

using bench::executar;

// 200 customers; `titulos` titles of company 1 due in 2026, invoice '900' the first 120 of them.
std::unique_ptr<db::Database> bancoComTitulos(const QTemporaryDir& dir, int titulos)
{
    // The caller owns `dir` and must keep it alive longer than the returned database, whose file
    // lies inside it. Both benchmarks declare the folder before `banco`, so the connection goes
    // first and the folder is removed after it.
    db::ConnectionParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("RECEBER.FDB"));
    auto banco = app::TCriadorBanco::CriarBanco(p);
    executar(*banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN "
                                    "INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (:I, 'CLIENTE ' || :I, 'NAO'); "
                                    "I = I + 1; END END"));
    // PARCELA is the title's own number, so invoice '900' gets instalments 1 to 120, and title 121
    // becomes 'NF121' of customer 122. Issue dates run from 2026-01-01 to 2026-10-27 (day 0 to
    // 299) and due dates from 2026-01-15 to 2026-12-10 (day 0 to 329).
    executar(*banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                    "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, "
                                    "NOTAFISCAL, PARCELA, VALOR, VALOR_PAGO, QUITADO, ESPECIE, HISTORICO) VALUES (:I, 1, "
                                    "1 + MOD(:I, 200), DATE '2026-01-01' + MOD(:I, 300), DATE '2026-01-15' + MOD(:I, 330), "
                                    "'DUP-' || :I, IIF(:I <= 120, '900', 'NF' || :I), :I, 10 + MOD(:I, 90), "
                                    "IIF(MOD(:I, 3) = 0, 10, 0), IIF(MOD(:I, 3) = 0, 'SIM', 'NAO'), 'CREDITOLOJA', "
                                    "'VENDA A PRAZO'); I = I + 1; END END")
                                 .arg(titulos));
    return banco;
}

void BM_CarneDe120Parcelas(benchmark::State& state)
{
    bench::garantirAplicacao();
    QTemporaryDir dir;
    auto banco = bancoComTitulos(dir, 120);
    int paginas = 0;
    for (auto _ : state) {
        // Read again in every round, so the time covers the query as well as the layout and the
        // PDF.
        const QList<db::Row> parcelas = db::readRows(*banco, finance::SqlListaCarne(),
                                                     {{QStringLiteral("NOTAFISCAL"), QStringLiteral("900")},
                                                      {QStringLiteral("EMPRESA"), 1}});
        const report::Document doc = finance::TFrmRelatorioCarne(QStringLiteral("LOJA")).Preparar(parcelas);
        paginas = doc.pageCount();
        benchmark::DoNotOptimize(report::pdfBytes(doc));
    }
    // 120 instalments on 40 pages is three to a page. The count of titles is a fixed 120 here, not
    // passed through bench::tamanho, because this check holds only for that number.
    if (paginas != 40)
        state.SkipWithError("the booklet did not have 40 pages");
}
BENCHMARK(BM_CarneDe120Parcelas)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExtratoDe10000Titulos(benchmark::State& state)
{
    bench::garantirAplicacao();
    QTemporaryDir dir;
    // The number of titles comes from bench::tamanho and may differ from 10,000, so the pages are
    // reported as a counter and not checked against a fixed figure.
    auto banco = bancoComTitulos(dir, bench::tamanho(10000));
    finance::TFiltroRelReceber filtro;
    // The period is wider than both the issue and the due dates of the fixture, which all fall in
    // 2026, so neither date puts a title outside it.
    filtro.FDataIni = QDate(2026, 1, 1);
    filtro.FDataFim = QDate(2027, 12, 31);
    int paginas = 0;
    for (auto _ : state) {
        // The extract object is built anew in each round, so it carries nothing over from the
        // round before.
        const report::Document doc = finance::TFrmRelReceb_Extrato(*banco, 1, QStringLiteral("LOJA"), filtro).Preparar();
        paginas = doc.pageCount();
        benchmark::DoNotOptimize(report::pdfBytes(doc));
    }
    state.counters["paginas"] = paginas;
}
BENCHMARK(BM_ExtratoDe10000Titulos)->Iterations(bench::voltas(3))->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
