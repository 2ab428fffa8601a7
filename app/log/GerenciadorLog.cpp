/*
 * Records log events as text lines and, for the graver ones, also as database rows. A typical call
 * writes its row in a separate transaction, then puts its line in a shared buffer, which goes to
 * disk at once for urgent events, else when it fills, a timer fires or the process ends. Row and
 * line fail separately, and failures end in a last-resort file instead of reaching the caller.
 * Rows need DefinirBanco called first, on the thread that later logs; without a database the files
 * are still written.
 */
#include "app/log/GerenciadorLog.h"

#include "app/log/LogComum.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tolv::app {

namespace {

// Lines kept after failed writes are capped, so that a disk that stays unwritable cannot make the
// buffer grow without limit; the oldest lines go first.
constexpr size_t MaximoRetido = 10000;

// The path is settled when the event is logged, not when the line is written, so a line buffered
// just before midnight still lands in the file of its own day.
struct Entrada
{
    QString caminho;
    QString linha;
};

// mutexBuffer guards the buffer and the last folder made; mutexConfig guards the settings, the
// database pointer and its thread. The buffer's mutex is recursive because adicionarAoBuffer calls
// processarBuffer, which locks it again, while already holding it.
struct Estado
{
    std::recursive_mutex mutexBuffer;
    std::vector<Entrada> buffer;
    QString ultimaPastaCriada;

    std::mutex mutexConfig;
    TConfigLog config = TConfigLog::Padrao();
    db::Database* banco = nullptr;
    std::thread::id threadBanco;

    Estado();
    ~Estado();
};

void processarBuffer();

Estado::Estado()
{
    // The clock's state must outlive this one: the last flush runs from the destructor.
    TLogComum::Agora();
}

// Writes the lines whose timer did not get to fire. The members still exist while the destructor
// body runs, so processarBuffer can reach them through estado().
Estado::~Estado()
{
    processarBuffer();
}

Estado& estado()
{
    static Estado instancia;
    return instancia;
}

// Stored in the database as well as in the files, so the spelling matters: ExecutarManutencao
// compares CRITICO with 'NAO', without the accent.
QString simNao(bool valor)
{
    return valor ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

QString agoraTexto(const QDateTime& momento)
{
    return TLogComum::FormatarDataHora(momento);
}

// The last-resort file: never raises.
void logarErroCritico(const QString& codigo, const QString& texto)
{
    // Goes straight to the file and not through the buffer, because a failed write of the buffer
    // is itself reported here and would otherwise feed the buffer that is failing.
    try {
        QDir().mkpath(TLogComum::PastaBase());
        TLogComum::AnexarLinha(TGerenciadorLog::ArquivoErroCritico(),
                               QStringLiteral("[%1] [%2] %3").arg(agoraTexto(TLogComum::Agora()), codigo, texto));
    } catch (...) {
    }
}

void logarDebug(const QString& texto)
{
    try {
        TLogComum::SaidaDepuracao(QStringLiteral("[LOG_SISTEMA] ") + texto);
    } catch (...) {
    }
}

// Runs the work in a transaction of the logger's own, so that a caller's rollback never takes the
// log rows with it. Returns false when no database is set.
bool comTransacaoPropria(const std::function<void(db::Database&, db::Transaction&)>& trabalho)
{
    Estado& e = estado();
    db::Database* banco = nullptr;
    {
        // Held only while the pointer and thread are read. The SQL runs after the release, so
        // other threads can still read the settings during a slow statement.
        std::lock_guard<std::mutex> trava(e.mutexConfig);
        if (!e.banco)
            return false;
        // A database connection is used by one thread here. The check comes after the null test,
        // so with no database set a call from another thread just returns false instead of
        // raising.
        if (std::this_thread::get_id() != e.threadBanco)
            throw core::InvalidOperation(QStringLiteral("Registro de log pedido fora da thread da conexão."));
        banco = e.banco;
    }
    db::Transaction transacao(*banco);
    transacao.start();
    trabalho(*banco, transacao);
    // Reached only when the work did not throw; several statements run by one call are therefore
    // committed together or not at all.
    transacao.commit();
    return true;
}

// The callback fills the parameters between preparing and executing. The log methods ignore the
// result, so a missing database is no error to them: the row is skipped and the file line is still
// written.
bool executarNoBanco(const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    return comTransacaoPropria([&](db::Database& banco, db::Transaction& transacao) {
        db::Query consulta(banco, transacao, sql);
        parametros(consulta);
        consulta.execute();
    });
}

// The file must be closed on entry, since an open QFile cannot be given another name;
// processarBuffer closes the previous one first. A failed opening is tried once more after the
// folder is made, and a second failure raises.
void abrirParaAnexar(QFile& arquivo, const QString& caminho)
{
    arquivo.setFileName(caminho);
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Append, TLogComum::PermissoesArquivo()))
        return;
    // The folder is made when the line is buffered; make it again if it went away since.
    core::ensurePrivateFolder(QFileInfo(caminho).absolutePath());
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append, TLogComum::PermissoesArquivo()))
        throw core::FileError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, arquivo.errorString()));
}

