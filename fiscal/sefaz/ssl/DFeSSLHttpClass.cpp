#include "fiscal/sefaz/ssl/DFeSSLHttpClass.h"

namespace tolv::fiscal {

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ADFeSSL)
    : FpDFeSSL(ADFeSSL)
{
    Clear();
}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

void TDFeSSLHttpClass::ConfigurarHTTP()
{
    FDataResp.clear();
    FpHTTPResultCode = 0;
    FpInternalErrorCode = 0;
}

void TDFeSSLHttpClass::Clear()
{
    FDataReq.clear();
    FDataResp.clear();
    FpHTTPResultCode = 0;
    FpInternalErrorCode = 0;
    FURL.clear();
    FMethod.clear();
    FSoapAction.clear();
    FMimeType.clear();
    FAuthorizationHeader.clear();
}

QString TDFeSSLHttpClass::Enviar(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                                 const QString& AMimeType, const QString& AAuthorizationHeader, bool)
{
    Clear();
    FDataReq = ConteudoXML.toUtf8();
    FSoapAction = ASoapAction;
    FMimeType = AMimeType;
    FAuthorizationHeader = AAuthorizationHeader;
    HTTPMethod(QStringLiteral("POST"), AURL);
    return QString::fromUtf8(FDataResp);
}

void TDFeSSLHttpClass::HTTPMethod(const QString& AMethod, const QString& AURL)
{
    FMethod = AMethod;
    FURL = AURL;
    Execute();
}

} // namespace tolv::fiscal
