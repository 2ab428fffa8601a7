#pragma once
// Sending e-mail through an SMTP server: plain-text body, several recipients, copies, and
// attachments from files or from memory.
//
// The connection is secured with STARTTLS (the default; a server that does not offer it is
// refused) or implicit TLS ("smtps", usually port 465), the server verified as for HTTPS.
// InsecurePlain sends everything, login included, in the clear: it exists only for an explicit
// setting (and the tests' local mail sink), never as a fallback.
#include "platform/net/NetSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::net {

enum class SmtpSecurity { StartTls, ImplicitTls, InsecurePlain };

struct SmtpSettings
{
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user;          // empty: no login
    QString password;
    int connectTimeoutMs = 30000;
    int totalTimeoutMs = 300000;
};

struct MailAttachment
{
    // A file read at sending time...
    static MailAttachment fromFile(const QString& path, const QString& name = {});
    // ...or bytes held in memory.
    static MailAttachment fromData(const QString& name, const QByteArray& data,
                                   const QByteArray& contentType = "application/octet-stream");

    QString filePath;      // empty for an attachment in memory
    QByteArray data;
    QString name;          // the file name the recipient sees; empty: the file's own name
    QByteArray contentType;
    QString description;   // Content-Description shown by mail programs; empty: none
};

struct MailMessage
{
    QString fromAddress;
    QString fromName;      // optional display name
    QStringList to;        // at least one
    QStringList cc;
    QStringList bcc;       // blind copies: in the envelope only, in no header
    QStringList replyTo;   // Reply-To addresses
    QString subject;
    QString body;          // plain text; line ends become CR LF
    QList<MailAttachment> attachments;
};

class SmtpClient
{
public:
    explicit SmtpClient(SmtpSettings settings);

    // Returns only once the server has accepted the message. Raises ArgumentError for a missing or
    // malformed address, CR or LF in an address, name or subject, or an attachment name with them;
    // FileError for an attachment file that cannot be read; NetError for the delivery, its message
    // naming the server: a refusal (Rejected) names the recipient or sender refused and the
    // server's reply, and implicit TLS against a server that greets in clear text (one waiting for
    // STARTTLS) says so (Tls).
    void send(const MailMessage& message) const;

private:
    SmtpSettings settings_;
};

// Bare address check used before sending: one '@' with text on both sides, no blanks, control
// characters, '<', '>', ',', ';', '"' or parentheses.
bool isValidMailAddress(const QString& address);

// A header text for a mail header: unchanged when it is printable ASCII, else RFC 2047 encoded
// words ("=?UTF-8?B?...?=", each at most 75 characters, never splitting a character) separated by
// CR LF and a blank (header folding). Raises ArgumentError when the text holds CR or LF.
QByteArray encodeMailHeaderText(const QString& text);

} // namespace tolv::net
