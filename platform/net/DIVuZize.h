#pragma once
// The mail component the fiscal chain sends its documents with: the SMTP settings and sender,
// copied in by whoever configures it, and the parts of one message, filled part by part and sent
// through SmtpClient (STARTTLS or implicit TLS, the server verified; plain text only when the
// settings ask for it explicitly). Its users keep a link (QPointer) that clears itself when the
// component goes.
#include "platform/net/SmtpClient.h"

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
    // Raises as SmtpClient::send does.
    void Enviar() const;

private:
    MailMessage FMensagem;
};

} // namespace tolv::net
