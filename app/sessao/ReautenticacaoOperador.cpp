#include "app/sessao/ReautenticacaoOperador.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/SenhaUsuario.h"
#include "platform/db/Query.h"

#include <optional>

namespace tolv::app {

bool TReautenticacaoOperador::Confere(db::Database& ABanco, int AUsuarioID, const QString& ASenha)
{
    const std::optional<QString> resumo = EmLeituraPropria(ABanco, [&](db::Transaction& transacao) -> std::optional<QString> {
        db::Query q(transacao.database(), transacao, QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), AUsuarioID);
        q.open();
        if (q.eof() || q.field(0).isNull())
            return std::nullopt;
        return q.field(0).asString();
    });
    return resumo && !resumo->isEmpty() && TSenhaUsuario::Confere(ASenha, *resumo);
}

} // namespace tolv::app
