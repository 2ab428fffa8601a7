#pragma once
// Backup and restore through the Firebird services manager (embedded engine or a server).
// Each call opens and closes its own service attachment, so it may run on a worker thread.
#include "platform/db/ConnectionParams.h"

#include <QString>
#include <functional>

namespace tolv::db {

struct BackupOptions
{
    bool convert = false;            // external tables as internal ones
    bool noGarbageCollect = false;
    bool metadataOnly = false;
    bool ignoreLimbo = false;
    bool ignoreChecksums = false;
    bool verbose = false;            // report progress lines to the callback
};

struct RestoreOptions
{
    bool replace = false;            // overwrite an existing database (else it must not exist)
    bool metadataOnly = false;
    bool deactivateIndexes = false;
    bool noValidity = false;
    bool oneAtATime = false;         // commit after each table
    int pageSize = 0;                // 0 = the backup's page size
    bool verbose = false;
};

using ServiceLog = std::function<void(const QString& line)>;

class Services
{
public:
    // Backs up params.database into backupFile (a path on the database's machine).
    static void backup(const ConnectionParams& params, const QString& backupFile,
                       const BackupOptions& options = {}, const ServiceLog& log = {});
    // Restores backupFile into targetDatabase (a path on the server named by params; params.database
    // is not used).
    static void restore(const ConnectionParams& params, const QString& backupFile,
                        const QString& targetDatabase, const RestoreOptions& options = {},
                        const ServiceLog& log = {});
};

} // namespace tolv::db
