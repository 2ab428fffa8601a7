#pragma once
// The HTTPS transport of the SEFAZ services, over platform/net's HttpClient, for every SSLHttpLib
// setting that sends (httpOpenSSL, and httpWinHttp and httpWinINet, whose Windows engine does not
// exist here). One exchange per request:
//   - POST of DataReq (GET when it is empty), headers Content-Type (the MimeType as given),
//     SOAPAction (in double quotes, inner quotes doubled) when set, and the extra request headers;
//   - the client certificate when the facade's UseCertificateHTTP is set: the crypto back end's
//     PFX bytes (CertPFXData) and the facade's password, or, for a certificate on a card or token
//     (no PFX bytes), the back end's ChaveCliente, whose device signs the handshake;
//   - the facade's proxy; TimeOut as connect and total time-out (0 or below: the layer's defaults);
//   - https only, the server always verified, at least TLS 1.2 (TLS 1.3 when SSLType asks for
//     it), redirects not followed (a 3xx is a status like any other), answers up to the layer's
//     16 MB.
// A failed transfer sets InternalErrorCode and LastErrorDesc ("Erro: <code> - <text>") from the
// kind of failure: time-out 12002, host not found 12007, refused, unreachable or proxy 12029,
// untrusted server certificate 12045, other server-certificate faults 12175, unusable client
// certificate 12186, other TLS failures 12157; anything else 0 and the layer's message. No
// password reaches a message.
#include "fiscal/sefaz/ssl/DFeSSLHttpClass.h"

#include <atomic>
#include <memory>

namespace tolv::fiscal {

class TDFeHttpOpenSSL : public TDFeSSLHttpClass
{
public:
    explicit TDFeHttpOpenSSL(TDFeSSL& ADFeSSL);
    ~TDFeHttpOpenSSL() override;

    void ConfigurarHTTP() override;
    QString LastErrorDesc() const override { return FLastErrorMsg; }
    // Raises EFiscalDFeException with LastErrorDesc when the transfer fails.
    void Execute() override;
    // Stops the running transfer (from any thread); the transport then refuses every later one.
    void Abortar() override;

private:
    QString FLastErrorMsg;
    std::shared_ptr<std::atomic_bool> FAbortado = std::make_shared<std::atomic_bool>(false);
};

} // namespace tolv::fiscal
