#pragma once
// The sales of a shift as the cash summary (F7) and the closing count them, one rule for both.
// Every kind of sale (NFC-e, non-fiscal, NF-e) counts, but only a concluded one counts as sold:
// issued 'TRANSMITIDO' or 'CONTIGENCIA', billed 'FATURADO', an NF-e 'FECHADO'. A denied document
// is no sale in any figure, kept apart from the sold and the cancelled: a sale still 'ABERTO'
// (being keyed, an NFC-e not issued, an NF-e being composed or denied at its first send), a denied
// NFC-e ('DENEGADO'), whose money its closing took is in the drawer where the shift's lines have
// it, and an NF-e denied after its closing booked it (issued in contingency, denied when sent,
// 'FECHADO'), whose money went back as a cancellation's does. A cancelled sale counts as cancelled.
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::db {
class Transaction;
}

namespace tolv::finance {

struct TVendasCaixa
{
    int Quantidade = 0;
    core::Currency Vendido;   // TOTAL_NF of the sold sales
    core::Currency Desconto;  // their VLR_DESCONTO
    core::Currency Cancelado; // TOTAL_NF of the cancelled ones

    // The gross sales: the sold and the cancelled, before their discounts ("=Venda Bruta").
    core::Currency Bruta() const { return (Vendido + Cancelado + Desconto).rounded(2); }

    // The situations of a sold sale, as an SQL list: "('TRANSMITIDO', 'CONTIGENCIA', 'FATURADO', 'FECHADO')".
    static const QString SituacoesVendidas;

    // An SQL condition true for an NF-e that SEFAZ denied, the VENDAS row aliased AAlias.
    static QString NFeDenegada(const QString& AAlias);

    // The sales of shift AIdCaixa and of user AUsuario, each filter only when above 0.
    static TVendasCaixa Ler(db::Transaction& ATransacao, int AIdCaixa, int AUsuario = 0);
};

} // namespace tolv::finance
