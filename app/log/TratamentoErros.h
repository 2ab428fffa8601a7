#pragma once
// The older error reporter: turns an exception into a short Portuguese text shown in the standard
// message box, and keeps the daily message log (<base>/Logs/yyyy-mm-dd_sistema.log).
#include <QString>
#include <exception>

namespace tolv::app {

enum class TTipoErro { teInfo, teAviso, teErro, teCritico };

// INFO, AVISO, ERRO, CRÍTICO
QString TipoErroTexto(TTipoErro tipo);

class TTratamentoErros
{
public:
    TTratamentoErros() = delete;

    // Appends one line to the daily message log; never raises (a failure loses the line).
    static void LogarErro(const QString& AMensagem, TTipoErro ATipo);
    // "Erro em <AOperacao>: <message>"; also written, after "SQL_ERRO: ", to the daily message log
    // as an error (a failing log write is ignored). Shows nothing. TUtilitarios::TratarErroSQL, and
    // the rules below the toolbox that report a failed read as it does.
    static QString LogarErroSQL(const QString& AOperacao, const std::exception& AErro);
    // Logs the exception (with the context in front) and shows the user text of its kind. The
    // exception is not raised again.
    static void TratarErro(const std::exception& AErro, const QString& AContexto = {});
    static void TratarErroPersonalizado(const QString& AMensagem, const QString& AContexto, TTipoErro ATipo);
    static void MostrarMensagem(const QString& AMensagem, TTipoErro ATipo);
    // Yes/No; true for Yes. ATitulo is not shown.
    static bool ConfirmarAcao(const QString& AMensagem, const QString& ATitulo);

    // The user text for an exception.
    static QString TextoDoErro(const std::exception& AErro);
};

} // namespace tolv::app
