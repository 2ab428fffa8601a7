/*
 * Asks again, inside the transaction that writes, whether the logged user is still in force and
 * holds one right, and stops the write with EUsuarioRecusado if not. ExigirUsuarioNaEscrita does
 * the check; the other two supply its transaction, one a short reading one, the other the write's
 * own, which it ends only if it started it.
 */
#include "app/telas/GuardaUsuario.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/DireitosTela.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

void ExigirUsuarioNaEscrita(db::Transaction& ATransacao, const QString& ACodigo, const QString& ATipoPermissao,
                            const QString& AAcao, const QString& ATela)
{
    TSessaoUsuario& sessao = SessaoUsuario();
    if (!sessao.EstaLogado())
        return;
    const QString direito = DireitoDoTipo(ATipoPermissao);
    // Only the screen's rights are read: a write asks one of them.
    const TSessaoUsuario::TVigencia lida = TSessaoUsuario::LerVigencia(
        ATransacao, sessao.UsuarioID(), sessao.EmpresaLogin(), direito.isEmpty() ? QString() : ACodigo);
    // Comes before the administrator's pass below, so an administrator whose own row is refused is
    // stopped too.
    if (const auto recusa = sessao.RecusaDaVigencia(lida))
        throw EUsuarioRecusado(*recusa);
    if (ACodigo.trimmed().isEmpty() || direito.isEmpty() || lida.Administrador(sessao.UsuarioID()))
        return;
    // Code " cad_x " with PODE_INCLUIR looks for "CAD_X|PODE_INCLUIR".
    if (lida.Permissoes.count(ACodigo.trimmed().toUpper() + QLatin1Char('|') + direito) > 0)
        return;
    const QString tela = ATela.trimmed().isEmpty() ? ACodigo.trimmed() : ATela.trimmed();
    QString texto;
    // The view right comes first, so its refusal names the screen even when an action was given.
    if (direito == QLatin1String("PODE_VISUALIZAR"))
        texto = MensagemSemAcessoTela(tela);
    else if (!AAcao.trimmed().isEmpty())
        texto = MensagemSemPermissaoAcao(ATipoPermissao, AAcao.trimmed(), tela);
    else
        texto = MensagemSemPermissao(ATipoPermissao);
    TGerenciadorLog::LogarSeguranca(sessao.UsuarioID(), QStringLiteral("SEM_DIREITO_NA_ESCRITA"),
                                    QStringLiteral("%1 (%2 %3)").arg(texto, ACodigo.trimmed(), direito), true);
    throw EUsuarioRecusado(texto);
}

void ExigirUsuarioAntesDoPasso(db::Database& ABanco, const QString& ACodigo, const QString& ATipoPermissao,
                               const QString& AAcao, const QString& ATela)
{
    // Spares opening a transaction for a check that would pass at once.
    if (!SessaoUsuario().EstaLogado())
        return;
    EmLeituraPropria(ABanco, [&](db::Transaction& t) { ExigirUsuarioNaEscrita(t, ACodigo, ATipoPermissao, AAcao, ATela); });
}

void EscreverComGuarda(db::Transaction& ATransacao, const QString& ACodigo, const QString& ATipoPermissao,
                       const QString& AAcao, const QString& ATela,
                       const std::function<void(db::Transaction&)>& AEscrita)
{
    // Kept before start(), after which a joined transaction and an own one look alike.
    const bool propria = !ATransacao.isActive();
    if (propria)
        ATransacao.start();
    try {
        ExigirUsuarioNaEscrita(ATransacao, ACodigo, ATipoPermissao, AAcao, ATela);
        AEscrita(ATransacao);
        if (propria)
            ATransacao.commit();
    } catch (...) {
        // Asked again because the failure may come from start() or commit(), with no transaction
        // left to roll back.
        if (propria && ATransacao.isActive()) {
            try {
                ATransacao.rollback();
            } catch (...) {
                // The write's own error is the one to report.
            }
        }
        // In a joined transaction nothing was undone here: the caller must roll back.
        throw;
    }
}

} // namespace tolv::app
