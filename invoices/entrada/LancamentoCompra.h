#pragma once
// The commands of a purchase after its items are linked: recording ("Gravar": the quantities that
// enter stock), posting to stock ("Confirmar Compra"), reversing ("Estornar") and deleting
// ("Excluir"). Plain rules over the database; the purchase screen asks and shows the messages.
//
// Posting and reversal are atomic: every item's stock movement and the purchase's posted flag
// (SPCOMPRA_ESTOQUE, which also marks the purchase order) commit in one transaction or not at all.
// Inside it the purchase row is locked and its flag read again, so two terminals can never both
// post or both reverse one purchase: the second waits and then finds the flag changed.
//
// Deleting takes the purchase's titles, items and row in one transaction, and is refused while the
// purchase is posted or when one of its titles was paid, wholly or in part.
#include "platform/core/Errors.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolv::db { class Database; class Transaction; }

namespace tolv::invoices {

// An item that stops the recording: not linked to a product of the company.
struct TItemNaoVinculado
{
    int ID = 0;
    QString Produto;
    QString Descricao;
};

enum class TOperacaoEstoqueCompra { Fechamento, Estorno };

enum class TResultadoEstoqueCompra {
    Atualizado, // movements recorded and the flag changed
    SemItens,   // no linked item with a quantity to move: nothing done
    JaBaixada,  // posting a purchase already posted: nothing done
    NaoBaixada, // reversing a purchase that is not posted: nothing done
    CanceladaNaSefaz, // posting a purchase whose NF-e its supplier cancelled: nothing done
    ItemNaoVinculado  // posting a purchase with an item not linked to a product: nothing done
};

// An item, price or title write refused because the purchase is posted (read again under its
// row's lock, whatever the screen had loaded): its items change only through its reversal.
class TCompraBaixada : public core::Error
{
public:
    using core::Error::Error;
    // The words of the refusal, for the purchase of note ANota.
    static QString Texto(const QString& ANota);
};

enum class TResultadoExclusaoCompra { Excluida, Baixada };

class TLancamentoCompra
{
public:
    explicit TLancamentoCompra(db::Database& ABanco);

    // Locks the purchase's row in ATransacao until it ends and raises TCompraBaixada when it is
    // posted: what every write of its items, their prices and its titles runs first, in the
    // transaction of the write, so a posting on another terminal is either seen or waits for it.
    static void ExigirCompraNaoBaixada(db::Transaction& ATransacao, int ACompra);

    // True when the supplier has a posted purchase of that note number and series.
    bool SQLCheckBaixaNFe(int AFornecedor, int ANota, int ASerie);

    // The purchase's first item (in entry order) not linked to a product; nullopt when all are.
    std::optional<TItemNaoVinculado> ItemNaoVinculado(int ACompra);

    // Records the purchase, in one transaction: a 'MANUAL' purchase's TOTAL_NF becomes the sum of
    // its items' VL_TOTAL, and CalcularSaldoItens. Stops at the first unlinked item and returns it
    // (nothing written then).
    std::optional<TItemNaoVinculado> Gravar(int ACompra);

    // What the items of a purchase not posted show for the prices the posting will leave: an item
    // linked to a product whose sale price nobody typed takes the register's price as it stands now
    // and the margin it makes on the item's cost (a price changed in the register since the import
    // is shown); every item with a fraction count, its fraction value. Items written only where
    // something changed, in a transaction of its own; nothing for a posted purchase.
    void PrecosDoCadastro(int ACompra);

    // QTD_SALDO of every item: QUANTIDADE × QTDE_FRACIONADO (1 when that is not above 0), at four
    // decimals, in a transaction of its own (Gravar does the same inside its own).
    void CalcularSaldoItens(int ACompra);

    // Posts ('FECHAMENTO') or reverses ('ESTORNO') the stock of the purchase, and runs
    // SPCOMPRA_ESTOQUE ('BAIXAR' / 'ESTORNAR'), all in one transaction under the purchase row's
    // lock. Posting needs every item linked (else ItemNaoVinculado) and moves each item whose
    // QTD_SALDO is above 0, each unit valued at what it cost the shop (the line less its discount
    // plus what the note bills for it, over its units), and records on each item what it entered
    // (product, units, unit value). The reversal takes out exactly that record, whatever the items
    // were linked to since (a purchase posted before the record existed: by its links). The
    // movement carries the user's key and name. Posting also sets each product's purchase price
    // to what one unit of stock cost, its cost price by its cost margin, its sale price to the one
    // typed in the purchase grid (PRC_VENDA_DIGITADO; an item whose price nobody typed leaves the
    // register's) and its profit margin from that price, and keeps what each product had before. A
    // reversal gives each product back the prices the posting replaced when it still has the ones
    // the posting left; one whose prices changed since keeps them (PrecosMantidos). Raises the
    // stock service's error (core::Error) or the database's, and then nothing is kept. AProgresso
    // hears (done, total).
    TResultadoEstoqueCompra AtualizarEstoqueEntrada(int ACompra, TOperacaoEstoqueCompra AOperacao, int AUsuarioID,
                                                    const QString& ANomeUsuario,
                                                    const std::function<void(int, int)>& AProgresso = {});

    // The products ("DESCRIPTION (REFERENCE)") whose prices the last reversal left as they were,
    // because they changed after the posting; empty after a posting.
    const QStringList& PrecosMantidos() const { return FPrecosMantidos; }

    // Deletes the purchase with its titles and items (Excluida), or nothing when it is posted
    // (Baixada). A title paid wholly or in part raises core::Error naming it, nothing deleted.
    TResultadoExclusaoCompra Excluir(int ACompra);

private:
    db::Database& FBanco;
    QStringList FPrecosMantidos;
};

} // namespace tolv::invoices
