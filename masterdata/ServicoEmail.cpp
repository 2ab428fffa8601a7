/*
 * Prepares a company's mail account once and then sends any number of messages with it. The
 * constructor refuses an incomplete company before it reads the password, and keeps the connection
 * settings and the trimmed sender; Enviar uses both without changing them.
 */
#include "masterdata/ServicoEmail.h"

#include "app/log/MensagensEmail.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SegredosEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/net/MailDelivery.h"

namespace tolv::masterdata {

TServicoEmail::TServicoEmail(const app::TDadosEmpresa& AEmpresa)
{
    if (!AEmpresa.EstaPreenchido())
        throw core::InvalidOperation(QStringLiteral("Nenhuma empresa selecionada para enviar o e-mail."));
    if (!AEmpresa.EmailConfigurado())
        throw core::InvalidOperation(
            QStringLiteral("Configure o e-mail da empresa (servidor SMTP, porta e usuário) antes de enviar."));

    app::TMensagensEmail::ConferirUsuario(AEmpresa.EMAIL_USUARIO);
    FRemetente = AEmpresa.EMAIL_USUARIO.trimmed();
    const QString senha = app::TSegredosEmpresa::Ler(AEmpresa).SenhaEmail;
    FSmtp = net::mailAccountSettings(AEmpresa.EMAIL_SMTPHOST, AEmpresa.EMAIL_SMTPPORTA, FRemetente, senha,
                                     AEmpresa.EMAIL_SSLTSL);
}

void TServicoEmail::Enviar(net::MailMessage AMensagem, const TProgresso& AProgresso) const
{
    auto passo = [&](TPassoEnvioEmail APasso) {
        if (AProgresso)
            AProgresso(APasso);
    };
    passo(TPassoEnvioEmail::peInicio);
    AMensagem.fromAddress = FRemetente;
    // The callback reports connection and sending together, before the outcome is known. If it
    // runs again for another attempt, progress steps back from peEnvio to peConexao.
    net::sendMail(FSmtp, AMensagem, Tentativas, [&](int) {
        passo(TPassoEnvioEmail::peConexao);
        passo(TPassoEnvioEmail::peEnvio);
    });
    passo(TPassoEnvioEmail::peConcluido);
}

} // namespace tolv::masterdata
