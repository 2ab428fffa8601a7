#pragma once
// Shared bits of the SEFAZ communication tests: the test PKI's A1 holders, files under the base
// folder, the facade's error messages and a transport that answers from a script.
#include "support/TempHome.h"
#include "support/TestPki.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/ssl/DFeSSLCryptClass.h"
#include "fiscal/sefaz/ssl/DFeSSLHttpClass.h"
#include "fiscal/sefaz/ssl/DadosCertificado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }

namespace tolv::fiscal::test {

using tolv::test::TestPki;
using Titular = TestPki::Titular;

inline const TestPki& pki() { return TestPki::get(); }

// Writes the bytes to a file (its folder created) and gives its path.
inline QString gravar(const QString& caminho, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size())
        ADD_FAILURE() << "não gravou " << caminho.toStdString();
    return caminho;
}

inline QByteArray ler(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// The message of the EFiscalDFeException the call raises; fails the test when it raises none.
template <typename Chamada>
QString erroDe(Chamada&& chamada)
{
    try {
        chamada();
    } catch (const EFiscalDFeException& e) {
        return e.message();
    }
    ADD_FAILURE() << "EFiscalDFeException esperada";
    return {};
}

// A transport that answers every request from its script and counts the requests.
struct RoteiroHttp
{
    int status = 200;
    QByteArray corpo;
    int pedidos = 0;
    QStringList urls;
    QStringList metodos;
    bool usavaCertificado = true;
};

class TransporteTeste : public TDFeSSLHttpClass
{
public:
    TransporteTeste(TDFeSSL& ssl, RoteiroHttp& roteiro) : TDFeSSLHttpClass(ssl), roteiro_(roteiro) {}
    void Execute() override
    {
        TDFeSSLHttpClass::Execute();
        ++roteiro_.pedidos;
        roteiro_.urls << URL();
        roteiro_.metodos << Method();
        roteiro_.usavaCertificado = FpDFeSSL.UseCertificateHTTP();
        FpHTTPResultCode = roteiro_.status;
        FDataResp = roteiro_.corpo;
    }

private:
    RoteiroHttp& roteiro_;
};

// Each test has its own base folder; the transport slot of httpOpenSSL answers from `http`.
class SefazTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDFeSSL::DefinirFabricaTransporte(TSSLHttpLib::httpOpenSSL, [this](TDFeSSL& ssl) {
            return std::make_unique<TransporteTeste>(ssl, http);
        });
    }
    void TearDown() override { TDFeSSL::DefinirFabricaTransporte(TSSLHttpLib::httpOpenSSL, {}); }

    // A facade on the OpenSSL back end with the holder's PFX bytes and password.
    void carregarBytes(TDFeSSL& ssl, Titular titular)
    {
        ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.setDadosPFX(pki().pfx(titular));
        ssl.setSenha(TestPki::senhaA1());
    }

    tolv::test::TempHome home;
    RoteiroHttp http;
};

} // namespace tolv::fiscal::test
