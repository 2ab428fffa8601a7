#include "finance/caixa/VendasCaixa.h"

#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::finance {

const QString TVendasCaixa::SituacoesVendidas = QStringLiteral("('TRANSMITIDO', 'CONTIGENCIA', 'FATURADO', 'FECHADO')");

QString TVendasCaixa::NFeDenegada(const QString& AAlias)
{
    QStringList codigos;
    for (const QString& codigo : fiscal::CodigosDenegada())
        codigos << QLatin1Char('\'') + codigo + QLatin1Char('\'');
    // Never unknown (a row without a type or a code is no denied NF-e), so NOT of it keeps such rows.
    return QStringLiteral("(COALESCE(%1.TIPO_NF, '') = 'NFE' AND COALESCE(TRIM(%1.NFE_SITUACAOCODIGO), '') IN (%2))")
        .arg(AAlias, codigos.join(QStringLiteral(", ")));
}

TVendasCaixa TVendasCaixa::Ler(db::Transaction& t, int AIdCaixa, int AUsuario)
{
    QString filtros;
    if (AUsuario > 0)
        filtros += QStringLiteral(" AND V.ID_USUARIO = :USUARIO");
    if (AIdCaixa > 0)
        filtros += QStringLiteral(" AND V.ID_CAIXA = :CAIXA");
    TVendasCaixa d;
    // Sold and cancelled sales of every kind, the open and the denied ones left out (an NF-e denied
    // once its closing had booked it, a contingency one sent later, is 'FECHADO' and gave its money
    // back: it is no sale either).
    for (const bool saida : {true, false}) {
        const QString situacao = saida ? QStringLiteral("V.OPERACAO = 'SAIDA' AND V.STATUS IN ") + SituacoesVendidas
                                             + QStringLiteral(" AND NOT ") + NFeDenegada(QStringLiteral("V"))
                                       : QStringLiteral("V.OPERACAO = 'CANCELADO' AND V.STATUS <> 'ABERTO'");
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COUNT(V.CODIGO), COALESCE(SUM(V.TOTAL_NF), 0), COALESCE(SUM(V.VLR_DESCONTO), 0) "
                                   "FROM VENDAS V WHERE ")
                        + situacao + filtros);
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
