/*
 * Stamps, formats and appends the daily message log lines. The moment comes from a replaceable
 * clock kept behind a mutex; the Logs folder is made before the finished line goes to the step
 * that opens, writes and flushes the file. Trouble with the folder or the file leaves as
 * FileError, so a caller that must go on has to catch it.
 */
#include "app/log/LogComum.h"

#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <mutex>

namespace tolv::app {

namespace {

struct Relogio
{
    std::mutex mutex;
    std::function<QDateTime()> funcao;
};

Relogio& relogio()
{
    static Relogio instancia;
    return instancia;
}

} // namespace

QDateTime TLogComum::Agora()
{
    Relogio& r = relogio();
    std::function<QDateTime()> funcao;
    {
        // The function is copied under the lock and called after it is released, so a clock that
        // itself calls DefinirRelogio does not deadlock.
        std::lock_guard<std::mutex> trava(r.mutex);
        funcao = r.funcao;
    }
    return funcao ? funcao() : QDateTime::currentDateTime();
}

void TLogComum::DefinirRelogio(std::function<QDateTime()> funcao)
{
    Relogio& r = relogio();
    std::lock_guard<std::mutex> trava(r.mutex);
    r.funcao = std::move(funcao);
}

QString TLogComum::PastaBase()
{
    return core::basePath();
}

QString TLogComum::PastaLogs()
{
    return core::pathUnderBase(QStringLiteral("Logs"));
}

QString TLogComum::FormatarDataHora(const QDateTime& momento)
{
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void TLogComum::AnexarLinha(const QString& caminho, const QString& linha)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw core::FileError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    const QByteArray dados = linha.toUtf8() + "\r\n";
    // The flush brings a failed write out here, where it can still be raised; on closing it would
    // go unnoticed.
    if (arquivo.write(dados) != dados.size() || !arquivo.flush())
        throw core::FileError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
}

QString TLogComum::ArquivoLogDiario(const QDateTime& momento)
{
    return PastaLogs() + QLatin1Char('/') + momento.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_sistema.log");
}

void TLogComum::AnexarLogDiario(const QString& tipoTexto, const QString& mensagem)
{
    // One reading serves file name and stamp, so a line written at midnight cannot carry one day
    // and land in the other's file.
    const QDateTime agora = Agora();
    if (!QDir().mkpath(PastaLogs()))
        throw core::FileError(QStringLiteral("Não foi possível criar a pasta %1").arg(PastaLogs()));
    AnexarLinha(ArquivoLogDiario(agora),
                QStringLiteral("[%1] [%2] %3").arg(FormatarDataHora(agora), tipoTexto, mensagem));
}

void TLogComum::SaidaDepuracao(const QString& texto)
{
    const QByteArray dados = texto.toUtf8() + '\n';
    std::fwrite(dados.constData(), 1, size_t(dados.size()), stderr);
    std::fflush(stderr);
}

} // namespace tolv::app
