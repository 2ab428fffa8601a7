#pragma once
// Runs a price-table generation or recalculation on a worker thread, with an attachment of its
// own to the same database, while the calling (window) thread keeps running its events: the
// progress bar moves and the stop button answers even while the engine deletes the old rows or
// commits a hundred thousand new ones, which no row-by-row callback could cover.
//
// Gerar and Recalcular block the caller in a local event loop until the run ends, then give its
// result or raise its failure. Progress reaches the callback on the calling thread (the latest
// count; intermediate ones may be skipped when the window is busy). Parar asks the run to stop
// after the current row, as TProcessoTabelaPreco::Parar does.
#include "masterdata/precos/ProcessoTabelaPreco.h"
#include "platform/db/ConnectionParams.h"

#include <atomic>
#include <functional>
#include <optional>

namespace tolv::masterdata {

class TExecucaoTabelaPreco
{
public:
    explicit TExecucaoTabelaPreco(db::ConnectionParams AParams);

    void DefinirProgresso(TProcessoTabelaPreco::TProgresso AProgresso) { FProgresso = std::move(AProgresso); }
    void Parar() { FParar = true; }

    TProcessoTabelaPreco::TResultado Gerar(int ATabela, std::optional<int> AGrupo, std::optional<int> ASubGrupo);
    TProcessoTabelaPreco::TResultado Recalcular(int ATabela);

private:
    using TTrabalho = std::function<TProcessoTabelaPreco::TResultado(TProcessoTabelaPreco&)>;
    TProcessoTabelaPreco::TResultado Executar(const TTrabalho& ATrabalho);

    db::ConnectionParams FParams;
    TProcessoTabelaPreco::TProgresso FProgresso;
    std::atomic<bool> FParar{false};
};

} // namespace tolv::masterdata
