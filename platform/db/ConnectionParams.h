#pragma once
// Where and as whom the program reaches its Firebird database.
#include <QString>
#include <optional>

namespace tolv::db {

struct ConnectionParams
{
    QString server;   // host name or address; empty = the embedded engine on a local file
    int port = 3050;  // server port (ignored for the embedded engine)
    QString database; // path of the database file (on the server when `server` is set)
    QString user = QStringLiteral("SYSDBA");
    QString password; // comes from the settings (config.ini); never held in code
    QString role;
    // Synchronous page writes ("forced writes"), a setting of the database file: applied when
    // attaching or creating with this set, left as the file has it otherwise. Creation runs with
    // it off and turns it on at the end, as a bulk load with every page written through is slow.
    std::optional<bool> forcedWrites;

    // "host/port:path" for a server, the bare path for the embedded engine.
    QString connectionString() const;
    // The services manager of the same engine: "host/port:service_mgr" or "service_mgr".
    QString serviceManagerString() const;
    bool isEmbedded() const { return server.trimmed().isEmpty(); }
};

} // namespace tolv::db