void fechar(QFile& arquivo)
{
    // QFile buffers its writes, so a full disk may show only at this flush; closing without
    // testing it would count lost lines as written. The error text is read before close, which can
    // clear it.
    const bool ok = arquivo.flush();
    const QString erro = arquivo.errorString();
    arquivo.close();
    if (!ok)
        throw core::FileError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), erro));
}

// Writes the buffer in order, one opening per run of lines for the same file. Lines not written
// because of a failure stay in the buffer for the next flush.
void processarBuffer()
{
    try {
        Estado& e = estado();
        std::lock_guard<std::recursive_mutex> trava(e.mutexBuffer);
        if (e.buffer.empty())
            return;
        size_t gravadas = 0;
        QFile arquivo;
        try {
            for (size_t i = 0; i < e.buffer.size(); ++i) {
                const Entrada& entrada = e.buffer[i];
                if (!arquivo.isOpen() || arquivo.fileName() != entrada.caminho) {
                    if (arquivo.isOpen()) {
                        fechar(arquivo);
                        gravadas = i;
                    }
                    abrirParaAnexar(arquivo, entrada.caminho);
                }
                // The file is opened without text mode, so these line ends are written as they
                // stand on each platform.
                const QByteArray dados = entrada.linha.toUtf8() + "\r\n";
                if (arquivo.write(dados) != dados.size())
                    throw core::FileError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                              .arg(arquivo.fileName(), arquivo.errorString()));
            }
            if (arquivo.isOpen())
                fechar(arquivo);
            gravadas = e.buffer.size();
        } catch (const std::exception& erro) {
            if (arquivo.isOpen())
                arquivo.close();
            e.buffer.erase(e.buffer.begin(), e.buffer.begin() + std::ptrdiff_t(gravadas));
            if (e.buffer.size() > MaximoRetido) {
                // With 10050 lines left, the 50 oldest are dropped. This comes after the written
                // lines are removed, so only unwritten ones count towards the limit.
                const size_t descartadas = e.buffer.size() - MaximoRetido;
                e.buffer.erase(e.buffer.begin(), e.buffer.begin() + std::ptrdiff_t(descartadas));
                logarDebug(QStringLiteral("%1 linhas de log descartadas").arg(descartadas));
            }
            const QString mensagem = core::messageOf(erro);
            logarErroCritico(QStringLiteral("ERRO_PROCESSAR_BUFFER"), mensagem);
            logarDebug(QStringLiteral("ERRO ao processar buffer de logs: ") + mensagem);
            return;
        }
        e.buffer.clear();
    } catch (const std::exception& erro) {
        // The inner handler takes only std::exception, so these two catch other types as well as
        // failures raised while handling the first one. Flushes also run from a timer and a
        // destructor, where an exception must not escape.
        logarDebug(QStringLiteral("ERRO CRÍTICO no ProcessarBufferLogs: ") + core::messageOf(erro));
    } catch (...) {
        logarDebug(QStringLiteral("ERRO CRÍTICO no ProcessarBufferLogs: erro desconhecido"));
    }
}

