// A terminal of the several-terminals tests: one program process attached to the Firebird server
// the tests started, doing one kind of work many times, each time in a transaction of its own, and
// writing one line per result on its standard output.
//
//   tolv_terminal_teste numeros <host/port> <database> <company> <count>
//       draws <count> NFC-e numbers of the company, one per transaction, one number per line
//
// SYSDBA's password comes from the environment (TOLV_TESTE_SERVIDOR_SENHA), never the command line.
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace tolv;

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments();
    if (args.size() != 6 || args[1] != QLatin1String("numeros")) {
        std::fprintf(stderr, "uso: tolv_terminal_teste numeros <host/porta> <banco> <empresa> <quantidade>\n");
        return 2;
    }
    db::ConnectionParams params;
    params.server = args[2].section(QLatin1Char('/'), 0, 0);
    params.port = args[2].section(QLatin1Char('/'), 1, 1).toInt();
    params.database = args[3];
    params.password = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_SENHA");
    const int empresa = args[4].toInt();
    const int quantidade = args[5].toInt();
    try {
        auto banco = db::Database::attach(params);
        for (int i = 0; i < quantidade; ++i) {
            db::Transaction t(*banco);
            t.start();
            const int numero = app::TUtilitarios::GetNumeroNFCe(t, empresa);
            t.commit();
            std::printf("%d\n", numero);
        }
        std::fflush(stdout);
        banco->disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", core::messageOf(e).toUtf8().constData());
        return 1;
    }
    return 0;
}
