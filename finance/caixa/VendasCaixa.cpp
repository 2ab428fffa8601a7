#include "finance/caixa/VendasCaixa.h"

#include "app/banco/FigurasDocumentos.h"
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
    // The documents the one rule counts (app/banco/FigurasDocumentos.h): the sales, a complementary
    // NF-e's value, a customer's return less; the open, the denied (however it was learnt) and the
    // cancelled ones left out. The cancelled ones apart.
    for (const bool saida : {true, false}) {
        const QString sql =
            saida ? QStringLiteral("SELECT COUNT(CASE WHEN V.NATUREZA = 'VENDA' THEN 1 END), COALESCE(SUM(V.VALOR), 0), "
                                   "COALESCE(SUM(V.DESCONTO), 0) FROM %1 V WHERE 1 = 1")
                        .arg(app::FigurasDocumentos::Vendas)
                  : QStringLiteral("SELECT COUNT(V.CODIGO), COALESCE(SUM(V.TOTAL_NF), 0), COALESCE(SUM(V.VLR_DESCONTO), 0) "
                                   "FROM VENDAS V WHERE V.OPERACAO = 'CANCELADO' AND V.STATUS <> 'ABERTO'");
        db::Query q(t.database(), t, sql + filtros);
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
