#pragma once
// One check of the books of a database, for the end of the money tests, the several-terminals
// tests and the crash tests. Each rule broken gives one line naming the rule and the row:
//
//   - estoque: every product's balance is its movements' (from the balance before its first
//     movement, or from its last adjustment, adding entries and taking exits and transfers);
//   - titulo: a receivable or payable is settled ('SIM') exactly when its balance is 0, a settled
//     receivable recorded what was received, an open title's balance is its value less what was
//     received;
//   - caixa: a shift's withdrawal and supply totals and counts are its lines', its opening line
//     carries its opening balance, a closed shift's received total is the sum of its species (each
//     what the shift holds of it, a reversal in the species it reverses, the cash the drawer's);
//   - estorno: a title's reversals take out of the shifts no more than its settlements put in;
//   - gaveta: a shift's cash as its documents give it (its sales and issued NF-e paid in cash or
//     by an instalment due on the issue day,
//     opening, supplies, withdrawals and titles' cash) is the cash its lines give the closing and
//     the cash summary (F7), and the safe conference's cash line took that same amount; no drawer's
//     cash is below zero;
//   - especie: in every other species, what a shift's sales took by their documents is what its
//     sale lines hold, which the closing and F7 count; the credit part of a sale (the checkout's
//     store credit, an issued NF-e's store-credit or boleto receivables less what was settled at
//     the counter) alike whichever road sold;
//   - entrada: an instalment due on the issue day settled at the counter of a sale in any state
//     (the checkout's store credit, an NF-e's billing: a draft, a denied or refused one included)
//     is cash in the sale's lines, never a debt that shrank with nothing received;
//   - quitado: a receivable settled into a shift or a bank account has its money there: the
//     settlement lines of its document hold what it was paid;
//   - cartao: a card lot's credit is what its settled rows received, the bank's difference on a
//     line of its own (the fee); no card row is settled while its sale is still open;
//   - fechado: nothing of a shift changes after its closing: no line dated after it, and its lines
//     still give the received total its closing stored;
//   - conferencia: the safe's conference of a closed shift has a line for every species its closing
//     shows (cash in the drawer, cards, cheques, store credit) with the closing's figure; a species
//     the shift gave back (below 0) is recorded given back whole, never counted into the safe;
//   - cofre / banco: a safe period's entries and exits are its lines' that moved its balance, its
//     withdrawal totals and counts its withdrawal and supply lines' that brought money in, its
//     supply ones those that took money out; an open safe period's
//     balance is its lines' (a shift's conference line by its confirmed counted cash), a closed
//     one's is its conferred cash; money that left a safe never awaits a conference; a bank account's balance is its effective lines' from the
//     balance before the first;
//   - numero: no NFC-e/NF-e number serves two sales of one company, model and series, and a sale's
//     access key carries the sale's own number;
//   - cancelada: a cancelled sale, and an NF-e SEFAZ denied, has no line that counts in an open
//     shift (the give-back of a closed shift's payment excepted), no card instalment (but those the
//     acquirer had already paid into the bank, kept on record as of a cancelled sale) and no live
//     receivable, the payment (cash, card, PIX, cheque) a shift closed before its cancellation or
//     denial kept went back out of an open shift once (or is owed, not yet given back, by the
//     terminal that recorded it with no shift open), the PIX it left in a bank account went back
//     out of it, and every product it took from the stock came back whole; a denied NF-e leaves no
//     open receivable.
#include <QString>
#include <QStringList>

namespace tolv::db {
class Database;
}

namespace tolv::test {

// The broken rules, in the order above; empty when the books are in order.
QStringList ConferirLivros(db::Database& ABanco);

// ADD_FAILURE with every broken rule (the test goes on); true when there is none.
bool LivrosEmOrdem(db::Database& ABanco);

} // namespace tolv::test
