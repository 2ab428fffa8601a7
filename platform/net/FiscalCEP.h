#pragma once
// Postcode lookup client (the ViaCEP service): one request per postcode, the answer read into a
// list of addresses.
#include "platform/net/NetSettings.h"

#include <QList>
#include <QString>

namespace tolv::net {

struct TFiscalCEPEndereco
{
    QString CEP;
    QString Tipo_Logradouro;   // ViaCEP gives the street kind inside Logradouro; empty here
    QString Logradouro;
    QString Complemento;
    QString Bairro;
    QString Municipio;
    QString UF;
    QString IBGE_Municipio;
};

class TFiscalCEP
{
public:
    static QString UrlPadraoViaCep(); // "https://viacep.com.br"

    TFiscalCEP();

    // The service's address (scheme, host, port and an optional path prefix).
    QString UrlBase() const { return urlBase_; }
    void SetUrlBase(const QString& url) { urlBase_ = url; }
    int TimeoutMs() const { return timeoutMs_; }
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    const ProxySettings& Proxy() const { return proxy_; }
    void SetProxy(const ProxySettings& proxy) { proxy_ = proxy; }

    // Looks the postcode up (8 digits; mask characters are ignored) and fills Enderecos: one
    // address, or none when the service does not know the postcode. Returns the number found.
    // Raises ArgumentError for a text that is not 8 digits, NetError when the service cannot be
    // reached or answers with an error status, core::Error when the answer does not read.
    int BuscarPorCEP(const QString& cep);
    const QList<TFiscalCEPEndereco>& Enderecos() const { return enderecos_; }

private:
    QString urlBase_;
    int timeoutMs_ = 15000;
    ProxySettings proxy_;
    QList<TFiscalCEPEndereco> enderecos_;
};

} // namespace tolv::net
