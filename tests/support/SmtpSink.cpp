/*
 * Plays the server side of an SMTP dialogue and takes received messages apart for the tests. The
 * constructor hands session() to a LoopbackServer; session() answers a client command by command
 * while filling one ReceivedMail, and the end of DATA publishes a copy of it. The published mails
 * and the commands seen are shared between session() and the accessors, so both sides take mutex_.
 * parseMail() works apart from the server: it splits the headers, cuts a multipart body at its
 * boundary and decodes the parts.
 */
#include "support/SmtpSink.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <openssl/ssl.h>

namespace tolv::net::test {

SmtpSink::SmtpSink(SmtpSinkOptions options) : options_(options)
{
    // Created in the body, once the options, the mutex and the lists exist, because session() uses
    // them all.
    server_ = std::make_unique<LoopbackServer>([this](Connection& c) { session(c); }, options_.implicitTls);
}

SmtpSink::~SmtpSink()
{
    // The server goes first: session() reads options_.startTls and writes to the lists, so neither
    // may disappear while a session can run. Only the STARTTLS context is freed here; the implicit
    // one was handed to the server.
    server_.reset();
    if (options_.startTls)
        SSL_CTX_free(options_.startTls);
}

int SmtpSink::port() const { return server_->port(); }

QList<ReceivedMail> SmtpSink::mails() const
{
    const QMutexLocker lock(&mutex_);
    return mails_;
}

QList<QByteArray> SmtpSink::commands() const
{
    const QMutexLocker lock(&mutex_);
    return commands_;
}

void SmtpSink::session(Connection& c)
{
    ReceivedMail mail;
    if (!c.write("220 sink.test ESMTP\r\n"))
        return;
    QByteArray line;
    while (c.readLine(line)) {
        {
            const QMutexLocker lock(&mutex_);
            // Only lines read by this loop are recorded; the answers to AUTH challenges and the
            // lines of a message are read further down and do not show up in commands().
            commands_.append(line);
        }
        const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
        if (verb == "EHLO" || verb == "HELO") {
            QByteArray reply = "250-sink.test\r\n";
            if (options_.startTls && !c.tlsActive())
                reply += "250-STARTTLS\r\n";
            reply += "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
            c.write(reply);
        } else if (verb == "STARTTLS" && options_.startTls && !c.tlsActive()) {
            // The 220 has to go out in plain text, since the client starts its handshake only
            // after reading it.
            c.write("220 pronto\r\n");
            if (!c.startTls(options_.startTls))
                return;
        } else if (verb == "AUTH") {
            QByteArray credentials;
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() >= 2 && parts[1].toUpper() == "PLAIN") {
                QByteArray encoded = parts.size() >= 3 ? parts[2] : QByteArray();
                if (encoded.isEmpty()) {
                    c.write("334 \r\n");
                    if (!c.readLine(encoded))
                        return;
                }
                credentials = QByteArray::fromBase64(encoded);
                // A PLAIN response is identity, NUL, user, NUL, password. With an empty identity
                // the leading NUL is dropped, so "\0ana\0x" is kept as "ana\0x".
                if (credentials.startsWith('\0'))
                    credentials.remove(0, 1);
            } else if (parts.size() >= 2 && parts[1].toUpper() == "LOGIN") {
                QByteArray user;
                QByteArray password;
                if (parts.size() >= 3) {
                    user = parts[2];
                } else {
                    c.write("334 VXNlcm5hbWU6\r\n");
                    if (!c.readLine(user))
                        return;
                }
                c.write("334 UGFzc3dvcmQ6\r\n");
                if (!c.readLine(password))
                    return;
                // Joined with a NUL so that LOGIN and PLAIN leave the same form in login.
                credentials = QByteArray::fromBase64(user) + '\0' + QByteArray::fromBase64(password);
            }
            mail.login = credentials;
            mail.tlsAtLogin = c.tlsActive();
            c.write(options_.refuseLogin ? "535 5.7.8 credenciais recusadas\r\n" : "235 2.7.0 ok\r\n");
        } else if (verb == "MAIL") {
            // Everything after the colon is kept, brackets and parameters included: "MAIL
            // FROM:<a@b> SIZE=10" gives "<a@b> SIZE=10".
            mail.mailFrom = line.mid(line.indexOf(':') + 1).trimmed();
            c.write("250 ok\r\n");
        } else if (verb == "RCPT") {
            const QByteArray to = line.mid(line.indexOf(':') + 1).trimmed();
            // Matched as a substring, so the option may be given without the angle brackets. The
            // empty check matters because contains() is true for an empty array, which would
            // refuse every recipient.
            if (!options_.refuseRecipient.isEmpty() && to.contains(options_.refuseRecipient)) {
                c.write("550 5.1.1 caixa inexistente\r\n");
            } else {
                mail.recipients.append(to);
                c.write("250 ok\r\n");
            }
        } else if (verb == "DATA") {
            c.write("354 envie\r\n");
            QByteArray data;
            // A lone dot ends the message; a longer line starting with a dot loses that one dot
            // ("..x" becomes ".x"), and each line gets its CRLF back.
            while (c.readLine(line) && line != ".")
                data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
            mail.data = data;
            mail.tlsAtData = c.tlsActive();
            {
                // Published before the 250, so a client that has read the reply finds its message
                // in mails().
                const QMutexLocker lock(&mutex_);
                mails_.append(mail);
            }
            c.write("250 recebido\r\n");
        } else if (verb == "QUIT") {
            c.write("221 tchau\r\n");
            return;
        } else if (verb == "RSET" || verb == "NOOP") {
            c.write("250 ok\r\n");
        } else {
            c.write("502 comando desconhecido\r\n");
        }
    }
}