// Lines below a warning wait at most this long for their write (a timer of the main thread).
constexpr int EsperaGravacaoMs = 2000;

// True from the moment a write is asked for until its timer fires; lines that arrive meanwhile
// share that write.
std::atomic<bool> gravacaoAgendada{false};

// Arms the timer that writes the buffer within EsperaGravacaoMs, once per batch, from any thread;
// the first time, the buffer is also written when the application is about to quit. Without an
// application object nothing is armed (the lines go at 100 lines or at the process' end).
void agendarGravacao()
{
    QCoreApplication* aplicacao = QCoreApplication::instance();
    // The application is tested first on purpose: without one the flag is left false, so a later
    // call can still arm the timer once an application exists.
    if (!aplicacao || gravacaoAgendada.exchange(true))
        return;
    // A timer needs the event loop of the thread it starts in, and the log call may come from a
    // thread without one. The work is therefore queued to the application's thread, which also
    // makes the plain static flag inside it need no lock.
    QMetaObject::invokeMethod(
        aplicacao,
        [aplicacao] {
            static bool aoSair = false;
            if (!aoSair) {
                aoSair = true;
                QObject::connect(aplicacao, &QCoreApplication::aboutToQuit, aplicacao, [] { processarBuffer(); });
            }
            QTimer::singleShot(EsperaGravacaoMs, aplicacao, [] {
                // Cleared before the write, so that a line added right after it arms a new timer.
                // In the opposite order, a line arriving between the write and the clearing would
                // find the flag set and be left with no timer.
                gravacaoAgendada = false;
                processarBuffer();
            });
        },
        Qt::QueuedConnection);
}

// AImediata: the line and everything before it are written now (warnings, errors and security events).
void adicionarAoBuffer(const QString& caminho, const QString& linha, bool AImediata = false)
{
    try {
        Estado& e = estado();
        std::lock_guard<std::recursive_mutex> trava(e.mutexBuffer);
        const QString pasta = QFileInfo(caminho).absolutePath();
        // Remembering the last folder avoids a disk check for each line, as the three kinds of log
        // share one folder per month. After a failure the name is not stored, so the next line
        // tries again.
        if (pasta != e.ultimaPastaCriada) {
            // A folder that cannot be made now keeps the line in the buffer: the write tries again
            // and reports the failure.
            try {
                core::ensurePrivateFolder(pasta);
                e.ultimaPastaCriada = pasta;
            } catch (const core::FileError&) {
            }
        }
        e.buffer.push_back({caminho, linha});
        // The new line is already in the buffer, so an urgent line is written together with those
        // before it and in order. While failed lines keep the buffer at the limit, each further
        // line tries the write again.
        if (AImediata || e.buffer.size() >= size_t(TGerenciadorLog::TamanhoBuffer))
            processarBuffer();
        else
            agendarGravacao();
    } catch (const std::exception& erro) {
        logarErroCritico(QStringLiteral("ERRO_BUFFER_LOG"), core::messageOf(erro));
    } catch (...) {
        logarErroCritico(QStringLiteral("ERRO_BUFFER_LOG"), QStringLiteral("erro desconhecido"));
    }
}

// Folders are by month but files are by day: 5 March 2024 with the prefix "acessos_" gives
// 2024/03/acessos_2024-03-05.log under the log folder.
QString arquivoDoMes(const QDateTime& momento, const QString& prefixo)
{
    return TLogComum::PastaLogs() + QLatin1Char('/') + momento.toString(QStringLiteral("yyyy/MM/")) + prefixo
           + momento.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

bool modoDebug()
{
    Estado& e = estado();
    std::lock_guard<std::mutex> trava(e.mutexConfig);
    return e.config.ModoDebug;
}

// Runs one log call: any failure of its own work goes to the last-resort file and the debug
// output, never to the caller.
template <typename Trabalho>
void protegido(const Trabalho& trabalho, const std::function<void(const QString&)>& falha)
{
    // The failure handler runs outside the try, so it must not raise by itself. Calls are nested:
    // an inner one around the database row lets the file line go on when the row fails.
    try {
        trabalho();
    } catch (const std::exception& erro) {
        falha(core::messageOf(erro));
    } catch (...) {
        falha(QStringLiteral("erro desconhecido"));
    }
}

} // namespace

