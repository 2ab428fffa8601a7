/*
 * Sums a sale's item taxes from the database into one struct, whose figures are then copied into
 * the DANFCe object.
 */
#include "invoices/nfce/TributosVenda.h"

#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::invoices {

TTributosVenda LerTributosVenda(db::Transaction& aTransacao, int aIDVenda)
{
    // COALESCE keeps items whose STATUS is null, which a bare <> would drop.
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT IN_VL_FEDERAL, IN_VL_ESTADUAL FROM VENDAS_ITENS WHERE CODIGO = :CODIGO "
                               "AND COALESCE(STATUS, '') <> 'C'"));
    q.setInt(QStringLiteral("CODIGO"), aIDVenda);
    TTributosVenda tributos;
    for (q.open(); !q.eof(); q.next()) {
        // Rounding precedes adding: two items of 0.014 give 0.02, not 0.03.
        tributos.Federal += q.field(0).asCurrency().rounded(2);
        tributos.Estadual += q.field(1).asCurrency().rounded(2);
    }
    return tributos;
}

void DefinirTributos(fiscal::TFiscalNFeDANFCEClass& aDANFCe, const TTributosVenda& aTributos)
{
    aDANFCe.ImprimeTributos = fiscal::TnfTributos::trbSeparadamente;
    aDANFCe.vTribFed = aTributos.Federal;
    aDANFCe.vTribEst = aTributos.Estadual;
    // Stays zero when the figures come from LerTributosVenda, which never fills Municipal.
    aDANFCe.vTribMun = aTributos.Municipal;
    aDANFCe.FonteTributos = QStringLiteral("IBPT");
}

} // namespace tolv::invoices
