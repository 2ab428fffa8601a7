/*
 * Checks a mail message, builds it with libcurl's MIME functions and delivers it to an SMTP server
 * in one blocking call. send() settles host, addresses, names and attachment files first, so that
 * bad input raises before a connection is opened; it then sets up the connection, the envelope,
 * the headers and the body in turn. During the transfer traceSmtp() notes the first refused
 * command in a SmtpTrace local to send(), and refusal() reads it afterwards to name the address
 * concerned. Concurrent sends share no trace or MIME tree, only the client's settings, which
 * send() does not change.
 */
#include "platform/net/SmtpClient.h"

#include "platform/core/BasePath.h"
#include "platform/net/CurlSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace tolv::net {

namespace {

bool hasLineBreak(const QString& text)
{
    // NUL counts as a break too: these texts reach libcurl as C strings, which would end at it.
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

bool isPrintableAscii(const QString& text)
{
    // An empty text passes, so callers get it back unencoded instead of as an empty encoded word.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e)
            return false;
    }
    return true;
}

// One header's list of addresses, each checked.
void checkAddresses(const QStringList& addresses, const QString& role)
{
    for (const QString& a : addresses) {
        if (hasLineBreak(a))
            throw core::ArgumentError(QStringLiteral("Endereço de e-mail (%1) com quebra de linha não é aceito.").arg(role));
        if (!isValidMailAddress(a.trimmed()))
            throw core::ArgumentError(QStringLiteral("Endereço de e-mail inválido (%1): \"%2\".").arg(role, a.trimmed()));
    }
}

QByteArray joinAddresses(const QStringList& addresses)
{
    QByteArray out;
    for (const QString& a : addresses) {
        if (!out.isEmpty())
            out += ", ";
        out += a.trimmed().toUtf8();
    }
    return out;
}

// The display name as a header phrase: a quoted string when ASCII, encoded words otherwise.
QByteArray namePhrase(const QString& name)
{
    if (!isPrintableAscii(name))
        return encodeMailHeaderText(name);
    QByteArray quoted = "\"";
    // Quote and backslash would end or alter the quoted string, so each gets a backslash: Ana "Lu"
    // becomes "Ana \"Lu\"". The cast to char loses nothing, as only printable ASCII gets this far.
    for (QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += '\\';
        quoted += static_cast<char>(c.unicode());
    }
    return quoted + '"';
}

// Content-Disposition of an attachment whose name is not plain ASCII: the RFC 2231 form that
// current mail programs read, plus the encoded-word form older ones understand.
QByteArray dispositionFor(const QString& name)
{
    QByteArray encodedWords = encodeMailHeaderText(name);
    // The folds between encoded words are undone because the value becomes one header line; the
    // blank still separates the words.
    encodedWords.replace("\r\n ", " ");
    // The extended form is percent-encoded UTF-8, with the listed punctuation left as it is:
    // "ação.pdf" becomes a%C3%A7%C3%A3o.pdf.
    return "Content-Disposition: attachment; filename=\"" + encodedWords + "\"; filename*=UTF-8''" +
           name.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

// Lets a unique_ptr own the MIME tree, so that a check() that throws halfway through building
// still frees it.
struct MimeDeleter
{
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
void check(CURLcode code)
{
    if (code != CURLE_OK)
        throw NetError(NetErrorKind::Other,
                       QStringLiteral("Não foi possível montar o e-mail: %1").arg(QString::fromUtf8(curl_easy_strerror(code))));
}

// The first refusal of the session (a 4xx or 5xx reply) and the envelope command it answered, so
// that the failure can name what the server refused. Only MAIL, RCPT and DATA are kept as commands:
// never a login line.
struct SmtpTrace
{
    QByteArray command;   // the last envelope command sent
    QByteArray refused;   // the command the first refusal answered
    QByteArray reply;     // that refusal's line
};

int traceSmtp(CURL*, curl_infotype type, char* data, size_t size, void* userp)
{
    auto* trace = static_cast<SmtpTrace*>(userp);
    // libcurl passes a length and no terminating NUL, so the size has to be given; the trim drops
    // the line's CR LF.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray verb = line.left(4).toUpper();
        // Any other command clears the field, so a refused login or greeting is not blamed on an
        // earlier envelope command, and no credentials are stored.
        trace->command = (verb == "MAIL" || verb == "RCPT" || verb == "DATA") ? line : QByteArray();
    } else if (type == CURLINFO_HEADER_IN && trace->reply.isEmpty() && (line.startsWith('4') || line.startsWith('5'))) {
        trace->refused = trace->command;
        trace->reply = line;
    }
    return 0;
}

// The address of "MAIL FROM:<a>" or "RCPT TO:<a>".
QString envelopeAddress(const QByteArray& command)
{
    const qsizetype open = command.indexOf('<');
    const qsizetype close = command.lastIndexOf('>');
    // For "RCPT TO:<a@b>" the brackets are at 8 and 12, so 3 characters from position 9 give
    // "a@b". Parameters after the closing bracket are left out; without brackets the result is
    // empty.
    return open >= 0 && close > open ? QString::fromUtf8(command.mid(open + 1, close - open - 1)) : QString();
}

// What the server refused, named: the recipient or the sender of the envelope, else the message.
NetError refusal(const SmtpTrace& trace, const QString& peer, long reply)
{
    // Without a traced line the bare reply code stands in, so the message still shows what the
    // server answered.
    const QString said = trace.reply.isEmpty() ? QString::number(reply) : QString::fromUtf8(trace.reply);
    const QByteArray verb = trace.refused.left(4).toUpper();
    if (verb == "RCPT")
        return NetError(NetErrorKind::Rejected, QStringLiteral("O servidor de e-mail %1 recusou o destinatário \"%2\" (%3).")
                                                    .arg(peer, envelopeAddress(trace.refused), said));
    if (verb == "MAIL")
        return NetError(NetErrorKind::Rejected, QStringLiteral("O servidor de e-mail %1 recusou o remetente \"%2\" (%3).")
                                                    .arg(peer, envelopeAddress(trace.refused), said));
    // Reached for DATA and also when no envelope command was recorded, where there is no address
    // to name.
    return NetError(NetErrorKind::Rejected, QStringLiteral("O servidor de e-mail %1 recusou a mensagem (%2).").arg(peer, said));
}

// OpenSSL's words for a peer that answered the handshake in clear text.
bool clearTextAnswer(const char* detail)
{
    return detail && (std::strstr(detail, "wrong version number") || std::strstr(detail, "packet length too long")
                      || std::strstr(detail, "unknown protocol") || std::strstr(detail, "http request"));
}

QByteArray normalizedBody(const QString& body)
{
    QByteArray bytes = body.toUtf8();
    // The order matters: all line ends are first reduced to LF and only then widened. Turning lone
    // CRs into LF before the pairs are joined would make two line ends of each CR LF.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace("\n", "\r\n");
    return bytes;
}

} // namespace

MailAttachment MailAttachment::fromFile(const QString& path, const QString& name)
{
    MailAttachment a;
    a.filePath = path;
    a.name = name;
    return a;
}

MailAttachment MailAttachment::fromData(const QString& name, const QByteArray& data, const QByteArray& contentType)
{
    MailAttachment a;
    a.name = name;
    a.data = data;
    a.contentType = contentType;
    return a;
}

bool isValidMailAddress(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // A missing '@' gives -1 and a leading one 0, so one test covers both; the last-index
    // comparison refuses a second '@'. No dot is asked for in the domain: "a@b" passes.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7f || c.isSpace())
            return false;
        switch (u) {
        // These characters have a meaning of their own in address headers or the envelope: a comma
        // would split one entry of joinAddresses() in two, and an angle bracket would upset the
        // "<...>" that send() puts round each address.
        case u'<': case u'>': case u',': case u';': case u'"': case u'(': case u')': case u'\\': case u'[': case u']':
            return false;
        default:
            break;
        }
    }
    return true;
}

