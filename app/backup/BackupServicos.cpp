/*
 * Runs backup and restore jobs through Firebird's services, words the engine's failures in
 * Portuguese and reports progress to an optional log callback. A backup can first validate and
 * sweep the database, then writes the file and, for a local database, a description beside it. A
 * replacing restore goes through a scratch database whose name is derived from the target, so
 * Preparar, Concluir and Descartar share only that name and must see the same BancoDestino.
 * Preparar has to succeed before Concluir; Descartar is the other way to end.
 */
#include "app/backup/BackupServicos.h"

#include "app/backup/BackupArquivos.h"
#include "app/backup/ConteudoBackup.h"
#include "app/configuracao/InfFile.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <filesystem>
#include <system_error>

namespace tolv::app {

namespace {

// Seconds the validation waits for a table that another attachment is writing.
constexpr int EsperaTabelaEmUso = 2;

// On Unix, encodeName gives the bytes Qt itself uses for file names, so std::filesystem reaches
// the same file as the QFile calls, accents included.
std::filesystem::path caminhoSistema(const QString& ACaminho)
{
    return std::filesystem::path(QFile::encodeName(ACaminho).toStdString());
}

// A restored local database holds every stored secret: the engine writes its files 0660, so the
// program's own database folder (<base>/DB) is the owner's alone before the first byte, and the
// file is set 0600 as soon as the restore ends.
void protegerPastaDoBanco(const QString& ABanco)
{
    const QString pasta = QFileInfo(ABanco).absolutePath();
    // canonicalPath resolves links and dot segments, so two spellings of one folder compare equal.
    // A database restored into some other folder leaves that folder's permissions alone.
    if (QDir(pasta).canonicalPath() == QDir(QFileInfo(TInfFile::ObterCaminhoBancoPadrao()).absolutePath()).canonicalPath())
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void logar(const TLogServico& ALog, const QString& ATexto)
{
    // Calling an empty std::function throws, so a job run without a log skips the line.
    if (ALog)
        ALog(LinhaComHora(ATexto));
}

// An engine failure of a backup or restore job raised again in words (its own text goes to the
// job's log).
[[noreturn]] void relancarEmPortugues(const db::DatabaseError& AErro, const QString& AArquivo, const TLogServico& ALog)
{
    // Logged before the throw, because the exception carries only the translated message.
    // simplified() turns line breaks into spaces, which keeps the engine's text on one log line.
    logar(ALog, QStringLiteral("Detalhe do Firebird: ") + AErro.message().simplified());
    throw core::Error(MensagemFalhaServico(AErro.message(), AArquivo));
}

// Restores (the restore raises when it did not run to its end). A failed restore into a new local
// file removes what it left there.
void restaurar(const db::ConnectionParams& AParametros, const QString& AArquivo, const QString& ADestino,
               bool ASubstituir, const TLogServico& ALog)
{
    db::RestoreOptions opcoes;
    opcoes.replace = ASubstituir;
    // Decided before the restore starts, since afterwards the file may exist either way. It is
    // true only for a local target that was absent, so the cleanup below does not delete a
    // database that was already there.
    const bool arquivoNovo = AParametros.isEmbedded() && !ASubstituir && !QFileInfo::exists(ADestino);
    if (AParametros.isEmbedded())
        protegerPastaDoBanco(ADestino);
    try {
        // The inner block translates engine errors and the outer one cleans up. An exception
        // thrown from the inner handler still lands in the outer catch, so translated errors get
        // the cleanup too.
        try {
            db::Services::restore(AParametros, AArquivo, ADestino, opcoes);
        } catch (const db::DatabaseError& erro) {
            relancarEmPortugues(erro, AArquivo, ALog);
        }
        // Only a warning, because the restore itself is already complete at this point.
        if (AParametros.isEmbedded()
            && !QFile::setPermissions(ADestino, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            logar(ALog, QStringLiteral("Aviso: não foi possível deixar o banco restaurado %1 legível só pelo seu dono.")
                            .arg(ADestino));
    } catch (...) {
        if (arquivoNovo)
            QFile::remove(ADestino);
        throw;
    }
}

} // namespace

// Looks for known fragments in the engine's text, ignoring case, and the first group that matches
// wins, so the order of the tests matters. A text with both "I/O error" and "No space left on
// device" gives the disk space message, because that group is tested before the general I/O one.
QString MensagemFalhaServico(const QString& AMotor, const QString& AArquivo)
{
    const auto tem = [&](std::initializer_list<const char*> trechos) {
        for (const char* t : trechos)
            if (AMotor.contains(QLatin1String(t), Qt::CaseInsensitive))
                return true;
        return false;
    };
    if (tem({"free disk space exhausted", "no space left", "disk full", "file too large", "quota"}))
        return QStringLiteral("Não há espaço livre no disco para gravar o arquivo %1. Libere espaço ou escolha outra pasta.")
            .arg(AArquivo);
    if (tem({"expected backup description record", "not a valid backup", "unexpected end of file", "backup file is corrupt",
             "bad attribute", "wrong backup", "unsupported backup", "expected data attribute", "bad backup"}))
        return QStringLiteral("O arquivo %1 não é um backup do banco de dados do sistema, ou está incompleto ou danificado.")
            .arg(AArquivo);
    if (tem({"permission denied", "read-only file system", "access is denied"}))
        return QStringLiteral("Sem permissão para gravar ou ler o arquivo %1. Verifique a pasta escolhida.").arg(AArquivo);
    if (tem({"cannot open backup file", "could not open", "cannot open", "no such file"}))
        return QStringLiteral("Não foi possível abrir o arquivo %1. Verifique se ele e a sua pasta existem.").arg(AArquivo);
    if (tem({"already exists"}))
        return QStringLiteral("O banco de dados de destino já existe e não foi substituído.");
    if (tem({"i/o error", "error while writing", "error while reading", "write error", "read error"}))
        return QStringLiteral("Erro de leitura ou gravação no arquivo %1.").arg(AArquivo);
    // Words this general are tried last, so a text that also names a file or disk problem is
    // reported as that problem.
    if (tem({"login", "password", "not defined", "user name"}))
        return QStringLiteral("O servidor do banco de dados recusou o usuário ou a senha configurados.");
    return QStringLiteral("O servidor do banco de dados não concluiu a operação com o arquivo %1 (o detalhe está no log "
                          "de operações).")
        .arg(AArquivo);
}

QString LinhaComHora(const QString& ATexto)
{
    return QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ")
           + ATexto;
}

// Errors found in the database come back as data, not as an exception, and the caller decides what
// they mean: TServicoBackup::Executar fails on Erros but only logs TabelasEmUso.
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
    // CURRENT_CONNECTION leaves out the attachment that runs the query, and COALESCE makes a null
    // system flag count as an ordinary attachment. With this attachment, one system attachment and
    // two users listed, the result is 2.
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

// Validation comes first so that errors stop the job before the sweep changes anything, and the
// description comes last because it records the finished file's size. Engine errors from
// validation and sweep pass through unchanged; only those of the backup call are translated.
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
    // What the backup will hold, written beside it once it is made.
    TConteudoBackup conteudo;
    if (Parametros.isEmbedded()) {
        try {
            auto banco = db::Database::attach(Parametros);
            // Assigned only once the whole read has succeeded; if Ler throws, conteudo keeps its
            // initial values and the backup still goes on.
            conteudo = TConteudoBackup::Ler(*banco);
            banco->disconnect();
        } catch (const std::exception& erro) {
            logar(ALog, QStringLiteral("Aviso: o conteúdo do banco não pôde ser lido: ") + core::messageOf(erro));
        }
    }
    db::BackupOptions opcoes;
    opcoes.convert = Opcoes.Compactar;
    opcoes.metadataOnly = Opcoes.ApenasMetadados;
    opcoes.ignoreLimbo = Opcoes.IgnorarLimbo;
    try {
        db::Services::backup(Parametros, ArquivoBackup, opcoes);
    } catch (const db::DatabaseError& erro) {
        relancarEmPortugues(erro, ArquivoBackup, ALog);
    }
    // A backup holds every stored secret: readable by its owner only. (On a server the file is
    // the server's, on its machine.)
    if (!Parametros.isEmbedded())
        return;
    QFile::setPermissions(ArquivoBackup, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TDescricaoBackup descricao;
    descricao.Tamanho = QFileInfo(ArquivoBackup).size();
    descricao.ApenasMetadados = Opcoes.ApenasMetadados;
    descricao.Empresa = conteudo.DescricaoEmpresa();
    descricao.UltimoMovimento = conteudo.DescricaoData();
    // The backup file is already complete here, so a description that cannot be written does not
    // fail the job.
    if (!descricao.Gravar(ArquivoBackup))
        logar(ALog, QStringLiteral("Aviso: a descrição do backup não pôde ser gravada em ")
                        + TDescricaoBackup::Arquivo(ArquivoBackup));
}

QString TServicoRestore::ArquivoTemporario(const QString& ABancoDestino)
{
    // A suffix, not another folder, so the rename in Concluir stays within one directory. For
    // /dados/loja.fdb the scratch is /dados/loja.fdb.restaurando.
    return ABancoDestino + QStringLiteral(".restaurando");
}

// The three-value arg() fills its places in one pass, so a percent sign followed by a digit inside
// a path or detail is not taken for a place. FCopia keeps the path apart from the text, for
// callers that need it.
ESubstituicaoIncompleta::ESubstituicaoIncompleta(const QString& ABanco, const QString& ACopia, const QString& ADetalhe)
    : core::Error(QStringLiteral("A substituição do banco de dados %1 falhou depois de iniciada: o banco pode estar "
                                 "incompleto e não foi reaberto. Uma cópia restaurada completa está em %2. "
                                 "Detalhes: %3")
                      .arg(ABanco, ACopia, ADetalhe)),
      FCopia(ACopia)
{
}

void TServicoRestore::Executar(const TLogServico& ALog) const
{
    // With replace off the target is not meant to exist, so there is no live database to protect
    // and the restore writes straight to it.
    if (!Substituir) {
        restaurar(Parametros, ArquivoBackup, BancoDestino, false, ALog);
        return;
    }
    Preparar(ALog);
    Concluir(ALog);
}

void TServicoRestore::Preparar(const TLogServico& ALog) const
{
    // First the scratch database: a backup that does not restore stops here, the live one untouched.
    const QString rascunho = ArquivoTemporario(BancoDestino);
    if (Parametros.isEmbedded()) {
        // Must come before restaurar: with the leftover gone the scratch counts as a new file
        // there, and a failed restore removes it again.
        QFile::remove(rascunho); // left by an interrupted restore
        restaurar(Parametros, ArquivoBackup, rascunho, false, ALog);
        return;
    }
    logar(ALog, QStringLiteral("Restaurando em banco temporário: ") + rascunho);
    // Replace is on because the leftover is on the server's side, where QFile does not reach.
    // restaurar cleans up local files only, so what a failed run leaves here waits for the next
    // run to replace it.
    restaurar(Parametros, ArquivoBackup, rascunho, true, ALog); // replaces what an interrupted run left
    logar(ALog, QStringLiteral("Backup restaurado por completo"));
}

void TServicoRestore::Concluir(const TLogServico& ALog) const
{
    const QString rascunho = ArquivoTemporario(BancoDestino);
    if (Parametros.isEmbedded()) {
        // Local database: the scratch file swapped in with one rename.
        std::error_code erro;
        // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do,
        // and the error_code overload reports a system failure without throwing. The permissions
        // restaurar set on the scratch file move with it.
        std::filesystem::rename(caminhoSistema(rascunho), caminhoSistema(BancoDestino), erro);
        if (erro) {
            // The scratch copy is given up here, so after this failure Preparar must run again
            // before another Concluir.
            QFile::remove(rascunho);
            throw core::FileError(QStringLiteral("Não foi possível substituir o banco de dados %1: %2")
                                      .arg(BancoDestino, QString::fromLocal8Bit(erro.message().c_str())));
        }
        return;
    }
    // On a server the files are not ours: the live database is replaced from the same backup.
    logar(ALog, QStringLiteral("Substituindo o banco de dados"));
    try {
        restaurar(Parametros, ArquivoBackup, BancoDestino, true, ALog);
    } catch (const std::exception& erro) {
        // Any standard exception from the replace counts as an incomplete one, since nothing here
        // tells how far the engine got. Descartar is not reached, which is what keeps the scratch
        // copy for recovery.
        throw ESubstituicaoIncompleta(BancoDestino, rascunho, core::messageOf(erro));
    }
    Descartar(ALog);
}

void TServicoRestore::Descartar(const TLogServico& ALog) const
{
    const QString rascunho = ArquivoTemporario(BancoDestino);
    if (Parametros.isEmbedded()) {
        QFile::remove(rascunho);
        return;
    }
    // Failures are only logged: Concluir calls this after the live database has been replaced, and
    // a leftover scratch must not make a finished restore look failed.
    try {
        db::ConnectionParams p = Parametros;
        // Changed in a copy, so Parametros stays as given. The engine drops the database it is
        // attached to, hence the attachment to the scratch itself.
        p.database = rascunho;
        db::Database::attach(p)->dropDatabase();
    } catch (const std::exception& erro) {
        logar(ALog, QStringLiteral("Aviso: o banco temporário %1 não foi removido: %2")
                        .arg(rascunho, core::messageOf(erro)));
    }
}

} // namespace tolv::app
