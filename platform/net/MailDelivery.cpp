/*
 * Turns an account's fields into SMTP settings and sends a mail, repeating the send only after a
 * refused connection.
 */
#include "platform/net/MailDelivery.h"

#include "platform/core/Errors.h"
#include "platform/net/NetError.h"

namespace tolv::net {

SmtpSettings mailAccountSettings(const QString& host, int port, const QString& user, const QString& password,
                                 bool sslTls)
{
    if (port < 1 || port > 65535)
        throw core::ArgumentError(QStringLiteral("Porta SMTP inválida: %1").arg(port));
    SmtpSettings settings;
    settings.host = host.trimmed();
    settings.port = port;
    settings.user = user.trimmed();
    // The password is kept as typed, since a blank at either end may belong to it.
    settings.password = password;
    settings.security = sslTls ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
    return settings;
}

void sendMail(const SmtpSettings& settings, const MailMessage& message, int attempts,
              const std::function<void(int)>& onAttempt)
{
    const SmtpClient client(settings);
    for (int attempt = 1;; ++attempt) {
        if (onAttempt)
            onAttempt(attempt);
        try {
            client.send(message);
            return;
        } catch (const NetError& error) {
            // With attempts at 3, refusals 1 and 2 loop at once and the third is rethrown; 0 or
            // less still sends once.
            if (error.kind() != NetErrorKind::ConnectionRefused || attempt >= attempts)
                throw;
        }
    }
}

} // namespace tolv::net
