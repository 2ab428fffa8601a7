#include "masterdata/precos/ExecucaoTabelaPreco.h"

#include "platform/core/ForaDaLinha.h"
#include "platform/db/Database.h"

#include <QObject>

#include <exception>

namespace tolv::masterdata {

using TResultado = TProcessoTabelaPreco::TResultado;

TExecucaoTabelaPreco::TExecucaoTabelaPreco(db::ConnectionParams AParams) : FParams(std::move(AParams)) {}

TResultado TExecucaoTabelaPreco::Gerar(int ATabela, std::optional<int> AGrupo, std::optional<int> ASubGrupo)
{
    return Executar([=](TProcessoTabelaPreco& processo) { return processo.Gerar(ATabela, AGrupo, ASubGrupo); });
}

TResultado TExecucaoTabelaPreco::Recalcular(int ATabela)
{
    return Executar([=](TProcessoTabelaPreco& processo) { return processo.Recalcular(ATabela); });
}

TResultado TExecucaoTabelaPreco::Executar(const TTrabalho& ATrabalho)
{
    FParar = false;
    QObject contexto; // lives on this thread: what the worker posts runs here

    // The worker keeps only the latest count and posts one delivery at a time, so a fast run does
    // not flood the window's queue with a hundred thousand events.
    std::atomic<int> feitos{0}, total{0};
    std::atomic<bool> entregaPendente{false}, inicioPendente{false};
    auto entregar = [&] {
        entregaPendente = false;
        if (!FProgresso)
            return;
        if (inicioPendente.exchange(false))
            FProgresso(0, total);
        const int agora = feitos;
        if (agora != 0)
            FProgresso(agora, total);
    };

    TResultado resultado;
    std::exception_ptr falha;
    try {
        core::ExecutarForaDaLinha([&] {
            auto banco = db::Database::attach(FParams);
            TProcessoTabelaPreco processo(*banco);
            processo.DefinirProgresso([&](int AFeitos, int ATotal) {
                // A stop asked on seeing row N ends the run after a later row, never before N.
                if (FParar)
                    processo.Parar();
                total = ATotal;
                feitos = AFeitos;
                if (AFeitos == 0)
                    inicioPendente = true;
                if (!entregaPendente.exchange(true))
                    QMetaObject::invokeMethod(&contexto, entregar, Qt::QueuedConnection);
            });
            resultado = ATrabalho(processo);
        });
    } catch (...) {
        falha = std::current_exception();
    }
    // A delivery posted just before the end still sits in the queue: give the final count now.
    if (entregaPendente)
        entregar();
    if (falha)
        std::rethrow_exception(falha);
    return resultado;
}

} // namespace tolv::masterdata
