#pragma once
// The cash in a shift's drawer, read in the caller's transaction, and the one check every road of
// money leaving the drawer goes through: a withdrawal, cash the safe takes from the shift, a title
// paid from the shift, the reversal of a title received into it, the cancellation of a sale paid in
// cash into it. The check locks the shift's row first, so two of them on one shift
// (two terminals, or the office and the checkout) take their turns and the second sees what the
// first took; the sale payments lock the same row before writing their lines.
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

namespace tolv::db {
class Transaction;
}

namespace tolv::finance {

// The refusal of money beyond the drawer's cash; its text is the withdrawal's warning.
class TSaldoInsuficienteCaixa : public core::Error
{
public:
    TSaldoInsuficienteCaixa(core::Currency ASaldo, core::Currency AValor);
    core::Currency Saldo;
    core::Currency Valor;

    // "❌ SALDO INSUFICIENTE!" with the balance, the amount and the negative final balance.
    static QString Texto(core::Currency ASaldo, core::Currency AValor);
};

class TGavetaCaixa
{
public:
    TGavetaCaixa() = delete;

    // The cash the drawer holds (TSaldoCaixa::SaldoDinheiro over the shift's lines as the closing
    // reads them, TFechamentoCaixa::LerLinhas); 0 when there is no such shift.
    static core::Currency SaldoDinheiro(db::Transaction& ATransacao, int AIdCaixa);

    // Money leaving the drawer: the shift's row locked (in a read-only transaction only read), then
    // its cash; more than it holds raises TSaldoInsuficienteCaixa, nothing written. A balance left
    // at exactly 0 passes. Nothing for an amount of 0 or less.
    static void ConferirSaida(db::Transaction& ATransacao, int AIdCaixa, core::Currency AValor);

    // A sale cancelled gives its cash back out of the drawers it came into: for each open shift
    // holding cash lines of sale AIDVenda that count, ConferirSaida of that cash. (A shift closed
    // since keeps its lines as they are here.)
    static void ConferirEstornoVenda(db::Transaction& ATransacao, int AIDVenda);

    // A sale SEFAZ already cancelled gives its cash back whatever its drawers hold now (the
    // cancellation cannot be refused any more): for each open shift holding cash lines of sale
    // AIDVenda that count, the shift's row locked, and where its drawer holds less than that cash,
    // the missing amount booked as a supply line of the shift ("SUPRIMENTO", history AHistorico,
    // its supply totals moved) — the money the shop must put into the drawer to give the customer
    // back — so the drawer never counts below zero once the sale's lines are reversed. Returns
    // the total the drawers owe (0 when they held it all). Call it before reversing the lines.
    static core::Currency CobrirEstornoVenda(db::Transaction& ATransacao, int AIDVenda, int AIdUsuario,
                                             const QString& AHistorico);
    // What the cashier is told of it: the drawer owes AValor to the customer, booked as a supply.
    static QString TextoDevido(core::Currency AValor);

    // The same rule as SaldoDinheiro as an expression of SQL, for the readers that list shifts: the
    // cash of the CAIXA row aliased AAlias.
    static QString SqlSaldoDinheiro(const QString& AAlias);
};

} // namespace tolv::finance
