#pragma once
// One transaction for money moving between a drawer, the safe and a bank account, on every road
// that moves it (the checkout's withdrawal and supply, the safe's transfer to or from a shift or a
// bank account, a transfer between bank accounts). Those roads take the rows they change in one
// order: the shift first, then the safe, then the bank accounts by code; so two terminals on one
// server take turns instead of holding each other.
//
// A row another terminal is writing is waited for a short while (EsperaSegundos) per attempt; when
// that wait runs out, or the other terminal changed the row meanwhile, the whole work runs again
// in a new transaction, up to Tentativas in all, and from the first retry on the wait is shown in
// words in the status window (on the screen's thread only; a worker has no window). A conflict that
// outlasts every attempt is TMovimentoConcorrente: a Portuguese text saying what to do, never the
// engine's; nothing of the work was written.
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Transaction.h"

#include <type_traits>
#include <utility>

namespace tolv::finance {

class TMovimentoConcorrente : public core::Error
{
public:
    TMovimentoConcorrente();
    // "Outro terminal está movimentando este caixa, o cofre ou a conta bancária neste momento. ..."
    static QString Texto();
};

namespace TransacaoDinheiro {
inline constexpr int Tentativas = 5;
inline constexpr int EsperaSegundos = 2;
// "Aguardando outro terminal: ..." shown while a retry waits.
QString TextoEspera();
// Shows (or hides) the wait in the status window, on the screen's thread.
void MostrarEspera(bool AMostrar);
} // namespace TransacaoDinheiro

template <typename F>
auto EmTransacaoDeDinheiro(db::Database& ABanco, F&& ATrabalho)
{
    db::TransactionOptions opcoes;
    opcoes.lockTimeout = TransacaoDinheiro::EsperaSegundos;
    bool esperando = false;
    const auto fimDaEspera = [&] {
        if (esperando)
            TransacaoDinheiro::MostrarEspera(false);
    };
    for (int tentativa = 1;; ++tentativa) {
        try {
            db::Transaction transacao(ABanco, opcoes);
            transacao.start();
            if constexpr (std::is_void_v<decltype(ATrabalho(transacao))>) {
                ATrabalho(transacao);
                transacao.commit();
                fimDaEspera();
                return;
            } else {
                auto resultado = ATrabalho(transacao);
                transacao.commit();
                fimDaEspera();
                return resultado;
            }
        } catch (const db::DatabaseError& erro) {
            if (!erro.isLockConflict()) {
                fimDaEspera();
                throw;
            }
            if (tentativa >= TransacaoDinheiro::Tentativas) {
                fimDaEspera();
                throw TMovimentoConcorrente();
            }
            if (!esperando) {
                esperando = true;
                TransacaoDinheiro::MostrarEspera(true);
            }
        } catch (...) {
            fimDaEspera();
            throw;
        }
    }
}

} // namespace tolv::finance
