#include "app/impostos/IBPT.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

namespace {

// A rate kept as decimal text with a comma; 0 when blank, unreadable or no percentage a document
// can carry (below 0 or above 100, as an older import may have kept).
core::Currency taxa(const db::Field& campo)
{
    core::Currency valor;
    if (!core::Currency::tryParse(campo.asString().trimmed(), valor))
        return {};
    return valor < core::Currency() || valor > core::Currency(100) ? core::Currency() : valor;
}

} // namespace

void TIBPT::Limpar()
{
    NCM.clear();
    EXTIPI.clear();
    ALiquotaFederal = {};
    AliquotaEstadual = {};
    AliquotaMunicipal = {};
}

void TIBPT::GetIBPT(db::Transaction& ATransacao, const QString& aNCM, const QString& aExTipi, int aOrigem)
{
    // Rows written before the table was keyed by code and EX may hold NULL for "no EX".
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT * FROM CAD_IBPT WHERE CAD_IBPT.ID = :NCM AND COALESCE(CAD_IBPT.EXTIPI, '') = :EXTIPI"));
    q.setString(QStringLiteral("NCM"), aNCM);
    q.setString(QStringLiteral("EXTIPI"), aExTipi);
    q.open();
    if (q.eof())
        return;
    Limpar();
    NCM = q.field(QStringLiteral("ID")).asString().trimmed();
    EXTIPI = q.field(QStringLiteral("EXTIPI")).asString().trimmed();
    AliquotaEstadual = taxa(q.field(QStringLiteral("ALIQ_ESTADUAL")));
    AliquotaMunicipal = taxa(q.field(QStringLiteral("ALIQ_MUNICIPAL")));
    const bool nacional = aOrigem == 0 || aOrigem == 3 || aOrigem == 4 || aOrigem == 5;
    ALiquotaFederal = taxa(q.field(nacional ? QStringLiteral("ALIQ_NACIONAL") : QStringLiteral("ALIQ_IMPORTADO")));
}

} // namespace tolv::app