QByteArray encodeMailHeaderText(const QString& text)
{
    if (hasLineBreak(text))
        throw core::ArgumentError(QStringLiteral("Texto de cabeçalho de e-mail com quebra de linha não é aceito."));
    if (isPrintableAscii(text))
        return text.toLatin1();
    // At most 45 bytes per word: 60 Base64 characters plus "=?UTF-8?B?" and "?=" make 72.
    constexpr qsizetype maxBytes = 45;
    QByteArray out;
    QByteArray chunk;
    // Closes the current word and starts the next on a folded line. Each word is Base64 of whole
    // characters, so it can be decoded on its own.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        // One character (a surrogate pair counts as one).
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        // The word is closed before a character that would not fit, not in the middle of it: of 23
        // letters "é" at 2 bytes each, 22 make a word of 44 bytes and the last one opens a second.
        if (chunk.size() + bytes.size() > maxBytes)
            flush();
        chunk += bytes;
        i += len;
    }
    // The last word is usually shorter than the limit, so the loop has not written it yet.
    flush();
    return out;
}

SmtpClient::SmtpClient(SmtpSettings settings) : settings_(std::move(settings)) {}

void SmtpClient::send(const MailMessage& message) const
{
    // Everything is checked before anything goes out.
    const QString host = settings_.host.trimmed();
    QUrl url;
    // "smtps" starts TLS with the first byte; "smtp" connects in clear text and is upgraded as
    // CURLOPT_USE_SSL demands further down.
    url.setScheme(settings_.security == SmtpSecurity::ImplicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(host, QUrl::StrictMode);
    // A port of 0 or less is left out of the URL, and libcurl then takes the scheme's default.
    if (settings_.port > 0)
        url.setPort(settings_.port);
    // Strict parsing leaves the host empty when the text is no host name, hence the test on
    // url.host() as well as on the input.
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw core::ArgumentError(QStringLiteral("Servidor SMTP inválido: \"%1\".").arg(host));
    if (message.to.isEmpty())
        throw core::ArgumentError(QStringLiteral("Informe ao menos um destinatário."));
    checkAddresses({message.fromAddress}, QStringLiteral("remetente"));
    checkAddresses(message.to, QStringLiteral("destinatário"));
    checkAddresses(message.cc, QStringLiteral("cópia"));
    checkAddresses(message.bcc, QStringLiteral("cópia oculta"));
    checkAddresses(message.replyTo, QStringLiteral("resposta"));
    if (hasLineBreak(message.subject))
        throw core::ArgumentError(QStringLiteral("O assunto do e-mail não pode ter quebras de linha."));
    if (hasLineBreak(message.fromName))
        throw core::ArgumentError(QStringLiteral("O nome do remetente não pode ter quebras de linha."));
    for (const MailAttachment& a : message.attachments) {
        // An attachment without a name is shown under its file's own name; the building loop below
        // repeats this rule, so both have to change together.
        const QString shown = a.name.isEmpty() ? QFileInfo(a.filePath).fileName() : a.name;
        if (shown.isEmpty() || hasLineBreak(shown) || hasLineBreak(a.description) || a.contentType.contains('\r')
            || a.contentType.contains('\n'))
            throw core::ArgumentError(QStringLiteral("Nome de anexo inválido: \"%1\".").arg(shown.simplified()));
        if (!a.filePath.isEmpty()) {
            // Catches a missing file before connecting. The content is read only during the
            // transfer, so a file that vanishes in between fails there instead.
            const QFileInfo info(a.filePath);
            if (!info.isFile() || !info.isReadable())
                throw core::FileError(QStringLiteral("Anexo não encontrado ou sem permissão de leitura: \"%1\".").arg(a.filePath));
        }
    }

    const QString peer = detail::peerOf(url.toString());
    // Everything libcurl points at is declared before the handle, so that it outlives it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    detail::TlsContext tls{core::pathUnderBase(QStringLiteral("Certificados/CA"))};
    detail::CurlHandle handle;
    CURL* curl = handle.get();

    const QByteArray urlText = url.toString(QUrl::FullyEncoded).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeoutMs));
    // CURLUSESSL_ALL makes the transfer fail when TLS cannot be had, where a weaker level would
    // carry on in clear text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(settings_.security == SmtpSecurity::InsecurePlain ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    SmtpTrace trace;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, traceSmtp);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &trace);
    // libcurl calls the debug function only in verbose mode; without this line the trace stays
    // empty and refusals lose their address.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    detail::applyTlsPolicy(curl, tls, ClientCertificate{});
    // Empty proxy settings ask for a direct connection.
    detail::applyProxy(curl, ProxySettings{});
    if (!settings_.user.isEmpty()) {
        const QByteArray user = settings_.user.toUtf8();
        const QByteArray password = settings_.password.toUtf8();
        // libcurl copies string options, so both byte arrays may end with this block.
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = message.fromAddress.trimmed().toUtf8();
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, QByteArray('<' + from + '>').constData());
    detail::CurlStringList recipients;
    // The envelope takes all three lists, and this is the only place where the blind copies are
    // used. Unlike strings, the list is not copied by libcurl, so recipients has to live until the
    // transfer is over.
    for (const QString& a : message.to + message.cc + message.bcc)
        recipients.add('<' + a.trimmed().toUtf8() + '>');
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());

    detail::CurlStringList headers;
    headers.add("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    // Without a display name the header holds the bare address, otherwise the phrase and the
    // address in angle brackets.
    headers.add("From: " + (message.fromName.trimmed().isEmpty() ? from : namePhrase(message.fromName.trimmed()) + " <" + from + '>'));
    headers.add("To: " + joinAddresses(message.to));
    if (!message.cc.isEmpty())
        headers.add("Cc: " + joinAddresses(message.cc));
    if (!message.replyTo.isEmpty())
        headers.add("Reply-To: " + joinAddresses(message.replyTo));
    headers.add("Subject: " + encodeMailHeaderText(message.subject));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(curl));
    if (!mime)
        check(CURLE_OUT_OF_MEMORY);
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const QByteArray body = normalizedBody(message.body);
    // curl_mime_data copies the bytes; the explicit size spares it from looking for a terminating
    // NUL.
    check(curl_mime_data(text, body.constData(), static_cast<size_t>(body.size())));
    check(curl_mime_type(text, "text/plain; charset=UTF-8"));
    check(curl_mime_encoder(text, "quoted-printable"));
    for (const MailAttachment& a : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        const QString shown = a.name.isEmpty() ? QFileInfo(a.filePath).fileName() : a.name;
        // An empty path marks an attachment held in memory, even one with no bytes.
        if (a.filePath.isEmpty())
            check(curl_mime_data(part, a.data.constData(), static_cast<size_t>(a.data.size())));
        else
            check(curl_mime_filedata(part, QFile::encodeName(a.filePath).constData()));
        detail::CurlStringList partHeaders;
        if (!a.description.isEmpty()) {
            QByteArray description = isPrintableAscii(a.description) ? a.description.toLatin1()
                                                                     : encodeMailHeaderText(a.description);
            // Joins the folded encoded words, as the part header is passed as a single line.
            description.replace("\r\n ", " ");
            partHeaders.add("Content-Description: " + description);
        }
        if (isPrintableAscii(shown)) {
            check(curl_mime_filename(part, shown.toLatin1().constData()));
        } else {
            partHeaders.add(dispositionFor(shown));
            // curl_mime_filedata has set the file's base name on the part; null clears it, leaving
            // the header added above as the one source of the name.
            check(curl_mime_filename(part, nullptr));
        }
        if (partHeaders.get()) {
            // The final 1 hands the list to the part. The release follows the check because a
            // failed call leaves the list with partHeaders.
            check(curl_mime_headers(part, partHeaders.get(), 1));
            partHeaders.release(); // owned by the part now
        }
        if (!a.contentType.isEmpty())
            check(curl_mime_type(part, a.contentType.constData()));
        check(curl_mime_encoder(part, "base64"));
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        return;
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    // The code alone does not tell a refusal from a broken connection, so the last SMTP reply
    // decides: a send error after a 550 is a refusal, the same error after a 250 goes on to
    // errorFor().
    if (reply >= 400 && (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_WEIRD_SERVER_REPLY))
        throw refusal(trace, peer, reply);
    // TLS from the first byte asked of a server that greets in clear text: one that waits for
    // STARTTLS (usually on port 587 or 25).
    if (settings_.security == SmtpSecurity::ImplicitTls && code == CURLE_SSL_CONNECT_ERROR && clearTextAnswer(errorBuffer))
        throw NetError(NetErrorKind::Tls,
                       QStringLiteral("O servidor %1 não respondeu em SSL/TLS; tente STARTTLS (sem SSL/TLS, em geral "
                                      "na porta 587).")
                           .arg(peer));
    throw detail::errorFor(code, errorBuffer, peer);
}

} // namespace tolv::net
