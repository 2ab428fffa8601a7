#include "platform/db/FbInternal.h"

#include <QRegularExpression>

#include <cerrno>

namespace tolv::db::fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IProvider* provider()
{
    // Kept for the process' lifetime; the dispatcher is thread-safe.
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

Status::Status() : status_(master()->getStatus()), wrapper_(status_)
{
    // The engine's opener of its shared files (the lock table, the monitoring area it opens when
    // an attachment ends) repeats its fstat while errno reads EINTR, whatever the fstat answered:
    // entered with a stale EINTR (a poll() that a signal interrupted just before, as when the
    // event loop hands a SIGTERM to the shutdown) it spins for ever. Every call into the client
    // library starts with a Status, so errno is cleared here.
    errno = 0;
}

Status::~Status() { status_->dispose(); }

bool Status::failed() const
{
    return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

void Status::check()
{
    if (!failed())
        return;
    DatabaseError e = makeError(&wrapper_);
    wrapper_.init();
    throw e;
}

DatabaseError Status::error() const { return makeError(&wrapper_); }

Xpb::Xpb(unsigned kind)
{
    Status st;
    builder_ = util()->getXpbBuilder(&st, kind, nullptr, 0);
    st.check();
}

Xpb::~Xpb() { builder_->dispose(); }

DatabaseError makeError(const Firebird::IStatus* status)
{
    const intptr_t* vector = const_cast<Firebird::IStatus*>(status)->getErrors();
    QList<qint64> codes;
    QString sqlState;
    for (const intptr_t* p = vector; p && *p != isc_arg_end;) {
        const intptr_t type = p[0];
        if (type == isc_arg_cstring) {
            p += 3;
            continue;
        }
        if (type == isc_arg_gds)
            codes.append(static_cast<qint64>(p[1]));
        else if (type == isc_arg_sql_state && p[1])
            sqlState = QString::fromLatin1(reinterpret_cast<const char*>(p[1]));
        p += 2;
    }

    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* walk = reinterpret_cast<const ISC_STATUS*>(vector);
    while (walk && fb_interpret(buffer, sizeof buffer, &walk) > 0)
        lines.append(QString::fromUtf8(buffer));
    QString message = lines.join(QLatin1Char('\n'));
    if (message.isEmpty())
        message = QStringLiteral("Erro do Firebird %1").arg(codes.isEmpty() ? 0 : codes.first());

    const int sqlCode = vector ? static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vector))) : 0;
    if (sqlState.isEmpty() && vector) {
        char state[6] = {};
        fb_sqlstate(state, reinterpret_cast<const ISC_STATUS*>(vector));
        sqlState = QString::fromLatin1(state, static_cast<int>(qstrnlen(state, 5)));
    }
    return DatabaseError(message, codes, sqlCode, sqlState);
}

} // namespace tolv::db::fb
