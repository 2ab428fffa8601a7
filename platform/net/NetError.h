#pragma once
// Failures of the network layer. Every failure of a request or a mail delivery raises NetError;
// its kind tells the caller (and the error-text mapping of the screens) what went wrong without
// parsing the message. Messages never carry a password.
#include "platform/core/Errors.h"

namespace tolv::net {

enum class NetErrorKind {
    TimedOut,            // connect or total time-out reached
    ConnectionRefused,   // nobody listening, or the host could not be reached
    HostNotFound,        // the name did not resolve
    Proxy,               // the proxy could not be reached or refused the tunnel
    ServerCertificate,   // the server's certificate is not trusted or does not match the host
    ClientCertificate,   // the client certificate could not be loaded (wrong password, bad file)
    Tls,                 // the TLS handshake failed for another reason (e.g. the server refused our certificate)
    TlsUnavailable,      // the mail server does not offer STARTTLS
    LoginDenied,         // the server refused the user name or password
    ResponseTooLarge,    // the answer passed the configured size limit
    HttpStatus,          // the server answered with an HTTP error status (see httpStatus())
    Rejected,            // the mail server refused a sender, a recipient or the message
    Cancelled,           // the caller stopped the request (HttpSettings::cancel)
    Other,
};

class NetError : public core::Error
{
public:
    NetError(NetErrorKind kind, const QString& message, int httpStatus = 0, int certificateVerifyResult = 0)
        : core::Error(message), kind_(kind), httpStatus_(httpStatus), verifyResult_(certificateVerifyResult) {}

    NetErrorKind kind() const noexcept { return kind_; }
    // The HTTP status for kind HttpStatus, else 0.
    int httpStatus() const noexcept { return httpStatus_; }
    // For kind ServerCertificate: OpenSSL's verification result (X509_V_ERR_...), 0 when unknown.
    int certificateVerifyResult() const noexcept { return verifyResult_; }

private:
    NetErrorKind kind_;
    int httpStatus_;
    int verifyResult_;
};

} // namespace tolv::net
