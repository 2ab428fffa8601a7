/*
 * Collects the parts of one mail and sends them with the configured account. Recipients and
 * attachments gather in FMensagem, while sender, subject and body stay in public fields until
 * Mensagem joins both, so changes made up to Enviar still count.
 */
#include "platform/net/DIVuZize.h"

#include <QRegularExpression>

namespace tolv::net {

TDIVuZize::TDIVuZize(QObject* parent)
    : QObject(parent)
{
}

TDIVuZize::~TDIVuZize() = default;

void TDIVuZize::Clear()
{
    FMensagem = MailMessage{};
    Assunto.clear();
    Corpo.clear();
}

void TDIVuZize::AdicionarDestinatario(const QString& Endereco) { FMensagem.to << Endereco; }
void TDIVuZize::AdicionarCopia(const QString& Endereco) { FMensagem.cc << Endereco; }
void TDIVuZize::AdicionarCopiaOculta(const QString& Endereco) { FMensagem.bcc << Endereco; }
void TDIVuZize::AdicionarResponderPara(const QString& Endereco) { FMensagem.replyTo << Endereco; }
void TDIVuZize::LimparAnexos() { FMensagem.attachments.clear(); }

void TDIVuZize::AnexarDados(const QString& Nome, const QByteArray& Dados)
{
    FMensagem.attachments << MailAttachment::fromData(Nome, Dados);
}

void TDIVuZize::AnexarArquivo(const QString& Caminho)
{
    FMensagem.attachments << MailAttachment::fromFile(Caminho);
}

MailMessage TDIVuZize::Mensagem() const
{
    // Works on a copy, so the collected parts stay unchanged and a later call starts from them
    // again.
    MailMessage mensagem = FMensagem;
    mensagem.fromAddress = DeEmail;
    mensagem.fromName = DeNome;
    mensagem.subject = Assunto;
    // "<p>Oi</p>" becomes "Oi"; a "<" with no ">" after it stays in the text.
    static const QRegularExpression marcacao(QStringLiteral("<[^>]*>"));
    mensagem.body = QString(Corpo).remove(marcacao);
    return mensagem;
}

void TDIVuZize::ConfigurarConta(const QString& Host, int Porta, const QString& Usuario, const QString& Senha,
                                bool SSLTLS)
{
    // Replaces the settings as a whole, including changes made directly to Configuracao before.
    Configuracao = mailAccountSettings(Host, Porta, Usuario, Senha, SSLTLS);
}

void TDIVuZize::Enviar() const
{
    sendMail(Configuracao, Mensagem(), Tentativas);
}

} // namespace tolv::net
