/*
 * Holds one process-wide pointer behind a mutex; MovimentadorEstoque hands out a shared copy, so
 * an implementation replaced or removed by DefinirMovimentadorEstoque stays alive until its last
 * user lets go of it.
 */
#include "app/estoque/MovimentadorEstoque.h"

#include <mutex>

namespace tolv::app {

namespace {

std::mutex& trava()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<IMovimentadorEstoque>& instalado()
{
    static std::shared_ptr<IMovimentadorEstoque> movimentador;
    return movimentador;
}

} // namespace

void DefinirMovimentadorEstoque(std::shared_ptr<IMovimentadorEstoque> AMovimentador)
{
    const std::lock_guard<std::mutex> guarda(trava());
    instalado() = std::move(AMovimentador);
}

std::shared_ptr<IMovimentadorEstoque> MovimentadorEstoque()
{
    const std::lock_guard<std::mutex> guarda(trava());
    return instalado();
}

} // namespace tolv::app
