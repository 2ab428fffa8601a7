/*
 * Sends mail through sendMail and through the TDIVuZize component to an SmtpSink on loopback, then
 * compares what arrived with what was sent. Settings come from mailAccountSettings, whose boolean
 * picks implicit TLS or STARTTLS. The fixture's base folder trusts the test CA, so the sink's
 * certificate is accepted. A refused connection is tried again up to the limit, while a refused
 * login ends the delivery at once.
 */
#include "NetTestSupport.h"
#include "support/SmtpSink.h"

#include "platform/net/DIVuZize.h"
#include "platform/net/MailDelivery.h"

#include <gtest/gtest.h>

namespace tolv::net::test {
namespace {

using Servidor = TestPki::Servidor;

class MailDeliveryTest : public TrustingHomeTest
{
protected:
    static MailMessage message()
    {
        MailMessage m;
        m.fromAddress = QStringLiteral("loja@exemplo.com.br");
        m.to = {QStringLiteral("cliente@exemplo.com")};
        m.subject = QStringLiteral("NF-e 123");
        m.body = QStringLiteral("segue a nota");
        return m;
    }
    static SmtpSettings account(int port, bool sslTls)
    {
        return mailAccountSettings(QStringLiteral(" 127.0.0.1 "), port, QStringLiteral("loja@exemplo.com.br"),
                                   QStringLiteral("senha secreta"), sslTls);
    }
};

TEST_F(MailDeliveryTest, AccountFlagChoosesTheTlsModeAndThePortMustBeOne)
{
    EXPECT_EQ(account(465, true).security, SmtpSecurity::ImplicitTls);
    EXPECT_EQ(account(587, false).security, SmtpSecurity::StartTls);
    EXPECT_EQ(account(25, false).host, QStringLiteral("127.0.0.1"));
    // These values lie just outside the valid range 1 to 65535, plus a negative one.
    for (int port : {0, -1, 65536})
        EXPECT_THROW(account(port, false), core::ArgumentError) << port;
}

TEST_F(MailDeliveryTest, AttemptsAndOutcomes)
{
    struct Case
    {
        const char* name;
        bool sslTls;
        bool implicitSink;   // the sink speaks TLS from the first byte (else it offers STARTTLS)
        bool refuseLogin;
        bool closed;         // nobody listens
        int attempts;        // attempts made
        bool delivered;
        // Read only when delivered is false, so the rows that succeed carry Other as a filler.
        NetErrorKind failure;
    } cases[] = {
        {"STARTTLS account", false, false, false, false, 1, true, NetErrorKind::Other},
        {"SSL/TLS account", true, true, false, false, 1, true, NetErrorKind::Other},
        {"server unreachable: tried three times", false, false, false, true, 3, false, NetErrorKind::ConnectionRefused},
        {"login refused: never repeated", false, false, true, false, 1, false, NetErrorKind::LoginDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conditional yields the option itself, not a copy, so the new context is assigned to
        // exactly one of the two and the other keeps its default.
        SmtpSinkOptions options;
        (c.implicitSink ? options.implicitTls : options.startTls) = TestPki::get().novoContextoServidor(Servidor::Confiavel);
        options.refuseLogin = c.refuseLogin;
        SmtpSink sink(options);
        const int port = c.closed ? LoopbackServer::closedPort() : sink.port();
        int attempts = 0;
        // The callback overwrites attempts with the number of the current try, counted from 1, so
        // after three refused connections it holds 3.
        const auto send = [&] { sendMail(account(port, c.sslTls), message(), kMailAttempts, [&](int n) { attempts = n; }); };
        if (c.delivered) {
            send();
            ASSERT_EQ(sink.mails().size(), 1);
            EXPECT_TRUE(sink.mails().first().tlsAtLogin);
        } else {
            // kindOfFailure runs send here, so attempts is already final when it is compared
            // below.
            EXPECT_EQ(kindOfFailure(send), c.failure);
            EXPECT_TRUE(sink.mails().isEmpty());
        }
        EXPECT_EQ(attempts, c.attempts);
    }
}

TEST_F(MailDeliveryTest, FiscalMailComponentGoesByTheSameRules)
{
    SmtpSinkOptions options;
    options.startTls = TestPki::get().novoContextoServidor(Servidor::Confiavel);
    SmtpSink sink(options);
    TDIVuZize mail;
    mail.ConfigurarConta(QStringLiteral("127.0.0.1"), sink.port(), QStringLiteral("loja@exemplo.com.br"),
                         QStringLiteral("senha secreta"), false);
    mail.DeEmail = QStringLiteral("loja@exemplo.com.br");
    mail.AdicionarDestinatario(QStringLiteral("cliente@exemplo.com"));
    mail.Assunto = QStringLiteral("NF-e 123");
    mail.Enviar();
    ASSERT_EQ(sink.mails().size(), 1);
    EXPECT_TRUE(sink.mails().first().tlsAtLogin);
    // The login is user, NUL, password: 19 + 1 + 13 = 33 bytes. The length must be given because
    // the NUL would otherwise end the literal early.
    EXPECT_EQ(sink.mails().first().login, QByteArray("loja@exemplo.com.br\0senha secreta", 33));
    // Port 0 is refused while the account is being configured, before anything is sent.
    EXPECT_THROW(mail.ConfigurarConta(QStringLiteral("127.0.0.1"), 0, {}, {}, false), core::ArgumentError);
}

} // namespace
} // namespace tolv::net::test
