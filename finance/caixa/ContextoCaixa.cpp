/*
 * Builds the context that ties a workstation to its cash shift, and finds that shift in CAIXA.
 * DaSessao copies company, user and terminal out of the sessions, so a context keeps those values
 * even if the session changes later. CaixaDoTerminal then filters on the three, either in the
 * caller's transaction or, given a database, in one that EmLeituraPropria hands it.
 */
#include "finance/caixa/ContextoCaixa.h"

#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/banco/TransacaoPropria.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::finance {

TContextoCaixa TContextoCaixa::DaSessao()
{
    TContextoCaixa contexto;
    contexto.Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    contexto.UsuarioID = app::SessaoUsuario().UsuarioID();
    contexto.NomeUsuario = app::SessaoUsuario().NomeUsuario();
    contexto.Terminal = app::SessaoEmpresa().TerminalAtual().NOME;
    return contexto;
}

std::optional<int> TContextoCaixa::CaixaDoTerminal(db::Transaction& t) const
{
    db::Query q(t.database(), t,
                QStringLiteral("SELECT ID FROM CAIXA WHERE STATUS = 'ABERTO' AND ID_USUARIO = :ID_USUARIO "
                               "AND EMPRESA = :EMPRESA AND NOME_TERMINAL = :NOME_TERMINAL AND DATA_ABRE_CAIXA IS NOT NULL "
                               "ORDER BY DATA_ABRE_CAIXA DESC, ID DESC"));
    q.setInt(QStringLiteral("ID_USUARIO"), UsuarioID);
    q.setInt(QStringLiteral("EMPRESA"), Empresa);
    q.setString(QStringLiteral("NOME_TERMINAL"), Terminal);
    q.open();
    // Only the first row counts: the latest opening date, and on equal dates the higher ID.
    if (q.eof())
        return std::nullopt;
    return q.field(0).asInt();
}

std::optional<int> TContextoCaixa::CaixaDoTerminal(db::Database& ABanco) const
{
    return app::EmLeituraPropria(ABanco, [&](db::Transaction& t) { return CaixaDoTerminal(t); });
}

} // namespace tolv::finance
