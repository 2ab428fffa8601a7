/*
 * Runs the shutdown clean-up as a list of separate steps and turns a failing step into a log entry
 * instead of an exception. FinalizarSistema builds the list with PassosFinalizacaoSistema and
 * hands it to ExecutarPassosFinalizacao, which catches around each step, so the order of the list
 * is the order of the work. That order matters: the log manager gives up its database before the
 * connection closes, and the flush comes last, after the other steps have logged their failures.
 */
#include "app/principal/FinalizacaoSistema.h"

#include "app/sessao/DmConexao.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/core/Errors.h"

#include <QtDebug>

namespace tolv::app {

namespace {

void Logar(const QString& AAcao, const QString& ADetalhes, TNivelLog ANivel, const QString& AFormulario)
{
    // Logging is best effort here. An exception leaving this function from a catch block of
    // ExecutarPassosFinalizacao would skip the remaining steps.
    try {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), AFormulario, AAcao, ADetalhes, ANivel);
    } catch (...) {
    }
}

} // namespace

QStringList ExecutarPassosFinalizacao(const QList<TPassoFinalizacao>& APassos)
{
    QStringList falhas;
    for (const TPassoFinalizacao& passo : APassos) {
        try {
            // Calling an empty std::function throws, so a step without a function is skipped and
            // does not count as failed.
            if (passo.Executar)
                passo.Executar();
        } catch (const std::exception& erro) {
            falhas << passo.Acao;
            Logar(passo.Acao, core::messageOf(erro), TNivelLog::nlError, QStringLiteral("FECHAMENTO"));
        } catch (...) {
            falhas << passo.Acao;
            Logar(passo.Acao, QStringLiteral("Erro desconhecido"), TNivelLog::nlError, QStringLiteral("FECHAMENTO"));
        }
    }
    return falhas;
}

QList<TPassoFinalizacao> PassosFinalizacaoSistema()
{
    return {
        {QStringLiteral("ERRO_ENCERRAR_SESSAO"),
         [] {
             if (SessaoUsuario().EstaLogado())
                 SessaoUsuario().EncerrarSessao();
         }},
        {QStringLiteral("ERRO_LIMPAR_EMPRESA"), [] { SessaoEmpresa().LimparSessao(); }},
        {QStringLiteral("ERRO_DESCONECTAR"),
         [] {
             if (TdmConexao* modulo = TdmConexao::Atual()) {
                 // The log rows stop here; the last lines go to the files.
                 TGerenciadorLog::DefinirBanco(nullptr);
                 modulo->Desconectar();
             }
         }},
        {QStringLiteral("ERRO_FLUSH_LOG"),
         [] {
             // The logger's own failure cannot go through the logger.
             try {
                 // A std::exception from the flush ends here, so ExecutarPassosFinalizacao does
                 // not list this step as failed for it.
                 TGerenciadorLog::FlushLogs();
             } catch (const std::exception& erro) {
                 qWarning().noquote() << QStringLiteral("ERRO_FLUSH_LOG: ") + core::messageOf(erro);
             }
         }},
    };
}

void FinalizarSistema()
{
    try {
        // Failures inside a step are already absorbed there; what can still arrive here comes from
        // outside the steps, such as building the list.
        ExecutarPassosFinalizacao(PassosFinalizacaoSistema());
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("ERRO_CRITICO"), core::messageOf(erro), TNivelLog::nlCritico, QStringLiteral("LIMPEZA"));
    } catch (...) {
        Logar(QStringLiteral("ERRO_CRITICO"), QStringLiteral("Erro desconhecido"), TNivelLog::nlCritico,
              QStringLiteral("LIMPEZA"));
    }
}

} // namespace tolv::app
