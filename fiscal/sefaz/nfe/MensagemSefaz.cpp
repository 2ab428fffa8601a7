/*
 * Turns what happens in a conversation with SEFAZ into the Portuguese sentences shown to the user.
 * An error is first reduced to a short reason: Falha recognises transport codes and time-outs and
 * hands them to Transporte, and treats any other text as an answer through Resposta. That reason
 * is then passed as aFalha to the method for the situation, which adds the document, the key in
 * groups of four and what to do next. The caller picks the situation, and the choice matters: some
 * texts state that nothing was authorised, others that it may have been. Nothing is kept between
 * calls; Aguardando and two overloads read the current state of a TFiscalNFe.
 */
#include "fiscal/sefaz/nfe/MensagemSefaz.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/core/Errors.h"

#include <QRegularExpression>

namespace tolv::fiscal {

namespace {

// A phrase that follows "e" made the start of a sentence.
QString Frase(const QString& aTexto)
{
    // Raises the first letter and leaves the rest alone: "abra a venda" becomes "Abra a venda".
    // Empty text stays empty.
    return aTexto.isEmpty() ? aTexto : aTexto.left(1).toUpper() + aTexto.mid(1);
}

} // namespace

// Splits a key of 44 digits into 11 groups of four separated by spaces. Anything else, such as an
// empty or already grouped key, comes back unchanged, so callers can pass what they have.
QString TMensagemSefaz::ChaveAgrupada(const QString& aChave)
{
    static const QRegularExpression kChave(QStringLiteral("^\\d{44}$"));
    if (!kChave.match(aChave).hasMatch())
        return aChave;
    QStringList grupos;
    for (int i = 0; i < aChave.size(); i += 4)
        grupos << aChave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

// Explains a key that belongs to this establishment. Characters 7 to 20 of an access key are the
// issuer's CNPJ, hence mid(6, 14). The result is empty when the key is another issuer's, or when
// either number does not have its full length (an issuer with an 11-digit CPF, for instance), so
// callers must test for empty text.
QString TMensagemSefaz::ChaveDoProprioEmitente(const QString& aChave, const QString& aCNPJEmitente,
                                               const QString& aDocumento)
{
    static const QRegularExpression kNaoDigito(QStringLiteral("\\D"));
    const QString chave = QString(aChave).remove(kNaoDigito); // grouped in fours or not
    const QString cnpj = QString(aCNPJEmitente).remove(kNaoDigito);
    if (chave.size() != 44 || cnpj.size() != 14 || chave.mid(6, 14) != cnpj)
        return {};
    return QStringLiteral("Essa chave é deste estabelecimento: é uma %1 desta loja que a SEFAZ tem e que não está nestes "
                          "livros (por exemplo, emitida em outro computador depois do backup de onde estes livros "
                          "vieram). O documento, o dinheiro e o estoque dessa venda faltam aqui: traga do outro "
                          "computador as pastas NFe e NFCe da pasta base (documentos, eventos e inutilizações) e "
                          "restaure o backup de novo para que ela seja encontrada.")
        .arg(aDocumento);
}

// Formats an answer as "code - reason", with any access key inside the reason grouped for reading.
QString TMensagemSefaz::Resposta(int aCStat, const QString& aMotivo)
{
    static const QRegularExpression kChave(QStringLiteral("\\d{44}"));
    QString motivo = aMotivo.trimmed();
    QRegularExpressionMatchIterator it = kChave.globalMatch(motivo);
    // The matches are kept last first. Grouping makes a key grow from 44 to 54 characters, so
    // replacing from the end keeps the positions of the earlier matches valid.
    QList<QRegularExpressionMatch> achadas;
    while (it.hasNext())
        achadas.prepend(it.next());
    for (const QRegularExpressionMatch& m : achadas)
        motivo.replace(m.capturedStart(), m.capturedLength(), ChaveAgrupada(m.captured()));
    // Zero or less means there is no status code; Falha uses this to pass on plain text without a
    // "0 - " in front.
    if (aCStat <= 0)
        return motivo;
    // The number goes in first and the reason last, so a percent sign in SEFAZ's text is not taken
    // for a place to fill. A code of 464 gains the extra line about the CSC below, while 400 does
    // not.
    QString texto = QStringLiteral("%1 - %2").arg(aCStat).arg(motivo);
    // A refusal of the NFC-e's QR code comes from a setting, not from the sale.
    if ((aCStat >= 394 && aCStat <= 399) || (aCStat >= 464 && aCStat <= 465))
        texto += QStringLiteral("\r\nO QR Code é formado com o Token CSC e o seu Id (Configurações da Empresa) e com a "
                                "versão do QR Code do terminal (\"QRCode - Versão\", nas configurações do terminal): "
                                "confira-os.");
    return texto;
}

// The internal code is examined first, because it says why the connection failed. The HTTP status
// counts only when that code is not one of those listed. They are the error numbers of Winsock
// (10060) and WinHTTP (12xxx).
QString TMensagemSefaz::Transporte(int aHttp, int aInterno, int aTimeOutMs)
{
    switch (aInterno) {
    case 10060:
    case 12002:
        // The limit arrives in milliseconds and is shown in whole seconds: 30000 gives "30 s", and
        // 500 would give 0 but is raised to 1. With no known limit the sentence leaves the number
        // out.
        if (aTimeOutMs <= 0)
            return QStringLiteral("A SEFAZ não respondeu no tempo de espera.");
        return QStringLiteral("A SEFAZ não respondeu em %1 s.").arg(qMax(1, aTimeOutMs / 1000));
    case 12007:
        return QStringLiteral("O endereço da SEFAZ não foi encontrado: verifique a internet e o DNS deste computador.");
    case 12029:
        return QStringLiteral("A conexão com a SEFAZ foi recusada: o serviço está fora do ar ou a rede bloqueia o acesso.");
    case 12045:
    case 12175:
        return QStringLiteral("O certificado do servidor da SEFAZ não foi reconhecido como confiável: verifique as "
                              "cadeias de certificados instaladas (pasta Certificados/CA).");
    case 12186:
        return QStringLiteral("O certificado digital da empresa não pôde ser usado na conexão com a SEFAZ.");
    case 12157:
        return QStringLiteral("A conexão segura com a SEFAZ não pôde ser estabelecida.");
    default:
        break;
    }
    // A status such as 503 is shown as it is. Zero and 200 say nothing about the failure, so they
    // end in the sentence about the dropped connection.
    if (aHttp > 0 && aHttp != 200)
        return QStringLiteral("A SEFAZ respondeu com o erro HTTP %1.").arg(aHttp);
    return QStringLiteral("A conexão com a SEFAZ caiu antes da resposta.");
}

QString TMensagemSefaz::Transporte(TFiscalNFe& aFiscalNFe)
{
    // Reads the codes the SSL component holds at this moment, so it should be called before
    // another request is made with the same object.
    TDFeSSL& ssl = aFiscalNFe.SSL();
    return Transporte(ssl.HTTPResultCode(), ssl.InternalErrorCode(), ssl.TimeOut());
}

namespace {

// "Erro Interno: <code>\r\nErro HTTP: <status>\r\nURL: ..." of the transport, also when a send
// thread passed it on.
QRegularExpressionMatch CodigosDoTransporte(const QString& aTexto)
{
    // The first capture is the internal code and the second the HTTP status, the reverse of
    // Transporte's parameters. The \s+ accepts the line break between the two, or a space if the
    // text was joined into one line.
    static const QRegularExpression kTransporte(QStringLiteral("Erro Interno: (-?\\d+)\\s+Erro HTTP: (-?\\d+)"));
    return kTransporte.match(aTexto);
}

} // namespace

bool TMensagemSefaz::DoTransporte(const std::exception& aErro)
{
    // The type is tried first and the text second, because an error that was passed on as text no
    // longer has its original type.
    if (dynamic_cast<const EFiscalDFeExceptionTimeOut*>(&aErro))
        return true;
    const QString texto = core::messageOf(aErro);
    return CodigosDoTransporte(texto).hasMatch() || texto.startsWith(QLatin1String("Timeout - "));
}

QString TMensagemSefaz::Falha(const QString& aTexto, int aTimeOutMs)
{
    // "Erro Interno: 12002" followed by "Erro HTTP: 0", with a limit of 30000, becomes "A SEFAZ
    // não respondeu em 30 s." The captures are swapped in the call to match Transporte. Time-outs
    // known only by their wording are given the code 12002, to end in the same sentence.
    const QRegularExpressionMatch m = CodigosDoTransporte(aTexto);
    if (m.hasMatch())
        return Transporte(m.captured(2).toInt(), m.captured(1).toInt(), aTimeOutMs);
    // The send thread's time-out, and the services' ("Connection Time Out").
    if (aTexto.startsWith(QLatin1String("Timeout - ")) || aTexto == QLatin1String("Connection Time Out"))
        return Transporte(0, 12002, aTimeOutMs);
    // Text with no transport mark is taken as a message to show: it is trimmed and its keys are
    // grouped, with no code in front.
    return Resposta(0, aTexto);
}

QString TMensagemSefaz::Falha(TFiscalNFe& aFiscalNFe, const std::exception& aErro)
{
    // The limit quoted is the component's present setting, not one stored with the error.
    return Falha(core::messageOf(aErro), aFiscalNFe.SSL().TimeOut());
}

QString TMensagemSefaz::RespostaPerdida(const QString& aDocumento, int aNumero, const QString& aChave,
                                        const QString& aFalha, const QString& aConcluir)
{
    // For a request that left without an answer coming back, so it must not say that the document
    // was refused. The arg calls follow the numbers of the markers, and the failure text goes in
    // with the last call, where a percent sign inside it is not filled again. aConcluir opens a
    // sentence here, hence Frase.
    return QStringLiteral("A %1 nº %2 (chave %3) foi enviada, mas a resposta da SEFAZ não chegou: %4\r"
                          "A %1 pode ter sido autorizada pela SEFAZ. %5 para consultar a sua situação: nada é "
                          "emitido de novo antes disso.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), aFalha, Frase(aConcluir));
}

QString TMensagemSefaz::NaoChegou(const QString& aDocumento, int aNumero, const QString& aFalha, const QString& aConcluir)
{
    // States that nothing was authorised, so it is for a request known not to have reached SEFAZ;
    // when that is in doubt, RespostaPerdida is the one to use. aConcluir follows "e" and should
    // begin in lower case.
    return QStringLiteral("A %1 nº %2 não chegou à SEFAZ: %3\rNada foi autorizado. Verifique a conexão com a internet e %4.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(aFalha, aConcluir);
}

QString TMensagemSefaz::SituacaoNaoConfirmada(const QString& aDocumento, int aNumero, const QString& aChave,
                                              const QString& aFalha, const QString& aConcluir)
{
    // For a document sent earlier whose query has failed now. The text promises that nothing was
    // sent again or renumbered, which the caller must have respected.
    return QStringLiteral("A %1 nº %2 (chave %3) já foi enviada à SEFAZ e não foi possível confirmar a sua situação: "
                          "%4\rA %1 pode ter sido autorizada pela SEFAZ. Nada foi reenviado nem renumerado: %5 quando "
                          "a SEFAZ responder.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), aFalha, aConcluir);
}

QString TMensagemSefaz::ContingenciaNaoConsultada(const QString& aDocumento, int aNumero, const QString& aChave,
                                                  const QString& aFalha, const QString& aConcluir)
{
    // The contingency counterpart: the document already exists, so the text says that nothing was
    // changed and does not speak of an authorisation.
    return QStringLiteral("Não foi possível consultar na SEFAZ a %1 nº %2 (chave %3), emitida em contingência: %4\r"
                          "Nada foi alterado: %5 quando a SEFAZ responder.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), aFalha, aConcluir);
}

QString TMensagemSefaz::EventoSemResposta(const QString& aEvento, const QString& aDocumento, int aNumero,
                                          const QString& aChave, const QString& aFalha, const QString& aConcluir)
{
    // Here the event is free text and the sentence is fixed in the masculine ("O %1 ... enviado").
    // A feminine event such as the correction letter needs the overload that takes a TEvento.
    return QStringLiteral("O %1 da %2 nº %3 (chave %4) foi enviado, mas a resposta da SEFAZ não chegou: %5\r"
                          "O %1 pode ter sido registrado pela SEFAZ. %6.")
        .arg(aEvento, aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), aFalha, Frase(aConcluir));
}

QString TMensagemSefaz::EventoNaoChegou(const QString& aEvento, const QString& aDocumento, int aNumero,
                                        const QString& aFalha, const QString& aConcluir)
{
    // Also masculine only, and it states that nothing was registered, so it too is for a request
    // known not to have arrived.
    return QStringLiteral("O %1 da %2 nº %3 não chegou à SEFAZ: %4\rNada foi registrado. Verifique a conexão com a "
                          "internet e %5.")
        .arg(aEvento, aDocumento)
        .arg(aNumero)
        .arg(aFalha, aConcluir);
}

namespace {

// The single test behind the name, the article and the agreement of the words. Any value other
// than CartaCorrecao is treated as the cancellation, so a new event type has to be handled here
// and in NomeEvento.
bool Feminino(TMensagemSefaz::TEvento aEvento)
{
    return aEvento == TMensagemSefaz::TEvento::CartaCorrecao;
}

// "O cancelamento" / "A carta de correção", and the words that agree with it.
QString Sujeito(TMensagemSefaz::TEvento aEvento)
{
    return (Feminino(aEvento) ? QStringLiteral("A ") : QStringLiteral("O ")) + TMensagemSefaz::NomeEvento(aEvento);
}

// Makes the feminine by changing the last letter: "enviado" becomes "enviada" for the correction
// letter and stays as it is for the cancellation. The word passed must end in "o".
QString Concorda(TMensagemSefaz::TEvento aEvento, const QString& aMasculino)
{
    return Feminino(aEvento) ? aMasculino.chopped(1) + QLatin1Char('a') : aMasculino;
}

} // namespace

QString TMensagemSefaz::NomeEvento(TEvento aEvento)
{
    return Feminino(aEvento) ? QStringLiteral("carta de correção") : QStringLiteral("cancelamento");
}

QString TMensagemSefaz::EventoSemResposta(TEvento aEvento, const QString& aDocumento, int aNumero, const QString& aChave,
                                          const QString& aFalha, const QString& aConcluir)
{
    // The markers are filled in number order: the subject and the document, then the number, then
    // %4 to %8 together. Sujeito brings its own article, so %1 can open both sentences, and a word
    // added in the middle means renumbering the rest.
    return QStringLiteral("%1 da %2 nº %3 (chave %4) foi %5, mas a resposta da SEFAZ não chegou: %6\r"
                          "%1 pode ter sido %7 pela SEFAZ. %8.")
        .arg(Sujeito(aEvento), aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), Concorda(aEvento, QStringLiteral("enviado")), aFalha,
             Concorda(aEvento, QStringLiteral("registrado")), Frase(aConcluir));
}

QString TMensagemSefaz::EventoNaoChegou(TEvento aEvento, const QString& aDocumento, int aNumero, const QString& aFalha,
                                        const QString& aConcluir)
{
    // No participle refers to the event here ("registrado" agrees with "Nada"), so the subject is
    // the only part that changes with the event.
    return QStringLiteral("%1 da %2 nº %3 não chegou à SEFAZ: %4\rNada foi registrado. Verifique a conexão com a "
                          "internet e %5.")
        .arg(Sujeito(aEvento), aDocumento)
        .arg(aNumero)
        .arg(aFalha, aConcluir);
}

QString TMensagemSefaz::EventoNaoConfirmado(TEvento aEvento, const QString& aDocumento, int aNumero,
                                            const QString& aChave, const QString& aFalha, const QString& aConcluir)
{
    // SEFAZ says the event already exists, but this system could not confirm it. The subject
    // appears twice, in lower case at %1 in mid-sentence and capitalised at %7. %5 is just the
    // last letter of "enviad", and %8 is filled in both places by one argument.
    return QStringLiteral("A SEFAZ respondeu que já tem %1 da %2 nº %3 (chave %4), enviad%5 antes, mas não foi "
                          "possível confirmar o seu registro: %6\r%7 pode ter sido %8 pela SEFAZ, mas ainda não consta "
                          "como %8 neste sistema. Quando a SEFAZ voltar a responder, %9.")
        .arg(Sujeito(aEvento).toLower(), aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), Feminino(aEvento) ? QStringLiteral("a") : QStringLiteral("o"), aFalha,
             Sujeito(aEvento), Concorda(aEvento, QStringLiteral("registrado")), aConcluir);
}

QString TMensagemSefaz::EventoRecusado(TEvento aEvento, const QString& aDocumento, int aNumero, const QString& aChave,
                                       int aCStat, const QString& aMotivo)
{
    // Unlike the failures, this is a definite answer, so it can state that nothing was registered.
    // The code and reason go through Resposta and come out as "code - reason".
    return QStringLiteral("%1 da %2 nº %3 (chave %4) foi %5 pela SEFAZ: %6\rNada foi registrado.")
        .arg(Sujeito(aEvento), aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), Concorda(aEvento, QStringLiteral("recusado")), Resposta(aCStat, aMotivo));
}

QString TMensagemSefaz::ConsultaDoEventoFalhou(TEvento aEvento, const QString& aDocumento, int aNumero,
                                               const QString& aChave, const QString& aFalha, const QString& aConcluir)
{
    // The query made before an event failed, so the event was not sent. %4 begins with its own
    // space and supplies verb and article: "antes de enviar a carta de correção" or "antes de
    // registrar o cancelamento".
    return QStringLiteral("Não foi possível consultar na SEFAZ a situação da %1 nº %2 (chave %3) antes de%4 %5: %6\r"
                          "Nada foi enviado. Quando a SEFAZ voltar a responder, %7.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), Feminino(aEvento) ? QStringLiteral(" enviar a") : QStringLiteral(" registrar o"),
             NomeEvento(aEvento), aFalha, aConcluir);
}

QString TMensagemSefaz::ConsultaFalhou(const QString& aDocumento, int aNumero, const QString& aChave, const QString& aFalha)
{
    // Gives the failure alone, with no advice on what to do next, so the caller can add its own.
    return QStringLiteral("Não foi possível consultar na SEFAZ a situação da %1 nº %2 (chave %3): %4")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), aFalha);
}

