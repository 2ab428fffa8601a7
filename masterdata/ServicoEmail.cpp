#include "masterdata/ServicoEmail.h"

#include "app/configuracao/Criptografia.h"
#include "app/sessao/DadosEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/net/NetError.h"

namespace tolv::masterdata {

TServicoEmail::TServicoEmail(const app::TDadosEmpresa& AEmpresa)
{
    if (!AEmpresa.EstaPreenchido())
        throw core::InvalidOperation(QStringLiteral("Nenhuma empresa selecionada para enviar o e-mail."));
    if (!AEmpresa.EmailConfigurado())
        throw core::InvalidOperation(
            QStringLiteral("Configure o e-mail da empresa (servidor SMTP, porta e usuário) antes de enviar."));

    FRemetente = AEmpresa.EMAIL_USUARIO.trimmed();
    FSmtp.host = AEmpresa.EMAIL_SMTPHOST.trimmed();
    FSmtp.port = AEmpresa.EMAIL_SMTPPORTA;
    FSmtp.user = FRemetente;
    FSmtp.password = AEmpresa.EMAIL_SENHA.isEmpty() ? QString() : app::TCriptografia::Descriptografar(AEmpresa.EMAIL_SENHA);
    FSmtp.security = AEmpresa.EMAIL_SSLTSL ? net::SmtpSecurity::ImplicitTls : net::SmtpSecurity::StartTls;
}

void TServicoEmail::Enviar(net::MailMessage AMensagem, const TProgresso& AProgresso) const
{
    auto passo = [&](TPassoEnvioEmail APasso) {
        if (AProgresso)
            AProgresso(APasso);
    };
    passo(TPassoEnvioEmail::peInicio);
    AMensagem.fromAddress = FRemetente;
    const net::SmtpClient cliente(FSmtp);
    for (int tentativa = 1;; ++tentativa) {
        passo(TPassoEnvioEmail::peConexao);
        try {
            passo(TPassoEnvioEmail::peEnvio);
            cliente.send(AMensagem);
            break;
        } catch (const net::NetError& erro) {
            // Only a server that could not be reached is tried again: anything later may have
            // delivered the message already.
            if (erro.kind() != net::NetErrorKind::ConnectionRefused || tentativa >= Tentativas)
                throw;
        }
    }
    passo(TPassoEnvioEmail::peConcluido);
}

} // namespace tolv::masterdata
