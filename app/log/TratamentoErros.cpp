/*
 * Turns failures into log lines and short texts for the user. TratarErro and
 * TratarErroPersonalizado first write the detail to the daily log through LogarErro and then open
 * a dialog through the presenter, while LogarErroSQL stops after logging and hands its text back
 * to the caller. The class holds no state, and because LogarErro swallows a failed write, a broken
 * log does not keep a message from the user.
 */
#include "app/log/TratamentoErros.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/LogComum.h"
#include "platform/ui/Presenter.h"

namespace tolv::app {

QString TipoErroTexto(TTipoErro tipo)
{
    switch (tipo) {
    case TTipoErro::teInfo: return QStringLiteral("INFO");
    case TTipoErro::teAviso: return QStringLiteral("AVISO");
    case TTipoErro::teErro: return QStringLiteral("ERRO");
    case TTipoErro::teCritico: return QStringLiteral("CRÍTICO");
    }
    return QStringLiteral("INFO");
}

void TTratamentoErros::LogarErro(const QString& AMensagem, TTipoErro ATipo)
{
    // Catches everything, so a failed write cannot replace the error being reported with one of
    // its own.
    try {
        TLogComum::AnexarLogDiario(TipoErroTexto(ATipo), AMensagem);
    } catch (...) {
    }
}

QString TTratamentoErros::LogarErroSQL(const QString& AOperacao, const std::exception& AErro)
{
    const QString texto = QStringLiteral("Erro em %1: %2").arg(AOperacao, MensagemDoErro(AErro));
    // LogarErro swallows its own failures; this try also covers building the prefixed text, so the
    // caller gets texto back either way.
    try {
        LogarErro(QStringLiteral("SQL_ERRO: ") + texto, TTipoErro::teErro);
    } catch (...) {
    }
    return texto;
}

QString TTratamentoErros::TextoDoErro(const std::exception& AErro)
{
    // A recognised kind gets a fixed text without the exception's own message, which TratarErro
    // still logs. Outro alone leaves the switch and shows that message.
    switch (ClassificarErro(AErro)) {
    case TClasseErro::BancoDados:
        return QStringLiteral("Erro de conexão com o banco de dados. Verifique a conexão.");
    case TClasseErro::Conversao:
        return QStringLiteral("Erro de conversão de dados. Verifique os valores informados.");
    case TClasseErro::EntradaSaida:
        return QStringLiteral("Erro de entrada/saída. Verifique permissões de arquivo.");
    case TClasseErro::Memoria:
        return QStringLiteral("Memória insuficiente. Feche outros programas e tente novamente.");
    case TClasseErro::OperacaoInvalida:
        return QStringLiteral("Operação inválida. Verifique os dados informados.");
    case TClasseErro::Argumento:
        return QStringLiteral("Parâmetro inválido. Verifique os dados informados.");
    case TClasseErro::Conexao:
        return QStringLiteral("Erro de conexão com o banco de dados. Verifique a rede.");
    case TClasseErro::TempoLimite:
        return QStringLiteral("Tempo limite excedido. Tente novamente.");
    case TClasseErro::Permissao:
        return QStringLiteral("Sem permissão para executar esta operação.");
    case TClasseErro::Outro:
        break;
    }
    return QStringLiteral("Erro: ") + MensagemDoErro(AErro);
}

void TTratamentoErros::TratarErro(const std::exception& AErro, const QString& AContexto)
{
    const QString mensagem = MensagemDoErro(AErro);
    // Logged before the dialog opens, so the line exists even if showing the message fails.
    LogarErro(AContexto.isEmpty() ? mensagem : AContexto + QStringLiteral(": ") + mensagem, TTipoErro::teErro);
    ui::presenter().message(ui::MessageIcon::Information, QString(), TextoDoErro(AErro));
}

void TTratamentoErros::TratarErroPersonalizado(const QString& AMensagem, const QString& AContexto, TTipoErro ATipo)
{
    // The context goes to the log alone; the dialog shows AMensagem without it.
    LogarErro(AContexto.isEmpty() ? AMensagem : AContexto + QStringLiteral(": ") + AMensagem, ATipo);
    MostrarMensagem(AMensagem, ATipo);
}

void TTratamentoErros::MostrarMensagem(const QString& AMensagem, TTipoErro ATipo)
{
    switch (ATipo) {
    case TTipoErro::teAviso:
        ui::presenter().message(ui::MessageIcon::Warning, QStringLiteral("Aviso"), AMensagem);
        break;
    // Both look the same on screen; the log tells them apart, as ERRO or CRÍTICO.
    case TTipoErro::teErro:
    case TTipoErro::teCritico:
        ui::presenter().message(ui::MessageIcon::Error, QStringLiteral("Erro"), AMensagem);
        break;
    case TTipoErro::teInfo:
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Informação"), AMensagem);
        break;
    }
}

bool TTratamentoErros::ConfirmarAcao(const QString& AMensagem, const QString& ATitulo)
{
    // A question that fails with a std::exception counts as No, so the action asked about does not
    // go ahead unanswered.
    try {
        const bool resposta = ui::presenter().question(QStringLiteral("Confirmação"), AMensagem);
        // The two-argument arg fills both places in one pass, so a "%2" inside AMensagem is left
        // as it stands.
        LogarErro(QStringLiteral("Confirmação solicitada: %1 - Resposta: %2")
                      .arg(AMensagem, resposta ? QStringLiteral("True") : QStringLiteral("False")),
                  TTipoErro::teInfo);
        return resposta;
    } catch (const std::exception& erro) {
        LogarErro(QStringLiteral("Erro ao mostrar confirmação: ") + MensagemDoErro(erro), TTipoErro::teErro);
        return false;
    }
}

} // namespace tolv::app
