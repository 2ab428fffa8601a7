/*
 * Sends the money dialogs' events to the system log: the success and error calls differ only in
 * level and share one routine, which adds module and user.
 */
#include "finance/caixa/LogFinanceiro.h"

#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoUsuario.h"

namespace tolv::finance {

const QString TLogFinanceiro::Modulo = QStringLiteral("FINANCEIRO");

void TLogFinanceiro::Sucesso(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes)
{
    Registrar(AFormulario, AAcao, ADetalhes, app::TNivelLog::nlInfo);
}

void TLogFinanceiro::Erro(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes)
{
    Registrar(AFormulario, AAcao, ADetalhes, app::TNivelLog::nlError);
}

void TLogFinanceiro::Registrar(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes,
                               app::TNivelLog ANivel)
{
    // The session lookup is inside the try too, so a failure there or in the logger loses the
    // entry without interrupting the caller's money operation.
    try {
        app::TGerenciadorLog::LogarSistema(app::SessaoUsuario().UsuarioID(), Modulo, AFormulario, AAcao.toUpper(),
                                           ADetalhes, ANivel);
    } catch (...) {
    }
}

} // namespace tolv::finance
