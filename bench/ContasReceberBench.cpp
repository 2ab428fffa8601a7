// The receivables tab over 50,000 titles of 2,000 customers (embedded engine, a new database with
// the program's schema, offscreen Qt): opening the tab (the customer list and every customer's open
// titles, until the grid lists the first rows), and choosing one customer in the lookup until the
// three pages (open titles, settled titles, bought products) are reopened.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "bench/BancoBench.h"
#include "finance/titulos/FrmContaReceber.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "platform/ui/DataGrid.h"

#include "AplicacaoTelas.h"
#include "bench/Tamanho.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;
using bench::garantirAplicacao;

// The row counts checked when a customer is chosen rest on the ratios between these sizes: 50,000
// / 2,000 is 25 titles and 10,000 / 2,000 is 5 sales per customer. Change one and the others have
// to follow.
const int Clientes = bench::tamanho(2000);
const int Titulos = bench::tamanho(50000);
const int Vendas = bench::tamanho(10000); // two items each

using bench::executar;

// The connection module over a new database: every customer has 25 titles (one in five settled,
// one in ten a card's) and five sales.
struct BancoTitulos
{
    // Member order matters here: the directory outlives the connection, and the presenter outlives
    // the scope object that refers to it.
    QTemporaryDir dir;
    app::TdmConexao modulo;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    // A constructor has no benchmark state to report to, so it leaves the result here and the
    // benchmarks test it before they time anything.
    bool ok = false;

    BancoTitulos()
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("TITULOS.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        // Numbers are padded with zeros, as in CLIENTE 00042, so that sorting by name gives the
        // same order as sorting by code.
        executar(*banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                        "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (:I, 'CLIENTE ' || "
                                        "LPAD(:I, 5, '0'), LPAD(:I, 11, '0')); I = I + 1; END END")
                                 .arg(Clientes));
        executar(*banco,
                 QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DOCUMENTO, ESPECIE, DATA, VENCIMENTO, "
                                "VALOR, QUITADO, DATA_PAGTO, VALOR_PAGO) VALUES (:I, 1, MOD(:I, %2) + 1, 'DOC-' || :I, "
                                "CASE WHEN MOD(:I / %2, 10) = 3 THEN 'CARTAO' ELSE 'CREDITOLOJA' END, DATEADD(-MOD(:I, 300) DAY "
                                "TO DATE '2026-12-14'), DATEADD(30 - MOD(:I, 300) DAY TO DATE '2026-12-14'), 100, "
                                "CASE WHEN MOD(:I / %2, 5) = 0 THEN 'SIM' ELSE 'NAO' END, CASE WHEN MOD(:I / %2, 5) = 0 THEN DATE "
                                "'2026-12-01' END, CASE WHEN MOD(:I / %2, 5) = 0 THEN 100 ELSE 0 END); I = I + 1; END END")
                     .arg(Titulos)
                     .arg(Clientes));
        // Sales are spread by the same remainder, so each customer gets five. With two items per
        // sale, the products page has ten rows to show.
        executar(*banco,
                 QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, EMISSAO, STATUS, OPERACAO) VALUES (:I, 1, "
                                "MOD(:I, %2) + 1, DATE '2026-11-01', 'FATURADO', 'VENDA'); "
                                "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, QUANTIDADE, "
                                "VLR_UNIT, VLR_TOTAL) VALUES (:I, 1, 1, 1, 'CAFE', 2, 10, 20); "
                                "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, QUANTIDADE, "
                                "VLR_UNIT, VLR_TOTAL) VALUES (:I, 2, 1, 2, 'ACUCAR', 1, 5, 5); I = I + 1; END END")
                     .arg(Vendas)
                     .arg(Clientes));
        // The order counts: the module takes the database, becomes current, and only then are the
        // company and the user set up.
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        bench::entrarComoAdministrador(modulo.DBConexao()); // opens the tab
        // Reads the selected company back; any other number leaves ok false and the benchmarks
        // stop with an error.
        ok = app::SessaoEmpresa().DadosEmpresa().EMPRESA == 1;
    }
};

void BM_ContasReceberAbrirTodos(benchmark::State& state)
{
    garantirAplicacao();
    BancoTitulos banco;
    if (!banco.ok) {
        state.SkipWithError("the company was not selected");
        return;
    }
    for (auto _ : state) {
        // The form is created inside the loop, so each round opens a new tab instead of refreshing
        // one that already holds its rows.
        finance::TFrmContaReceber frm;
        frm.show(); // the customer list and every customer's open titles
        const int naGrade = frm.grdCarteira->model()->rowCount();
        state.PauseTiming();
        // The lookup holds one entry more than there are customers, 2,001 at full size, and the
        // grid must show at least one row. The check runs with the clock stopped.
        if (naGrade == 0 || frm.cbPessoa->count() != Clientes + 1) {
            state.SkipWithError("the tab does not list the customers and their titles");
            break;
        }
        // The number of rows the grid had listed when the timing stopped, which is not the number
        // of titles in the database.
        state.counters["na_grade"] = naGrade;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContasReceberAbrirTodos)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ContasReceberEscolherCliente(benchmark::State& state)
{
    garantirAplicacao();
    BancoTitulos banco;
    if (!banco.ok) {
        state.SkipWithError("the company was not selected");
        return;
    }
    // Opened once, ahead of the loop, so the cost of creating the tab and its first list stays out
    // of this result.
    finance::TFrmContaReceber frm;
    frm.show();
    int cliente = 0;
    for (auto _ : state) {
        // Steps through the codes from 1 and wraps: 0 gives 1, 1 gives 2, and 2,000 gives 1 again.
        // Each round thus changes the customer, and 50 rounds at full size visit customers 1 to
        // 50.
        cliente = cliente % Clientes + 1;
        frm.EscolherPessoa(cliente);
        state.PauseTiming();
        // 25 titles: 5 settled, 3 of the rest a card's; 5 sales of two items
        if (frm.QryCarteira.rowCount() != 17 || frm.QryHistorico.rowCount() != 5 || frm.QryProdutos.rowCount() != 10) {
            // Failing here keeps a fast but incomplete reopening from being reported as a good
            // time.
            state.SkipWithError("a page does not hold the customer's rows");
            break;
        }
        state.ResumeTiming();
    }
}
// The number of rounds is fixed, and wall-clock time is used so that waiting counts as well as
// processor work.
BENCHMARK(BM_ContasReceberEscolherCliente)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
