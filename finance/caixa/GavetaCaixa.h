#pragma once
// The cash in a shift's drawer, read in the caller's transaction, and the one check every road of
// money leaving the drawer goes through: a withdrawal, cash the safe takes from the shift, a title
// paid from the shift, the reversal of a title received into it, the cancellation of a sale paid in
// cash into it. The check locks the shift's row first, so two of them on one shift
// (two terminals, or the office and the checkout) take their turns and the second sees what the
// first took; the sale payments lock the same row before writing their lines.
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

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

protected:
    TSaldoInsuficienteCaixa(const QString& ATexto, core::Currency ASaldo, core::Currency AValor);
};

// The refusal of a sale's cancellation whose payment (cash, card, PIX, cheque) was received in a
// shift closed since, when the user who cancels has no open shift on this terminal to give it back
// from.
class TDevolucaoSemCaixa : public TSaldoInsuficienteCaixa
{
public:
    TDevolucaoSemCaixa(int ACaixaFechado, core::Currency AValor);
    static QString Texto(int ACaixaFechado, core::Currency AValor);
};

// What a cancelled sale's payment given back came to: what cash leaves each drawer now, what a
// drawer did not hold and was booked as the supply it owes, the card, PIX and cheque payments a
// closed shift received reversed in this terminal's open shift, and what this terminal, with no
// shift open, owes the customer until its next opening.
struct TDevolucaoVenda
{
    QList<std::pair<int, core::Currency>> Saidas; // shift, cash handed back out of its drawer now
    core::Currency Devido;                        // booked as a supply: the drawers did not hold it
    QList<std::pair<QString, core::Currency>> Outros; // species, a closed shift's payment reversed now
    int CaixaOutros = 0;                          // the open shift that took the reversal of Outros
    core::Currency Pendente;                      // cash owed by this terminal, booked at its next opening
    QList<std::pair<QString, core::Currency>> PendenteOutros; // species, likewise owed
    int CaixaFechado = 0;                         // the first closed shift that received it
    core::Currency Banco;                         // PIX taken back out of the bank accounts that received it
    QStringList Cartoes; // the card payments to reverse on the card machine: kind, brand, NSU, instalments, amount
    app::TRecebidoDepoisDaVenda RecebidoDepois; // instalments received into the bank, card instalments settled

    core::Currency Total() const;
    // What the cashier is told: the card payments to reverse on the card machine, the amount to
    // hand back and the drawer it leaves, the supply the drawer owes, the amount this terminal owes
    // until its next opening, the PIX taken back out of the bank, the instalments received into the
    // bank taken back out of it and the settled card instalments kept on record; empty when nothing.
    QString Texto() const;
};

// A refund owed by a terminal booked at its opening.
struct TDevolucaoPendente
{
    int Venda = 0;
    core::Currency Valor;                             // in cash, out of the drawer
    QList<std::pair<QString, core::Currency>> Outros; // species, the card, PIX and cheque reversals
    core::Currency Devido; // booked as a supply: the new drawer did not hold it, to be put in it
    QString Desfeita;      // "cancelada" or "denegada": what undid the sale
    // Handed back to the customer when the sale was first cancelled, before these books were
    // restored from a copy that did not know it (MarcarDevolvidaAntes): booked, not handed again.
    bool DevolvidaAntes = false;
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

    // The open shift of AContexto's user on its terminal, its row locked (money is about to be
    // booked in it); 0 when there is none.
    static int CaixaDoTerminal(db::Transaction& ATransacao, const TContextoCaixa& AContexto);
    // The shift that takes money booked now for a sale made in shift ACaixaDaVenda: that shift
    // while it is open, else the open shift of AContexto's user on its terminal (CaixaDoTerminal);
    // its row locked, so no closing slips in before the lines are written. 0 when there is none:
    // a closed shift never takes a line after its closing.
    static int CaixaQueRecebe(db::Transaction& ATransacao, int ACaixaDaVenda, const TContextoCaixa& AContexto);

    // A sale cancelled gives its cash back out of the drawers it came into: for each open shift
    // holding cash lines of sale AIDVenda that count, ConferirSaida of that cash. A shift closed
    // since keeps its lines as its closing counted them: the cash received there leaves the open
    // shift of AContexto's user on this terminal (ConferirSaida of it there, beside that shift's own
    // cash of the sale); without such a shift (for cash, card, PIX or cheque a closed shift
    // received), TDevolucaoSemCaixa, nothing written.
    // Returns what leaves each drawer (shift, cash), the shifts holding none left out.
    static QList<std::pair<int, core::Currency>> ConferirEstornoVenda(
        db::Transaction& ATransacao, int AIDVenda, const TContextoCaixa& AContexto = TContextoCaixa::DaSessao());

