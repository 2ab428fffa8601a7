#pragma once
// Certificates made for the tests with OpenSSL: a trusted test CA (the one the tests put into
// <base>/Certificados/CA), a CA nobody trusts, server certificates for 127.0.0.1 from each, one for
// another host name, and a client certificate as a password-protected PKCS#12.
#include <QByteArray>
#include <QString>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tolv::net::test {

class TestPki
{
public:
    static const TestPki& get(); // made once per test run

    enum class Servidor { Confiavel, NaoConfiavel, OutroHost };

    QByteArray caPem() const;          // the trusted CA
    QByteArray caDer() const;
    QByteArray outraCaPem() const;     // the CA nobody trusts
    QByteArray clienteP12() const;     // client certificate and key, password clienteSenha()
    static QString clienteSenha() { return QStringLiteral("s3nh@-do-A1"); }
    static QString clienteNome() { return QStringLiteral("LOJA TESTE LTDA:11222333000181"); }

    // A server context with the chosen certificate, TLS 1.2 or newer. With exigirCliente the
    // server demands a client certificate issued by the trusted CA. The caller frees it.
    SSL_CTX* novoContextoServidor(Servidor servidor, bool exigirCliente = false) const;

private:
    TestPki();
    struct Par
    {
        X509* cert = nullptr;
        EVP_PKEY* key = nullptr;
    };
    Par ca_, outraCa_, servidor_, servidorNaoConfiavel_, servidorOutroHost_, cliente_;
    QByteArray p12_;
};

} // namespace tolv::net::test
