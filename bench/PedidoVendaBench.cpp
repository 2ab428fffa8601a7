// The sales-order editor's product search, one query per keystroke (embedded engine, a new database
// with the program's schema and 100,000 products, a barcode for every second one): the statement
// the editor runs, prepared once, executed with the typed term and every matching row fetched.
// A digit prefix (reference or barcode) and a text prefix (description or reference).
#include "BancoBench.h"
#include "app/banco/CriadorBanco.h"
#include "operations/pedidos/PedidoVenda.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

const int Produtos = bench::tamanho(100000);

// Descriptions from a few thousand distinct words, so a four-letter prefix matches some tens of rows.
QString descricao(int c)
{
    static const char* silabas[] = {"CA", "DE", "FI", "GO", "LU", "MA", "NE", "PI", "RO", "SU", "TA", "VE", "ZO", "BA",
                                    "CE", "DI", "FO", "GU", "LA", "ME"};
    const int n = int(std::size(silabas));
    return QString::fromLatin1(silabas[c % n]) + QString::fromLatin1(silabas[(c / n) % n])
           + QString::fromLatin1(silabas[(c / (n * n)) % n]) + QStringLiteral(" PRODUTO %1").arg(c);
}

struct BancoProdutos
{
    QTemporaryDir dir;
    std::unique_ptr<db::Database> banco;

    BancoProdutos()
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("PEDIDOS.FDB"));
        banco = app::TCriadorBanco::CriarBanco(p);
        db::Transaction t(*banco);
        t.start();
        db::Query(*banco, t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')")).execute();
        db::Query q(*banco, t,
                    QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                   "ESTOQUESALDO, ATIVO) VALUES (:C, 1, :R, :D, 9.9, :E, 'SIM')"));
        db::Query b(*banco, t,
                    QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (:C, :C, :B)"));
        for (int c = 1; c <= Produtos; ++c) {
            q.setInt(QStringLiteral("C"), c);
            q.setString(QStringLiteral("R"), QString::number(100000 + c));
            q.setString(QStringLiteral("D"), descricao(c));
            q.setDouble(QStringLiteral("E"), c % 3);
            q.execute();
            if (c % 2 == 0) {
                b.setInt(QStringLiteral("C"), c);
                b.setString(QStringLiteral("B"), QStringLiteral("789%1").arg(c, 10, 10, QLatin1Char('0')));
                b.execute();
            }
        }
        t.commit();
        // Statistics of the new indexes, as a database in use has them.
        db::Transaction s(*banco);
        s.start();
        for (const char* indice : {"UNQ_CAD_PRODUTOS_REFERENCIA", "IDX_CAD_PRODUTOS_DESCRICAO", "IDX_CAD_PRODUTOS_EMPRESA",
                                   "IDX_CAD_PROD_CODBARRAS_CODIGO"})
            db::Query(*banco, s, QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(indice))).execute();
        s.commit();
    }
};

BancoProdutos& banco()
{
    static BancoProdutos b;
    return b;
}

void pesquisar(benchmark::State& state, const QString& termo, bool estoqueNegativo)
{
    db::Database& d = *banco().banco;
    bench::medirPesquisa(state, d, operations::TPedidoVenda::SqlPesquisa(estoqueNegativo, operations::TPedidoVenda::TermoNumerico(termo)),
                         termo);
}

void BM_PesquisaProdutoDigitos(benchmark::State& state) { pesquisar(state, QStringLiteral("78900000123"), true); }
BENCHMARK(BM_PesquisaProdutoDigitos)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaProdutoReferencia(benchmark::State& state) { pesquisar(state, QStringLiteral("1012"), true); }
BENCHMARK(BM_PesquisaProdutoReferencia)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaProdutoTexto(benchmark::State& state) { pesquisar(state, QStringLiteral("CADE"), true); }
BENCHMARK(BM_PesquisaProdutoTexto)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PesquisaProdutoTextoSoComEstoque(benchmark::State& state) { pesquisar(state, QStringLiteral("CADEFI"), false); }
BENCHMARK(BM_PesquisaProdutoTextoSoComEstoque)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
