#pragma once
// The mail component the fiscal chain sends its documents with: the SMTP settings and sender,
// copied in by whoever configures it, and the parts of one message, filled part by part and sent
// by the program's mail rules (MailDelivery.h: implicit TLS or STARTTLS, the server verified, tried
// again only while nothing was delivered). Its users keep a link (QPointer) that clears itself
// when the component goes.
#include "platform/net/MailDelivery.h"

#include <QObject>

namespace tolv::net {

class TDIVuZize : public QObject
{
    Q_OBJECT
public:
    explicit TDIVuZize(QObject* parent = nullptr);
    ~TDIVuZize() override;

    SmtpSettings Configuracao;
    QString DeEmail;
    QString DeNome;
    // Attempts of one send (see MailDelivery.h).
    int Tentativas = kMailAttempts;

    // Configuracao from a mail account (host, port, login and its "SSL/TLS" flag) by the program's
    // rules; raises ArgumentError for a port outside 1..65535.
    void ConfigurarConta(const QString& Host, int Porta, const QString& Usuario, const QString& Senha, bool SSLTLS);

    // Empties the message parts (the settings and sender stay).
    void Clear();
    void AdicionarDestinatario(const QString& Endereco);
    void AdicionarCopia(const QString& Endereco);
    void AdicionarCopiaOculta(const QString& Endereco);
    void AdicionarResponderPara(const QString& Endereco);
    QString Assunto;
    // The body; markup ("<...>") is removed when the message is sent as plain text.
    QString Corpo;
    void LimparAnexos();
    void AnexarDados(const QString& Nome, const QByteArray& Dados);
    void AnexarArquivo(const QString& Caminho);

    // The message as it will go.
    MailMessage Mensagem() const;
    // Raises as SmtpClient::send does, once the attempts are spent.
    void Enviar() const;

private:
    MailMessage FMensagem;
};

} // namespace tolv::net
