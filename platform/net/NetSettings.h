#pragma once
// Settings shared by the HTTPS and mail clients.
#include <QByteArray>
#include <QString>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tolv::net {

// A proxy for outgoing connections. An empty host means a direct connection (the environment's
// proxy variables are not used).
struct ProxySettings
{
    QString host;
    int port = 0;        // 0: the proxy's default port
    QString user;        // empty: no proxy login
    QString password;
};

// The oldest TLS version a connection accepts (never below 1.2).
enum class TlsMinimum { Tls12, Tls13 };

// A certificate whose private key never leaves a card or token: the key is a handle that signs on
// the device. Holds a reference to both, and to what keeps the device's session open (`owner`),
// which outlives the key.
class ClientKeyPair
{
public:
    ClientKeyPair(X509* certificate, EVP_PKEY* key, std::shared_ptr<void> owner);
    ~ClientKeyPair();
    ClientKeyPair(const ClientKeyPair&) = delete;
    ClientKeyPair& operator=(const ClientKeyPair&) = delete;

    X509* certificate() const { return certificate_; }
    EVP_PKEY* key() const { return key_; }
    const std::shared_ptr<void>& owner() const { return owner_; }

private:
    X509* certificate_;
    EVP_PKEY* key_;
    std::shared_ptr<void> owner_;
};

// The client certificate of an HTTPS request: a PKCS#12 file's bytes and its password, or a
// certificate whose key is on a device (used when there are no PKCS#12 bytes).
struct ClientCertificate
{
    QByteArray pkcs12;
    QString password;
    std::shared_ptr<const ClientKeyPair> keyPair;
    bool isSet() const { return !pkcs12.isEmpty() || keyPair; }
};

} // namespace tolv::net
