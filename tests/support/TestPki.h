#pragma once
// Certificates made for the tests with OpenSSL, once per test run.
//
// For TLS: a trusted test CA (the one the tests put into <base>/Certificados/CA), a CA nobody
// trusts, server certificates for 127.0.0.1 from each, one for another host name, and a client
// certificate as a password-protected PKCS#12.
//
// For the fiscal certificates: an ICP-Brasil-like chain (root "AC RAIZ TESTE", issuer
// "AC TESTE RFB v5") and A1 holders with RSA keys, each as a PKCS#12 with its chain. The holders
// are made when first asked for.
#include <QByteArray>
#include <QString>

#include <map>
#include <utility>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tolv::test {

class TestPki
{
public:
    static const TestPki& get(); // made once per test run

    enum class Servidor { Confiavel, NaoConfiavel, OutroHost };

    QByteArray caPem() const;          // the trusted CA
    QByteArray caDer() const;
    QByteArray outraCaPem() const;     // the CA nobody trusts
    QByteArray cadeiaIcpPem() const;   // "AC TESTE RFB v5" and its root "AC RAIZ TESTE", PEM
    QByteArray clienteP12() const;     // client certificate and key, password clienteSenha()
    QByteArray clienteDesconhecidoP12() const; // the same, issued by the CA nobody trusts
    static QString clienteSenha() { return QStringLiteral("s3nh@-do-A1"); }
    static QString clienteNome() { return QStringLiteral("LOJA TESTE LTDA:11222333000181"); }

    // A server context with the chosen certificate, TLS 1.2 or newer. With exigirCliente the
    // server demands a client certificate issued by the trusted CA or by "AC TESTE RFB v5".
    // The caller frees it.
    SSL_CTX* novoContextoServidor(Servidor servidor, bool exigirCliente = false) const;

    // ---- A1 holders issued by "AC TESTE RFB v5" ----------------------------------------------
    enum class Titular {
        Empresa,        // CN "LOJA TESTE LTDA:11222333000181", other-name 2.16.76.1.3.3, a year
        DigitoErrado,   // CN "LOJA DIGITO ERRADO:11222333000199", other-name 2.16.76.1.3.3 "11222333000181"
        PessoaFisica,   // CN "FULANO DE TAL", other-name 2.16.76.1.3.1 with CPF 12345678909
        OutraEmpresa,   // CN "OUTRA LOJA LTDA:11444777000161"
        Vence16Dias,    // like Empresa, valid for 16 more days
        Vence15Dias,    // like Empresa, valid for 15 more days
        Vencido,        // like Empresa, expired an hour ago
        VencidoOntem,   // like Empresa, expired a day ago
    };
    static QByteArray senhaA1() { return QByteArrayLiteral("senha-A1"); }
    // The holder with its key and chain, encrypted as OpenSSL 3 writes by default (AES).
    QByteArray pfx(Titular titular, const QByteArray& senha = senhaA1()) const;
    // The same written the old way: certificates under RC2, the key under 3DES.
    QByteArray pfxLegado(Titular titular, const QByteArray& senha = senhaA1()) const;
    // Serial number, upper-case hexadecimal.
    QString serie(Titular titular) const;
    // The certificate in DER, Base64 without line breaks.
    QByteArray derBase64(Titular titular) const;
    X509* certificado(Titular titular) const;

    // ---- Signers of documents, one per CNPJ or CPF and issuer ---------------------------------
    // An A1 holder (RSA key) whose ICP-Brasil other-name carries the document number: a CNPJ
    // (14 digits) in 2.16.76.1.3.3 with the CN "EMITENTE TESTE:<CNPJ>", a CPF (11 digits) after
    // the birth date in 2.16.76.1.3.1 with the CN "PESSOA TESTE:<CPF>"; issued by "AC TESTE RFB
    // v5", by itself, or by the CA nobody trusts. Made when first asked for.
    enum class Emissor { AcTeste, AutoAssinado, AcDesconhecida };
    QByteArray pfxDoTitular(const QByteArray& documento, Emissor emissor = Emissor::AcTeste,
                            const QByteArray& senha = senhaA1()) const;

    // A certificate with its key (owned by the PKI).
    struct Par
    {
        X509* cert = nullptr;
        EVP_PKEY* key = nullptr;
    };

private:
    TestPki();
    const Par& titular(Titular titular) const;

    Par ca_, outraCa_, servidor_, servidorNaoConfiavel_, servidorOutroHost_, cliente_, clienteDesconhecido_;
    Par raizIcp_, acIcp_;
    mutable Par titulares_[8];
    mutable std::map<std::pair<QByteArray, int>, Par> avulsos_;
    QByteArray p12_;
    QByteArray p12Desconhecido_;
};

} // namespace tolv::test
