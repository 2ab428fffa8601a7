// The product register on 100,000 products with 150,000 barcodes (embedded engine, a new database
// with the program's schema, offscreen Qt, company 1 selected): opening (creating and showing) the
// register until its grid lists the first rows of the empty search (every product of the company,
// once per barcode), and one typed search ("PARAF", one product in twenty) until the grid shows
// what it found. The grid reads further rows as it scrolls; outside the timing, the first run of
// each checks that every matching row is reachable.
#include "app/sessao/SessaoUsuario.h"
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"

#include "AplicacaoTelas.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

const int Produtos = bench::tamanho(100000);
const int Linhas = Produtos + Produtos / 2;  // one per barcode
const int LinhasParaf = Produtos / 20 * 2; // every twentieth product, each with two barcodes

using bench::garantirAplicacao;

struct Base
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};

    Base()
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("PRODUTOS.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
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
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    }
};

Base& base()
{
    garantirAplicacao();
    static Base b;
    // The register as the program opens it before any login: a session another benchmark left (a
    // cashier of another database) is not this database's user.
    app::RedefinirSessaoUsuario();
    b.modulo.TornarAtual();
    return b;
}

void BM_CadastroProdutosAbrir(benchmark::State& state)
{
    base();
    bool conferido = false;
    for (auto _ : state) {
        masterdata::TFrmCadProdutos frm;
        frm.show();
        const int naGrade = frm.JvDBGrid1->model()->rowCount();
        state.PauseTiming();
        if (naGrade == 0 || (!conferido && frm.QryCadastro.rowCount() != Linhas)) {
            state.SkipWithError("the register does not reach every product");
            break;
        }
        conferido = true;
        state.counters["na_grade"] = naGrade;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CadastroProdutosAbrir)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CadastroProdutosPesquisaParaf(benchmark::State& state)
{
    base();
    masterdata::TFrmCadProdutos frm;
    frm.show();
    bool conferido = false;
    for (auto _ : state) {
        frm.EditPesq->setText(QStringLiteral("PARAF"));
        const int naGrade = frm.JvDBGrid1->model()->rowCount();
        state.PauseTiming();
        if (naGrade == 0 || (!conferido && frm.QryCadastro.rowCount() != LinhasParaf)) {
            state.SkipWithError("the search does not reach every screw");
            break;
        }
        conferido = true;
        state.counters["na_grade"] = naGrade;
        frm.EditPesq->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CadastroProdutosPesquisaParaf)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
