#pragma once
// Files of the backup screen: the backups folder (<base>/DB/Backups), the names of new backup files,
// the restore target beside the live database, the size texts and the history of backups.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tolv::app {

// <base>/DB/Backups (not created here).
QString PastaBackup();

// "Backup_yyyymmdd_hhnnss.fbk" for the moment given.
QString NomeArquivoBackup(const QDateTime& AMomento);

// The database path with "_restore" before its extension ("/db/TOLV.FDB" -> "/db/TOLV_restore.FDB");
// a name without extension gets "_restore" at the end. '/' and '\' both separate folders (a server
// path may be a Windows one).
QString CaminhoBancoRestore(const QString& ACaminhoBanco);

// "0.00 GB", "0.00 MB", "0.00 KB" (binary units, decimal comma) or "0 bytes".
QString FormatarTamanho(qint64 ABytes);

// What the program writes beside each backup it makes ("<backup>.ini", section [Backup]): the
// file's size when it was written, whether it holds the structure alone (ApenasMetadados), the
// company and its last movement.
struct TDescricaoBackup
{
    qint64 Tamanho = -1;
    bool ApenasMetadados = false;
    QString Empresa;
    QString UltimoMovimento;

    static QString Arquivo(const QString& ABackup);
    // Nothing when the backup has no description beside it.
    static std::optional<TDescricaoBackup> Ler(const QString& ABackup);
    // Written readable by its owner only; false when it could not be written.
    bool Gravar(const QString& ABackup) const;
};

// Whether a file can be a backup of the engine: it begins as every backup the engine writes
// does, and, when the program described it, it still has the size it was written with (a copy cut
// short is not a backup).
bool PareceBackup(const QString& AArquivo);

// One line of the history list: "dd/mm/yyyy hh:nn - <file name> (<size>)", followed by
// " - APENAS METADADOS, SEM DADOS" for a backup of the structure alone.
struct TEntradaHistorico
{
    QString Texto;
    QString Arquivo;      // the file name, without folder
    QDateTime Modificado; // last write
    qint64 Tamanho = 0;
    bool ApenasMetadados = false;
};

// Every "*.fbk" file of the folder that PareceBackup, newest first (ties by name). A missing folder
// gives none.
QList<TEntradaHistorico> CarregarHistorico(const QString& APasta);

// The file name inside a history line: what lies between " - " after the time and the size in
// parentheses at its end. Empty when the line is not of that form.
QString ArquivoDaEntradaHistorico(const QString& AEntrada);

// The last write of the newest backup of the folder (CarregarHistorico); an invalid date-time when
// there is none.
QDateTime ObterDataUltimoBackup(const QString& APasta);

// The texts of the information panel.
struct TInformacoesBanco
{
    QString Banco;        // the database path
    QString Tamanho;      // FormatarTamanho of the file (0 when it is not a file of this machine)
    QString UltimoBackup; // "dd/mm/yyyy hh:nn:ss" or "Nenhum backup encontrado"
};

TInformacoesBanco ObterInformacoesBanco(const QString& ACaminhoBanco, const QString& APastaBackup);

} // namespace tolv::app