QString NivelLogTexto(TNivelLog nivel)
{
    switch (nivel) {
    case TNivelLog::nlInfo: return QStringLiteral("INFO");
    case TNivelLog::nlWarn: return QStringLiteral("WARN");
    case TNivelLog::nlError: return QStringLiteral("ERROR");
    case TNivelLog::nlDebug: return QStringLiteral("DEBUG");
    case TNivelLog::nlCritico: return QStringLiteral("CRITICO");
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return QStringLiteral("INFO");
}

QString TGerenciadorLog::ArquivoAcessos(const QDateTime& AMomento)
{
    return arquivoDoMes(AMomento, QStringLiteral("acessos_"));
}

QString TGerenciadorLog::ArquivoOperacoes(const QDateTime& AMomento)
{
    return arquivoDoMes(AMomento, QStringLiteral("operacoes_"));
}

QString TGerenciadorLog::ArquivoSistema(const QDateTime& AMomento)
{
    return arquivoDoMes(AMomento, QStringLiteral("sistema_"));
}

QString TGerenciadorLog::ArquivoErroCritico()
{
    return TLogComum::PastaBase() + QStringLiteral("/erro_critico_log.txt");
}

// Error and critical events get a row and a line, the other levels only a line, and debug events
// are dropped unless debug mode is on. Warnings and above are written to disk before the call
// returns, if the disk allows it.
void TGerenciadorLog::LogarSistema(int AUsuarioID, const QString& AModulo, const QString& AFormulario,
                                   const QString& AAcao, const QString& ADetalhes, TNivelLog ANivel)
{
    const auto falha = [&](const QString& mensagem) {
        // The values go in as one arg call with several strings, which replaces the markers in a
        // single pass. In a chain of single calls, a "%2" inside a logged text would be taken for
        // a marker; hence also the number turned into text.
        logarErroCritico(QStringLiteral("ERRO_LOG_SISTEMA"),
                         QStringLiteral("User:%1 Modulo:%2 Acao:%3 Erro:%4")
                             .arg(QString::number(AUsuarioID), AModulo, AAcao, mensagem));
        logarDebug(QStringLiteral("ERRO ao logar sistema: ") + mensagem);
    };
    protegido([&] {
        if (ANivel == TNivelLog::nlDebug && !modoDebug())
            return;
        const QString nivel = NivelLogTexto(ANivel);
        const QDateTime agora = TLogComum::Agora();
        if (ANivel == TNivelLog::nlError || ANivel == TNivelLog::nlCritico) {
            protegido([&] {
                executarNoBanco(QStringLiteral("INSERT INTO LOG_SISTEMA (ID_USUARIO, MODULO, FORMULARIO, ACAO, DETALHES, "
                                               "NIVEL, CRITICO) VALUES (:ID_USUARIO, :MODULO, :FORMULARIO, :ACAO, "
                                               ":DETALHES, :NIVEL, :CRITICO)"),
                                [&](db::Query& q) {
                                    q.setInt(QStringLiteral("ID_USUARIO"), AUsuarioID);
                                    q.setString(QStringLiteral("MODULO"), AModulo);
                                    q.setString(QStringLiteral("FORMULARIO"), AFormulario);
                                    q.setString(QStringLiteral("ACAO"), AAcao);
                                    q.setString(QStringLiteral("DETALHES"), ADetalhes);
                                    q.setString(QStringLiteral("NIVEL"), nivel);
                                    // Fixed, as only errors and critical events get here; the
                                    // value keeps the row out of the periodic cleaning.
                                    q.setString(QStringLiteral("CRITICO"), QStringLiteral("SIM"));
                                });
            }, falha);
        }
        const bool imediata =
            ANivel == TNivelLog::nlWarn || ANivel == TNivelLog::nlError || ANivel == TNivelLog::nlCritico;
        adicionarAoBuffer(ArquivoSistema(agora),
                          QStringLiteral("[%1] [%2] User:%3 Modulo:%4 Form:%5 Acao:%6 - %7")
                              .arg(agoraTexto(agora), nivel, QString::number(AUsuarioID), AModulo, AFormulario,
                                   AAcao, ADetalhes),
                          imediata);
    }, falha);
}

// Successful and failed logins both get a row and a line. The difference is the timing of the
// line: a successful one may wait in the buffer.
void TGerenciadorLog::LogarAcesso(int AUsuarioID, const QString& AIP, const QString& ANomeMaquina, bool ASucesso,
                                  const QString& AMotivoFalha)
{
    const auto falha = [&](const QString& mensagem) {
        logarErroCritico(QStringLiteral("ERRO_LOG_ACESSO"),
                         QStringLiteral("User:%1 IP:%2 Erro:%3").arg(QString::number(AUsuarioID), AIP, mensagem));
        logarDebug(QStringLiteral("ERRO ao logar acesso: ") + mensagem);
    };
    protegido([&] {
        const QDateTime agora = TLogComum::Agora();
        protegido([&] {
            executarNoBanco(QStringLiteral("INSERT INTO LOG_ACESSOS (ID_USUARIO, IP_MAQUINA, NOME_MAQUINA, SUCESSO, "
                                           "MOTIVO_FALHA) VALUES (:ID_USUARIO, :IP_MAQUINA, :NOME_MAQUINA, :SUCESSO, "
                                           ":MOTIVO_FALHA)"),
                            [&](db::Query& q) {
                                q.setInt(QStringLiteral("ID_USUARIO"), AUsuarioID);
                                q.setString(QStringLiteral("IP_MAQUINA"), AIP);
                                q.setString(QStringLiteral("NOME_MAQUINA"), ANomeMaquina);
                                q.setString(QStringLiteral("SUCESSO"), simNao(ASucesso));
                                q.setString(QStringLiteral("MOTIVO_FALHA"), AMotivoFalha);
                            });
        }, falha);
        adicionarAoBuffer(ArquivoAcessos(agora),
                          QStringLiteral("[%1] [ACESSO] User:%2 IP:%3 Maquina:%4 Sucesso:%5 Motivo:%6")
                              .arg(agoraTexto(agora), QString::number(AUsuarioID), AIP, ANomeMaquina, simNao(ASucesso),
                                   AMotivoFalha),
                          !ASucesso); // a failed login is a security event: on disk at once

    }, falha);
}

// Only changes to critical tables get a row. The old and new values are stored in that row alone;
// the file line says which record changed but not how. The line is not urgent and waits for the
// next write.
void TGerenciadorLog::LogarOperacao(int AUsuarioID, const QString& ATabela, const QString& AOperacao,
                                    int ARegistroID, const QString& AValoresAntigos, const QString& AValoresNovos)
{
    const auto falha = [&](const QString& mensagem) {
        logarErroCritico(QStringLiteral("ERRO_LOG_OPERACAO"),
                         QStringLiteral("User:%1 Tabela:%2 Op:%3 Erro:%4")
                             .arg(QString::number(AUsuarioID), ATabela, AOperacao, mensagem));
        logarDebug(QStringLiteral("ERRO ao logar operação: ") + mensagem);
    };
    protegido([&] {
        const QDateTime agora = TLogComum::Agora();
        const bool critico = TabelaCritica(ATabela);
        if (critico) {
            protegido([&] {
                executarNoBanco(QStringLiteral("INSERT INTO LOG_OPERACOES (ID_USUARIO, TABELA, OPERACAO, ID_REGISTRO, "
                                               "VALORES_ANTERIORES, VALORES_NOVOS, CRITICO) VALUES (:ID_USUARIO, "
                                               ":TABELA, :OPERACAO, :ID_REGISTRO, :VALORES_ANTERIORES, "
                                               ":VALORES_NOVOS, :CRITICO)"),
                                [&](db::Query& q) {
                                    q.setInt(QStringLiteral("ID_USUARIO"), AUsuarioID);
                                    q.setString(QStringLiteral("TABELA"), ATabela);
                                    q.setString(QStringLiteral("OPERACAO"), AOperacao);
                                    q.setInt(QStringLiteral("ID_REGISTRO"), ARegistroID);
                                    q.setString(QStringLiteral("VALORES_ANTERIORES"), AValoresAntigos);
                                    q.setString(QStringLiteral("VALORES_NOVOS"), AValoresNovos);
                                    q.setString(QStringLiteral("CRITICO"), QStringLiteral("SIM"));
                                });
            }, falha);
        }
        adicionarAoBuffer(ArquivoOperacoes(agora),
                          QStringLiteral("[%1] [OPERACAO] User:%2 Tabela:%3 Op:%4 ID:%5 Critico:%6")
                              .arg(agoraTexto(agora), QString::number(AUsuarioID), ATabela, AOperacao,
                                   QString::number(ARegistroID), simNao(critico)));
    }, falha);
}

// Has no table or file of its own: it shares LOG_SISTEMA and the system file, told apart by the
// module SEGURANCA in the row and the [SEGURANCA] mark in the line. Granted and denied actions are
// both stored as critical, so the prefix of the details is what separates them in the row.
void TGerenciadorLog::LogarSeguranca(int AUsuarioID, const QString& AAcao, const QString& ADetalhes, bool ANegado)
{
    const auto falha = [&](const QString& mensagem) {
        logarErroCritico(QStringLiteral("ERRO_LOG_SEGURANCA"),
                         QStringLiteral("User:%1 Acao:%2 Negado:%3 Erro:%4")
                             .arg(QString::number(AUsuarioID), AAcao, simNao(ANegado), mensagem));
        logarDebug(QStringLiteral("ERRO CRÍTICO ao logar segurança: ") + mensagem);
    };
    protegido([&] {
        const QDateTime agora = TLogComum::Agora();
        protegido([&] {
            executarNoBanco(QStringLiteral("INSERT INTO LOG_SISTEMA (ID_USUARIO, MODULO, FORMULARIO, ACAO, DETALHES, "
                                           "NIVEL, CRITICO) VALUES (:ID_USUARIO, :MODULO, :FORMULARIO, :ACAO, "
                                           ":DETALHES, :NIVEL, :CRITICO)"),
                            [&](db::Query& q) {
                                q.setInt(QStringLiteral("ID_USUARIO"), AUsuarioID);
                                q.setString(QStringLiteral("MODULO"), QStringLiteral("SEGURANCA"));
                                q.setString(QStringLiteral("FORMULARIO"), QStringLiteral("SISTEMA"));
                                q.setString(QStringLiteral("ACAO"), AAcao);
                                q.setString(QStringLiteral("DETALHES"),
                                            (ANegado ? QStringLiteral("[ACESSO NEGADO] ")
                                                     : QStringLiteral("[ACESSO PERMITIDO] "))
                                                + ADetalhes);
                                q.setString(QStringLiteral("NIVEL"), NivelLogTexto(TNivelLog::nlCritico));
                                q.setString(QStringLiteral("CRITICO"), QStringLiteral("SIM"));
                            });
        }, falha);
        adicionarAoBuffer(ArquivoSistema(agora), QStringLiteral("[%1] [SEGURANCA] User:%2 Acao:%3 Negado:%4 - %5")
                                                     .arg(agoraTexto(agora), QString::number(AUsuarioID), AAcao,
                                                          simNao(ANegado), ADetalhes),
                          true);
    }, falha);
}

// Changes the row only and writes no file line. The time is the database's own, not the clock set
// through DefinirRelogio. ALogID is the key of the access row, which LogarAcesso does not return,
// so the caller has to find it.
void TGerenciadorLog::LogarLogout(int ALogID)
{
    protegido([&] {
        executarNoBanco(QStringLiteral("UPDATE LOG_ACESSOS SET DATA_HORA_LOGOUT = CURRENT_TIMESTAMP WHERE ID_LOG = :ID_LOG"),
                        [&](db::Query& q) { q.setInt(QStringLiteral("ID_LOG"), ALogID); });
    }, [&](const QString& mensagem) {
        logarErroCritico(QStringLiteral("ERRO_LOGOUT"),
                         QStringLiteral("LogID:%1 Erro:%2").arg(QString::number(ALogID), mensagem));
    });
}

// Writes on the calling thread and returns when done. A failure is not raised: it is reported and
// the unwritten lines wait for the next write.
void TGerenciadorLog::FlushLogs()
{
    processarBuffer();
}

// Replaces the settings as a whole; to change one field, start from the copy that ObterConfig
// returns.
void TGerenciadorLog::ConfigurarLogs(const TConfigLog& AConfig)
{
    Estado& e = estado();
    std::lock_guard<std::mutex> trava(e.mutexConfig);
    e.config = AConfig;
}

TConfigLog TGerenciadorLog::ObterConfig()
{
    Estado& e = estado();
    std::lock_guard<std::mutex> trava(e.mutexConfig);
    return e.config;
}

// The three deletions share one transaction, so a failure in one undoes none of the logs halfway:
// nothing is committed. Like any database work here, it must run on the connection's thread.
void TGerenciadorLog::ExecutarManutencao()
{
    protegido([&] {
        struct Limpeza
        {
            const char* sql;
            int dias;
        };
        // Ages are in days. Rows marked critical are left out of the cleaning of operations and
        // system events, whatever their age; access rows have no such mark in the condition and go
        // by age alone.
        static const Limpeza limpezas[] = {
            {"DELETE FROM LOG_ACESSOS WHERE DATA_HORA_LOGIN < :DATA_LIMITE", 730},
            {"DELETE FROM LOG_OPERACOES WHERE DATA_HORA < :DATA_LIMITE AND CRITICO = 'NAO'", 730},
            {"DELETE FROM LOG_SISTEMA WHERE DATA_HORA < :DATA_LIMITE AND CRITICO = 'NAO'", 365},
        };
        const QDateTime agora = TLogComum::Agora();
        comTransacaoPropria([&](db::Database& banco, db::Transaction& transacao) {
            db::Query consulta(banco, transacao);
            for (const Limpeza& limpeza : limpezas) {
                consulta.setSql(QString::fromLatin1(limpeza.sql));
                // Set again for each statement, as the limit differs. Run at 10:00 on 31 December
                // 2024, 365 days gives 1 January 2024 at 10:00, and only earlier rows go.
                consulta.setDateTime(QStringLiteral("DATA_LIMITE"), agora.addDays(-limpeza.dias));
                consulta.execute();
            }
        });
    }, [&](const QString& mensagem) {
        logarErroCritico(QStringLiteral("ERRO_MANUTENCAO"), QStringLiteral("Falha na manutenção de logs: %1").arg(mensagem));
        logarDebug(QStringLiteral("ERRO na manutenção de logs: ") + mensagem);
    });
}

bool TGerenciadorLog::TabelaCritica(const QString& ATabela)
{
    // Whole names are compared, ignoring case: "vendas" is critical, "VENDAS_ITENS" is not. Adding
    // a name here makes LogarOperacao store its changes, with old and new values, in the database.
    static const QStringList criticas = {
        QStringLiteral("USUARIOS"), QStringLiteral("PERFIS"),     QStringLiteral("PERFIS_PERMISSOES"),
        QStringLiteral("USUARIOS_PERFIS"), QStringLiteral("FINANCEIRO"), QStringLiteral("VENDAS"),
        QStringLiteral("PRODUTOS")};
    return criticas.contains(ATabela, Qt::CaseInsensitive);
}

// Call it on the thread that will log, since the current thread is recorded as the only one
// allowed to use the connection. The pointer is kept without ownership: pass null before the
// database is destroyed, after which events go to the files alone.
void TGerenciadorLog::DefinirBanco(db::Database* ABanco)
{
    Estado& e = estado();
    std::lock_guard<std::mutex> trava(e.mutexConfig);
    e.banco = ABanco;
    e.threadBanco = std::this_thread::get_id();
}

// The clock belongs to TLogComum, so a replacement changes the times in the lines, the day in the
// file names and the age limit of the cleaning together.
void TGerenciadorLog::DefinirRelogio(std::function<QDateTime()> ARelogio)
{
    TLogComum::DefinirRelogio(std::move(ARelogio));
}

} // namespace tolv::app
