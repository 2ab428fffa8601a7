#pragma once
// Helpers of the log and message tests: a fixed clock and reading log files back.
#include "app/log/GerenciadorLog.h"
#include "app/log/LogComum.h"
#include "app/log/SistemaMensagens.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <memory>

namespace tolv::test {

// Lines of a file written with CR LF; an absent file gives no lines.
inline QStringList linhasDoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    QString texto = QString::fromUtf8(arquivo.readAll());
    if (texto.endsWith(QLatin1String("\r\n")))
        texto.chop(2);
    return texto.isEmpty() ? QStringList() : texto.split(QStringLiteral("\r\n"));
}

// Log and message state for one test: a settable clock (15/01/2026 10:20:30 to start with), default
// log and message settings, no database, and nothing left in the log buffer afterwards.
class LogAmbiente
{
public:
    LogAmbiente()
    {
        app::TGerenciadorLog::FlushLogs();
        app::TGerenciadorLog::DefinirBanco(nullptr);
        app::TGerenciadorLog::ConfigurarLogs(app::TConfigLog::Padrao());
        app::TSistemaMensagens::DefinirConfig(app::TConfigMensagem{});
        app::TSistemaMensagens::DefinirProvedorNomeUsuario({});
        auto momento = agora;
        app::TLogComum::DefinirRelogio([momento] { return *momento; });
    }
    ~LogAmbiente()
    {
        app::TGerenciadorLog::DefinirBanco(nullptr);
        app::TGerenciadorLog::FlushLogs();
        app::TLogComum::DefinirRelogio({});
        app::TSistemaMensagens::DefinirProvedorNomeUsuario({});
    }
    LogAmbiente(const LogAmbiente&) = delete;
    LogAmbiente& operator=(const LogAmbiente&) = delete;

    std::shared_ptr<QDateTime> agora = std::make_shared<QDateTime>(QDate(2026, 1, 15), QTime(10, 20, 30));
};

// Base fixture: a temporary base folder (destroyed after the log state is flushed) and the log state.
class LogFixture : public TempHomeTest
{
protected:
    void relogio(const QDateTime& momento) { *agora = momento; }
    QString logDiario() const { return app::TLogComum::ArquivoLogDiario(*agora); }

    LogAmbiente ambiente;
    std::shared_ptr<QDateTime> agora = ambiente.agora;
};

} // namespace tolv::test
