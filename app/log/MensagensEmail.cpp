/*
 * Builds the user's texts for sent and failed e-mails and checks the sender address before a send.
 * A failure's text is its own message, extended with a pointer to the e-mail settings when the
 * kind of network error suggests them. The address check returns its refusal as text, which the
 * check before a send turns into an exception.
 */
#include "app/log/MensagensEmail.h"

#include "platform/core/UserMessageError.h"
#include "platform/net/NetError.h"
#include "platform/net/SmtpClient.h"

namespace tolv::app {

namespace {
const QString kOndeUsuario = QStringLiteral("no campo \"Usuário\" das configurações de e-mail da empresa "
                                            "(Configurações da Empresa, página \"Certificado | Email\").");
}

QString TMensagensEmail::Enviado(const QString& AOQue, const QString& ADestino)
{
    return QStringLiteral("E-mail enviado para %1 com %2.").arg(ADestino, AOQue);
}

QString TMensagensEmail::NaoEnviado(const QString& AOQue, const QString& ADestino, const std::exception& ACausa)
{
    // The cause is joined after the placeholders are filled, so a percent sign in a server's
    // answer stays as it is.
    return QStringLiteral("O e-mail com %1 para %2 não foi enviado.\r\n").arg(AOQue, ADestino) + Causa(ACausa);
}

QString TMensagensEmail::Causa(const std::exception& ACausa)
{
    const QString texto = core::messageOf(ACausa);
    // Errors that are not a NetError, and network kinds outside this list, keep their own words
    // without the settings hint.
    if (const auto* rede = dynamic_cast<const net::NetError*>(&ACausa)) {
        switch (rede->kind()) {
        case net::NetErrorKind::Tls:
        case net::NetErrorKind::TlsUnavailable:
        case net::NetErrorKind::LoginDenied:
        case net::NetErrorKind::ServerCertificate:
        case net::NetErrorKind::ClientCertificate:
            return texto + QStringLiteral("\r\nConfira o servidor, a porta, a segurança e o usuário nas configurações "
                                          "de e-mail da empresa (Configurações da Empresa, página \"Certificado | "
                                          "Email\").");
        default:
            break;
        }
    }
    return texto;
}

QString TMensagensEmail::ProblemaUsuario(const QString& AUsuario)
{
    const QString usuario = AUsuario.trimmed();
    // An empty user counts as no problem here, which is why ConferirUsuario tests for it
    // separately. Outer spaces are ignored in both.
    if (usuario.isEmpty() || net::isValidMailAddress(usuario))
        return {};
    return QStringLiteral("O usuário do e-mail \"%1\" não é um endereço de e-mail: ele é o remetente das mensagens. "
                          "Informe o endereço completo (como loja@provedor.com.br) ")
               .arg(usuario)
           + kOndeUsuario;
}

void TMensagensEmail::ConferirUsuario(const QString& AUsuario)
{
    if (AUsuario.trimmed().isEmpty())
        throw core::UserMessageError(QStringLiteral("O usuário do e-mail, remetente das mensagens, não foi informado. "
                                                    "Informe o endereço ")
                                     + kOndeUsuario);
    const QString problema = ProblemaUsuario(AUsuario);
    if (!problema.isEmpty())
        throw core::UserMessageError(problema);
}

} // namespace tolv::app
