#pragma once
// Cash taken out of the operator's open shift (withdrawal, "sangria") into a bank account or the
// open safe, and cash brought into it (supply, "suprimento") from one of them, without a window.
//
// Each operation is one money operation in a transaction of its own: the shift's line and
// counters, the other account's line and balance. Every update checks what it changed: the shift
// only while 'ABERTO', the safe only in the company's open period, the bank account only of the
// company; otherwise everything rolls back. After the commit the operation is logged and its
// voucher shown.
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/ContextoCaixa.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tolv::app {
enum class TTipoComprovante;
struct TDadosComprovante;
} // namespace tolv::app

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::finance {

enum class TOperacaoCaixa { Sangria, Suprimento };

// What the dialog gathered.
struct TDadosOperacaoCaixa
{
    int IdCaixa = 0;
    core::Currency Valor;
    TTipoOrigem TipoConta = TTipoOrigem::Cofre;
    int IdConta = 0;       // CONTA_CORRENTE.CODIGO or COFRE.CODIGO
    QString Conta;         // the account's label as the dialog shows it
    bool AceitaSaldoNegativo = false; // the operator said yes to leaving the supply's origin negative
};

class TSangriaSuprimento
{
public:
    // Shows a voucher; the default one builds it with TImpressaoComprovante and previews it.
    using TEmissorComprovante = std::function<void(app::TTipoComprovante, const app::TDadosComprovante&)>;

    TSangriaSuprimento(db::Database& ABanco, TContextoCaixa AContexto, TEmissorComprovante AEmissor = {});
    ~TSangriaSuprimento();

    // The accounts offered, as the opening lists them: the company's bank accounts or open safes.
    QList<TOrigemSaldo> Contas(TTipoOrigem ATipo) const;

    // True when the user has a CAD_USUARIO row.
    bool OperadorExiste() const;
    // The user's open shift of the company on this terminal (TContextoCaixa::CaixaDoTerminal): a
    // supply typed here goes into this terminal's drawer, never into the user's shift elsewhere.
    std::optional<int> CaixaDoOperador() const;
    // The typed password against the user's stored one (the one password rule), the user in force:
    // nothing when accepted, else the refusal in words (app::TReautenticacaoOperador::Recusa).
    std::optional<QString> RecusaSenha(const QString& ASenha) const;

    // The cash the shift holds (TGavetaCaixa::SaldoDinheiro); 0 for no shift.
    core::Currency SaldoDinheiro(int AIdCaixa) const;
    // The origin's balance for a supply: the company's bank account SALDO or open safe period
    // SALDO_FINAL; 0 without one.
    core::Currency SaldoConta(TTipoOrigem ATipo, int AIdConta) const;

    // The question of a supply that leaves its origin negative.
    static QString TextoSaldoNegativo(TTipoOrigem ATipo, core::Currency ASaldo, core::Currency AValor);

    // The balance test, the write and the voucher. False when the test refused it (the warning was
    // shown: a withdrawal beyond the drawer's cash, or the negative-origin question of a supply
    // answered "Não"), or when another terminal took the origin's money between the question and
    // the write (its warning shown), or when another terminal kept the shift, the safe or the
    // account busy past every attempt (TMovimentoConcorrente's warning), or when the write found
    // the user no longer in force or without the right (app::EUsuarioRecusado's words shown);
    // nothing is written then. Raises
    // core::Error on a failed write ("Erro ao registrar sangria: <message>"), after rolling back
    // and logging it; no voucher then.
    bool Executar(TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados);

    // The writes alone (no question, no voucher); the shift line's CODIGO. A withdrawal beyond the
    // drawer's cash raises TSaldoInsuficienteCaixa (the drawer's check, under the shift's lock); a
    // supply the open safe or the bank account no longer covers raises app::TSaldoInsuficienteCofre,
    // unless the data say the operator accepted a negative origin. Neither refusal is logged. The
    // shift's row is taken first, then the safe's or the account's (finance/caixa/TransacaoDinheiro.h):
    // a conflict that outlasts the retries raises TMovimentoConcorrente, logged. The logged user, as
    // the write's transaction reads it, without the right ("Incluir" of "Operações de Caixa") or no
    // longer in force raises app::EUsuarioRecusado, not logged as a failure; nothing is written.
    int GravarSangria(const TDadosOperacaoCaixa& ADados);
    int GravarSuprimento(const TDadosOperacaoCaixa& ADados);

    // "Valor" as the dialogs read it: decimal comma, no thousands separator, rounded to the cent;
    // 0 when it is no number ("1.234,56" is none).
    static core::Currency LerValor(const QString& ATexto);

    static const QString MotivoSangria;    // "Sangria de caixa - Excesso de numerário"
    static const QString MotivoSuprimento; // "Suprimento de caixa - Reforço de numerário"

private:
    void AtualizarCaixa(db::Transaction& ATransacao, TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados);
    int InserirLinhaCaixa(db::Transaction& ATransacao, TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados,
                          const QTime& AHora);
    void InserirLinhaCofre(db::Transaction& ATransacao, TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados,
                           const QTime& AHora, const QString& AHistorico);
    // Locks the account's row and refuses (app::TSaldoInsuficienteCofre) a debit beyond its balance.
    void ConferirSaldoBancoTravado(db::Transaction& ATransacao, int AIdConta, core::Currency AValor);
    // The voucher names the shift ("CAIXA <id>") and, as its operation number, the shift line written.
    void EmitirComprovante(TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados, int AOperacaoCaixa);

    db::Database& FBanco;
    TContextoCaixa FContexto;
    TEmissorComprovante FEmissor;
};

} // namespace tolv::finance
