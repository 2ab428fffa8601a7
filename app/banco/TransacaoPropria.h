#pragma once
// Work that commits on its own: a transaction of its own on the shared attachment, committed when
// the work returns and rolled back when it throws, so it never commits or discards the unfinished
// work of the screen's transaction.
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <type_traits>
#include <utility>

namespace tolv::app {

template <typename F>
auto EmTransacaoPropria(db::Database& ABanco, F&& ATrabalho)
{
    db::Transaction transacao(ABanco);
    transacao.start();
    if constexpr (std::is_void_v<decltype(ATrabalho(transacao))>) {
        std::forward<F>(ATrabalho)(transacao);
        transacao.commit();
    } else {
        auto resultado = std::forward<F>(ATrabalho)(transacao);
        transacao.commit();
        return resultado;
    }
}

// The same for reading: a read-only transaction, ended once the work returns.
template <typename F>
auto EmLeituraPropria(db::Database& ABanco, F&& ATrabalho)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction transacao(ABanco, opcoes);
    transacao.start();
    if constexpr (std::is_void_v<decltype(ATrabalho(transacao))>) {
        std::forward<F>(ATrabalho)(transacao);
        transacao.commit();
    } else {
        auto resultado = std::forward<F>(ATrabalho)(transacao);
        transacao.commit();
        return resultado;
    }
}

} // namespace tolv::app
