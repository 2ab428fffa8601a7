#pragma once
// Settings shared by the HTTPS and mail clients.
#include <QByteArray>
#include <QString>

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

// The client certificate of an HTTPS request: a PKCS#12 file's bytes and its password.
struct ClientCertificate
{
    QByteArray pkcs12;
    QString password;
    bool isSet() const { return !pkcs12.isEmpty(); }
};

} // namespace tolv::net
