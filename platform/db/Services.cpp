/*
 * Drives Firebird's services manager: an operation attaches, builds a parameter block that opens
 * with its action tag, starts the action and reads the output until it ends. ServiceAttachment
 * owns the connection for the length of one call, so an exception closes it too. Output lines
 * reach a callback, and each operation uses them in its own way: backup forwards them, restore
 * also looks for the closing line, validate collects them for readValidationReport, and sweep
 * drops them.
 */
#include "platform/db/Services.h"

#include "platform/core/Errors.h"
#include "platform/db/FbInternal.h"

#include <QRegularExpression>

#include <vector>

namespace tolv::db {

using fb::Status;

namespace {

// Owns one attachment to the services manager, from the constructor to the destructor.
class ServiceAttachment
{
public:
    explicit ServiceAttachment(const ConnectionParams& params)
    {
        fb::Xpb spb(Firebird::IXpbBuilder::SPB_ATTACH);
        Status st;
        // An empty user or password is left out of the block rather than sent as an empty string.
        if (!params.user.isEmpty())
            spb->insertString(&st, isc_spb_user_name, fb::utf8(params.user).constData());
        if (!params.password.isEmpty())
            spb->insertString(&st, isc_spb_password, fb::utf8(params.password).constData());
        st.check();
        const QByteArray name = fb::utf8(params.serviceManagerString());
        service_ = fb::provider()->attachServiceManager(&st, name.constData(), spb->getBufferLength(&st),
                                                        spb->getBuffer(&st));
        if (st.failed()) {
            service_ = nullptr;
            st.check();
        }
    }

    // A successful detach also releases the interface; after a failed one the reference is still
    // held and must be released here. The status is tested but not raised, because a destructor
    // must not throw during unwinding.
    ~ServiceAttachment()
    {
        if (!service_)
            return;
        Status st;
        service_->detach(&st);
        if (st.failed())
            service_->release();
    }

    // A copy would detach the same service a second time.
    ServiceAttachment(const ServiceAttachment&) = delete;
    ServiceAttachment& operator=(const ServiceAttachment&) = delete;

    // Starts the action built in spb and reads its output to the end.
    void run(Firebird::IXpbBuilder* spb, const ServiceLog& log)
    {
        // Starting only launches the action on the server. Reading its output to the end is what
        // makes this call wait for the action and learn of errors raised while it runs.
        start(spb);
        drain(log);
    }

private:
    void start(Firebird::IXpbBuilder* spb)
    {
        Status st;
        const unsigned length = spb->getBufferLength(&st);
        const unsigned char* buffer = spb->getBuffer(&st);
        st.check();
        service_->start(&st, length, buffer);
        st.check();
    }

    // Reads the service's output line by line until it ends; raises the service's error, if any.
    void drain(const ServiceLog& log)
    {
        // Asks for one line of output per query.
        const unsigned char items[] = {isc_info_svc_line};
        std::vector<unsigned char> buffer(32 * 1024); // lengths in the answer are 16 bits
        QByteArray pending; // a line cut by a full buffer
        for (;;) {
            Status st;
            service_->query(&st, 0, nullptr, sizeof items, items, unsigned(buffer.size()), buffer.data());
            st.check();
            const unsigned char* p = buffer.data();
            const unsigned char* end = p + buffer.size();
            bool gotLine = false;
            bool truncated = false;
            while (p < end && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    if (p + 2 > end)
                        break;
                    // The length is little-endian: bytes 0x2C 0x01 give 44 + 256 = 300. It is
                    // checked against the buffer's end before any text is read.
                    const unsigned len = unsigned(p[0]) | (unsigned(p[1]) << 8);
                    p += 2;
                    if (p + len > end)
                        break;
                    // A line of length zero leaves gotLine false. With nothing truncated, that is
                    // how the end of the output is recognised and the outer loop stops.
                    if (len > 0) {
                        gotLine = true;
                        pending.append(reinterpret_cast<const char*>(p), qsizetype(len));
                    }
                    p += len;
                } else if (item == isc_info_truncated) {
                    truncated = true;
                } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
                    gotLine = true; // nothing yet; ask again
                } else {
                    break;
                }
            }
            // A truncated answer keeps its bytes in pending, and the next query's bytes are
            // appended to them. Decoding waits until the line is whole, so a UTF-8 character split
            // between two answers survives. Without a callback the text is discarded, but reading
            // goes on.
            if (!pending.isEmpty() && !truncated) {
                if (log)
                    log(QString::fromUtf8(pending).trimmed());
                pending.clear();
            }
            if (!gotLine && !truncated)
                break;
        }
        if (!pending.isEmpty() && log)
            log(QString::fromUtf8(pending).trimmed());
    }

