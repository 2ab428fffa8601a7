#pragma once
// The sales of a shift as the cash summary (F7) and the closing count them, one rule for both and
// the owner's figures' own (app/banco/FigurasDocumentos.h): every kind of sale (NFC-e,
// non-fiscal, NF-e) counts once it is concluded (issued 'TRANSMITIDO' or 'CONTIGENCIA', billed
// 'FATURADO', an NF-e 'FECHADO'), a complementary NF-e adds its value, a customer's return
// subtracts its own. A denied document is no sale in any figure, however its denial was learnt: a
// sale still 'ABERTO', a denied NFC-e or NF-e ('DENEGADO', or a situation 110, 301, 302 kept on a
// row closed before, as a contingency NF-e denied when sent later was). A cancelled sale counts as
// cancelled.
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::db {
class Transaction;
}

namespace tolv::finance {

struct TVendasCaixa
{
    int Quantidade = 0;       // the sales counted (complements and returns are no sale of their own)
    core::Currency Vendido;   // the documents' value (TOTAL_NF, a return's less)
    core::Currency Desconto;  // their VLR_DESCONTO, with the same sign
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
