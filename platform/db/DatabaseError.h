#pragma once
// An error reported by Firebird. Keeps the whole status vector's error codes, the SQLCODE, the
// SQLSTATE and the server's formatted text (the exception's message), so callers can tell the
// common situations apart and translate them for the user.
#include "platform/core/Errors.h"

#include <QList>
#include <QString>

namespace tolv::db {

// Firebird error codes (gds codes) the program reacts to.
namespace fbcode {
inline constexpr qint64 DeadLock = 335544336;
inline constexpr qint64 IoError = 335544344; // "I/O error during \"<operation>\" operation for file ..."
inline constexpr qint64 LockConflict = 335544345;
inline constexpr qint64 NoDup = 335544349;
inline constexpr qint64 UpdateConflict = 335544451;
inline constexpr qint64 ForeignKey = 335544466;
inline constexpr qint64 LockTimeout = 335544510;
inline constexpr qint64 Shutdown = 335544528;
inline constexpr qint64 ConnLost = 335544648;
inline constexpr qint64 UniqueKeyViolation = 335544665;
inline constexpr qint64 NetworkError = 335544721;
inline constexpr qint64 NetReadError = 335544726;
inline constexpr qint64 NetWriteError = 335544727;
inline constexpr qint64 LostDbConnection = 335544741;
inline constexpr qint64 AttShutdown = 335544856;
inline constexpr qint64 ConcurrentTransaction = 335544878;
} // namespace fbcode

class DatabaseError : public core::Error
{
public:
    DatabaseError(const QString& message, QList<qint64> codes = {}, int sqlCode = 0, QString sqlState = {});

    const QList<qint64>& codes() const noexcept { return codes_; } // gds codes, outermost first
    bool hasCode(qint64 code) const noexcept { return codes_.contains(code); }
    qint64 primaryCode() const noexcept { return codes_.isEmpty() ? 0 : codes_.first(); }
    int sqlCode() const noexcept { return sqlCode_; }
    const QString& sqlState() const noexcept { return sqlState_; }

    bool isForeignKeyViolation() const noexcept;
    bool isUniqueViolation() const noexcept;
    bool isLockConflict() const noexcept;  // lock conflict, deadlock, update conflict, lock time-out
    bool isConnectionLost() const noexcept; // network errors, lost connection, shutdown

private:
    QList<qint64> codes_;
    int sqlCode_ = 0;
    QString sqlState_;
};

} // namespace tolv::db
