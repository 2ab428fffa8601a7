#pragma once
// The tax-transparency line of a sale's DANFCe: the approximate federal and state taxes of its
// items (IN_VL_FEDERAL, IN_VL_ESTADUAL, each rounded to the cent as its item's vTotTrib), the sale's
// own whenever its document is printed, at the closing or in a reprint.
#include "platform/core/Currency.h"

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::fiscal {
class TFiscalNFeDANFCEClass;
} // namespace tolv::fiscal

namespace tolv::invoices {

struct TTributosVenda
{
    core::Currency Federal;
    core::Currency Estadual;
    core::Currency Municipal; // the document's vTotTrib carries the federal and state parts only
};

// The sale's items that are sold (not cancelled).
TTributosVenda LerTributosVenda(db::Transaction& aTransacao, int aIDVenda);
// The DANFCe prints the line of these figures, separately, from the IBPT.
void DefinirTributos(fiscal::TFiscalNFeDANFCEClass& aDANFCe, const TTributosVenda& aTributos);

} // namespace tolv::invoices
