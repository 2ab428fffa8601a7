#include "finance/caixa/VendasCaixa.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::finance {

const QString TVendasCaixa::SituacoesVendidas = QStringLiteral("('TRANSMITIDO', 'CONTIGENCIA', 'FATURADO', 'FECHADO')");

TVendasCaixa TVendasCaixa::Ler(db::Transaction& t, int AIdCaixa, int AUsuario)
{
    QString filtros;
    if (AUsuario > 0)
        filtros += QStringLiteral(" AND V.ID_USUARIO = :USUARIO");
    if (AIdCaixa > 0)
        filtros += QStringLiteral(" AND V.ID_CAIXA = :CAIXA");
    TVendasCaixa d;
    // Sold and cancelled sales of every kind, the open and the denied ones left out.
    for (const QString& operacao : {QStringLiteral("SAIDA"), QStringLiteral("CANCELADO")}) {
        const bool saida = operacao == QLatin1String("SAIDA");
        const QString situacao =
            saida ? QStringLiteral(" AND V.STATUS IN ") + SituacoesVendidas : QStringLiteral(" AND V.STATUS <> 'ABERTO'");
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COUNT(V.CODIGO), COALESCE(SUM(V.TOTAL_NF), 0), COALESCE(SUM(V.VLR_DESCONTO), 0) "
                                   "FROM VENDAS V WHERE V.OPERACAO = :OPERACAO")
                        + situacao + filtros);
        q.setString(QStringLiteral("OPERACAO"), operacao);
        if (AUsuario > 0)
            q.setInt(QStringLiteral("USUARIO"), AUsuario);
        if (AIdCaixa > 0)
            q.setInt(QStringLiteral("CAIXA"), AIdCaixa);
        q.open();
        if (saida) {
            d.Quantidade = q.field(0).asInt();
            d.Vendido = q.field(1).asCurrency();
            d.Desconto = q.field(2).asCurrency();
        } else {
            d.Cancelado = q.field(1).asCurrency();
        }
    }
    return d;
}

} // namespace tolv::finance