    // Stays null when attaching failed.
    Firebird::IService* service_ = nullptr;
};

// The line a restore writes once it has run to its end.
const QLatin1String RestoreClosingLine("finishing, closing, and going home");

// "09:30:26.62 Error: Data page 186 ..." -> "Error: Data page 186 ..."
QString withoutTime(const QString& line)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}(\\.\\d+)?\\s+"));
    return QString(line).remove(stamp);
}

bool isErrorLine(const QString& line)
{
    // Matches both a single finding ("Error: ...") and a count ("1 ERROR found", "2 ERRORS
    // found"). The match is case-sensitive.
    static const QRegularExpression error(QStringLiteral("\\bError:|\\b\\d+ ERRORS? found\\b"));
    return error.match(line).hasMatch();
}

// The validation report names each table ("Relation 128 (CLIENTES)") before its findings and closes
// it with "Relation 128 (CLIENTES) : 2 ERRORS found" when it found any. A table that another
// attachment is writing cannot be locked for reading ("Acquire relation lock failed"): it is not
// checked, and the report counts that as its one error.
ValidationReport readValidationReport(const QStringList& report)
{
    static const QRegularExpression table(QStringLiteral("^Relation \\d+ \\((.*)\\)$"));
    static const QRegularExpression total(QStringLiteral("^Relation \\d+ \\((.*)\\) : \\d+ ERRORS? found$"));
    ValidationReport result;
    QString current;
    for (const QString& raw : report) {
        // The patterns below are anchored at the line's start, so the time has to go first.
        const QString line = withoutTime(raw);
        if (const auto m = table.match(line); m.hasMatch()) {
            // The lock message below does not supply a table name here, so the last heading seen
            // tells which table it concerns.
            current = m.captured(1).trimmed();
        } else if (line.startsWith(QLatin1String("Acquire relation lock failed"))) {
            if (!current.isEmpty() && !result.tablesInUse.contains(current))
                result.tablesInUse << current;
        } else if (const auto t = total.match(line); t.hasMatch()) {
            // This branch must come before isErrorLine, which would match the total as well. For a
            // table in tablesInUse, "Relation 128 (CLIENTES) : 1 ERROR found" is dropped, since
            // that error is only the failed lock; for another table the line is kept.
            if (!result.tablesInUse.contains(t.captured(1).trimmed()))
                result.errors << line;
        } else if (isErrorLine(line)) {
            result.errors << line;
        }
    }
    return result;
}

} // namespace

void Services::backup(const ConnectionParams& params, const QString& backupFile, const BackupOptions& options,
                      const ServiceLog& log)
{
    ServiceAttachment service(params);
    fb::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    Status st;
    // The options are bits of one integer, sent as a single argument and left out when none is
    // set.
    int mask = 0;
    if (options.convert)
        mask |= isc_spb_bkp_convert;
    if (options.noGarbageCollect)
        mask |= isc_spb_bkp_no_garbage_collect;
    if (options.metadataOnly)
        mask |= isc_spb_bkp_metadata_only;
    if (options.ignoreLimbo)
        mask |= isc_spb_bkp_ignore_limbo;
    if (options.ignoreChecksums)
        mask |= isc_spb_bkp_ignore_checksums;
    // The action tag has to come first: the arguments after it are interpreted according to the
    // action.
    spb->insertTag(&st, isc_action_svc_backup);
    spb->insertString(&st, isc_spb_dbname, fb::utf8(params.database).constData());
    spb->insertString(&st, isc_spb_bkp_file, fb::utf8(backupFile).constData());
    if (mask)
        spb->insertInt(&st, isc_spb_options, mask);
    if (options.verbose)
        spb->insertTag(&st, isc_spb_verbose);
    st.check();
    // Returns once the backup has ended. The log receives progress lines only if verbose asked the
    // engine for them.
    service.run(spb.get(), log);
}

