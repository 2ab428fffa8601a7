// The customer register over 50,000 customers (embedded engine, a new database with the program's
// schema, offscreen Qt): opening (creating and showing) the register until its grid lists the first rows, and one typed
// search ("SILVA", a name every tenth customer has) until the grid shows what it found. The grid
// reads further rows as it scrolls; outside the timing, each run checks that every matching row is
// reachable.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "masterdata/pessoas/FrmCadClientes.h"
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
#include <memory>

namespace {

using namespace tolv;

const int Clientes = bench::tamanho(50000);

using bench::garantirAplicacao;

// The connection module over a new database holding the customers.
struct BancoClientes
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};

    BancoClientes()
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("CLIENTES.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        db::Transaction t(*banco);
        t.start();
        db::Query q(*banco, t,
                    QStringLiteral("INSERT INTO CAD_CLIENTES (NOME, TIPO, CPF_CNPJ, CELULAR, END_ENDERECO, END_CIDADE, "
                                   "END_UF, ATIVO) VALUES (:NOME, 'FISICA', :DOC, :CEL, 'RUA DAS FLORES, 100', "
                                   "'CURITIBA', 'PR', 'SIM')"));
        for (int c = 1; c <= Clientes; ++c) {
            q.setString(QStringLiteral("NOME"), QStringLiteral("CLIENTE %1 %2").arg(c).arg(c % 10 == 0 ? "SILVA" : "SOUZA"));
            q.setString(QStringLiteral("DOC"), QStringLiteral("%1").arg(c, 11, 10, QLatin1Char('0')));
            q.setString(QStringLiteral("CEL"), QStringLiteral("(41) 9%1").arg(c, 8, 10, QLatin1Char('0')));
            q.execute();
        }
        t.commit();
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
    }
};

void BM_CadastroClientesAbrir(benchmark::State& state)
{
    garantirAplicacao();
    BancoClientes banco;
    for (auto _ : state) {
        masterdata::TFrmCadClientes frm;
        frm.show(); // creation, the first list and the show (the "CONSUMIDOR FINAL" check)
        const int naGrade = frm.JvDBGrid1->model()->rowCount();
        state.PauseTiming();
        if (naGrade == 0 || frm.QryCadastro.rowCount() != Clientes) {
            state.SkipWithError("the register does not reach every customer");
            break;
        }
        state.counters["na_grade"] = naGrade;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CadastroClientesAbrir)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CadastroClientesPesquisar(benchmark::State& state)
{
    garantirAplicacao();
    BancoClientes banco;
    masterdata::TFrmCadClientes frm;
    frm.GarantirCriado();
    for (auto _ : state) {
        frm.EditPesq->setText(QStringLiteral("SILVA"));
        const int naGrade = frm.JvDBGrid1->model()->rowCount();
        state.PauseTiming();
        if (naGrade == 0 || frm.QryCadastro.rowCount() != Clientes / 10) {
            state.SkipWithError("the search does not reach every SILVA");
            break;
        }
        state.counters["na_grade"] = naGrade;
        frm.EditPesq->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CadastroClientesPesquisar)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
