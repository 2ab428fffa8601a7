#pragma once
// What the log manager and the daily message log share: the clock they stamp lines with, the Logs
// folder, the line date format, appending a line to a file and the debug output.
#include <QDateTime>
#include <QString>
#include <functional>

namespace tolv::app {

class TLogComum
{
public:
    // The clock of every log line and of the log maintenance; tests put a fixed clock in place.
    // An empty function returns to the system clock.
    static QDateTime Agora();
    static void DefinirRelogio(std::function<QDateTime()> relogio);

    static QString PastaBase();  // the program's base folder
    static QString PastaLogs();  // <base>/Logs
    // "dd/mm/yyyy hh:nn:ss"
    static QString FormatarDataHora(const QDateTime& momento);

    // Appends one line (UTF-8, CR LF) to the file, creating it when missing. Raises FileError.
    static void AnexarLinha(const QString& caminho, const QString& linha);

    // The daily message log: <base>/Logs/yyyy-mm-dd_sistema.log, one "[%s] [%s] %s" line per call
    // (date and time, kind text, message), opened and closed for every line. Raises FileError.
    static QString ArquivoLogDiario(const QDateTime& momento);
    static void AnexarLogDiario(const QString& tipoTexto, const QString& mensagem);

    // Diagnostic output for the developer (standard error).
    static void SaidaDepuracao(const QString& texto);
};

} // namespace tolv::app