void Services::restore(const ConnectionParams& params, const QString& backupFile, const QString& targetDatabase,
                       const RestoreOptions& options, const ServiceLog& log)
{
    ServiceAttachment service(params);
    fb::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    Status st;
    // Exactly one of the two modes is set: replace overwrites the target, create requires that it
    // does not exist yet.
    int mask = options.replace ? isc_spb_res_replace : isc_spb_res_create;
    if (options.metadataOnly)
        mask |= isc_spb_res_metadata_only;
    if (options.deactivateIndexes)
        mask |= isc_spb_res_deactivate_idx;
    if (options.noValidity)
        mask |= isc_spb_res_no_validity;
    if (options.oneAtATime)
        mask |= isc_spb_res_one_at_a_time;
    spb->insertTag(&st, isc_action_svc_restore);
    spb->insertString(&st, isc_spb_bkp_file, fb::utf8(backupFile).constData());
    spb->insertString(&st, isc_spb_dbname, fb::utf8(targetDatabase).constData());
    spb->insertInt(&st, isc_spb_options, mask);
    // Zero or less leaves the argument out, so the page size comes from the backup.
    if (options.pageSize > 0)
        spb->insertInt(&st, isc_spb_res_page_size, options.pageSize);
    spb->insertTag(&st, isc_spb_verbose); // always: only the closing line tells a finished restore
    st.check();
    bool finished = false;
    // Each line is searched for the closing text before the verbose test, so completion is noticed
    // even when the caller wants no progress. The search uses contains because the engine may put
    // a prefix before the text. Capturing by reference works because run() does not return before
    // the last line.
    service.run(spb.get(), [&](const QString& line) {
        if (line.contains(RestoreClosingLine))
            finished = true;
        if (options.verbose && log)
            log(line);
    });
    // Reached only when the service raised no error of its own; such an error leaves through run()
    // first.
    if (!finished)
        throw core::Error(
            QStringLiteral("O restore não foi concluído: o arquivo de backup %1 está incompleto ou danificado.")
                .arg(backupFile));
}

ValidationReport Services::validate(const ConnectionParams& params, int lockTimeout)
{
    ServiceAttachment service(params);
    fb::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    Status st;
    spb->insertTag(&st, isc_action_svc_validate);
    spb->insertString(&st, isc_spb_dbname, fb::utf8(params.database).constData());
    // The engine waits this many seconds for a table's lock before reporting the table as not
    // acquired.
    spb->insertInt(&st, isc_spb_val_lock_timeout, lockTimeout);
    st.check();
    QStringList report;
    // Lines are kept in the order they arrive, which readValidationReport needs to tie a lock
    // failure to its table.
    service.run(spb.get(), [&](const QString& line) { report << line; });
    return readValidationReport(report);
}

void Services::sweep(const ConnectionParams& params)
{
    ServiceAttachment service(params);
    fb::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    Status st;
    // A sweep is a repair action with the sweep option, not an action of its own.
    spb->insertTag(&st, isc_action_svc_repair);
    spb->insertString(&st, isc_spb_dbname, fb::utf8(params.database).constData());
    spb->insertInt(&st, isc_spb_options, isc_spb_rpr_sweep_db);
    st.check();
    // Even with an empty callback the output is drained, so the call waits for the sweep to end
    // and raises its errors.
    service.run(spb.get(), {});
}

} // namespace tolv::db
