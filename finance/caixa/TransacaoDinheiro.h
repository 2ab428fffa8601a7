#pragma once
// One transaction for money moving between a drawer, the safe and a bank account, on every road
// that moves it (the checkout's withdrawal and supply, the safe's transfer to or from a shift or a
// bank account, a transfer between bank accounts). Those roads take the rows they change in one
// order: the shift first, then the safe, then the bank accounts by code; so two terminals on one
// server take turns instead of holding each other.
//
// A row another terminal is writing is waited for a short while (EsperaSegundos) per attempt; when
// that wait runs out, or the other terminal changed the row meanwhile, the whole work runs again
// in a new transaction, up to Tentativas in all. From the first conflict on the wait is shown in
// words in the status window, above the screen that waits, and between two attempts (also between
// the attempts of a locked read inside the work, app::AbrirTravando) the screen is painted with the
// operator's keys and clicks ignored, so the clock goes on and nothing else starts (on the
// screen's thread only; a worker has no window); a stop request waits for the end (app::TRetencao).
// The window closes when the work ends, however it ends. A conflict that outlasts every attempt is
// TMovimentoConcorrente: a Portuguese text saying what to do, never the engine's; nothing of the
// work was written.
#include "app/banco/LeituraTravada.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Transaction.h"

#include <functional>
#include <memory>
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
inline constexpr int Tentativas = 10;
inline constexpr int EsperaSegundos = 1;
// "Aguardando outro terminal terminar a movimentação ..." shown while a retry waits.
QString TextoEspera();
// "Aguardando outro terminal" (the wait window's title).
QString TituloEspera();

// The wait of one money operation for another terminal, as the operator sees it.
class TEspera
{
public:
    TEspera();
    ~TEspera(); // the window closed, the held stop requests let go
    TEspera(const TEspera&) = delete;
    TEspera& operator=(const TEspera&) = delete;

    // Shows the wait in words (first time) and paints the screen with the operator's input ignored;
    // nothing off the screen's thread.
    void Manter();

private:
    class TJanela;
    std::unique_ptr<TJanela> FJanela;
};
} // namespace TransacaoDinheiro

template <typename F>
auto EmTransacaoDeDinheiro(db::Database& ABanco, F&& ATrabalho)
{
    db::TransactionOptions opcoes;
    opcoes.lockTimeout = TransacaoDinheiro::EsperaSegundos;
    TransacaoDinheiro::TEspera espera;
    const std::function<void()> aoEsperar = [&espera] { espera.Manter(); };
    const app::TAoEsperarTrava leituras(&aoEsperar);
    for (int tentativa = 1;; ++tentativa) {
        try {
            db::Transaction transacao(ABanco, opcoes);
            transacao.start();
            if constexpr (std::is_void_v<decltype(ATrabalho(transacao))>) {
                ATrabalho(transacao);
                transacao.commit();
                return;
            } else {
                auto resultado = ATrabalho(transacao);
                transacao.commit();
                return resultado;
            }
        } catch (const db::DatabaseError& erro) {
            if (!erro.isLockConflict())
                throw;
            if (tentativa >= TransacaoDinheiro::Tentativas)
                throw TMovimentoConcorrente();
            espera.Manter();
        }
    }
}

} // namespace tolv::finance
