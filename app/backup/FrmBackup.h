#pragma once
// "Sistema de Backup e Restore": backs up the program's database into a file of the backups folder
// (<base>/DB/Backups) and restores a backup file, beside the live database ("..._restore.FDB") or
// in its place. The database, its server and the credentials are those of config.ini. Each job
// runs on a worker thread of its own (TBackupThread, TRestoreThread) while the program's
// connection is closed; the connection is opened again when no job is left running.
//
// A restore in place of the live database first restores the backup beside it and reads what it
// holds: another company's backup, or one without data, is refused; otherwise the user is told the
// backup's company and date and what the live books would lose, and only a "Sim" puts it in
// place. It is refused while other attachments use the live database, and the screen does not
// close while a job runs. After it, the documents issued after the backup are kept
// (TDocumentosAposBackup). The options are read from backup.ini when the screen is
// created and written back when it is destroyed.
//
// On a start whose books hold no company (TModo::PrimeiroInicio) the screen offers the restore
// alone, in place of those empty books: nothing of a shop can be lost there, so no user is asked
// for; once the books are replaced the screen closes accepted and the start goes on with them.
#include "app/backup/BackupServicos.h"
#include "app/backup/ConteudoBackup.h"
#include "app/backup/DocumentosAposBackup.h"
#include "app/telas/FrmUniversal.h"
#include "platform/db/ConnectionParams.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace tolv::db {
class Database;
}

namespace tolv::app {

class TBackupThread;
class TRestoreThread;
enum class TEtapaRestore;

class TfrmBackup : public TfrmUniversal
{
    Q_OBJECT

public:
    enum class TModo { Normal, PrimeiroInicio };

    explicit TfrmBackup(QWidget* parent = nullptr, TModo AModo = TModo::Normal);
    // Saves the options; waits for a job that is still running.
    ~TfrmBackup() override;

    // Opens a folder in the desktop's file manager (QDesktopServices::openUrl when none is set;
    // tests put their own in place). nullptr returns to the desktop's.
    using TAbridorPasta = std::function<bool(const QUrl&)>;
    static void DefinirAbridorPasta(TAbridorPasta AAbridor);

    bool BackupEmAndamento() const { return FBackupEmAndamento; }
    bool RestoreEmAndamento() const { return FRestoreEmAndamento; }
    const QString& CaminhoBanco() const { return FCaminhoBanco; }
    const QString& PastaBackupAtual() const { return FPastaBackup; }
    const QString& UltimoArquivoBackup() const { return FUltimoArquivoBackup; }
    const QString& UltimoBancoRestore() const { return FUltimoBancoRestore; }

    void btnAtualizarInfoClick();
    void btnAbrirPastaClick();
    void btnProcurarBackupClick();
    void btnProcurarRestoreClick();
    void lstHistoricoClick();
    void btnExcluirBackupClick();
    void btnLimparLogBackupClick();
    void btnLimparLogRestoreClick();
    void btnExecutarBackupClick();
    void btnExecutarRestoreClick();

    void AdicionarLogBackup(const QString& ATexto);
    void AdicionarLogRestore(const QString& ATexto);
    void AtualizarInformacoes();
    void CarregarHistorico();

    // Refused (with a notice) while a job runs.
    void done(int r) override;
    // A first start's restore over books without any company opens without a user (none exists
    // yet); otherwise the screen's rights are checked as on every screen.
    void setVisible(bool AVisivel) override;
    int exec() override;

    QLabel* lblTitulo;
    QLabel* lblSubtitulo;
    QTabWidget* pgcPrincipal;
    QStatusBar* stbStatus;
    // Backup page
    QLabel* lblValorBanco;
    QLabel* lblValorTamanho;
    QLabel* lblValorUltimoBackup;
    QPushButton* btnAtualizarInfo;
    QListWidget* lstHistorico;
    QPushButton* btnAbrirPasta;
    QPushButton* btnExcluirBackup;
    QLineEdit* edtCaminhoBackup;
    QPushButton* btnProcurarBackup;
    QCheckBox* chkCompactar;
    QCheckBox* chkVerificar;
    QCheckBox* chkBackupMetadata;
    QCheckBox* chkIgnoreLimbo;
    QCheckBox* chkIgnoreChecksums;
    QPlainTextEdit* memoBackupLog;
    QLabel* lblProgressBackup;
    QPushButton* btnExecutarBackup;
    QPushButton* btnLimparLogBackup;
    QProgressBar* progressBackup;
    // Restore page
    QLabel* lblAviso;
    QLineEdit* edtArquivoBackup;
    QPushButton* btnProcurarRestore;
    QCheckBox* chkSubstituir;
    QPlainTextEdit* memoRestoreLog;
    QLabel* lblProgressRestore;
    QPushButton* btnExecutarRestore;
    QPushButton* btnLimparLogRestore;
    QProgressBar* progressRestore;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriarPaginaBackup(QWidget* APagina);
    void CriarPaginaRestore(QWidget* APagina);
    void ConfigurarServicos();
    void CarregarConfiguracoes();
    void SalvarConfiguracoes();
    void HabilitarControlesBackup(bool AHabilitar);
    void HabilitarControlesRestore(bool AHabilitar);
    bool ValidarBackup();
    bool ValidarRestore();
    bool OutrasConexoesImpedemRestore();
    // A first start's restore over books without any company: no user's right is asked.
    bool RestoreSemEmpresa();
    // The backup restored beside the live database, set against it: refused, or asked, and then
    // put in place (the second step of the job); the scratch copy dropped otherwise.
    void ConferirBackupRestaurado();
    void DescartarRestore(const QString& AMotivo);
    // After a restore over the live books: the fiscal documents issued after the backup that the
    // restored books do not hold, kept, logged and shown.
    void AvisarDocumentosAposBackup();
    void IniciarRestore(TEtapaRestore AEtapa);
    void BackupConcluido();
    void RestoreConcluido();
    bool JobEmAndamento() const { return FBackupEmAndamento || FRestoreEmAndamento; }
    bool AvisarJobEmAndamento();
    // The program's connection.
    static bool ConexaoAberta();
    static void FecharConexao();
    // The live books: the program's connection, else a short attachment of its own.
    void ComOsLivros(const std::function<void(db::Database&)>& ATrabalho);
    // Opens it again once no job runs; a failure is logged and shown.
    void ReabrirConexao(void (TfrmBackup::*ALog)(const QString&));

    TModo FModo = TModo::Normal;
    db::ConnectionParams FParametros;
    TBackupThread* FBackupThread = nullptr;
    TRestoreThread* FRestoreThread = nullptr;
    bool FBackupEmAndamento = false;
    bool FRestoreEmAndamento = false;
    QString FCaminhoBanco;
    QString FPastaBackup;
    QString FUltimoArquivoBackup;
    bool FUltimoBackupMetadados = false;
    QString FUltimoBancoRestore;
    TServicoRestore FServicoRestore; // the last restore started
    TConteudoBackup FConteudoRestaurado; // what the backup put in place holds
    QList<TDocumentosAposBackup::TNumeracao> FNumeracaoLivros; // the replaced books' numbering
};

} // namespace tolv::app
