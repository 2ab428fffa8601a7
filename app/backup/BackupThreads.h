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

class TRestoreThread : public QThread
{
    Q_OBJECT

public:
    explicit TRestoreThread(const TServicoRestore& AServico, QObject* parent = nullptr);

    const TServicoRestore& Servico() const { return FServico; }
    const QString& ErroMensagem() const { return FErroMensagem; }

signals:
    void OnLog(const QString& ALinha);

protected:
    void run() override;

private:
    TServicoRestore FServico;
    QString FErroMensagem;
};

} // namespace tolv::app
