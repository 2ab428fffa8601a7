#pragma once
// Work that commits on its own: a transaction of its own on the shared attachment, committed when
// the work returns and rolled back when it throws, so it never commits or discards the unfinished
// work of the screen's transaction.
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Transaction.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace tolv::app {

// A transaction of its own, started at once: Confirmar commits it; left without that (an error on
// the way), it is rolled back as it goes.
class TTransacaoIniciada
{
public:
    explicit TTransacaoIniciada(db::Database& ABanco) : FTransacao(ABanco) { FTransacao.start(); }
    db::Transaction& operator*() { return FTransacao; }
    void Confirmar() { FTransacao.commit(); }

private:
    db::Transaction FTransacao;
};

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

// The same, for a short write that another terminal may be making to the same rows at the same
// moment (a user's last access, a workstation's registration): when the engine reports a lock or
// update conflict (or what ARepetir accepts), the whole work runs again in a new transaction, up
// to five times in all; any other error, or the fifth, is raised.
template <typename F>
auto EmTransacaoPropriaRepetindo(
    db::Database& ABanco, F&& ATrabalho,
    const std::function<bool(const db::DatabaseError&)>& ARepetir = [](const db::DatabaseError& erro) {
        return erro.isLockConflict();
    })
{
    constexpr int Tentativas = 5;
    for (int tentativa = 1;; ++tentativa) {
        try {
            return EmTransacaoPropria(ABanco, ATrabalho);
        } catch (const db::DatabaseError& erro) {
            if (tentativa >= Tentativas || !ARepetir(erro))
                throw;
        }
    }
}

} // namespace tolv::app
