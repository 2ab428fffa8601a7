/*
 * Reads the rate kind of a PIS or COFINS situation and turns that text into a yes or no on
 * percentage taxation. CSTTributavel compares exactly and case-sensitively, so it relies on the
 * trimming TipoAliquotaCST does.
 */
#include "app/impostos/AliquotaCST.h"

#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

const QString TabelaCSTPIS = QStringLiteral("CAD_CST_PIS");
const QString TabelaCSTCOFINS = QStringLiteral("CAD_CST_COFINS");

QString TipoAliquotaCST(db::Transaction& aTransacao, int aID, const QString& aTabela)
{
    if (aID <= 0 || aID >= 100)
        throw core::ArgumentError(QStringLiteral("ID de CST inválido: %1").arg(aID));
    // A table name cannot be bound as a parameter and goes into the SQL text, so this check must
    // stay ahead of the query.
    if (aTabela != TabelaCSTPIS && aTabela != TabelaCSTCOFINS)
        throw core::ArgumentError(QStringLiteral("Tabela de CST desconhecida: %1").arg(aTabela));
    // The table name is one of the two constants, never the caller's text.
    const QString& tabela = aTabela == TabelaCSTCOFINS ? TabelaCSTCOFINS : TabelaCSTPIS;
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT ALIQUOTA_TIPO FROM %1 WHERE ID = :ID").arg(tabela));
    q.setInt(QStringLiteral("ID"), aID);
    q.open();
    if (q.eof())
        throw core::Error(QStringLiteral("CST %1 não encontrado na tabela %2").arg(aID).arg(tabela));
    return q.field(0).asString().trimmed();
}

bool CSTTributavel(const QString& aTipo)
{
    if (aTipo == QLatin1String("BASICA") || aTipo == QLatin1String("DIFERENCIADA"))
        return true;
    // Raised rather than answered with false, or a per-unit situation would pass as untaxed.
    if (aTipo == QLatin1String("UNIDADE"))
        throw core::Error(QStringLiteral("CST com alíquota por UNIDADE requer implementação específica. "
                                         "Entre em contato com o suporte técnico."));
    return false;
}

} // namespace tolv::app
