// The batch settlement of 1,000 selected card instalments against one bank credit (embedded
// engine, a new database with the program's schema): every row updated by its own bound code, the
// credit and the account's balance, in one transaction.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "bench/BancoBench.h"
#include "finance/cartao/BaixaCartao.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

// The inserted rows, the list of codes, the credited amount and the final check all use this
// number and have to stay in step.
const int Parcelas = bench::tamanho(1000);

using bench::executar;

void BM_CartaoBaixaLote(benchmark::State& state)
{
    QTemporaryDir dir;
    // Declared after the directory, so the module and the connection it takes over are destroyed
    // before the directory is removed.
    app::TdmConexao modulo;
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("CARTAO.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        // Account 3 is the one the settlement credits below; it starts at zero.
        executar(*banco, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (3, 1, 0)"));
        // Codes run from 1 without gaps, which lets the list of codes be built by counting. An
        // instalment is worth 100 with 2 of card expenses and starts unsettled.
        executar(*banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                        "INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, DOCUMENTO, DATA, VALOR, "
                                        "DESPESAS_CARTAO_VALOR, ESPECIE, QUITADO) VALUES (:I, 1, :I || '/001', "
                                        "DATE '2026-12-01', 100, 2, 'CARTAO CREDITO', 'NAO'); I = I + 1; END END")
                                 .arg(Parcelas));
        // Ownership moves to the module, which leaves the local pointer empty; later code reaches
        // the database through DBConexao.
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
    }
    db::Database& banco = modulo.DBConexao();
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    // Reading the company back shows whether the selection worked; without it the run ends with an
    // error before anything is timed.
    if (app::SessaoEmpresa().DadosEmpresa().EMPRESA != 1) {
        state.SkipWithError("the company was not selected");
        return;
    }
    finance::TContextoCaixa contexto;
    contexto.Empresa = 1;
    contexto.UsuarioID = 1;
    contexto.Terminal = QStringLiteral("CAIXA01");
    const finance::TBaixaCartao servico(banco, contexto);
    QList<int> codigos;
    for (int c = 1; c <= Parcelas; ++c)
        codigos << c;
    QDateTime agora(QDate(2026, 12, 14), QTime(10, 0));

    for (auto _ : state) {
        state.PauseTiming();
        // Puts the instalments back to unsettled so the next round can settle the same codes. Only
        // FIN_CARTAO is reset: this statement does not touch the account's balance or the credits
        // of earlier rounds.
        executar(banco, QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'NAO', LOTE_DOCUMENTO = NULL"));
        // Each round gets its own moment: the first settles at 10:00:01, the second at 10:00:02.
        agora = agora.addSecs(1);
        state.ResumeTiming();
        // The credit is the net value of the lot: 100 less 2 of expenses is 98 per instalment, so
        // 1,000 instalments make 98,000.
        const finance::TLoteCartao lote =
            servico.BaixarLote(codigos, QDate(2026, 12, 10), 3, core::Currency(98 * Parcelas), agora);
        if (lote.Quantidade != Parcelas)
            state.SkipWithError("not every instalment was settled");
    }
}
BENCHMARK(BM_CartaoBaixaLote)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
