#pragma once
// The worker threads of the backup screen: each runs one job (TServicoBackup, TServicoRestore) on a
// copy of its settings, so nothing it uses belongs to the screen. Log lines reach the screen
// through OnLog, delivered on the screen's thread (queued) because it is emitted from the worker;
// at the end the line "[hh:mm:ss] Backup executado com sucesso" (or "Restore ...") or
// "[ERRO] " + the failure. ErroMensagem is read once the thread has finished (QThread::finished).
#include "app/backup/BackupServicos.h"

#include <QThread>

namespace tolv::app {

class TBackupThread : public QThread
{
    Q_OBJECT

public:
    TBackupThread(const TServicoBackup& AServico, const QString& AArquivoDestino, QObject* parent = nullptr);

    const QString& ArquivoDestino() const { return FServico.ArquivoBackup; }
    // Empty unless the job failed.
    const QString& ErroMensagem() const { return FErroMensagem; }

signals:
    void OnLog(const QString& ALinha);

protected:
    void run() override;

private:
    TServicoBackup FServico;
    QString FErroMensagem;
};

// What a restore job runs: the whole restore, or one step of a replacing one (TServicoRestore).
enum class TEtapaRestore { Completo, Preparar, Concluir };

class TRestoreThread : public QThread
{
    Q_OBJECT

public:
    explicit TRestoreThread(const TServicoRestore& AServico, QObject* parent = nullptr,
                            TEtapaRestore AEtapa = TEtapaRestore::Completo);

    TEtapaRestore Etapa() const { return FEtapa; }
    const TServicoRestore& Servico() const { return FServico; }
    const QString& ErroMensagem() const { return FErroMensagem; }
    // The replace on a server failed after it had begun (ESubstituicaoIncompleta): the live
    // database must not be reopened as if nothing happened.
    bool BancoIncompleto() const { return FBancoIncompleto; }

signals:
    void OnLog(const QString& ALinha);

protected:
    void run() override;

private:
    TServicoRestore FServico;
    TEtapaRestore FEtapa;
    QString FErroMensagem;
    bool FBancoIncompleto = false;
};

} // namespace tolv::app
