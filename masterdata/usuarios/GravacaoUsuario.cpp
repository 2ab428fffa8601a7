/*
 * Decides, inside the save's transaction, whether a user's row may be overwritten. Conferir locks
 * the row, compares its present state with the one the form read, then checks that an active
 * administrator remains. It returns normally to allow the write and throws to refuse it; the
 * caller must write in the same transaction, because the lock ends with it.
 */
#include "masterdata/usuarios/GravacaoUsuario.h"

#include "app/sessao/SessaoUsuario.h"
#include "platform/core/UserMessageError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace tolv::masterdata {

namespace {

// " sim " and "SIM" compare as equal; blank text becomes AVazio.
QString normal(const QString& AValor, const QString& AVazio = {})
{
    const QString valor = AValor.trimmed().toUpper();
    return valor.isEmpty() ? AVazio : valor;
}

TGravacaoUsuario::TEstado normal(const TGravacaoUsuario::TEstado& AEstado)
{
    // A blank BLOQUEADO counts as NAO, so NULL in the table against NAO on screen is no change.
    return {normal(AEstado.Ativo), normal(AEstado.Bloqueado, QStringLiteral("NAO")), normal(AEstado.Nivel)};
}

QString simNao(const QString& AValor)
{
    return AValor == QLatin1String("SIM") ? QStringLiteral("Sim") : QStringLiteral("Não");
}

} // namespace

void TGravacaoUsuario::Conferir(db::Transaction& ATransacao, int ACodigo, const QString& ANome, const TEstado& ALido,
                                const TEstado& ANovo)
{
    // WITH LOCK keeps other terminals from changing the row between this comparison and the write.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT ATIVO, BLOQUEADO, NIVEL FROM CAD_USUARIO WHERE CODIGO = :CODIGO WITH LOCK"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.open();
    if (q.eof())
        throw core::UserMessageError(
            QStringLiteral("O usuário %1 foi excluído em outro terminal depois que este cadastro o abriu. Nada foi gravado.")
                .arg(ANome));
    const TEstado agora = normal(TEstado{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
    q.close();
    const TEstado lido = normal(ALido);
    // Gathers every difference for one message: read as NAO and now SIM gives "Usuário Bloqueado:
    // Sim".
    QStringList mudou;
    if (agora.Ativo != lido.Ativo)
        mudou << QStringLiteral("Usuário Ativo: %1").arg(simNao(agora.Ativo));
    if (agora.Bloqueado != lido.Bloqueado)
        mudou << QStringLiteral("Usuário Bloqueado: %1").arg(simNao(agora.Bloqueado));
    if (agora.Nivel != lido.Nivel)
        mudou << QStringLiteral("Nível: %1").arg(agora.Nivel.isEmpty() ? QStringLiteral("(nenhum)") : agora.Nivel);
    if (!mudou.isEmpty())
        throw core::UserMessageError(
            QStringLiteral("O usuário %1 foi alterado em outro terminal depois que este cadastro o abriu (%2). Nada "
                           "foi gravado, para não desfazer essa alteração: cancele e abra-o de novo.")
                .arg(ANome, mudou.join(QStringLiteral(", "))));

    const TEstado novo = normal(ANovo);
    // User 1 counts as administrator whatever the level. User 7 with ADMIN, saved with ATIVO as
    // NAO, gives false, and only then is the last-administrator query run.
    const bool continuaAdministrador =
        novo.Ativo == QLatin1String("SIM") && (ACodigo == 1 || novo.Nivel == QLatin1String("ADMIN"));
    if (!continuaAdministrador && app::TSessaoUsuario::UltimoAdministradorAtivo(ATransacao, ACodigo))
        throw core::UserMessageError(
            QStringLiteral("O usuário %1 é o único administrador ativo: sem ele ninguém poderia conceder direitos nem "
                           "administrar o sistema. Cadastre outro administrador antes de desativá-lo ou de tirar-lhe "
                           "o nível de administrador.")
                .arg(ANome));
}

} // namespace tolv::masterdata
