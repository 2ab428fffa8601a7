#pragma once
// The one rule of the instalment due on the day of issue, on every road that bills a plan (the
// checkout's store credit, the NF-e editor's billing, a sales order billed through either): it is
// money received or money owed, never both and never neither.
//
// - When the sale is closed into an open shift, it is the down payment taken at the counter in
//   cash: its receivable is written settled (paid = its value, balance 0, paid that day), the
//   cashier is told to take it (AvisoEntrada), and the sale's closing books that money as a cash
//   line of the shift ('A VISTA', 'DINHEIRO'): the checkout within the sale's cash, the NF-e issue
//   as a line of its own. No settlement moved money for it, so its destination is 'NAO', the one a
//   reversal moves no money for (it takes out only what its settlement put in); EntradaDaVenda
//   finds it by that mark.
// - Without an open shift there is no drawer to take it into: it is left open, as every other
//   instalment is, with its whole value as balance and the column's default destination 'CAIXA'.
#include "app/utilitarios/PlanoParcelas.h"

namespace tolv::db {
class Transaction;
}

namespace tolv::app {

struct TQuitacaoParcela
{
    QString Quitado; // 'SIM' or 'NAO'
    core::Currency ValorPago;
    core::Currency Saldo;
    QDate DataPagto; // invalid while open
    QString BancoCaixa; // BANCO_CAIXA: 'NAO' settled here, 'CAIXA' open
};

// How instalment aParcela of a sale issued aEmissao is written; aRecebeNoCaixa tells whether the
// sale is closed into an open shift.
TQuitacaoParcela QuitacaoParcela(const TParcelaPlano& aParcela, const QDate& aEmissao, bool aRecebeNoCaixa);

// The down payment of sale aIDVenda of company aEmpresa: what its store-credit and boleto
// receivables settled at the counter carry, the cash its closing takes into the drawer.
core::Currency EntradaDaVenda(db::Transaction& aTransacao, int aEmpresa, int aIDVenda);

// The credit part of sale aIDVenda of company aEmpresa: what its store-credit and boleto
// receivables leave owed at its closing, their value less the down payment settled at the counter
// (EntradaDaVenda). One rule for every road that sells on credit: the sale's closing books it as a
// 'PRAZO' line ('A PRAZO') of the sale's shift, the checkout from the payment screen's store credit
// (the same figure), the NF-e issue from this one; so the drawer's figures (F7's "Crediário", the
// closing's store-credit total, the safe's "Vlr. Prazo" and "Vlr. Total Caixa") count the credit
// part of a sale alike whichever road sold it. Nothing moved money for it: the line is a record
// of what the shift sold on credit, never cash.
core::Currency CrediarioDaVenda(db::Transaction& aTransacao, int aEmpresa, int aIDVenda);

// "Parcela com vencimento hoje: receba agora R$ <amount> em dinheiro."
QString AvisoEntrada(core::Currency aEntrada);

} // namespace tolv::app
