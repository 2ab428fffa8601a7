/*
 * Validates, sweeps, backs up and restores a Firebird database. Validation and sweep run through
 * AcaoServico, which attaches to the service manager, starts one action and reads its text report
 * until the server has no more to send, while backup and restore go through db::Services.
 * TServicoBackup::Executar takes its optional steps in a fixed order, validation, sweep, backup,
 * and an exception in one stops those after it. TServicoRestore::Executar restores straight to the
 * destination or, when it replaces an embedded database, restores to a file beside it and renames
 * that over the old one.
 */
#include "app/BackupServicos.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FbInternal.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <filesystem>
#include <system_error>
#include <vector>

namespace tolv::app {

namespace {

using db::fb::Status;

// A service manager attachment for one action (validation or sweep): start, then read its report.
class AcaoServico
{
public:
    // An empty user or password is left out of the attach block instead of being sent as an empty
    // string. When the attachment fails the constructor throws, and the destructor of an
    // unfinished object does not run.
    explicit AcaoServico(const db::ConnectionParams& AParametros)
    {
        Status st;
        Firebird::IXpbBuilder* spb =
            db::fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
        st.check();
        // Disposes of the builder on each way out, including the exceptions that check() throws
        // below. The buffer passed to attachServiceManager belongs to the builder, so the builder
        // must outlive that call.
        struct Descarte { Firebird::IXpbBuilder* b; ~Descarte() { b->dispose(); } } descarte{spb};
        if (!AParametros.user.isEmpty())
            spb->insertString(&st, isc_spb_user_name, db::fb::utf8(AParametros.user).constData());
        if (!AParametros.password.isEmpty())
            spb->insertString(&st, isc_spb_password, db::fb::utf8(AParametros.password).constData());
        st.check();
        const QByteArray nome = db::fb::utf8(AParametros.serviceManagerString());
        FServico = db::fb::provider()->attachServiceManager(&st, nome.constData(), spb->getBufferLength(&st),
                                                            spb->getBuffer(&st));
        if (st.failed()) {
            FServico = nullptr;
            st.check();
        }
    }

    ~AcaoServico()
    {
        if (!FServico)
            return;
        Status st;
        FServico->detach(&st);
        // A successful detach also gives up the interface; after a failed one the reference is
        // still held and has to be released here. The error is dropped because a destructor must
        // not throw.
        if (st.failed())
            FServico->release();
    }

    // A copy would share FServico, and both destructors would detach it.
    AcaoServico(const AcaoServico&) = delete;
    AcaoServico& operator=(const AcaoServico&) = delete;

    // Starts the action built by `montar` on a start buffer and returns the report's lines.
    template <typename F>
    QStringList Executar(F&& montar)
    {
        // Returns when the action has ended, because LerRelatorio reads the output to its end. The
        // callable puts the action tag in first and its arguments after it, as both callers do.
        Status st;
        Firebird::IXpbBuilder* spb =
            db::fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::SPB_START, nullptr, 0);
        st.check();
        struct Descarte { Firebird::IXpbBuilder* b; ~Descarte() { b->dispose(); } } descarte{spb};
        montar(spb, st);
        st.check();
        const unsigned tamanho = spb->getBufferLength(&st);
        const unsigned char* buffer = spb->getBuffer(&st);
        st.check();
        // The server goes on working after start() returns, so errors found by the action itself
        // show up in the report or in later queries, not here.
        FServico->start(&st, tamanho, buffer);
        st.check();
        return LerRelatorio();
    }

private:
    // Each answer is a run of items: a tag byte and, for a line, a two-byte length and the text,
    // closed by isc_info_end. The outer loop asks again until an answer brings neither text, nor a
    // cut line, nor a sign that output is still to come.
    QStringList LerRelatorio()
    {
        const unsigned char itens[] = {isc_info_svc_line};
        std::vector<unsigned char> buffer(32 * 1024);
        QStringList linhas;
        QByteArray parcial; // a line cut by a full buffer
        for (;;) {
            Status st;
            FServico->query(&st, 0, nullptr, sizeof itens, itens, unsigned(buffer.size()), buffer.data());
            st.check();
            const unsigned char* p = buffer.data();
            const unsigned char* fim = p + buffer.size();
            // continua means that text arrived or that the server has none ready yet; truncado
            // means that the line goes on in the next answer. Either one keeps the outer loop
            // running.
            bool continua = false;
            bool truncado = false;
            while (p < fim && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    if (p + 2 > fim)
                        break;
                    // Low byte first: the bytes 44 and 1 give 44 + 256 = 300. The checks around it
                    // keep a damaged length from reading past the buffer.
                    const unsigned n = unsigned(p[0]) | (unsigned(p[1]) << 8);
                    p += 2;
                    if (p + n > fim)
                        break;
                    // An empty line leaves continua false, and that is how the end of the output
                    // is recognised.
                    if (n > 0) {
                        continua = true;
                        parcial.append(reinterpret_cast<const char*>(p), qsizetype(n));
                    }
                    p += n;
                } else if (item == isc_info_truncated) {
                    truncado = true;
                } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
                    // A slow action has merely nothing to say yet; without this the report would
                    // be taken as finished too early.
                    continua = true;
                } else {
                    // The length of an unknown item is unknown too, so the rest of this answer
                    // cannot be read.
                    break;
                }
            }
            // The bytes are decoded once the line is whole, since a cut may fall inside a
            // multi-byte UTF-8 character. Trimming also removes the line ends that would upset the
            // anchored patterns of VerificarIntegridade.
            if (!parcial.isEmpty() && !truncado) {
                linhas << QString::fromUtf8(parcial).trimmed();
                parcial.clear();
            }
            if (!continua && !truncado)
                break;
        }
        if (!parcial.isEmpty())
            linhas << QString::fromUtf8(parcial).trimmed();
        return linhas;
    }

    Firebird::IService* FServico = nullptr;
};

