// Backup and restore of a database with the program's schema and 100,000 sales items (1,000 sales
// of 100 items each), through the services manager of the embedded engine.
#include "app/backup/BackupServicos.h"
#include "app/banco/CriadorBanco.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tolv;

// Builds one sales database on first use and shares it between two benchmarks, which time the
// Executar of the backup and restore services. BancoDeVendas fills, commits and disconnects, so
// the services work from its connection parameters and file paths alone. The backup benchmark
// leaves its file in the shared folder for the restore benchmark, which makes one itself, untimed,
// when none is there.
const int kVendas = bench::tamanho(1000);
constexpr int kItensPorVenda = 100;

struct BancoDeVendas
{
    QTemporaryDir pasta;
    db::ConnectionParams params;
    QString backup;

    BancoDeVendas()
    {
        params.database = QDir(pasta.path()).filePath(QStringLiteral("VENDAS.FDB"));
        backup = QDir(pasta.path()).filePath(QStringLiteral("Backup_vendas.fbk"));
        auto banco = app::TCriadorBanco::CriarBanco(params);
        db::Transaction t(*banco);
        t.start();
        // Both statements are created once and only their parameters change from row to row.
        db::Query venda(*banco, t, QStringLiteral("INSERT INTO VENDAS (CODIGO) VALUES (:CODIGO)"));
        db::Query item(*banco, t,
                       QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, STATUS, ID_PRODUTO, "
                                      "DESCRICAO, NCM, CFOP, UND, QUANTIDADE, VLR_UNIT, VLR_BRUTO, VLR_TOTAL) "
                                      "VALUES (:CODIGO, :ITEM, 1, 'F', :ID_PRODUTO, :DESCRICAO, '22021000', 5102, "
                                      "'UN', :QUANTIDADE, :VLR_UNIT, :VLR_TOTAL, :VLR_TOTAL)"));
        const QString descricao = QStringLiteral("Refrigerante de guaraná lata 350 ml ");
        for (int v = 1; v <= kVendas; ++v) {
            venda.setInt(QStringLiteral("CODIGO"), v);
            venda.execute();
            for (int i = 1; i <= kItensPorVenda; ++i) {
                item.setInt(QStringLiteral("CODIGO"), v);
                item.setInt(QStringLiteral("ITEM"), i);
                // Spreads the items over products 1 to 500: sale 7, item 100 gives 1 + 700 % 500 =
                // 201.
                item.setInt(QStringLiteral("ID_PRODUTO"), 1 + (v * i) % 500);
                item.setString(QStringLiteral("DESCRICAO"), descricao + QString::number(i));
                // Raw values carry four decimal places, so 10000 is one unit and 45900 is 4.59.
                // Item 3 has quantity 4 (40000) and total 4 * 45900 = 183600, that is 18.36.
                item.setCurrencyRaw(QStringLiteral("QUANTIDADE"), qint64(1 + i % 7) * 10000);
                item.setCurrencyRaw(QStringLiteral("VLR_UNIT"), 45900);
                item.setCurrencyRaw(QStringLiteral("VLR_TOTAL"), qint64(1 + i % 7) * 45900);
                item.execute();
            }
        }
        // The whole load is one transaction, which must be committed before the disconnect for the
        // services to find the rows.
        t.commit();
        banco->disconnect();
    }
};

BancoDeVendas& banco()
{
    // Built at the first call, which both benchmarks make before their timed loop, so loading is
    // never measured. It lasts until exit, when QTemporaryDir removes the folder.
    static BancoDeVendas b;
    return b;
}

void BM_Backup100MilItens(benchmark::State& state)
{
    BancoDeVendas& b = banco();
    app::TServicoBackup s;
    s.Parametros = b.params;
    s.ArquivoBackup = b.backup;
    s.Opcoes.Compactar = state.range(0) != 0;
    s.Opcoes.Verificar = state.range(0) != 0;
    for (auto _ : state)
        s.Executar();
    state.counters["db_MB"] = double(QFileInfo(b.params.database).size()) / (1024.0 * 1024.0);
    state.counters["fbk_MB"] = double(QFileInfo(b.backup).size()) / (1024.0 * 1024.0);
}
// 0: plain backup; 1: with "Compactar" (sweep) and "Verificar Integridade" (online validation).
BENCHMARK(BM_Backup100MilItens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::voltas(3));

void BM_Restore100MilItens(benchmark::State& state)
{
    BancoDeVendas& b = banco();
    if (!QFile::exists(b.backup)) {
        app::TServicoBackup s;
        s.Parametros = b.params;
        s.ArquivoBackup = b.backup;
        s.Executar();
    }
    app::TServicoRestore r;
    r.Parametros = b.params;
    r.ArquivoBackup = b.backup;
    r.BancoDestino = QDir(b.pasta.path()).filePath(QStringLiteral("VENDAS_restore.FDB"));
    r.Substituir = state.range(0) != 0;
    // The replacing run writes to a file of its own, leaving the shared VENDAS.FDB as it was.
    if (r.Substituir)
        r.BancoDestino = QDir(b.pasta.path()).filePath(QStringLiteral("VENDAS_copia.FDB"));
    for (auto _ : state) {
        if (!r.Substituir) {
            // Without Substituir every round has to start with no destination file, so the
            // previous round's is deleted while the clock is stopped.
            state.PauseTiming();
            QFile::remove(r.BancoDestino);
            state.ResumeTiming();
        }
        r.Executar();
    }
}
// 0: into a new file beside the database; 1: in place of an existing database.
BENCHMARK(BM_Restore100MilItens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::voltas(3));

} // namespace
