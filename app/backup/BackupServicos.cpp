#include "app/backup/BackupServicos.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <filesystem>
#include <system_error>

namespace tolv::app {

namespace {

// Seconds the validation waits for a table that another attachment is writing.
constexpr int EsperaTabelaEmUso = 2;

std::filesystem::path caminhoSistema(const QString& ACaminho)
{
    return std::filesystem::path(QFile::encodeName(ACaminho).toStdString());
}

// Restores (the restore raises when it did not run to its end). A failed restore into a new local
// file removes what it left there.
void restaurar(const db::ConnectionParams& AParametros, const QString& AArquivo, const QString& ADestino,
               bool ASubstituir)
{
    db::RestoreOptions opcoes;
    opcoes.replace = ASubstituir;
    const bool arquivoNovo = AParametros.isEmbedded() && !ASubstituir && !QFileInfo::exists(ADestino);
    try {
        db::Services::restore(AParametros, AArquivo, ADestino, opcoes);
    } catch (...) {
        if (arquivoNovo)
            QFile::remove(ADestino);
        throw;
    }
}

void logar(const TLogServico& ALog, const QString& ATexto)
{
    if (ALog)
        ALog(LinhaComHora(ATexto));
}

} // namespace

QString LinhaComHora(const QString& ATexto)
{
    return QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ")
           + ATexto;
}

TVerificacaoIntegridade VerificarIntegridade(const db::ConnectionParams& AParametros)
{
    const db::ValidationReport relatorio = db::Services::validate(AParametros, EsperaTabelaEmUso);
    TVerificacaoIntegridade resultado;
    resultado.Erros = relatorio.errors;
    resultado.TabelasEmUso = relatorio.tablesInUse;
    return resultado;
}

void CompactarBanco(const db::ConnectionParams& AParametros)
{
    db::Services::sweep(AParametros);
}

int ContarOutrasConexoes(db::Database& ABanco)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction transacao(ABanco, opcoes);
    transacao.start();
    db::Query q(ABanco, transacao,
                QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS\n"
                               "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION\n"
                               "  AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
    q.open();
    const int outras = q.field(0).asInt();
    q.close();
    transacao.commit();
    return outras;
}

int ContarOutrasConexoes(const db::ConnectionParams& AParametros)
{
    auto banco = db::Database::attach(AParametros);
    const int outras = ContarOutrasConexoes(*banco);
    banco->disconnect();
    return outras;
}

void TServicoBackup::Executar(const TLogServico& ALog) const
{
    if (Opcoes.Verificar) {
        const TVerificacaoIntegridade v = VerificarIntegridade(Parametros);
        if (!v.Erros.isEmpty())
            throw core::Error(QStringLiteral("A verificação de integridade encontrou erros no banco de dados:\r\n")
                              + v.Erros.join(QStringLiteral("\r\n")));
        logar(ALog, QStringLiteral("Integridade verificada: nenhum erro encontrado"));
        if (!v.TabelasEmUso.isEmpty())
            logar(ALog, QStringLiteral("Aviso: tabelas em uso não verificadas: ") + v.TabelasEmUso.join(QStringLiteral(", ")));
    }
    if (Opcoes.Compactar) {
        CompactarBanco(Parametros);
        logar(ALog, QStringLiteral("Compactação (sweep) concluída"));
    }
    db::BackupOptions opcoes;
    opcoes.convert = Opcoes.Compactar;
    opcoes.metadataOnly = Opcoes.ApenasMetadados;
    opcoes.ignoreLimbo = Opcoes.IgnorarLimbo;
    db::Services::backup(Parametros, ArquivoBackup, opcoes);
}

QString TServicoRestore::ArquivoTemporario(const QString& ABancoDestino)
{
    return ABancoDestino + QStringLiteral(".restaurando");
}

void TServicoRestore::Executar(const TLogServico& ALog) const
{
    Q_UNUSED(ALog);
    if (!Substituir || !Parametros.isEmbedded()) {
        restaurar(Parametros, ArquivoBackup, BancoDestino, Substituir);
        return;
    }

    // Local database: restore beside it, then swap the files in one rename.
    const QString temporario = ArquivoTemporario(BancoDestino);
    QFile::remove(temporario); // left by an interrupted restore
    restaurar(Parametros, ArquivoBackup, temporario, false);
    std::error_code erro;
    std::filesystem::rename(caminhoSistema(temporario), caminhoSistema(BancoDestino), erro);
    if (erro) {
        QFile::remove(temporario);
        throw core::FileError(QStringLiteral("Não foi possível substituir o banco de dados %1: %2")
                                  .arg(BancoDestino, QString::fromLocal8Bit(erro.message().c_str())));
    }
}

} // namespace tolv::app