// ---- reading a received message ----

namespace {

// Headers (unfolded) and the body after the blank line.
void splitHeaders(const QByteArray& text, HeaderList& headers, QByteArray& body)
{
    const qsizetype end = text.indexOf("\r\n\r\n");
    const QByteArray head = end < 0 ? text : text.left(end);
    body = end < 0 ? QByteArray() : text.mid(end + 4);
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !headers.isEmpty()) {
            headers.last().second += "\r\n" + l; // keep the folding visible to the test
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        if (colon > 0)
            headers.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
    }
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && in.mid(i + 1, 2) == "\r\n") {
            // These two plus the loop's own step pass over the three characters of "=\r\n".
            i += 2; // soft line break
        } else if (in[i] == '=' && i + 2 < in.size()) {
            out += static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

QByteArray decodeBody(const HeaderList& headers, const QByteArray& body)
{
    const QByteArray encoding = headerIn(headers, "Content-Transfer-Encoding").toLower();
    if (encoding == "base64")
        return QByteArray::fromBase64(body);
    if (encoding == "quoted-printable")
        return decodeQuotedPrintable(body);
    return body;
}

} // namespace

QByteArray MimePart::header(const QByteArray& name) const { return headerIn(headers, name); }
QByteArray ParsedMail::header(const QByteArray& name) const { return headerIn(headers, name); }

ParsedMail parseMail(const QByteArray& data)
{
    ParsedMail mail;
    QByteArray body;
    splitHeaders(data, mail.headers, body);
    const QByteArray type = mail.header("Content-Type");
    const qsizetype b = type.indexOf("boundary=");
    if (b < 0) {
        mail.parts.append({mail.headers, decodeBody(mail.headers, body)});
        return mail;
    }
    // The 9 skips "boundary=" itself; from boundary="abc"; x=y the steps below leave abc.
    QByteArray boundary = type.mid(b + 9);
    if (boundary.contains(';'))
        boundary = boundary.left(boundary.indexOf(';'));
    boundary = boundary.trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    // Split on delimiter lines.
    QList<QByteArray> rawParts;
    QByteArray current;
    // False before the first delimiter and after the closing one, so preamble and epilogue are
    // dropped; a part is kept only once a delimiter line follows it.
    bool inside = false;
    for (const QByteArray& line : body.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l == delimiter || l == delimiter + "--") {
            // The line break before a delimiter belongs to the delimiter, not to the part.
            if (inside)
                rawParts.append(current.endsWith("\r\n") ? current.chopped(2) : current);
            current.clear();
            inside = l == delimiter;
            continue;
        }
        if (inside)
            current += l + "\r\n";
    }
    for (const QByteArray& raw : rawParts) {
        MimePart part;
        QByteArray partBody;
        splitHeaders(raw, part.headers, partBody);
        part.body = decodeBody(part.headers, partBody);
        mail.parts.append(part);
    }
    return mail;
}

QString decodeEncodedWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(value);
    if (!text.contains(word))
        return QString::fromUtf8(value);
    // The bytes of all words are joined before the UTF-8 decoding, since a character may be split
    // between two words.
    QByteArray bytes;
    auto it = word.globalMatch(text);
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

} // namespace tolv::net::test
