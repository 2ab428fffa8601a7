// The product register's list on 100,000 products with 150,000 barcodes (embedded engine, a new
// database with the program's schema): the list opened with an empty search (every product of the
// company, once per barcode), and one typed search ("PARAF") until its rows are in the data set
// the grid shows. Each iteration runs the register's own statement and reads every row.
#include "app/banco/CriadorBanco.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

constexpr int Produtos = 100000;

const QString SqlLista = QStringLiteral(
    "SELECT PRO.*, CB.COD_BARRAS FROM CAD_PRODUTOS PRO "
    "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO "
    "WHERE PRO.EMPRESA = :EMPRESA AND ((UPPER(PRO.DESCRICAO) LIKE UPPER(:PROCURAR)) "
    "OR (UPPER(PRO.REFERENCIA) LIKE UPPER(:PROCURAR)) OR (UPPER(CB.COD_BARRAS) LIKE UPPER(:PROCURAR))) "
    " AND ATIVO='SIM' ");

struct Base
{
    QTemporaryDir dir;
    std::unique_ptr<db::Database> banco;

    Base()
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("PRODUTOS.FDB"));
        banco = app::TCriadorBanco::CriarBanco(p);
        db::Transaction t(*banco);
        t.start();
        db::Query(*banco, t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')")).execute();
        // Half the products carry two barcodes: 150,000 rows. One in twenty is a screw.
        banco->executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, ATIVO) "
                           "VALUES (:I, 1, 'R' || :I, IIF(MOD(:I, 20) = 0, 'PARAFUSO ', 'PRODUTO ') || :I, 9.9, 5, 'SIM'); "
                           "INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:I, '789' || LPAD(:I, 10, '0')); "
                           "IF (MOD(:I, 2) = 0) THEN INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) "
                           "VALUES (:I, '790' || LPAD(:I, 10, '0')); I = I + 1; END END")
                .arg(Produtos),
            t);
        t.commit();
    }
};

Base& base()
{
    static Base b;
    return b;
}

void listar(benchmark::State& state, const QString& procurar)
{
    db::TransactionOptions telas;
    telas.autoCommit = true;
    db::Transaction t(*base().banco, telas);
    int linhas = 0;
    for (auto _ : state) {
        ui::DataSet lista;
        lista.setTransaction(t);
        lista.setSql(SqlLista);
        lista.setUpdateTable(QStringLiteral("CAD_PRODUTOS"), QStringLiteral("CODIGO"));
        lista.setParam(QStringLiteral("EMPRESA"), 1);
        lista.setParam(QStringLiteral("PROCURAR"), procurar);
        lista.open();
        linhas = lista.rowCount();
    }
    state.counters["linhas"] = linhas;
}

void BM_CadastroProdutosAbrir(benchmark::State& state)
{
    listar(state, QStringLiteral("%"));
}
BENCHMARK(BM_CadastroProdutosAbrir)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CadastroProdutosPesquisaParaf(benchmark::State& state)
{
    listar(state, QStringLiteral("%PARAF%"));
}
BENCHMARK(BM_CadastroProdutosPesquisaParaf)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
