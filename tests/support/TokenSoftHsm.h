#pragma once
// A software token for the tests of certificates on cards and tokens: SoftHSM2 with a configuration
// file and a token folder of its own under a folder the test gives, initialised with a label, an
// officer PIN and a user PIN, holding what the test stores in it. While the object lives the
// process's SOFTHSM2_CONF points at its configuration (the module reads it when loaded).
//
// The token is written and the module unloaded again before the constructor returns, so the code
// under test loads the module alone.
#include <QByteArray>
#include <QString>

#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tolv::test {

class TokenSoftHsm
{
public:
    // What goes into the token: a certificate, with its private key when `chave` is set.
    struct Objeto
    {
        X509* certificado = nullptr;
        EVP_PKEY* chave = nullptr;
        QByteArray id;
        QByteArray rotulo;
    };

    // The module of the softhsm2 package; empty when it is not installed.
    static QString modulo();
    static QByteArray pin() { return QByteArrayLiteral("4321"); }
    static QString rotulo() { return QStringLiteral("TOKEN TESTE"); }

    // Check erro() afterwards: empty when the token holds every object.
    TokenSoftHsm(const QString& pasta, const std::vector<Objeto>& objetos);
    ~TokenSoftHsm();
    TokenSoftHsm(const TokenSoftHsm&) = delete;
    TokenSoftHsm& operator=(const TokenSoftHsm&) = delete;

    QString erro() const { return erro_; }

    // The key, certificate and issuing authority of a PKCS#12 (the test PKI's holders): the
    // holder with its key, id 01, and each authority certificate without key. The caller frees
    // them with liberar.
    static std::vector<Objeto> deP12(const QByteArray& p12, const QByteArray& senha);
    static void liberar(std::vector<Objeto>& objetos);

private:
    QString erro_;
    QByteArray confAnterior_;
    bool tinhaConf_ = false;
};

} // namespace tolv::test
