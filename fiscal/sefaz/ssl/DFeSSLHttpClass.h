#pragma once
// The HTTPS transport of the SSL facade, as far as the facade uses it: request and answer buffers,
// one exchange (HTTPMethod, Enviar) and its result codes. This neutral base sends nothing: its
// exchange only empties the answer and the codes. The real transport derives from it and is put
// into the facade's factory slots (TDFeSSL::DefinirFabricaTransporte).
#include <QByteArray>
#include <QString>

namespace tolv::fiscal {

class TDFeSSL;

class TDFeSSLHttpClass
{
public:
    explicit TDFeSSLHttpClass(TDFeSSL& ADFeSSL);
    virtual ~TDFeSSLHttpClass();
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    // Empties the answer and both codes.
    virtual void ConfigurarHTTP();
    virtual QString LastErrorDesc() const { return {}; }
    // One exchange of Method on URL; the base only runs ConfigurarHTTP.
    virtual void Execute() { ConfigurarHTTP(); }
    virtual void Abortar() {}

    // Empties both buffers, both codes, the address, method, SOAP action and content type.
    void Clear();
    // Posts the XML (UTF-8) with its SOAP action and content type and gives the answer body.
    QString Enviar(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                   const QString& AMimeType, const QString& AAuthorizationHeader = {}, bool AValidateReturnCode = true);
    // Stores the method and address and runs Execute.
    void HTTPMethod(const QString& AMethod, const QString& AURL);

    QByteArray& DataReq() { return FDataReq; }
    QByteArray& DataResp() { return FDataResp; }
    QString URL() const { return FURL; }
    QString Method() const { return FMethod; }
    QString MimeType() const { return FMimeType; }
    QString SoapAction() const { return FSoapAction; }
    int HTTPResultCode() const { return FpHTTPResultCode; }
    int InternalErrorCode() const { return FpInternalErrorCode; }

protected:
    QByteArray FDataResp;
    QByteArray FDataReq;
    QString FURL;
    QString FMethod;
    QString FMimeType;
    QString FSoapAction;
    QString FAuthorizationHeader;
    TDFeSSL& FpDFeSSL;
    int FpHTTPResultCode = 0;
    int FpInternalErrorCode = 0;
};

} // namespace tolv::fiscal
