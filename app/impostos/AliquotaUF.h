#pragma once
// The ICMS figures of a sale item that live outside its row: the internal rate and poverty fund of
// each state as the shop keeps them (CAD_ICMS_UF, read and corrected on the screen "ICMS por UF"),
// and what the item's calculation reads from its product, the terminal and the destination's state.
// Shared by the point of sale and the NF-e editor.
#include "app/impostos/ImpostoItem.h"
#include "platform/core/Currency.h"

#include <QString>
#include <optional>

namespace tolv::db {
class Transaction;
}

namespace tolv::app {

// A state's general internal ICMS rate and its general poverty fund (0 where the state has none
// that applies to every good).
struct TAliquotaUF
{
    core::Currency ICMS;
    core::Currency FCP;
};

// The row of the state aUF (two letters, any case); nullopt when the table has none.
std::optional<TAliquotaUF> LerAliquotaUF(db::Transaction& aTransacao, const QString& aUF);

// Corrects the row of the state aUF: its internal rate (above 0 and below 100) and its general
// poverty fund (0 up to below 100). Raises core::ArgumentError in words for a rate out of range or a
// state the table does not hold. Runs in the caller's transaction.
void GravarAliquotaUF(db::Transaction& aTransacao, const QString& aUF, core::Currency aICMS, core::Currency aFCP);

// Sets on aEntrada what the product aReferencia and the terminal give the item's ICMS: the
// product's margin ("MVA (%)", ALIQ_ICMS1) with the terminal's IVA_ST as the default; the ST rate
// of the destination, which for a sale inside the state is the product's own rate (ALIQ_ICMS)
// and otherwise, or for a product without one, the destination's internal rate as the table keeps
// it, with the terminal's ICMS_ST as the default; and the product's poverty fund ("FCP (%)",
// ALIQ_ICMS_FCP), which is due on a sale inside the state only (another state's fund is the
// destination's share); between states the ST base bears the destination's fund as the table
// keeps it (AliquotaFCPST). An empty aUFDestino is a sale inside aUFOrigem.
void PreencherICMSProduto(db::Transaction& aTransacao, const QString& aReferencia, const QString& aUFOrigem,
                          const QString& aUFDestino, TImpostoItemEntrada& aEntrada);

// The product's figures PreencherICMSProduto reads: its margin (ALIQ_ICMS1), ICMS rate (ALIQ_ICMS)
// and poverty fund (ALIQ_ICMS_FCP).
struct TICMSProduto
{
    core::Currency MargemST;
    core::Currency AliquotaICMS;
    core::Currency AliquotaFCP;
};

// The same with the product's figures already read (a statement that joins the product).
void PreencherICMSProduto(db::Transaction& aTransacao, const TICMSProduto& aProduto, const QString& aUFOrigem,
                          const QString& aUFDestino, TImpostoItemEntrada& aEntrada);

} // namespace tolv::app
