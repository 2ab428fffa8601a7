/*
 * Sums, in one query, the surcharge, discount and pre-form amount of a sale's card rows and
 * store-credit titles, within the company the sale itself belongs to.
 */
#include "pos/modulo/AjusteFormasPagamento.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::pos {

using core::Currency;

TAjusteFormas TAjusteFormasPagamento::Calcular(db::Transaction& t, int aIDVenda)
{
    TAjusteFormas soma;
    if (aIDVenda <= 0)
        return soma;
    // Without GROUP BY each half gives exactly one row, even for a sale with no such payments; the
    // leading 1 or 0 tells cards from titles, whatever order they come in.
    db::Query q(t.database(), t,
                QStringLiteral("SELECT 1, SUM(VALOR), SUM(COALESCE(VLR_ACRESCIMO_FORMA, 0)), SUM(COALESCE(VLR_DESCONTO_FORMA, 0)) "
                               "FROM FIN_CARTAO WHERE EMPRESA = (SELECT V.EMPRESA FROM VENDAS V WHERE V.CODIGO = :VENDA_C) "
                               "AND IDVENDA = :VENDA_CARTAO AND ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') "
                               "UNION ALL "
                               "SELECT 0, SUM(VALOR), SUM(COALESCE(VLR_ACRESCIMO_FORMA, 0)), SUM(COALESCE(VLR_DESCONTO_FORMA, 0)) "
                               "FROM FIN_CTARECEBER WHERE EMPRESA = (SELECT V.EMPRESA FROM VENDAS V WHERE V.CODIGO = :VENDA_T) "
                               "AND IDVENDA = :VENDA_TITULO AND ESPECIE = 'CREDITOLOJA'"));
    q.setInt(QStringLiteral("VENDA_C"), aIDVenda);
    q.setInt(QStringLiteral("VENDA_T"), aIDVenda);
    q.setInt(QStringLiteral("VENDA_CARTAO"), aIDVenda);
    q.setInt(QStringLiteral("VENDA_TITULO"), aIDVenda);
    for (q.open(); !q.eof(); q.next()) {
        // Both figures are rounded before the base uses them, so the three agree to the cent:
        // 103.00 with a surcharge of 3.00 and no discount gives a base of 100.00.
        const Currency acrescimo = q.field(2).asCurrency().rounded(2);
        const Currency desconto = q.field(3).asCurrency().rounded(2);
        soma.Acrescimo += acrescimo;
        soma.Desconto += desconto;
        (q.field(0).asInt() == 1 ? soma.BaseCartoes : soma.BaseCrediario) +=
            (q.field(1).asCurrency() - acrescimo + desconto).rounded(2);
    }
    return soma;
}

} // namespace tolv::pos
