/*
 * Sorts server errors by looking for known codes anywhere in the list, not just first, since
 * Firebird often puts a general code before the specific cause.
 */
#include "platform/db/DatabaseError.h"

namespace tolv::db {

DatabaseError::DatabaseError(const QString& message, QList<qint64> codes, int sqlCode, QString sqlState)
    : core::Error(message), codes_(std::move(codes)), sqlCode_(sqlCode), sqlState_(std::move(sqlState))
{
}

bool DatabaseError::isForeignKeyViolation() const noexcept
{
    return hasCode(fbcode::ForeignKey);
}

bool DatabaseError::isUniqueViolation() const noexcept
{
    // A unique constraint and a plain unique index report different codes.
    return hasCode(fbcode::UniqueKeyViolation) || hasCode(fbcode::NoDup);
}

bool DatabaseError::isLockConflict() const noexcept
{
    return hasCode(fbcode::LockConflict) || hasCode(fbcode::DeadLock) || hasCode(fbcode::UpdateConflict)
        || hasCode(fbcode::LockTimeout) || hasCode(fbcode::ConcurrentTransaction);
}

// Database::Impl::detach relies on this to drop a dead attachment without raising.
bool DatabaseError::isConnectionLost() const noexcept
{
    return hasCode(fbcode::NetworkError) || hasCode(fbcode::NetReadError) || hasCode(fbcode::NetWriteError)
        || hasCode(fbcode::LostDbConnection) || hasCode(fbcode::ConnLost) || hasCode(fbcode::AttShutdown)
        || hasCode(fbcode::Shutdown);
}

} // namespace tolv::db
