#pragma once
// The one rule of the instalment due on the day of issue, on every road that bills a plan (the
// checkout's store credit, the NF-e editor's billing, a sales order billed through either): it is
// money received or money owed, never both and never neither.
//
// - It is settled only in the transaction that books its money as a cash line of an open shift
//   ('A VISTA', 'DINHEIRO'): every plan writes it open; the checkout's booking of the sale's
//   payments settles it (QuitarEntrada) with the sale's cash, and the NF-e's issue in the closing
//   that books its cash line, so a sale left open, a draft left, a document refused or an NF-e
//   denied leaves it owed. (A denied NFC-e still concludes its sale and books the cash the
//   cashier took: its instalment is settled with that cash.) The cashier is told to take it
//   (AvisoEntrada). Its destination is 'NAO' (settled at the counter, no
//   settlement procedure moved its money): EntradaDaVenda finds it by that mark, and its reversal
//   gives the money back out of the reversing user's drawer (the sale's lines are the money it
//   came with).
// - Without an open shift there is no drawer to take it into: it is left open, as every other
//   instalment is, with its whole value as balance and the column's default destination 'CAIXA'.
#include "app/parcelas/PlanoParcelas.h"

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

// The NF-e's issue, the checkout's booking of a sale's payments: the sale's open store-credit and
// boleto receivables due on or before the issue day aEmissao are settled at the counter (paid
// their value, balance 0, paid aPagamento, destination 'NAO'), in the caller's transaction, which
// books their cash in an open shift. Returns their sum.
core::Currency QuitarEntrada(db::Transaction& aTransacao, int aEmpresa, int aIDVenda, const QDate& aEmissao,
                             const QDate& aPagamento);

// The open store-credit and boleto receivables of sale aIDVenda due on or before aEmissao: what its
// issue takes at the counter when a drawer is open.
core::Currency EntradaEmAberto(db::Transaction& aTransacao, int aEmpresa, int aIDVenda, const QDate& aEmissao);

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
// The instalment due today left owed for want of an open shift on this terminal.
QString AvisoEntradaEmAberto(core::Currency aEntrada);

} // namespace tolv::app