// "09:30:26.62 Error: Data page 186 ..." -> "Error: Data page 186 ..."
QString semHora(const QString& ALinha)
{
    static const QRegularExpression hora(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}(\\.\\d+)?\\s+"));
    // remove() changes the string it is called on, hence the copy.
    return QString(ALinha).remove(hora);
}

bool linhaDeErro(const QString& ALinha)
{
    // Matches a single finding ("Error: ...") as well as a closing count, "1 ERROR found" or "2
    // ERRORS found".
    static const QRegularExpression erro(QStringLiteral("\\bError:|\\b\\d+ ERRORS? found\\b"));
    return erro.match(ALinha).hasMatch();
}

// Seconds the validation waits for a table that another attachment is writing.
constexpr int EsperaTabelaEmUso = 2;

// Uses the same name encoding as QFile, so that the rename and the QFile calls on the same path
// reach the same file, accented letters included.
std::filesystem::path caminhoSistema(const QString& ACaminho)
{
    return std::filesystem::path(QFile::encodeName(ACaminho).toStdString());
}

// Restores and makes sure the restore ran to its end: on a backup file that ends too early the
// engine asks for the next volume and gives up without reporting an error, leaving a partial
// database. A failed restore into a new local file removes what it left there.
void restaurar(const db::ConnectionParams& AParametros, const QString& AArquivo, const QString& ADestino,
               bool ASubstituir)
{
    db::RestoreOptions opcoes;
    opcoes.replace = ASubstituir;
    // Required by the check below: the closing message is part of the verbose output, and without
    // it a good restore would be reported as incomplete.
    opcoes.verbose = true;
    bool concluido = false;
    const auto acompanhar = [&](const QString& linha) {
        if (linha.contains(QStringLiteral("finishing, closing, and going home")))
            concluido = true;
    };
    // Must be worked out before the restore, which creates the file itself. For a server the path
    // belongs to another machine, and with ASubstituir the file may be the user's existing
    // database, so neither is deleted on failure.
    const bool arquivoNovo = AParametros.isEmbedded() && !ASubstituir && !QFileInfo::exists(ADestino);
    try {
        db::Services::restore(AParametros, AArquivo, ADestino, opcoes, acompanhar);
        // Thrown inside the try so that an incomplete restore gets the same clean-up as a failed
        // one.
        if (!concluido)
            throw core::Error(
                QStringLiteral("O restore não foi concluído: o arquivo de backup %1 está incompleto ou danificado.")
                    .arg(AArquivo));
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

// Busy tables go to TabelasEmUso and findings to Erros. For example, "Relation 128 (CLIENTES)"
// sets atual, "Acquire relation lock failed" lists CLIENTES as in use, and the closing "Relation
// 128 (CLIENTES) : 1 ERROR found" is then left out, so Erros stays empty.
TVerificacaoIntegridade VerificarIntegridade(const db::ConnectionParams& AParametros)
{
    AcaoServico servico(AParametros);
    const QStringList relatorio = servico.Executar([&](Firebird::IXpbBuilder* spb, Status& st) {
        spb->insertTag(&st, isc_action_svc_validate);
        spb->insertString(&st, isc_spb_dbname, db::fb::utf8(AParametros.database).constData());
        spb->insertInt(&st, isc_spb_val_lock_timeout, EsperaTabelaEmUso);
    });

    // The report names each table ("Relation 128 (CLIENTES)") before its findings and closes it
    // with "Relation 128 (CLIENTES) : 2 ERRORS found" when it found any. A table that another
    // attachment is writing cannot be locked for reading ("Acquire relation lock failed"): it is not
    // checked, and the report counts that as its one error.
    static const QRegularExpression tabela(QStringLiteral("^Relation \\d+ \\((.*)\\)$"));
    // A closing line does not match the header pattern, which must end at the parenthesis. The
    // captured name is compared with TabelasEmUso, so both patterns have to capture it alike.
    static const QRegularExpression total(QStringLiteral("^Relation \\d+ \\((.*)\\) : \\d+ ERRORS? found$"));
    TVerificacaoIntegridade resultado;
    QString atual;
    for (const QString& bruta : relatorio) {
        const QString linha = semHora(bruta);
        if (const auto m = tabela.match(linha); m.hasMatch()) {
            atual = m.captured(1).trimmed();
        } else if (linha.startsWith(QStringLiteral("Acquire relation lock failed"))) {
            // The lock message is taken to concern the table of the last header, which is why
            // atual is kept between lines.
            if (!atual.isEmpty() && !resultado.TabelasEmUso.contains(atual))
                resultado.TabelasEmUso << atual;
        } else if (const auto t = total.match(linha); t.hasMatch()) {
            // This branch must come before linhaDeErro, which also matches a closing count and
            // would report a table that was merely in use as damaged.
            if (!resultado.TabelasEmUso.contains(t.captured(1).trimmed()))
                resultado.Erros << linha;
        } else if (linhaDeErro(linha)) {
            resultado.Erros << linha;
        }
    }
    return resultado;
}

// A sweep clears out old record versions so that their space can be used again; it does not make
// the file smaller. The report is ignored, but reading it makes this call wait for the end of the
// sweep.
void CompactarBanco(const db::ConnectionParams& AParametros)
{
    AcaoServico servico(AParametros);
    servico.Executar([&](Firebird::IXpbBuilder* spb, Status& st) {
        spb->insertTag(&st, isc_action_svc_repair);
        spb->insertString(&st, isc_spb_dbname, db::fb::utf8(AParametros.database).constData());
        spb->insertInt(&st, isc_spb_options, isc_spb_rpr_sweep_db);
    });
}

int ContarOutrasConexoes(db::Database& ABanco)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    // The monitoring tables keep one snapshot for a whole transaction, so a transaction of its own
    // gives a current count.
    db::Transaction transacao(ABanco, opcoes);
    transacao.start();
    // Leaves out this connection and the engine's own attachments, which carry a system flag; a
    // NULL flag counts as an ordinary connection.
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

// The connection opened here is the current one and is not counted, but any other connection this
// program holds to the database is.
int ContarOutrasConexoes(const db::ConnectionParams& AParametros)
{
    auto banco = db::Database::attach(AParametros);
    const int outras = ContarOutrasConexoes(*banco);
    banco->disconnect();
    return outras;
}

void TServicoBackup::Executar(const TLogServico& ALog) const
{
    // Validation comes first so that a database with errors is neither swept nor backed up. Tables
    // in use do not stop the backup; they are logged as a warning.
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
    // Compactar acts twice: it runs the sweep above and sets this backup option.
    opcoes.convert = Opcoes.Compactar;
    opcoes.metadataOnly = Opcoes.ApenasMetadados;
    opcoes.ignoreLimbo = Opcoes.IgnorarLimbo;
    db::Services::backup(Parametros, ArquivoBackup, opcoes);
}

QString TServicoRestore::ArquivoTemporario(const QString& ABancoDestino)
{
    // The suffix keeps the file in the folder of the database, hence on the same file system,
    // where a rename needs no copying: "/db/TOLV.FDB" becomes "/db/TOLV.FDB.restaurando".
    return ABancoDestino + QStringLiteral(".restaurando");
}

void TServicoRestore::Executar(const TLogServico& ALog) const
{
    Q_UNUSED(ALog);
    // Without a replacement there is nothing to swap, and the files of a server cannot be renamed
    // from here.
    if (!Substituir || !Parametros.isEmbedded()) {
        restaurar(Parametros, ArquivoBackup, BancoDestino, Substituir);
        return;
    }

    // Local database: restore beside it, then swap the files in one rename.
    const QString temporario = ArquivoTemporario(BancoDestino);
    QFile::remove(temporario); // left by an interrupted restore
    // Passing false together with the removal above makes restaurar treat the file as new and
    // delete it on failure. The current database stays untouched until the rename.
    restaurar(Parametros, ArquivoBackup, temporario, false);
    std::error_code erro;
    // The overload with an error code does not throw on a failed rename, so the temporary file can
    // be removed before the error is raised.
    std::filesystem::rename(caminhoSistema(temporario), caminhoSistema(BancoDestino), erro);
    if (erro) {
        QFile::remove(temporario);
        throw core::FileError(QStringLiteral("Não foi possível substituir o banco de dados %1: %2")
                                  .arg(BancoDestino, QString::fromLocal8Bit(erro.message().c_str())));
    }
}

} // namespace tolv::app
