/*
 * Builds database and service manager addresses, leaving out server and port when the connection
 * is embedded.
 */
#include "platform/db/ConnectionParams.h"

namespace tolv::db {

QString ConnectionParams::connectionString() const
{
    if (isEmbedded())
        return database;
    // Server " srv ", port 3050 and database "loja" give "srv/3050:loja".
    return QStringLiteral("%1/%2:%3").arg(server.trimmed()).arg(port).arg(database);
}

QString ConnectionParams::serviceManagerString() const
{
    if (isEmbedded())
        return QStringLiteral("service_mgr");
    return QStringLiteral("%1/%2:service_mgr").arg(server.trimmed()).arg(port);
}

} // namespace tolv::db
