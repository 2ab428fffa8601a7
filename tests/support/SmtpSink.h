#pragma once
// A mail server on 127.0.0.1 for the tests: speaks enough SMTP (EHLO, STARTTLS, AUTH PLAIN/LOGIN,
// MAIL, RCPT, DATA, QUIT) for one client and keeps what it received.
#include "support/LoopbackServer.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

namespace tolv::net::test {

struct SmtpSinkOptions
{
    SSL_CTX* startTls = nullptr;   // offer STARTTLS with this context (taken over)
    SSL_CTX* implicitTls = nullptr;// TLS from the first byte (taken over)
    bool refuseLogin = false;      // 535 to AUTH
    QByteArray refuseRecipient;    // 550 to RCPT for this address
};

struct ReceivedMail
{
    QByteArray login;              // "user\0password" as the client sent it
    bool tlsAtLogin = false;
    bool tlsAtData = false;
    QByteArray mailFrom;
    QList<QByteArray> recipients;
    QByteArray data;               // the message as sent, dot-stuffing removed
};

class SmtpSink
{
public:
    explicit SmtpSink(SmtpSinkOptions options = {});
    ~SmtpSink();
    int port() const;
    QList<ReceivedMail> mails() const;
    // Commands seen, across all sessions (to check what was not sent).
    QList<QByteArray> commands() const;

private:
    void session(Connection& c);

    SmtpSinkOptions options_;
    mutable QMutex mutex_;
    QList<ReceivedMail> mails_;
    QList<QByteArray> commands_;
    std::unique_ptr<LoopbackServer> server_;
};

// ---- reading a received message ----

struct MimePart
{
    HeaderList headers;
    QByteArray body;               // decoded (base64 / quoted-printable)
    QByteArray header(const QByteArray& name) const;
};

// The top-level headers and the parts of a multipart message (one part when not multipart).
struct ParsedMail
{
    HeaderList headers;
    QList<MimePart> parts;
    QByteArray header(const QByteArray& name) const;
};
ParsedMail parseMail(const QByteArray& data);

// "=?UTF-8?B?...?=" words (separated by folding) back to text; other text unchanged.
QString decodeEncodedWords(const QByteArray& value);

} // namespace tolv::net::test
