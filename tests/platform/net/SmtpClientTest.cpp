/*
 * Drives SmtpClient against an in-process SmtpSink and checks both the SMTP dialogue and the
 * message that comes out of it. The fixture supplies a valid message and plain-text settings, and
 * a test changes just the part it is about. What the sink recorded is read back with parseMail and
 * decodeEncodedWords, so content is compared after decoding. Failure tests also check that no mail
 * was stored, and some inspect the sink's commands to prove how early the client stopped. The last
 * test needs no server and checks header encoding alone.
 */
#include "NetTestSupport.h"
#include "support/SmtpSink.h"

#include "platform/net/SmtpClient.h"

#include <gtest/gtest.h>

namespace tolv::net::test {
namespace {

using Servidor = TestPki::Servidor;

// The count 16 takes in the 15 bytes written out and the literal's own terminating NUL. A count is
// needed because the NUL after "PDF" would otherwise cut the data to three bytes.
QByteArray binaryBytes()
{
    // NUL, bare CR and LF, a line holding only a dot, bytes above 0x7f.
    QByteArray b("PDF\0\r\n.\r\nfim\n\xff\xfe", 16);
    // Adds every byte value from 0 to 255 and then 0 to 43 again, which brings the result to 316
    // bytes.
    for (int i = 0; i < 300; ++i)
        b += static_cast<char>(i % 256);
    return b;
}

class SmtpClientTest : public TrustingHomeTest
{
protected:
    MailMessage message() const
    {
        MailMessage m;
        m.fromAddress = QStringLiteral("loja@exemplo.com.br");
        m.fromName = QStringLiteral("Loja São João");
        // The second address has blanks around it; the envelope and the To header must both show
        // it trimmed.
        m.to = {QStringLiteral("cliente@exemplo.com"), QStringLiteral(" contador@exemplo.com ")};
        m.cc = {QStringLiteral("copia@exemplo.com")};
        m.subject = QStringLiteral("NF-e 123 - Pedido");
        m.body = QStringLiteral("Olá,\nsegue a nota fiscal.\n.\nAtenciosamente");
        return m;
    }

