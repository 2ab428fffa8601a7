#pragma once
// What the returns of one NF-e may give back. A return (FINALIDADE '3') whose referenced key names
// an NF-e of this company is that NF-e's buyer's, and each of its items gives back one line the
// NF-e sold (VENDAS_ITENS.ITEM_REFERENCIADO), at that line's own price, rates and situations, its
// values and taxes in the share of the quantity given back. All the returns of the NF-e count
// together, read under the lock of the NF-e's row in the transaction that writes the item: the
// other returns not cancelled nor denied (an unsent one named where it blocks) and the other items
// of the same return; no figure of a line (its gross included) is given back beyond what it sold,
// whatever the order and size of the pieces, and the one that gives back the last unit of a line
// takes exactly what is left of it in every figure.
#include "platform/db/Rows.h"

#include <QList>
#include <QString>
#include <optional>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::invoices {

class TDevolucoesNFe
{
public:
    // Why a return of customer aCliente referencing the key aChave cannot be made: the NF-e of this
    // company with that key (other than the row aCodigo) was cancelled or denied, or was sold to
    // another customer, in words; empty otherwise (and for a key of no document kept here).
    // aCliente 0 leaves the buyer unchecked.
    static QString Recusa(db::Transaction& aTransacao, int aEmpresa, const QString& aChave, int aCodigo, int aCliente = 0);

    // A return's item valued from the sold line aVendido (its quantity, price, rates, situations,
    // values and taxes, with its shares of the NF-e's freight and insurance and of its payment
    // form's surcharge or discount) and what the other returns gave back of that line (aDevolvido:
    // their sums, VLR_TOTAL among them): the price, rates and situations as written, and every
    // figure (its gross, the document's vProd, its discount and net total, other charges, freight,
    // insurance, bases and taxes) in the share of its quantity given back: the share of all given
    // back so far less what the others took, never more than is left of the line's figure, the last
    // taking exactly what is left. The gross of a share is the line's price times the quantity
    // given back so far, rounded once; the discount stays within the item's gross and leaves no more
    // net value than is left. The quantity sold is kept (QTDE_REFERENCIADA) for the share the
    // document states. Raises core::Error when more is given back than is left of the line.
    static void Valorar(db::Row& aItem, const db::Row& aVendido, const db::Row& aDevolvido = {});

    // The return CFOP of a line sold with aCFOP, for the destination aDestino (1 inside the state,
    // 2 another state, 3 abroad): 5102/6102 -> 1202/2202, 5403/5405/6403/6404 -> 1411/2411, ...;
    // 0 for a CFOP whose return this table does not know.
    static int CFOPDevolucao(int aCFOP, int aDestino);

    // The return row aDevolucao's item aItem valued from the NF-e its key names (see above),
    // in aTransacao, which it holds the NF-e's row locked in. aItem takes the line it returns (the
    // one it names while that is the product's, else the first with something left) and, when its
    // quantity passes what is left of that line, only that: the rest comes back as new items, one
    // per further line of the product with something left (their ITEM left to the caller). With
    // aQuantidadePadrao (a new item whose quantity nobody typed) the quantity becomes what is left
    // of the product when that is less. A return item's CFOP becomes the return CFOP of its line
    // for aDestino, when the CFOP table holds it.
    // nullopt when the key names no document of this database (a supplier's, say): the item is
    // taxed by its product as any item. Raises core::Error in words when the NF-e was cancelled,
    // denied or sold to another customer, did not sell the product, or has less left to give back
    // than asked (naming the returns not yet sent that hold it).
    static std::optional<QList<db::Row>> ValorarItem(db::Transaction& aTransacao, const db::Row& aDevolucao, db::Row& aItem,
                                                     int aDestino, bool aQuantidadePadrao = false);
};

} // namespace tolv::invoices
