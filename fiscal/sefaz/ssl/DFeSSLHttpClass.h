#pragma once
// The HTTPS transport of the SSL facade: request and answer buffers and header lists, one exchange
// (HTTPMethod, Enviar) and its result codes. This neutral base sends nothing: its exchange only
// empties the answer and the codes. TDFeHttpOpenSSL is the real transport; the facade's factory
// slots (TDFeSSL::DefinirFabricaTransporte) may put another one in its place (the tests do).
#include "platform/toolkit/HttpHeader.h"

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
    // The text of the last transport failure; empty in the base.
    virtual QString LastErrorDesc() const { return {}; }
    // One exchange of Method on URL; the base only runs ConfigurarHTTP.
    virtual void Execute() { ConfigurarHTTP(); }
    virtual void Abortar() {}

    // Empties both buffers, both header lists, both codes, the address, method, SOAP action and
    // content type.
    void Clear();
    // One exchange: POST of the text's UTF-8 bytes, or GET without a body when the text is empty,
    // with the SOAP action, content type and Authorization header (when given). Gives the answer
    // body. Any failure, and with AValidateReturnCode a status other than 200, 201 or 202, raises
    // EFiscalDFeException "Erro Interno: <code>\r\nErro HTTP: <status>\r\nURL: <url>\r\n" +
    // LastErrorDesc + "\r\n" + the answer body.
    QString Enviar(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                   const QString& AMimeType, const QString& AAuthorizationHeader = {}, bool AValidateReturnCode = true);
    // Stores the method and address and runs Execute.
    void HTTPMethod(const QString& AMethod, const QString& AURL);

    QByteArray& DataReq() { return FDataReq; }
    QByteArray& DataResp() { return FDataResp; }
    tolv::toolkit::THttpHeader& HeaderReq() { return FHeaderReq; }
    tolv::toolkit::THttpHeader& HeaderResp() { return FHeaderResp; }
    QString URL() const { return FURL; }
    QString Method() const { return FMethod; }
    QString MimeType() const { return FMimeType; }
    QString SoapAction() const { return FSoapAction; }
    int HTTPResultCode() const { return FpHTTPResultCode; }
    int InternalErrorCode() const { return FpInternalErrorCode; }
    // The codes of a request made by another HTTP object in this one's place (a worker's).
    void DefinirCodigos(int HTTPResultCode, int InternalErrorCode)
    {
        FpHTTPResultCode = HTTPResultCode;
        FpInternalErrorCode = InternalErrorCode;
    }

protected:
    QByteArray FDataResp;
    QByteArray FDataReq;
    tolv::toolkit::THttpHeader FHeaderReq;
    tolv::toolkit::THttpHeader FHeaderResp;
    QString FURL;
    QString FMethod;
    QString FMimeType;
    QString FSoapAction;
    TDFeSSL& FpDFeSSL;
    int FpHTTPResultCode = 0;
    int FpInternalErrorCode = 0;
};

} // namespace tolv::fiscal