    SmtpSettings plainSettings(int port) const
    {
        SmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        // Lets a test log in without TLS, so the sink needs no certificate. Tests about encryption
        // replace this value.
        s.security = SmtpSecurity::InsecurePlain;
        s.user = QStringLiteral("loja@exemplo.com.br");
        s.password = QStringLiteral("senha secreta");
        s.connectTimeoutMs = 5000;
        s.totalTimeoutMs = 15000;
        return s;
    }
};

TEST_F(SmtpClientTest, SinkReceivesBodyRecipientsAndBothAttachments)
{
    const QString xmlPath = home.file(QStringLiteral("35240111222333000181550010000001231000001234-nfe.xml"));
    // Holds a line with only a dot, which would end the SMTP data early if it went out unescaped,
    // and bare LF line ends that must survive unchanged.
    const QByteArray xml = "<?xml version=\"1.0\"?><nfeProc>ação</nfeProc>\n.\n";
    {
        // The inner scope closes the file, which flushes it to disk before the client reads it.
        QFile f(xmlPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    MailMessage m = message();
    m.attachments = {MailAttachment::fromFile(xmlPath),
                     MailAttachment::fromData(QStringLiteral("DANFE nº 123.pdf"), binaryBytes(), "application/pdf")};

    SmtpSink sink;
    SmtpClient(plainSettings(sink.port())).send(m);

    ASSERT_EQ(sink.mails().size(), 1);
    const ReceivedMail got = sink.mails().first();
    EXPECT_EQ(got.login, QByteArray("loja@exemplo.com.br\0senha secreta", 33));
    EXPECT_EQ(got.mailFrom, QByteArray("<loja@exemplo.com.br>"));
    // The envelope lists the To addresses first and then the copy, each trimmed and in angle
    // brackets.
    EXPECT_EQ(got.recipients, (QList<QByteArray>{"<cliente@exemplo.com>", "<contador@exemplo.com>", "<copia@exemplo.com>"}));

    const ParsedMail mail = parseMail(got.data);
    EXPECT_EQ(mail.header("To"), QByteArray("cliente@exemplo.com, contador@exemplo.com"));
    EXPECT_EQ(mail.header("Cc"), QByteArray("copia@exemplo.com"));
    EXPECT_EQ(mail.header("Subject"), QByteArray("NF-e 123 - Pedido"));
    EXPECT_TRUE(mail.header("From").endsWith("<loja@exemplo.com.br>"));
    EXPECT_EQ(decodeEncodedWords(mail.header("From").chopped(22).trimmed()), QStringLiteral("Loja São João"));
    EXPECT_FALSE(mail.header("Date").isEmpty());

    // The text comes first, then the attachments in the order they were added.
    ASSERT_EQ(mail.parts.size(), 3);
    EXPECT_TRUE(mail.parts[0].header("Content-Type").startsWith("text/plain"));
    // Text bodies get CR LF line ends, unlike attachments, which must come back byte for byte.
    EXPECT_EQ(QString::fromUtf8(mail.parts[0].body), QStringLiteral("Olá,\r\nsegue a nota fiscal.\r\n.\r\nAtenciosamente"));

    EXPECT_TRUE(mail.parts[1].header("Content-Disposition").contains(
        "filename=\"35240111222333000181550010000001231000001234-nfe.xml\""));
    EXPECT_EQ(mail.parts[1].body, xml);

    const QByteArray disposition = mail.parts[2].header("Content-Disposition");
    // A name outside ASCII travels percent-encoded as UTF-8: the blank becomes %20 and "º" becomes
    // %C2%BA.
    EXPECT_TRUE(disposition.contains("filename*=UTF-8''DANFE%20n%C2%BA%20123.pdf")) << disposition.toStdString();
    EXPECT_TRUE(mail.parts[2].header("Content-Type").startsWith("application/pdf"));
    EXPECT_EQ(mail.parts[2].body, binaryBytes());
}

TEST_F(SmtpClientTest, BlindCopiesGoInTheEnvelopeOnlyAndReplyToInTheHeader)
{
    SmtpSink sink;
    MailMessage m = message();
    m.bcc = {QStringLiteral("oculta@exemplo.com")};
    m.replyTo = {QStringLiteral("vendas@exemplo.com.br")};
    SmtpClient(plainSettings(sink.port())).send(m);
    ASSERT_EQ(sink.mails().size(), 1);
    const ReceivedMail mail = sink.mails().first();
    EXPECT_TRUE(mail.recipients.contains(QByteArray("<oculta@exemplo.com>")));
    // Searches the raw message, so the hidden address may not turn up in a header or in the text.
    EXPECT_FALSE(mail.data.contains("oculta@exemplo.com"));
    EXPECT_EQ(parseMail(mail.data).header("Reply-To"), QByteArray("vendas@exemplo.com.br"));
}

TEST_F(SmtpClientTest, SecureConnectionsCarryLoginAndMessage)
{
    struct Case
    {
        const char* name;
        SmtpSecurity security;
        bool implicit;
    } cases[] = {{"STARTTLS", SmtpSecurity::StartTls, false}, {"implicit TLS", SmtpSecurity::ImplicitTls, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSinkOptions options;
        (c.implicit ? options.implicitTls : options.startTls) = TestPki::get().novoContextoServidor(Servidor::Confiavel);
        SmtpSink sink(options);
        SmtpSettings s = plainSettings(sink.port());
        s.security = c.security;
        SmtpClient(s).send(message());
        ASSERT_EQ(sink.mails().size(), 1);
        // Checked at both stages, since the login and the message must each travel encrypted.
        EXPECT_TRUE(sink.mails().first().tlsAtLogin);
        EXPECT_TRUE(sink.mails().first().tlsAtData);
        EXPECT_EQ(parseMail(sink.mails().first().data).header("Subject"), QByteArray("NF-e 123 - Pedido"));
    }
}

TEST_F(SmtpClientTest, SecurityFailuresStopBeforeTheLogin)
{
    struct Case
    {
        const char* name;
        // Null makes a sink that does not offer STARTTLS. The client must then give up instead of
        // going on in plain text.
        SSL_CTX* startTls;
        NetErrorKind expected;
    } cases[] = {
        {"server without STARTTLS", nullptr, NetErrorKind::TlsUnavailable},
        {"untrusted server certificate", TestPki::get().novoContextoServidor(Servidor::NaoConfiavel), NetErrorKind::ServerCertificate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSinkOptions options;
        options.startTls = c.startTls;
        SmtpSink sink(options);
        SmtpSettings s = plainSettings(sink.port());
        s.security = SmtpSecurity::StartTls;
        // Receives the error text, so the test can check that the password does not leak into it.
        QString text;
        EXPECT_EQ(kindOfFailure([&] { SmtpClient(s).send(message()); }, &text), c.expected);
        EXPECT_FALSE(text.contains(QStringLiteral("senha secreta")));
        EXPECT_TRUE(sink.mails().isEmpty());
        // The greeting and STARTTLS may appear among the commands, but neither the login nor the
        // sender may. Upper case is used because SMTP verbs ignore case.
        for (const QByteArray& command : sink.commands())
            EXPECT_FALSE(command.toUpper().startsWith("AUTH") || command.toUpper().startsWith("MAIL")) << command.toStdString();
    }
}

// A refusal names what was refused and what the server said, and the server itself.
TEST_F(SmtpClientTest, ServerRefusalsAreReported)
{
    struct Case
    {
        const char* name;
        // Filled by position: two TLS contexts, both null here, then the login refusal, then the
        // start of the recipient to refuse.
        SmtpSinkOptions options;
        NetErrorKind expected;
        QString text;
    } cases[] = {
        {"login refused", {nullptr, nullptr, true, {}}, NetErrorKind::LoginDenied,
         QStringLiteral("Usuário ou senha recusados pelo servidor smtp://127.0.0.1:%1.")},
        {"one recipient refused", {nullptr, nullptr, false, "contador@"}, NetErrorKind::Rejected,
         QStringLiteral("O servidor de e-mail smtp://127.0.0.1:%1 recusou o destinatário \"contador@exemplo.com\" "
                        "(550 5.1.1 caixa inexistente).")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSink sink(c.options);
        QString text;
        EXPECT_EQ(kindOfFailure([&] { SmtpClient(plainSettings(sink.port())).send(message()); }, &text), c.expected);
        // The port is known only once the sink runs, so it is put into the expected text here.
        EXPECT_EQ(text, c.text.arg(sink.port()));
        // One refused recipient stops the whole mail, even though the other addresses were
        // acceptable.
        EXPECT_TRUE(sink.mails().isEmpty());
    }
}

// TLS from the first byte asked of a server that waits for STARTTLS: the server is named and
// STARTTLS suggested, nothing but the handshake went out.
TEST_F(SmtpClientTest, ImplicitTlsAgainstAStartTlsServerSaysSo)
{
    SmtpSinkOptions options;
    options.startTls = TestPki::get().novoContextoServidor(Servidor::Confiavel);
    SmtpSink sink(options);
    SmtpSettings s = plainSettings(sink.port());
    s.security = SmtpSecurity::ImplicitTls;
    QString text;
    EXPECT_EQ(kindOfFailure([&] { SmtpClient(s).send(message()); }, &text), NetErrorKind::Tls);
    // The URL scheme follows the security mode: smtps here, smtp in the plain-text refusals above.
    EXPECT_EQ(text, QStringLiteral("O servidor smtps://127.0.0.1:%1 não respondeu em SSL/TLS; tente STARTTLS (sem SSL/TLS, "
                                   "em geral na porta 587).")
                        .arg(sink.port()));
    EXPECT_TRUE(sink.mails().isEmpty());
}

TEST_F(SmtpClientTest, MalformedMessagesAreRefusedBeforeConnecting)
{
    // The sink really listens, so a client that connected too early would leave commands behind
    // for the last check to find.
    SmtpSink sink;
    const SmtpSettings settings = plainSettings(sink.port());
    struct Case
    {
        const char* name;
        // Each change spoils one thing in a valid message. The sender case ends in CR LF, which
        // trimming would remove, so line breaks must be looked for before blanks are trimmed. The
        // non-ASCII subject shows that a CR is refused even where encoding would have hidden it.
        std::function<void(MailMessage&)> change;
    } argumentCases[] = {
        {"no recipient", [](MailMessage& m) { m.to.clear(); }},
        {"LF in a recipient", [](MailMessage& m) { m.to << QStringLiteral("a@b.com\nBcc: x@y.com"); }},
        {"CR in a copy", [](MailMessage& m) { m.cc << QStringLiteral("a@b.com\rX: y"); }},
        {"CR LF in the sender", [](MailMessage& m) { m.fromAddress += QStringLiteral("\r\n"); }},
        {"LF in the subject", [](MailMessage& m) { m.subject = QStringLiteral("Nota\nBcc: espiao@x.com"); }},
        {"CR in a non-ASCII subject", [](MailMessage& m) { m.subject = QStringLiteral("Ação\r"); }},
        {"LF in the sender's name", [](MailMessage& m) { m.fromName = QStringLiteral("Loja\nX-A: 1"); }},
        {"two '@'", [](MailMessage& m) { m.to << QStringLiteral("a@b@c.com"); }},
        {"no '@'", [](MailMessage& m) { m.to << QStringLiteral("cliente.exemplo.com"); }},
        {"several addresses in one", [](MailMessage& m) { m.to << QStringLiteral("a@b.com,c@d.com"); }},
        {"angle brackets", [](MailMessage& m) { m.cc << QStringLiteral("<a@b.com>"); }},
        {"LF in an attachment name",
         [](MailMessage& m) { m.attachments << MailAttachment::fromData(QStringLiteral("a.xml\nX: 1"), "x"); }},
    };
    for (const Case& c : argumentCases) {
        SCOPED_TRACE(c.name);
        MailMessage m = message();
        c.change(m);
        EXPECT_THROW(SmtpClient(settings).send(m), core::ArgumentError);
    }
    // Building the attachment from a missing path must not throw, because that happens outside the
    // expectation. The file error has to come from send, still before any connection.
    MailMessage missingFile = message();
    missingFile.attachments << MailAttachment::fromFile(home.file(QStringLiteral("nao-existe.pdf")));
    EXPECT_THROW(SmtpClient(settings).send(missingFile), core::FileError);
    // Covers all the cases above at once: none of them got as far as sending a command.
    EXPECT_TRUE(sink.commands().isEmpty());
}

TEST(MailHeaderText, EncodesNonAsciiInWholeCharacters)
{
    // Plain ASCII without line breaks passes through unchanged, not wrapped in an encoded word.
    EXPECT_EQ(encodeMailHeaderText(QStringLiteral("NF-e 123 (pedido #7)")), QByteArray("NF-e 123 (pedido #7)"));
    EXPECT_THROW(encodeMailHeaderText(QStringLiteral("a\r\nb")), core::ArgumentError);

    // An encoded word has room for 60 base64 characters, or 45 bytes. In the last text the 3-byte
    // "€" shifts the 4-byte characters after it, so a blind cut at 45 would fall inside one (3 +
    // 10 * 4 = 43); the word has to end earlier.
    const QString texts[] = {
        QStringLiteral("Nota fiscal nº 123"),
        QStringLiteral("Confirmação de emissão de cobrança ").repeated(6), // several encoded words
        QStringLiteral("€") + QString::fromUcs4(U"\U0001F4C4").repeated(30) + QStringLiteral("ção"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray encoded = encodeMailHeaderText(text);
        EXPECT_EQ(decodeEncodedWords(encoded), text);
        // Long results are folded over several lines. Trimming removes the blank that starts a
        // continuation line and a CR left by the split.
        for (const QByteArray& word : encoded.split('\n')) {
            const QByteArray w = word.trimmed();
            EXPECT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.toStdString();
            // RFC 2047 limits an encoded word to 75 characters, including its 10-character prefix
            // and 2-character ending.
            EXPECT_LE(w.size(), 75);
            // Each word decodes to whole characters by itself.
            const QByteArray bytes = QByteArray::fromBase64(w.mid(10, w.size() - 12));
            // A character cut in half would decode to a replacement character and give other bytes
            // when encoded again.
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
        }
    }
}

} // namespace
} // namespace tolv::net::test
