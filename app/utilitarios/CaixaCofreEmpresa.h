#pragma once
// Writers of shift and safe lines that the toolbox's cash-line writers leave out: the reversal of
// a cancelled sale's shift lines, and a safe line of a given company (the safe screen's, which need
// not be the session's).
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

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

// TUtilitarios::SQLInserirValorCofre for company aEmpresa.
void InserirValorCofreEmpresa(db::Transaction& ATransacao, int aEmpresa, const QDate& aVencimento, double aValorDebito,
                              double aValorCredito, const QString& aQuitado, const QString& aPlanoConta,
                              const QString& aDC, const QString& aHistorico, const QString& aDocumento,
                              const QString& aTerminal, int aIDConta, int aIDOperador);

} // namespace tolv::app
