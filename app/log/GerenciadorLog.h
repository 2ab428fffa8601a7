#pragma once
// The program-wide log manager. Every entry becomes a line in a daily file under
// <base>/Logs/yyyy/mm/ ("acessos_", "operacoes_" or "sistema_" and the date), collected in a locked
// buffer and written 100 lines at a time and at exit; critical entries also become rows of
// LOG_ACESSOS, LOG_OPERACOES and LOG_SISTEMA. No call ever raises: a failure of the logger itself
// goes to <base>/erro_critico_log.txt and to the debug output, and the caller goes on.
#include <QDateTime>
#include <QString>
#include <functional>

namespace tolv::db { class Database; }

namespace tolv::app {

enum class TNivelLog { nlInfo, nlWarn, nlError, nlDebug, nlCritico };

// INFO, WARN, ERROR, DEBUG, CRITICO
QString NivelLogTexto(TNivelLog nivel);

struct TConfigLog
{
    bool LogarAberturasFormulario = false;
    bool LogarTeclasPressionadas = false;
    bool LogarPermissoesPermitidas = false;
    bool LogarPermissoesNegadas = true;
    bool LogarConfiguracoesTema = false;
    bool ModoDebug = false; // lets nlDebug entries through

    static TConfigLog Padrao() { return {}; }
};

class TGerenciadorLog
{
public:
    TGerenciadorLog() = delete;

    static constexpr int TamanhoBuffer = 100; // lines collected before they are written

    static void LogarSistema(int AUsuarioID, const QString& AModulo, const QString& AFormulario,
                             const QString& AAcao, const QString& ADetalhes, TNivelLog ANivel = TNivelLog::nlInfo);
    static void LogarAcesso(int AUsuarioID, const QString& AIP, const QString& ANomeMaquina, bool ASucesso,
                            const QString& AMotivoFalha);
    static void LogarOperacao(int AUsuarioID, const QString& ATabela, const QString& AOperacao, int ARegistroID,
                              const QString& AValoresAntigos, const QString& AValoresNovos);
    static void LogarSeguranca(int AUsuarioID, const QString& AAcao, const QString& ADetalhes, bool ANegado);
    static void LogarLogout(int ALogID);

    // Writes every buffered line.
    static void FlushLogs();
    static void ConfigurarLogs(const TConfigLog& AConfig);
    static TConfigLog ObterConfig();
    // Deletes access rows older than 730 days, and operation and system rows marked 'NAO' older than
    // 730 and 365 days.
    static void ExecutarManutencao();

    // True for the tables whose operations also become LOG_OPERACOES rows (case is ignored).
    static bool TabelaCritica(const QString& ATabela);

    // The database of the log rows; without one (nullptr) only the files are written. Rows are
    // written only from the thread that set the database, each in a transaction of the logger's
    // own. The owner of the database sets nullptr before destroying it.
    static void DefinirBanco(db::Database* ABanco);
    // The clock of lines, file names and maintenance limits (see TLogComum::DefinirRelogio).
    static void DefinirRelogio(std::function<QDateTime()> ARelogio);

    // Paths, from the given moment.
    static QString ArquivoAcessos(const QDateTime& AMomento);
    static QString ArquivoOperacoes(const QDateTime& AMomento);
    static QString ArquivoSistema(const QDateTime& AMomento);
    static QString ArquivoErroCritico(); // <base>/erro_critico_log.txt
};

} // namespace tolv::app
