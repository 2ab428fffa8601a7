#pragma once
// The program's internet check (config.ini, [INTERNET] Host and Porta) pointed at a loopback
// listener of the test when connected, or at a closed loopback port when not.
#include "app/configuracao/InfFile.h"

#include <QHostAddress>
#include <QTcpServer>

namespace tolv::test {

inline void ApontarVerificacaoInternet(const QTcpServer& AAberto, bool AConectado)
{
    quint16 porta = AAberto.serverPort();
    if (!AConectado) {
        QTcpServer fechado;
        fechado.listen(QHostAddress::LocalHost, 0);
        porta = fechado.serverPort();
        fechado.close();
    }
    app::TInfFile config(app::TInfFile::CaminhoConfigIni());
    config.GarantirConfigPadrao();
    config.GravarItemINI("INTERNET", "Host", QStringLiteral("127.0.0.1"));
    config.GravarItemINI("INTERNET", "Porta", int(porta));
}

} // namespace tolv::test
