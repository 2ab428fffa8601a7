#pragma once
// The rules of the database server settings (config.ini [PARAMETROS]) as the server settings
// dialog edits them: which connection kind a server name means, the port of a typed text, what is
// written, and the connection test with the typed values on an attachment of its own.
#include "platform/db/ConnectionParams.h"

#include <QString>

namespace tolv::app {
class TInfFile;
struct TDadosBancoDados;
}

namespace tolv::masterdata {

// The dialog's fields as typed.
struct TDadosTelaServidor
{
    QString Servidor;
    QString BancoDados;
    QString Porta;
    QString Usuario;
    QString Senha; // used by the connection test only; never written or logged
};

class TConfiguracaoServidor
{
public:
    TConfiguracaoServidor() = delete;

    // "LOCAL" for a blank server, "localhost" in any case or "127.0.0.1" (blanks around ignored);
    // "REDE" for any other.
    static QString TipoConexaoDoServidor(const QString& AServidor);
    // The typed port as a number (blanks around ignored), 3050 when it is not one.
    static int PortaDoTexto(const QString& APorta);

    // Writes Server, Database, Porta and the derived TipoConexao, and Usuario when the trimmed user
    // is not blank (a blank one keeps the stored user). The password is not written.
    static void Gravar(app::TInfFile& AInfFile, const TDadosTelaServidor& ADados);

    // The attachment the program would make at its next start with these values: the embedded
    // engine on the file for a local server, the Firebird server otherwise; the typed user and
    // password, or the stored ones (AGravados: [PARAMETROS] as read) where none is typed.
    static db::ConnectionParams ParametrosTeste(const TDadosTelaServidor& ADados, const app::TDadosBancoDados& AGravados);

    // Attaches with the parameters and detaches again; raises what went wrong (FileError
    // "Banco de dados não encontrado: ..." for a local file that does not exist, the server's
    // DatabaseError otherwise). Never touches the program's own connection.
    static void TestarConexao(const db::ConnectionParams& AParametros);
};

} // namespace tolv::masterdata
