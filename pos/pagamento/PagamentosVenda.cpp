/*
 * Writes a sale's received amounts with a single UPDATE of its VENDAS row, in the caller's
 * transaction, which is not committed here. The eight payment columns are replaced together, so a
 * repeated call overwrites the earlier figures instead of adding to them.
 */
#include "pos/pagamento/PagamentosVenda.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::pos {

void GravarPagamentosVenda(db::Transaction& aTransacao, int aIDVenda, const TPagamentosVenda& P)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = :RECEBIDO, VALORDINHEIRO = :DINHEIRO, TROCO = :TROCO, "
                               "VALORCARTAODEBITO = :DEBITO, VALORCARTAOCREDITO = :CREDITO, VALORPRAZO = :PRAZO, "
                               "VALORCHEQUE = :CHEQUE, VLR_PIX = :PIX WHERE CODIGO = :CODIGO"));
    q.setCurrency(QStringLiteral("RECEBIDO"), P.Recebido);
    // With 100.00 tendered and 30.00 of change, VALORDINHEIRO gets 70.00 and TROCO 30.00.
    q.setCurrency(QStringLiteral("DINHEIRO"), P.Dinheiro - P.Troco);
    q.setCurrency(QStringLiteral("TROCO"), P.Troco);
    q.setCurrency(QStringLiteral("DEBITO"), P.Debito);
    q.setCurrency(QStringLiteral("CREDITO"), P.Credito);
    q.setCurrency(QStringLiteral("PRAZO"), P.Parcelas);
    q.setCurrency(QStringLiteral("CHEQUE"), P.Cheques);
    q.setCurrency(QStringLiteral("PIX"), P.PIX);
    q.setInt(QStringLiteral("CODIGO"), aIDVenda);
    q.execute();
}

} // namespace tolv::pos
