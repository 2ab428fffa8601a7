#pragma once
// Turns the database settings of config.ini into the parameters of a Firebird attachment.
// "LOCAL" (the default) is the embedded engine on a file of this machine; any other kind reaches a
// Firebird server at Server/Porta.
#include "app/configuracao/InfFile.h"
#include "platform/db/ConnectionParams.h"

namespace tolv::app {

tolv::db::ConnectionParams ParametrosConexao(const TDadosBancoDados& ADados);

} // namespace tolv::app