QString TMensagemSefaz::AguardandoResposta()
{
    return QStringLiteral("Aguardando a resposta da SEFAZ...");
}

// Chooses the waiting text from the operation the component is in, and names the document when one
// is loaded.
QString TMensagemSefaz::Aguardando(TFiscalNFe& aFiscalNFe)
{
    // " da NFC-e nº 123" when a document is loaded.
    QString documento;
    // Only the first document is named, even when the batch holds several.
    if (aFiscalNFe.NotasFiscais().Count() > 0) {
        const TNFe& nfe = aFiscalNFe.NotasFiscais().Items(0).NFe();
        documento = QStringLiteral(" da %1 nº %2").arg(nfe.Ide.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
                        .arg(nfe.Ide.nNF);
    }
    switch (aFiscalNFe.Status()) {
    case TStatusFiscalNFe::stNFeRecepcao:
        // The phrase begins with " da", and mid(3) drops those three characters: " da NFC-e nº
        // 123" becomes " NFC-e nº 123", which after "Enviando a" reads "Enviando a NFC-e nº 123 à
        // SEFAZ".
        return documento.isEmpty() ? AguardandoResposta()
                                   : QStringLiteral("Enviando a%1 à SEFAZ e aguardando a resposta...").arg(documento.mid(3));
    case TStatusFiscalNFe::stNFeRetRecepcao: {
        // The receipt is taken from the client that asks for the result, or from the one that sent
        // the batch while the first has none. With neither, the parenthesis is left out.
        QString recibo = aFiscalNFe.WebServices().Retorno().Recibo();
        if (recibo.isEmpty())
            recibo = aFiscalNFe.WebServices().Enviar().Recibo();
        return QStringLiteral("A SEFAZ recebeu o lote%1%2: aguardando o resultado do processamento...")
            .arg(documento, recibo.isEmpty() ? QString() : QStringLiteral(" (recibo %1)").arg(recibo));
    }
    case TStatusFiscalNFe::stNFeConsulta:
    case TStatusFiscalNFe::stNFeRecibo:
        return QStringLiteral("Consultando na SEFAZ a situação%1...").arg(documento);
    case TStatusFiscalNFe::stNFeCancelamento:
        return QStringLiteral("Enviando o cancelamento%1 à SEFAZ e aguardando a resposta...").arg(documento);
    case TStatusFiscalNFe::stNFeCCe:
        return QStringLiteral("Enviando a carta de correção%1 à SEFAZ e aguardando a resposta...").arg(documento);
    case TStatusFiscalNFe::stNFeEvento:
        return QStringLiteral("Enviando o evento%1 à SEFAZ e aguardando a resposta...").arg(documento);
    // Voiding concerns a range of numbers, so a document that happens to be loaded is not
    // mentioned.
    case TStatusFiscalNFe::stNFeInutilizacao:
        return QStringLiteral("Enviando a inutilização de numeração à SEFAZ e aguardando a resposta...");
    case TStatusFiscalNFe::stNFeStatusServico:
        return QStringLiteral("Verificando o status do serviço da SEFAZ...");
    case TStatusFiscalNFe::stDistDFeInt:
    case TStatusFiscalNFe::stDownloadNFe:
    case TStatusFiscalNFe::stConsNFeDest:
        return QStringLiteral("Consultando na SEFAZ os documentos destinados à empresa...");
    default:
        break;
    }
    // Any status without a text of its own gets the general sentence.
    return AguardandoResposta();
}

QString TMensagemSefaz::AguardandoLote()
{
    return QStringLiteral("Aguardando a SEFAZ processar o lote...");
}

QString TMensagemSefaz::LoteEmProcessamento(const QString& aDocumento, int aNumero, const QString& aChave,
                                            const QString& aRecibo)
{
    // The batch was received but has no result yet, so the text asks the user to wait and try
    // again. Sending the document again at this point could repeat one that SEFAZ is still to
    // authorise.
    return QStringLiteral("A %1 nº %2 (chave %3) foi recebida pela SEFAZ no lote de recibo %4, e a SEFAZ ainda está "
                          "processando o lote.\rNada foi reenviado nem renumerado: tente de novo em alguns minutos.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), aRecibo);
}

QString TMensagemSefaz::ReciboDesconhecido(const QString& aRecibo)
{
    // An unknown receipt does not settle whether the document was authorised, which is why the
    // text points to the query by key.
    return QStringLiteral("A SEFAZ não localizou o lote de recibo %1: a situação do documento é consultada pela chave.")
        .arg(aRecibo);
}

QString TMensagemSefaz::CanceladaNaConsulta(int aCStat, const QString& aMotivo)
{
    // For a cancellation learnt from a query rather than from the answer to the event; Resposta
    // adds the code and groups any key in the reason.
    return QStringLiteral("Cancelamento confirmado pela consulta da SEFAZ: ") + Resposta(aCStat, aMotivo);
}

} // namespace tolv::fiscal
