#pragma once
// Sending mail with the selected company's settings (CONFIG_EMPRESAS EMAIL_...). The e-mail form
// gathers what goes out; this class turns the company's settings into the SMTP connection and the
// sender, and hands the message to the mail client.
//
//   host  EMAIL_SMTPHOST, port EMAIL_SMTPPORTA, login and sender address EMAIL_USUARIO,
//   password EMAIL_SENHA (stored scrambled, TCriptografia), security by EMAIL_SSLTSL, and the
//   attempts of a send, all by the program's mail rules (platform/net/MailDelivery.h): 'SIM' TLS
//   from the first byte (usually port 465), otherwise STARTTLS. The server is always verified and
//   nothing - the login least of all - goes out in the clear.
#include "platform/net/MailDelivery.h"

#include <QString>
#include <functional>

namespace tolv::app {
struct TDadosEmpresa;
}

namespace tolv::masterdata {

// The steps of one send, in order; the form's progress bar shows the ordinal and its maximum once
// the message is accepted.
enum class TPassoEnvioEmail { peInicio, peConexao, peEnvio, peConcluido };

class TServicoEmail
{
public:
    using TProgresso = std::function<void(TPassoEnvioEmail)>;

    // Attempts per send while the server cannot be reached at all (nothing was delivered).
    static constexpr int Tentativas = net::kMailAttempts;

    // Reads the settings of the company. Raises InvalidOperation when no company is selected or
    // its SMTP host, port or user is missing, UserMessageError when the user is not an address (it
    // is the sender), ArgumentError for a port above 65535, and
    // ConversionError when the stored password does not unscramble.
    explicit TServicoEmail(const app::TDadosEmpresa& AEmpresa);

    const net::SmtpSettings& ConfiguracaoSmtp() const { return FSmtp; }
    // EMAIL_USUARIO, the sender address of every message.
    const QString& Remetente() const { return FRemetente; }

    // Sends the message from the company's address (the sender address is set here). Returns only
    // once the server has accepted it; raises what the mail client raises otherwise.
    void Enviar(net::MailMessage AMensagem, const TProgresso& AProgresso = {}) const;

private:
    net::SmtpSettings FSmtp;
    QString FRemetente;
};

} // namespace tolv::masterdata
