/*
 * Sums in the database what one customer still owes, inside the transaction the caller passes in.
 */
#include "masterdata/pessoas/CreditoCliente.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::masterdata {

core::Currency TCreditoCliente::LerUtilizado(db::Transaction& ATransacao, int ACliente)
{
    // A title without VALOR_SALDO counts as VALOR less VALOR_PAGO: 100 with 30 paid gives 70. No
    // open title gives 0, not NULL.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT COALESCE(SUM(COALESCE(VALOR_SALDO, VALOR - COALESCE(VALOR_PAGO, 0))), 0) "
                               "FROM FIN_CTARECEBER WHERE CLIENTE = :CLIENTE AND QUITADO = 'NAO'"));
    q.setInt(QStringLiteral("CLIENTE"), ACliente);
    q.open();
    return q.field(0).asCurrency().rounded(2);
}

} // namespace tolv::masterdata