    // A sale SEFAZ already cancelled gives its cash back whatever its drawers hold now (the
    // cancellation cannot be refused any more): for each open shift that gives cash of sale
    // AIDVenda back (as ConferirEstornoVenda), the shift's row locked, and where its drawer holds
    // less than that cash, the missing amount booked as a supply line of the shift ("SUPRIMENTO",
    // history AHistorico, its supply totals moved) — the money the shop must put into the drawer
    // to give the customer back — so the drawer never counts below zero once the sale's lines are
    // reversed; then what shifts closed since received is given back (DevolverDeCaixaFechado).
    // With no open shift of AContexto's user on this terminal, that payment is owed by this terminal
    // (a CAIXA_DEVOLUCAO_PENDENTE row, once per sale), booked at its next opening
    // (DevolverPendentes). Returns what leaves each drawer, what they owe and what stays owed. Call
    // it before reversing the lines (app::EstornarCaixaVenda, which leaves a closed shift's lines
    // as they are).
    static TDevolucaoVenda CobrirEstornoVenda(db::Transaction& ATransacao, int AIDVenda, int AIdUsuario,
                                              const QString& AHistorico,
                                              const TContextoCaixa& AContexto = TContextoCaixa::DaSessao());
    // At the opening of a shift on AContexto's terminal, in the opening's transaction (the new
    // shift is AContexto's open shift there): the refunds this terminal owes (CobrirEstornoVenda
    // without a shift) booked in it as CobrirEstornoVenda books them, and no longer owed. Returns
    // them, by sale.
    static QList<TDevolucaoPendente> DevolverPendentes(db::Transaction& ATransacao, const TContextoCaixa& AContexto);
    // The refund sale AIDVenda left owed by this terminal (CobrirEstornoVenda without a shift) was
    // already handed to the customer: the sale was cancelled at SEFAZ before the books were
    // restored from a copy that did not know it. Its next opening books it all the same and says
    // it is not to be handed again. Nothing when the sale left nothing owed.
    static void MarcarDevolvidaAntes(db::Transaction& ATransacao, int AIDVenda);
    // What the cashier is told of the refunds booked at the opening: each sale's cash and the
    // total to hand back, the other species to reverse, and what the drawer did not hold (booked as
    // a supply) to be put in it for the refund; the refunds handed back before a restore
    // (DevolvidaAntes) named apart, not to be handed again.
    static QString TextoPendentes(const QList<TDevolucaoPendente>& ADevolucoes);
    // What cancelled sale AIDVenda received in shifts closed since, not yet given back: a debit
    // line per species ('ESTORNO-VD', its species: cash, card, PIX or cheque, the sale's ID) in the
    // open shift of AContexto's user on this terminal, so a closed shift's payment is reversed as
    // an open shift's is; its history names the sale cancelled, or denied for an NF-e SEFAZ denied. Once only: a second call finds it given back. Without an open shift
    // nothing is written. Returns what was given back now, all species together.
    static core::Currency DevolverDeCaixaFechado(db::Transaction& ATransacao, int AIDVenda,
                                                 const TContextoCaixa& AContexto = TContextoCaixa::DaSessao());
    // The card payments of sale AIDVenda (its card instalments, by authorisation), as the cashier
    // finds them on the card machine to reverse them: "cartão de crédito VISA, NSU 123, 3 parcelas,
    // R$ 300,00" (TDevolucaoVenda::Cartoes). Read before the instalments go.
    static QStringList CartoesDaVenda(db::Transaction& ATransacao, int AIDVenda);
    // What the cashier is told of it: the drawer owes AValor to the customer, booked as a supply.
    static QString TextoDevido(core::Currency AValor);
    // What the cashier is told of a refund owed by this terminal with no shift open.
    static QString TextoPendente(int ACaixaFechado, core::Currency AValor);

    // The same rule as SaldoDinheiro as an expression of SQL, for the readers that list shifts: the
    // cash of the CAIXA row aliased AAlias.
    static QString SqlSaldoDinheiro(const QString& AAlias);
};

} // namespace tolv::finance
