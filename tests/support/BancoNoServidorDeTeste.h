#pragma once
// A fixture's database on the tests' Firebird server when there is one (a shop's terminals reach it
// so), else the fixture's own embedded copy; either way a second attachment of it stands for
// another terminal (OutroTerminalSegurando.h). The server is taken alone while the test runs, as
// its other tests take it (one of them restarts it).
//
//   class CancelamentoTravadoTest : public BancoNoServidorDeTeste<CancelamentoNFCeTest> {};
#include "support/AppDatabase.h"

#include <QFile>
#include <QLockFile>

#include <memory>

namespace tolv::test {

template <typename Fixture>
class BancoNoServidorDeTeste : public Fixture
{
protected:
    std::unique_ptr<db::Database> abrirBanco() override
    {
        FExclusivo = usoExclusivoDoServidorDeTeste();
        if (auto noServidor = openAppDatabaseOnTestServer(FArquivoNoServidor))
            return noServidor;
        return Fixture::abrirBanco();
    }

    void TearDown() override
    {
        Fixture::TearDown();
        if (!FArquivoNoServidor.isEmpty())
            QFile::remove(FArquivoNoServidor);
    }

private:
    QString FArquivoNoServidor;
    std::unique_ptr<QLockFile> FExclusivo;
};

} // namespace tolv::test
