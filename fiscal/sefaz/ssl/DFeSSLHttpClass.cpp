/*
 * Prepares one HTTP exchange, runs it through the virtual Execute and turns its outcome into text
 * or an exception. Enviar fills the request members, HTTPMethod adds method and address, and
 * Execute takes no arguments, so a transport finds its request in those members and leaves the
 * answer and codes there. One object therefore serves one exchange at a time.
 */
#include "fiscal/sefaz/ssl/DFeSSLHttpClass.h"

#include "fiscal/model/FiscalException.h"

namespace tolv::fiscal {

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ADFeSSL)
    : FpDFeSSL(ADFeSSL)
{
    Clear();
}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

// Leaves the request side alone, because Execute runs it after Enviar has filled that in.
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
    FHeaderReq.clear();
    FHeaderResp.clear();
    FpHTTPResultCode = 0;
    FpInternalErrorCode = 0;
    FURL.clear();
    FMethod.clear();
    FSoapAction.clear();
    FMimeType.clear();
}

QString TDFeSSLHttpClass::Enviar(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                                 const QString& AMimeType, const QString& AAuthorizationHeader, bool AValidateReturnCode)
{
    FDataReq.clear();
    const bool post = !ConteudoXML.isEmpty();
    if (post)
        FDataReq = ConteudoXML.toUtf8();
    FHeaderReq.clear();
    if (!AAuthorizationHeader.isEmpty())
        FHeaderReq.AddHeader(QStringLiteral("Authorization"), AAuthorizationHeader);
    FSoapAction = ASoapAction;
    FMimeType = AMimeType;

    bool falhou = false;
    try {
        HTTPMethod(post ? QStringLiteral("POST") : QStringLiteral("GET"), AURL);
        // With validation on, a 204 raises; with it off, the body of a 500 is returned like any
        // other. In this base the status stays 0, so a default call raises with "Erro HTTP: 0".
        falhou = AValidateReturnCode && FpHTTPResultCode != 200 && FpHTTPResultCode != 201 && FpHTTPResultCode != 202;
    } catch (...) {
        // The exception itself is dropped; its cause reaches the caller only through the codes and
        // LastErrorDesc.
        falhou = true;
    }
    if (falhou)
        throw EFiscalDFeException(QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3")
                                      .arg(FpInternalErrorCode)
                                      .arg(FpHTTPResultCode)
                                      .arg(FURL)
                                  + QStringLiteral("\r\n") + LastErrorDesc() + QStringLiteral("\r\n")
                                  + QString::fromUtf8(FDataResp));
    return QString::fromUtf8(FDataResp);
}

// The body and headers are untouched, so a caller may fill them through DataReq and HeaderReq
// first.
void TDFeSSLHttpClass::HTTPMethod(const QString& AMethod, const QString& AURL)
{
    FMethod = AMethod;
    FURL = AURL;
    Execute();
}

} // namespace tolv::fiscal
