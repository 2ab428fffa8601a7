/*
 * Mails a sale's stored NF-e to the customer or the accountant, and sets up the mail account used
 * for it. Both sends run the same path: check the company setting and the server, find the
 * address, read the sale, then hand over to one shared routine that loads the document, sends it
 * and reports the outcome. An empty result means nothing was sent, either quietly because sending
 * is switched off or after an information box, while a failed send is raised. ConfigurarEmail has
 * to have given the mail component a host beforehand, since a blank host turns both sends into
 * no-ops.
 */
#include "invoices/modulo/EmailNFe.h"

#include "app/log/MensagensEmail.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/net/DIVuZize.h"

#include <QFileInfo>

namespace tolv::invoices {

namespace {

const QString kTituloMensagem = QStringLiteral("E-Mail");

// A component without a mail object and one whose host is blank count alike as having no server.
// This also guards the later use of MAIL() in Enviar, which does not test the pointer again.
bool ServidorDefinido(fiscal::TFiscalNFe& ANFe)
{
    const net::TDIVuZize* mail = ANFe.MAIL();
    return mail && !mail->Configuracao.host.trimmed().isEmpty();
}

// The defaults describe a sale that was not found: Encontrada false and the texts empty, which the
// callers treat as no address or no file.
struct TVendaEmail
{
    bool Encontrada = false;
    int Cliente = 0;
    QString Numero;   // NUMERO_NOTAFISCAL with six digits
    QString Arquivo;  // the sale's document on this computer (TRegistroVenda::Documento)
    QString EmailCliente;
};

// Reads the sale in its own transaction, so changes another transaction has not committed are not
// seen. AComCliente is false for the accountant, whose address comes from the company settings.
TVendaEmail LerVenda(db::Database& ABanco, int aVenda, const fiscal::TFiscalNFe& ANFe, bool AComCliente)
{
    TVendaEmail venda;
    db::Transaction t(ABanco);
    t.start();
    db::Query q(ABanco, t,
                QStringLiteral("SELECT ID_CLIENTE, NUMERO_NOTAFISCAL, NFE_ARQUIVO FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), aVenda);
    q.open();
    if (!q.eof()) {
        venda.Encontrada = true;
        venda.Cliente = q.field(QStringLiteral("ID_CLIENTE")).asInt();
        // Number 123 becomes "000123", the form used in the subject, the body and the logged
        // messages.
        venda.Numero = app::TUtilitarios::ZeroEsquerda(q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asString().trimmed(), 6);
    }
    q.close();
    // The customer's address is read through the same transaction, so this has to come before the
    // commit.
    if (venda.Encontrada && AComCliente)
        venda.EmailCliente = app::TUtilitarios::GetClienteCampo(t, venda.Cliente, QStringLiteral("EMAIL")).trimmed();
    t.commit();
    // Wherever this computer keeps it, or the text kept beside the sale.
    if (venda.Encontrada)
        venda.Arquivo = app::TRegistroVenda::Documento(ABanco, ANFe, aVenda);
    return venda;
}

// Steps shared by both recipients once the address is known: the file, the sender, the wait box,
// the send, and its outcome in words (logged; a failure raised with them).
QString Enviar(fiscal::TFiscalNFe& ANFe, const TVendaEmail& AVenda, const QString& ADestino, bool AEnviaPDF,
               const QString& ATituloEspera)
{
    // An unknown sale ends here too, because its Arquivo stayed empty. The box is shown and the
    // empty result tells the caller that nothing went out.
    if (AVenda.Arquivo.isEmpty() || !QFileInfo(AVenda.Arquivo).isFile()) {
        app::TSistemaMensagens::Informar(QStringLiteral("Arquivo XML não foi gerado para enviar por e-mail."),
                                         kTituloMensagem);
        return {};
    }
    const QString assunto = QStringLiteral("Nota Fiscal Nº: ") + AVenda.Numero + QStringLiteral(" de ")
                            + app::SessaoEmpresa().DadosEmpresa().NOME_FANTASIA;
    const QStringList corpo{QStringLiteral("Segue em anexo o arquivo XML referente à Nota Fiscal de Número ")
                            + AVenda.Numero};
    // These words name what was sent in both the success and the failure message, so they follow
    // AEnviaPDF as the attachments do.
    const QString oQue = (AEnviaPDF ? QStringLiteral("o XML e o DANFE da Nota Fiscal nº ")
                                    : QStringLiteral("o XML da Nota Fiscal nº "))
                         + AVenda.Numero;
    // The sender check, the loading and the sending share one handler, so each of their failures
    // is reported with the same document and recipient.
    try {
        // Checked first, so that a bad sender setting fails before the component's document list
        // is touched.
        app::TMensagensEmail::ConferirUsuario(ANFe.MAIL()->DeEmail);
        // Without the clearing, item 0 below could be a document loaded earlier, and the wrong XML
        // would go to this recipient.
        ANFe.NotasFiscais().Clear();
        ANFe.NotasFiscais().LoadFromFile(AVenda.Arquivo);
        app::TSistemaMensagens::MsgEsperar(ATituloEspera,
                                           QStringLiteral("Aguarde.... enviando XML da NF: \"") + AVenda.Numero
                                               + QStringLiteral("\" para o email: \"") + ADestino + QStringLiteral("\""),
                                           true);
        ANFe.NotasFiscais().Items(0).EnviarEmail(ADestino, assunto, corpo, AEnviaPDF, {}, {}, {}, true, {});
    } catch (const std::exception& erro) {
        // Closing comes before the logging and the throw, so the wait box does not stay up behind
        // the error. This also runs when the failure came before the box was opened.
        app::TSistemaMensagens::MsgEsperar(ATituloEspera, {}, false);
        app::TSistemaMensagens::LogarExcecao(erro, QStringLiteral("E-mail da Nota Fiscal nº ") + AVenda.Numero);
        // The original exception is logged above, then replaced by one type that callers can catch
        // for any send failure derived from std::exception.
        throw EFalhaEmailNFe(app::TMensagensEmail::NaoEnviado(oQue, ADestino, erro));
    }
    app::TSistemaMensagens::MsgEsperar(ATituloEspera, {}, false);
    const QString enviado = app::TMensagensEmail::Enviado(oQue, ADestino);
    app::TSistemaMensagens::Logar(enviado, app::TTipoMensagem::tmSucesso, true);
    return enviado;
}

} // namespace

QString TEmailNFe::EnviarEmailNF(db::Database& ABanco, int aVenda, fiscal::TFiscalNFe& FiscalNFe1, bool aManual)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    // Only the exact value 'NAO' stops an automatic send, so an empty setting still sends. With
    // aManual true the setting is ignored, but the server is required in either case.
    if ((empresa.EMAIL_NFE_ENVIA == QLatin1String("NAO") && !aManual) || !ServidorDefinido(FiscalNFe1))
        return {};
    const TVendaEmail venda = LerVenda(ABanco, aVenda, FiscalNFe1, true);
    // A sale that does not exist also arrives here with an empty address and gets this same
    // message.
    if (venda.EmailCliente.isEmpty()) {
        app::TSistemaMensagens::Informar(
            QStringLiteral("Cliente não tem email cadastrado. \r\n\r\nNão foi possível enviar XML da Nota Fiscal por email."),
            kTituloMensagem);
        return {};
    }
    return Enviar(FiscalNFe1, venda, venda.EmailCliente, true, QStringLiteral("Enviando Nota Fiscal por email"));
}

QString TEmailNFe::EnviarEmailNFContador(db::Database& ABanco, int aVenda, fiscal::TFiscalNFe& FiscalNFe1, bool aManual)
{
    Q_UNUSED(aManual);
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    // The test is the reverse of the customer's: anything but the exact 'SIM', an empty setting
    // included, sends nothing, and a manual request does not override it.
    if (empresa.EMAIL_ENVIA_XML != QLatin1String("SIM") || !ServidorDefinido(FiscalNFe1))
        return {};
    const QString destino = empresa.EMAIL_ENVIA_XML_EMAIL.trimmed();
    if (destino.isEmpty()) {
        app::TSistemaMensagens::Informar(
            QStringLiteral("Email não cadastrado nas configurações. \r\n\r\nNão foi possível enviar XML da Nota Fiscal por email."),
            kTituloMensagem);
        return {};
    }
    const TVendaEmail venda = LerVenda(ABanco, aVenda, FiscalNFe1, false);
    return Enviar(FiscalNFe1, venda, destino, false, QStringLiteral("Enviando Nota Fiscal para contabilidade por email"));
}

// Can be called again after the settings change, as each call rebuilds the sender and the server
// settings from the session's company.
void TEmailNFe::ConfigurarEmail(net::TDIVuZize& AMail)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    AMail.DeEmail = empresa.EMAIL_USUARIO.trimmed();
    AMail.DeNome = empresa.EMAIL_NOME;
    // Reset before the host is examined, so that a company without a host does not keep sending
    // through the previously configured server.
    AMail.Configuracao = net::SmtpSettings{};
    const QString host = empresa.EMAIL_SMTPHOST.trimmed();
    if (host.isEmpty())
        return;
    // The password is read only once a host is known to exist.
    const QString senha = app::TSegredosEmpresa::Ler(empresa).SenhaEmail;
    try {
        AMail.ConfigurarConta(host, empresa.EMAIL_SMTPPORTA, AMail.DeEmail, senha, empresa.EMAIL_SSLTSL);
    } catch (const core::ArgumentError& erro) {
        // Settings may have been partly filled when the error came, so they are reset again. The
        // blank host then makes ServidorDefinido answer false. Other exception types pass on to
        // the caller.
        AMail.Configuracao = net::SmtpSettings{};
        app::TSistemaMensagens::Logar(QStringLiteral("E-mail da NF-e sem servidor: ") + QString::fromUtf8(erro.what()),
                                      app::TTipoMensagem::tmAviso);
    }
}

} // namespace tolv::invoices
