/*
 * Runs a backup or restore service on a worker thread and reduces its outcome to an error text,
 * where empty means success. Both run() methods go through the same helper, store the text and
 * then emit a closing log line. Lines from the service are forwarded unchanged, since they are
 * already stamped.
 */
#include "app/backup/BackupThreads.h"

#include "platform/core/Errors.h"

namespace tolv::app {

namespace {

// An exception leaving QThread::run would end the program, so all are caught here. As empty means
// success, an error without text becomes "Erro desconhecido".
template <typename F>
QString executar(F&& AJob)
{
    try {
        AJob();
        return {};
    } catch (const core::Error& erro) {
        return erro.message().isEmpty() ? QStringLiteral("Erro desconhecido") : erro.message();
    } catch (const std::exception& erro) {
        const QString texto = QString::fromUtf8(erro.what());
        return texto.isEmpty() ? QStringLiteral("Erro desconhecido") : texto;
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

} // namespace

TBackupThread::TBackupThread(const TServicoBackup& AServico, const QString& AArquivoDestino, QObject* parent)
    : QThread(parent), FServico(AServico)
{
    // Overrides any path already set in the service passed in; ArquivoDestino reads this value
    // back.
    FServico.ArquivoBackup = AArquivoDestino;
}

void TBackupThread::run()
{
    FErroMensagem = executar([this] { FServico.Executar([this](const QString& l) { emit OnLog(l); }); });
    if (FErroMensagem.isEmpty())
        emit OnLog(LinhaComHora(QStringLiteral("Backup executado com sucesso")));
    else
        emit OnLog(QStringLiteral("[ERRO] ") + FErroMensagem);
}

TRestoreThread::TRestoreThread(const TServicoRestore& AServico, QObject* parent, TEtapaRestore AEtapa)
    : QThread(parent), FServico(AServico), FEtapa(AEtapa)
{
}

void TRestoreThread::run()
{
    FErroMensagem = executar([this] {
        try {
            const TLogServico log = [this](const QString& l) { emit OnLog(l); };
            switch (FEtapa) {
            case TEtapaRestore::Completo: FServico.Executar(log); break;
            case TEtapaRestore::Preparar: FServico.Preparar(log); break;
            case TEtapaRestore::Concluir: FServico.Concluir(log); break;
            }
        } catch (const ESubstituicaoIncompleta&) {
            // Recorded before the rethrow, because executar keeps only the text and the
            // exception's type would be lost.
            FBancoIncompleto = true;
            throw;
        }
    });
    // Preparar has not replaced the live database, so its closing line must not announce a
    // finished restore.
    if (FErroMensagem.isEmpty())
        emit OnLog(LinhaComHora(FEtapa == TEtapaRestore::Preparar
                                    ? QStringLiteral("Backup lido por completo; conferindo o seu conteúdo")
                                    : QStringLiteral("Restore executado com sucesso")));
    else
        emit OnLog(QStringLiteral("[ERRO] ") + FErroMensagem);
}

} // namespace tolv::app
