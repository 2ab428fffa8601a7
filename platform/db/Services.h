#pragma once
// Backup, restore, online validation and sweep through the Firebird services manager (embedded
// engine or a server). Each call opens and closes its own service attachment, so it may run on a
// worker thread.
#include "platform/db/ConnectionParams.h"

#include <QString>
#include <QStringList>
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
    bool verbose = false;            // report progress lines to the callback
};

// What an online validation found. A table that another attachment is writing cannot be locked
// for reading meanwhile: it is left unchecked, listed apart, and not counted as an error.
struct ValidationReport
{
    QStringList errors;      // the report's error lines, without their time; empty: none found
    QStringList tablesInUse; // tables left unchecked
};

using ServiceLog = std::function<void(const QString& line)>;

class Services
{
public:
    // Backs up params.database into backupFile (a path on the database's machine).
    static void backup(const ConnectionParams& params, const QString& backupFile,
                       const BackupOptions& options = {}, const ServiceLog& log = {});
    // Restores backupFile into targetDatabase (a path on the server named by params; params.database
    // is not used). A restore that does not reach its end raises core::Error: on a backup file that
    // ends too early the engine asks for the next volume and gives up without an error of its own,
    // leaving a partial database behind.
    static void restore(const ConnectionParams& params, const QString& backupFile,
                        const QString& targetDatabase, const RestoreOptions& options = {},
                        const ServiceLog& log = {});
    // Validates params.database online, waiting up to lockTimeout seconds for each table that
    // another attachment is writing.
    static ValidationReport validate(const ConnectionParams& params, int lockTimeout = 2);
    // Sweeps params.database: removes the record versions no transaction can see any more.
    static void sweep(const ConnectionParams& params);
};

} // namespace tolv::db
