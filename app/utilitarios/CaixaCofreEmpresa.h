#pragma once
// Writers of shift and safe lines that the toolbox's cash-line writers leave out: the reversal of
// a cancelled sale's shift lines, and a safe line of a given company (the safe screen's, which need
// not be the session's).
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tolv::db {
class Transaction;
}

namespace tolv::app {

// The shift lines of cancelled sale aIDVenda in shifts still open are marked reversed (ESTORNADO
// 'SIM'): its payments no longer count in their totals. Nothing of a closed shift changes: the
// cash it received is given back out of an open shift ('ESTORNO-VD', left as it is here). The PIX
// its payment credited to a bank account is taken back out of it (EstornarBancoVenda, by the
// session's user and terminal). Nothing for 0 or less. Returns what left the bank accounts.
core::Currency EstornarCaixaVenda(db::Transaction& ATransacao, int aIDVenda);

// What a sale had received after it was made, outside its shift, when the sale is cancelled or
// denied: never deleted with it.
struct TRecebidoDepoisDaVenda
{
    core::Currency TitulosBanco;  // its instalments received into a bank account, taken back out of it
    QStringList CartoesBaixados; // its card instalments the acquirer already paid: document and amount
};

// The marker of a card instalment kept on record because its sale was cancelled or denied after
// the acquirer paid it into the bank (FIN_CARTAO.STATUS_TRANSACAO).
inline constexpr const char* kCartaoVendaCancelada = "VENDA CANCELADA";

// Undoes the money cancelled or denied sale aIDVenda received after it was made (in the caller's
// transaction, by the session's user and terminal): every instalment received into a bank account
// is reversed by the settlement's own reversal (a debit line in the account that received it, its
// balance with it), and the title is kept cancelled (QUITADO 'CENCELADO', MOTIVO_BAIXA 999) with
// what it received and when on record and a note of its giving back; every
// card instalment already settled into the bank stays on record, its money where it is, marked
// kCartaoVendaCancelada (the customer's refund goes through the card machine). Instalments received
// into a shift or at the counter are left to the cash roads. Nothing for 0 or less; a second call
// finds nothing more to do.
TRecebidoDepoisDaVenda DesfazerRecebidoDepoisDaVenda(db::Transaction& ATransacao, int aIDVenda);

// What the user is told of it; empty when nothing.
QString TextoRecebidoDepoisDaVenda(const TRecebidoDepoisDaVenda& ARecebido);

// TUtilitarios::SQLInserirValorCofre for company aEmpresa.
void InserirValorCofreEmpresa(db::Transaction& ATransacao, int aEmpresa, const QDate& aVencimento, double aValorDebito,
                              double aValorCredito, const QString& aQuitado, const QString& aPlanoConta,
                              const QString& aDC, const QString& aHistorico, const QString& aDocumento,
                              const QString& aTerminal, int aIDConta, int aIDOperador);

} // namespace tolv::app
