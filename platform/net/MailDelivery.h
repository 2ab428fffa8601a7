#pragma once
// The rules every mail of the program goes out by, for the e-mail form and the fiscal documents'
// mail component alike:
//   - security from the account's "SSL/TLS" flag: set, TLS from the first byte (usually port 465);
//     clear, STARTTLS (a server that does not offer it is refused). Never the clear text.
//   - the port is the account's own, 1 to 65535;
//   - a send is tried again, up to kMailAttempts in all, only while the server could not be reached
//     at all: after that the message may have been delivered already, and a repeat would send it
//     twice.
#include "platform/net/SmtpClient.h"

#include <functional>

namespace tolv::net {

constexpr int kMailAttempts = 3;

// The connection of a mail account. Raises ArgumentError "Porta SMTP inválida: <port>" for a port
// outside 1..65535.
SmtpSettings mailAccountSettings(const QString& host, int port, const QString& user, const QString& password,
                                 bool sslTls);

// Sends the message; onAttempt (when given) hears the number of each attempt (1, 2, ...) before it
// starts. Returns once the server accepted the message, raises what the last attempt raised.
void sendMail(const SmtpSettings& settings, const MailMessage& message, int attempts = kMailAttempts,
              const std::function<void(int)>& onAttempt = {});

} // namespace tolv::net
