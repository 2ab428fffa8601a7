#include "platform/db/Services.h"

#include "platform/db/FbInternal.h"

#include <vector>

namespace tolv::db {

using fb::Status;

namespace {

class ServiceAttachment
{
public:
    explicit ServiceAttachment(const ConnectionParams& params)
    {
        fb::Xpb spb(Firebird::IXpbBuilder::SPB_ATTACH);
        Status st;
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

    ~ServiceAttachment()
    {
        if (!service_)
            return;
        Status st;
        service_->detach(&st);
        if (st.failed())
            service_->release();
    }

    ServiceAttachment(const ServiceAttachment&) = delete;
    ServiceAttachment& operator=(const ServiceAttachment&) = delete;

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
                    const unsigned len = unsigned(p[0]) | (unsigned(p[1]) << 8);
                    p += 2;
                    if (p + len > end)
                        break;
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

private:
    Firebird::IService* service_ = nullptr;
};

} // namespace

void Services::backup(const ConnectionParams& params, const QString& backupFile, const BackupOptions& options,
                      const ServiceLog& log)
{
    ServiceAttachment service(params);
    fb::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    Status st;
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
    spb->insertTag(&st, isc_action_svc_backup);
    spb->insertString(&st, isc_spb_dbname, fb::utf8(params.database).constData());
    spb->insertString(&st, isc_spb_bkp_file, fb::utf8(backupFile).constData());
    if (mask)
        spb->insertInt(&st, isc_spb_options, mask);
    if (options.verbose)
        spb->insertTag(&st, isc_spb_verbose);
    st.check();
    service.start(spb.get());
    service.drain(log);
}

void Services::restore(const ConnectionParams& params, const QString& backupFile, const QString& targetDatabase,
                       const RestoreOptions& options, const ServiceLog& log)
{
    ServiceAttachment service(params);
    fb::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    Status st;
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
    if (options.pageSize > 0)
        spb->insertInt(&st, isc_spb_res_page_size, options.pageSize);
    if (options.verbose)
        spb->insertTag(&st, isc_spb_verbose);
    st.check();
    service.start(spb.get());
    service.drain(log);
}

} // namespace tolv::db
