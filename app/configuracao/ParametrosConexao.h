#pragma once
// Turns the database settings of config.ini into the parameters of a Firebird attachment.
// "LOCAL" (the default) is the embedded engine on a file of this machine; any other kind reaches a
// Firebird server at Server/Porta.
//
// The base folder's own database is found relative to it: config.ini records the embedded
// database's path as it was when written (absolute, under the base folder of then). A relative
// path is read under the base folder; a path that is not there and whose folders are gone (the
// base folder moved, or config.ini came with the books from another computer, Windows paths
// included) is looked for under this base folder following its last folders, so
// "<old base>/DB/TOLV.FDB" is "<base>/DB/TOLV.FDB". A path whose folder is still there is never
// taken for another.
#include "app/configuracao/InfFile.h"
#include "platform/db/ConnectionParams.h"

namespace tolv::app {

// The file of the embedded database config.ini names (aConfigurado), as described above; when it is
// found nowhere, the configured path as this computer reads it (Windows program paths mapped under
// the base folder). Empty stays empty.
QString CaminhoBancoLocal(const QString& aConfigurado);

// The attachment's parameters; for "LOCAL", the database is CaminhoBancoLocal's.
tolv::db::ConnectionParams ParametrosConexao(const TDadosBancoDados& ADados);

} // namespace tolv::app
