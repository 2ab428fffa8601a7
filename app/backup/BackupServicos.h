#pragma once
// The work of the backup and restore jobs, run on the calling thread (the screen runs them on a
// worker thread). Every Firebird call opens a service attachment of its own on the server that the
// parameters name (the embedded engine for a local database), with the parameters' credentials.
//
// Backup options:
//   Compactar       sweeps the database (removes old record versions) before the backup; external
//                   tables are backed up as internal ones (convert)
//   Verificar       validates the database online before the backup; errors found fail the job
//                   and no backup is made (tables in use by other attachments are skipped and named
//                   in the log)
//   ApenasMetadados backs up the metadata only
//   IgnorarLimbo    ignores transactions in limbo
//
// A restore that replaces a local database (embedded engine) restores into a temporary file beside
// it and puts that in the database's place only when the restore has succeeded, so a failed restore
// leaves the database as it was. On a server the engine replaces the file itself.
#include "platform/core/Errors.h"
#include "platform/db/ConnectionParams.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tolv::db {
class Database;
}

namespace tolv::app {

// The engine's failure of a backup or restore job of the file AArquivo, in words: no space on the
// disk, not a backup (or cut short), no permission, the file not opened, an I/O error; otherwise a
// general text that sends to the job's log, where the engine's own text is written.
QString MensagemFalhaServico(const QString& AMotor, const QString& AArquivo);

// Receives the lines of a job's log, already stamped with the time.
using TLogServico = std::function<void(const QString& ALinha)>;

// "[hh:mm:ss] " + text, with the time of day now.
QString LinhaComHora(const QString& ATexto);

struct TOpcoesBackup
{
    bool Compactar = false;
    bool Verificar = false;
    bool ApenasMetadados = false;
    bool IgnorarLimbo = false;
};

class TServicoBackup
{
public:
    db::ConnectionParams Parametros; // database: the database to back up
    QString ArquivoBackup;           // a path on the database's machine
    TOpcoesBackup Opcoes;

    // Raises DatabaseError, or core::Error when the validation finds errors.
    void Executar(const TLogServico& ALog = {}) const;
};

// A replacing restore on a server that failed after it had begun writing over the live database:
// the live database may be incomplete and must not be used as it is; a complete restored copy
// stays in the scratch database (CopiaRestaurada).
class ESubstituicaoIncompleta : public core::Error
{
public:
    ESubstituicaoIncompleta(const QString& ABanco, const QString& ACopia, const QString& ADetalhe);
    const QString& CopiaRestaurada() const { return FCopia; }

private:
    QString FCopia;
};

// Replacing restore: the live database is never the first thing written. A local database is
// restored beside it and swapped in with one rename. On a server, where the files are not ours,
// the backup is first restored into a scratch database beside the live one (ArquivoTemporario);
// only when that succeeded is the live one replaced from the same backup, and the scratch one is
// dropped. A backup that does not restore leaves the live database untouched; a replace that
// fails after the scratch restore succeeded raises ESubstituicaoIncompleta.
class TServicoRestore
{
public:
    db::ConnectionParams Parametros; // the server and credentials; database is not used
    QString ArquivoBackup;
    QString BancoDestino;
    bool Substituir = false; // else the target must not exist

    void Executar(const TLogServico& ALog = {}) const;

    // A replacing restore in two steps, so the backup's content can be read and told before the
    // live database is touched: Preparar restores into the scratch database (ArquivoTemporario), the
    // live one untouched; Concluir puts it in the live one's place; Descartar drops it instead.
    void Preparar(const TLogServico& ALog = {}) const;
    void Concluir(const TLogServico& ALog = {}) const;
    void Descartar(const TLogServico& ALog = {}) const;

    // The scratch database of a replacing restore (local file or server path alike).
    static QString ArquivoTemporario(const QString& ABancoDestino);
};

// Online validation of the database. Tables that other attachments are writing cannot be checked
// meanwhile; they are listed apart and are not errors.
struct TVerificacaoIntegridade
{
    QStringList Erros;        // the report's error lines (without their time); empty: none found
    QStringList TabelasEmUso; // tables left unchecked
};
TVerificacaoIntegridade VerificarIntegridade(const db::ConnectionParams& AParametros);
// Sweep of the database.
void CompactarBanco(const db::ConnectionParams& AParametros);

// Attachments to the database other than the given one (the engine's own system attachments are
// not counted). Seeing other users' attachments needs the administrator or the database's owner.
int ContarOutrasConexoes(db::Database& ABanco);
// The same through a short attachment of its own (not counted).
int ContarOutrasConexoes(const db::ConnectionParams& AParametros);

} // namespace tolv::app
