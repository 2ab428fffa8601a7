/*
 * Checks an operator's password again against CAD_USUARIO, in the transaction that
 * EmLeituraPropria supplies, and returns the refusal text to show, or nullopt when the operator is
 * accepted.
 */
#include "app/sessao/ReautenticacaoOperador.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/SenhaUsuario.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/db/Query.h"

namespace tolv::app {

std::optional<QString> TReautenticacaoOperador::Recusa(db::Database& ABanco, int AUsuarioID, const QString& ASenha)
{
    return EmLeituraPropria(ABanco, [&](db::Transaction& transacao) -> std::optional<QString> {
        db::Query q(transacao.database(), transacao,
                    QStringLiteral("SELECT SENHA, ATIVO, COALESCE(BLOQUEADO, 'NAO') FROM CAD_USUARIO "
                                   "WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), AUsuarioID);
        q.open();
        const QString incorreta = QStringLiteral("Senha incorreta.");
        // An unknown user, a null or empty SENHA and a wrong password all give the same text; the
        // inactive and blocked messages come only after the password has matched.
        if (q.eof() || q.field(0).isNull())
            return incorreta;
        const QString resumo = q.field(0).asString();
        if (resumo.isEmpty() || !TSenhaUsuario::Confere(ASenha, resumo))
            return incorreta;
        // A null ATIVO becomes empty and so counts as inactive, whereas a null BLOQUEADO was read
        // as NAO and does not block.
        const QString ativo = q.field(1).isNull() ? QString() : q.field(1).asString().trimmed();
        const bool bloqueado = q.field(2).asString().trimmed() == QLatin1String("SIM");
        q.close();
        if (ativo != QLatin1String("SIM"))
            return QStringLiteral("Usuário inativo. Contate o administrador");
        // Nobody could lift the last active administrator's block: it does not hold, as at the login.
        if (bloqueado && !TSessaoUsuario::UltimoAdministradorAtivo(transacao, AUsuarioID))
            return QStringLiteral("Usuário bloqueado. Contate o administrador");
        return std::nullopt;
    });
}

} // namespace tolv::app
