// The cash screen's refresh and the shift's financial summary for a shift of 5,000 lines and 300
// sales (embedded engine, a new database with the program's schema): the lines the values grid
// shows (every row fetched), the totals, the sales grid, and the summary read and built.
#include "app/banco/CriadorBanco.h"
#include "finance/caixa/FrmCaixa.h"
#include "finance/caixa/ResumoFinanceiroCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "bench/Tamanho.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

// The movement loop of the fixture runs this many times, so a different size changes both the rows
// fetched and the number of withdrawals among them.
const int Linhas = bench::tamanho(5000);
const int Vendas = bench::tamanho(300);

// One open shift, with its company, movement lines and sales. The directory is declared before the
// connection, so on destruction the connection goes first and the database file is no longer held
// when its directory is removed.
struct BancoCaixa
{
    QTemporaryDir dir;
    std::unique_ptr<db::Database> banco;

    BancoCaixa()
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("CAIXA.FDB"));
        banco = app::TCriadorBanco::CriarBanco(p);
        db::Transaction t(*banco);
        t.start();
        db::Query(*banco, t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')")).execute();
        // Shift 1 of company 1 is the one the benchmarks ask for; the lines and sales below carry
        // the same two numbers, or the queries would not find them.
        db::Query(*banco, t,
                  QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, DATA_ABRE_CAIXA, VLR_ABRE_CAIXA, STATUS) "
                                 "VALUES (1, 1, 1, '2026-12-14', 100, 'ABERTO')"))
            .execute();
        static const char* especies[] = {"DINHEIRO", "C-DEBITO", "C-CREDITO", "CHEQUE", "PIX", "PRAZO"};
        // One query object serves the whole loop: only the bound values change between executions,
        // and the fixed columns stay in the SQL text.
        db::Query q(*banco, t,
                    QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, HISTORICO, DC, "
                                   "VLR_CREDITO, VLR_DEBITO, ESPECIE, EFETIVADO) VALUES (1, 1, '2026-12-14', :T, :H, :DC, "
                                   ":C, :D, :E, 'SIM')"));
        for (int i = 0; i < Linhas; ++i) {
            const bool sangria = i % 50 == 0;
            q.setString(QStringLiteral("T"), sangria ? QStringLiteral("SANGRIA") : QStringLiteral("A VISTA"));
            q.setString(QStringLiteral("H"), QStringLiteral("VENDA Nº %1").arg(i));
            q.setString(QStringLiteral("DC"), sangria ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO"));
            q.setDouble(QStringLiteral("C"), sangria ? 0 : 10 + i % 97);
            q.setDouble(QStringLiteral("D"), sangria ? 50 : 0);
            q.setString(QStringLiteral("E"), sangria ? QStringLiteral("DINHEIRO") : QString::fromLatin1(especies[i % 6]));
            q.execute();
        }
        db::Query v(*banco, t,
                    QStringLiteral("INSERT INTO VENDAS (EMPRESA, ID_CAIXA, EMISSAO, STATUS, OPERACAO, NFE_TRANSMITIDO, "
                                   "TOTAL_NF, VLR_DESCONTO) VALUES (1, 1, '2026-12-14', 'FATURADO', 'SAIDA', 'SIM', :T, 1)"));
        // Sale totals climb from 20 in steps of 1, so 300 sales end at 319.
        for (int i = 0; i < Vendas; ++i) {
            v.setDouble(QStringLiteral("T"), 20 + i);
            v.execute();
        }
        // The benchmarks read through transactions of their own, so the rows have to be committed
        // before the constructor ends.
        t.commit();
    }
};

// The database is filled on the first call and then shared by both benchmarks. They call this
// ahead of their loops, so the filling is not measured.
BancoCaixa& banco()
{
    static BancoCaixa b;
    return b;
}

// Runs one of the screen's queries for shift 1 of company 1 and returns its row count. The shift
// parameter's name is passed in because the two statements name it differently: ID_CAIXA for the
// values, IDCAIXA for the sales.
qint64 buscar(db::Database& d, const QString& sql, const QString& caixa)
{
    db::Transaction t(d);
    t.start();
    db::Query q(d, t, sql);
    q.setInt(caixa, 1);
    q.setInt(QStringLiteral("EMPRESA"), 1);
    qint64 n = 0;
    // Walking to the end makes the engine deliver the whole result; opening the query alone would
    // leave rows unfetched.
    for (q.open(); !q.eof(); q.next())
        ++n;
    t.commit();
    return n;
}

void BM_CaixaAtualizarTela(benchmark::State& state)
{
    db::Database& d = *banco().banco;
    qint64 linhas = 0;
    for (auto _ : state) {
        // The first query assigns and the sales query adds, so the counter reports the rows of one
        // refresh and not a sum over the iterations.
        linhas = buscar(d, finance::TFrmCaixa::SqlValores(), QStringLiteral("ID_CAIXA"));
        // The totals are not used afterwards; DoNotOptimize keeps the compiler from dropping the
        // result.
        benchmark::DoNotOptimize(finance::TResumoFinanceiroCaixa::LerTotaisTela(d, 1, 1));
        linhas += buscar(d, finance::TFrmCaixa::SqlVendas(), QStringLiteral("IDCAIXA"));
    }
    state.counters["linhas"] = double(linhas);
}
BENCHMARK(BM_CaixaAtualizarTela)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CaixaResumoFinanceiro(benchmark::State& state)
{
    db::Database& d = *banco().banco;
    for (auto _ : state) {
        // Reading and building are timed together, so a change in either one moves this figure.
        const auto dados = finance::TResumoFinanceiroCaixa::Ler(d, 1, 1);
        benchmark::DoNotOptimize(finance::TResumoFinanceiroCaixa::Montar(dados, QDateTime::currentDateTime()));
    }
}
BENCHMARK(BM_CaixaResumoFinanceiro)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
