/*
 * Finds out what SEFAZ answered after a backup was made, from the XML files still in the document
 * and event folders, and brings the restored books up to date with it. Autorizadas and Canceladas
 * match files to sales by the 44-digit access key; RegistrarAutorizadas and RegistrarCanceladas
 * then write the results and mark each entry in the list they were given. NaoConferidas lists the
 * sales for which no document file exists to tell. Mensagem words the three lists for the user, so
 * it has to run after the registering steps. PrepararRestaurado updates the books' structure and
 * logs the restore itself.
 */
#include "app/backup/SituacoesAposBackup.h"

#include "app/backup/DocumentosAposBackup.h"

#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/InfFile.h"
#include "app/documentos/RegistroVenda.h"
#include "fiscal/model/LeituraGrupo.h"
#include "platform/core/BasePath.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/xml/ArvoreXml.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace tolv::app {

namespace {

using namespace Qt::StringLiterals;

// One holder for the whole process, built on first use: DefinirRegistroCancelamento fills it and
// RegistrarCanceladas calls it. Until it is filled it tests false, and cancellations are reported
// as not registered.
TSituacoesAposBackup::TRegistroCancelamento& registroCancelamento()
{
    static TSituacoesAposBackup::TRegistroCancelamento registro;
    return registro;
}

// Gives an empty array for a file that is missing, unreadable, empty or above the size limit;
// callers don't tell these apart. The size is checked before the file is opened, so an oversized
// one is not loaded into memory.
QByteArray LerArquivo(const QString& ACaminho)
{
    QFile arquivo(ACaminho);
    if (arquivo.size() > xml::TamanhoMaximoXml || !arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

// What the XML file at ACaminho says, read by ALer from its root (nothing when it does not say
// it), with the file and its text; nothing for a file missing, too large or not XML.
template <typename F>
std::optional<TSituacaoAposBackup> LerSituacao(const QString& ACaminho, F&& ALer)
{
    const QByteArray texto = LerArquivo(ACaminho);
    if (texto.isEmpty())
        return std::nullopt;
    // The catch covers ALer as well as the parser: one damaged file, or a field that cannot be
    // converted, counts as a file that says nothing and does not stop the scan of the others.
    try {
        const auto arvore = xml::LerArvoreXml(texto);
        std::optional<TSituacaoAposBackup> s = ALer(fiscal::leitura::Grupo(xml::RaizDaArvore(arvore)));
        // Path and raw bytes are filled in here for every reader, so ALer leaves them alone.
        // RegistrarAutorizadas later stores these same bytes as the sale's processed document.
        if (s) {
            s->Arquivo = ACaminho;
            s->Texto = texto;
        }
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// SEFAZ's answer of key AChave: its code ACStat, and the protocol, reason and date (ACampoData) of
// the group AResposta.
TSituacaoAposBackup Resposta(const QString& AChave, int ACStat, const fiscal::leitura::Grupo& AResposta,
                             QLatin1StringView ACampoData)
{
    TSituacaoAposBackup s;
    s.Chave = AChave;
    // In an access key the state (2 digits), year and month (4) and CNPJ (14) come first, so the
    // model is the two digits at position 20: 55 for NF-e, 65 for NFC-e.
    s.Modelo = AChave.mid(20, 2).toInt();
    s.CStat = ACStat;
    s.Protocolo = AResposta.Texto("nProt"_L1);
    s.Motivo = AResposta.Texto("xMotivo"_L1);
    s.Data = AResposta.Data(ACampoData, fiscal::TFiscalTipoCampo::tcDatHor);
    return s;
}

// The authorisation a file of the key carries: its document of that key with SEFAZ's protocol
// (100 or 150) of the same key; nothing otherwise.
std::optional<TSituacaoAposBackup> LerAutorizada(const QString& ACaminho, const QString& AChave)
{
    return LerSituacao(ACaminho, [&](const fiscal::leitura::Grupo& raiz) -> std::optional<TSituacaoAposBackup> {
        // A bare NFe root is the document as issued, without SEFAZ's answer; only nfeProc joins
        // document and protocol.
        if (raiz.NomeLocal() != "nfeProc"_L1)
            return std::nullopt;
        // The key in AChave came from the file's name. The document inside has to carry the same
        // one, as "NFe" plus the 44 digits, or a renamed file would authorise the wrong sale.
        if (raiz.Sub("NFe"_L1).Sub("infNFe"_L1).Atributo("Id"_L1) != QStringLiteral("NFe") + AChave)
            return std::nullopt;
        const fiscal::leitura::Grupo prot = raiz.Sub("protNFe"_L1).Sub("infProt"_L1);
        const int cStat = prot.Inteiro("cStat"_L1);
        // The protocol names its key on its own, so it is compared apart from the document's. A
        // rejection or denial carries another cStat and ends here too.
        if ((cStat != 100 && cStat != 150) || prot.Texto("chNFe"_L1) != AChave)
            return std::nullopt;
        TSituacaoAposBackup a = Resposta(AChave, cStat, prot, "dhRecbto"_L1);
        // An empty protocol number is no proof: written to the sale, it would leave
        // NFE_PROTOCOLOUSO empty and the sale still pending.
        return a.Protocolo.isEmpty() ? std::nullopt : std::optional(a);
    });
}

// Why SEFAZ's signature of its registration (the retEvento's own Signature over its infEvento) does
// not hold, in words; empty when it holds. Checked as every SEFAZ signature is checked
// (fiscal::TDFeSSL::VerificarAssinatura, against the certificate it carries), on the retEvento
// alone with the namespace it inherits from the file's root.
QString FalhaDaAssinaturaSefaz(const QByteArray& ATexto)
{
    // The registration is cut out of the text rather than rebuilt from the parsed tree, so the
    // signed content reaches the check as it was written.
    const QString texto = QString::fromUtf8(ATexto);
    static const QRegularExpression inicio(QStringLiteral("<retEvento[\\s>]"));
    const QRegularExpressionMatch achado = inicio.match(texto);
    const qsizetype fim = texto.indexOf(QStringLiteral("</retEvento>"));
    // indexOf gives -1 when the closing tag is missing, which is below any start found, so this
    // one comparison catches both a missing end and an end that comes before the start.
    if (!achado.hasMatch() || fim < achado.capturedStart())
        return QStringLiteral("o arquivo não traz o registro da SEFAZ (retEvento).");
    // 12 is the length of "</retEvento>", which belongs to the cut. With the start at 100 and the
    // closing tag at 900, the length is 900 + 12 - 100 = 812.
    QString registro = texto.mid(achado.capturedStart(), fim + 12 - achado.capturedStart());
    if (!registro.contains(QStringLiteral("<Signature")))
        return QStringLiteral("o registro do cancelamento não tem a assinatura da SEFAZ.");
    const qsizetype fimDaTag = registro.indexOf(QLatin1Char('>'));
    // Only the opening tag is searched, since the Signature inside has an xmlns of its own that
    // would hide a missing one here.
    if (!registro.left(fimDaTag).contains(QStringLiteral("xmlns="))) {
        // Skips leading blanks and the XML declaration and captures the default namespace of the
        // first element, the root. Without a match the capture is empty and the registration stays
        // as it was cut.
        static const QRegularExpression raiz(QStringLiteral("^\\s*(?:<\\?xml[^>]*>\\s*)?<[^>]*\\sxmlns=\"([^\"]*)\""));
        const QString ns = raiz.match(texto).captured(1);
        if (!ns.isEmpty())
            registro.insert(10, QStringLiteral(" xmlns=\"") + ns + QLatin1Char('"'));
    }
    fiscal::TDFeSSL ssl;
    ssl.setSSLCryptLib(fiscal::TSSLCryptLib::cryOpenSSL);
    ssl.setSSLXmlSignLib(fiscal::TSSLXmlSignLib::xsLibXml2);
    QString erro;
    try {
        // Only a true result gives the empty string that means success. A false one and an
        // exception both end in the sentence below, with the detail in brackets when there is one.
        if (ssl.VerificarAssinatura(registro, erro, QStringLiteral("infEvento")))
            return {};
    } catch (const std::exception& falha) {
        erro = core::messageOf(falha);
    }
    return QStringLiteral("a assinatura da SEFAZ no registro do cancelamento não confere")
           + (erro.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + erro + QStringLiteral(")."));
}

// The cancellation of the key an event file keeps, registered by SEFAZ (135, 136, 155); nothing for
// a file that is no registered cancellation. One SEFAZ did not sign, or of another key, or whose
// event and registration name different environments, comes with Recusada and why (Falha).
std::optional<TSituacaoAposBackup> LerCancelamento(const QString& ACaminho, const QString& AChave)
{
    return LerSituacao(ACaminho, [&](const fiscal::leitura::Grupo& raiz) -> std::optional<TSituacaoAposBackup> {
        if (raiz.NomeLocal() != "procEventoNFe"_L1)
            return std::nullopt;
        // Two groups share the name infEvento: the one under evento is the shop's request, the one
        // under retEvento is SEFAZ's answer. Code, protocol, date and environment are taken from
        // the answer.
        const fiscal::leitura::Grupo evento = raiz.Sub("evento"_L1).Sub("infEvento"_L1);
        const fiscal::leitura::Grupo registro = raiz.Sub("retEvento"_L1).Sub("infEvento"_L1);
        const int cStat = registro.Inteiro("cStat"_L1);
        // 110111 is the event type of a cancellation. Another event, such as a correction letter,
        // or a request SEFAZ turned down is no cancellation at all, so it gives nothing instead of
        // a refused entry.
        if (evento.Texto("tpEvento"_L1) != "110111"_L1 || (cStat != 135 && cStat != 136 && cStat != 155))
            return std::nullopt;
        TSituacaoAposBackup c = Resposta(AChave, cStat, registro, "dhRegEvento"_L1);
        c.Ambiente = registro.Inteiro("tpAmb"_L1);
        const QString chaveEvento = evento.Texto("chNFe"_L1);
        const QString chaveRegistrada = registro.Texto("chNFe"_L1);
        // The tests run from cheapest to dearest and the first that fails is the reason shown. The
        // key quoted is the one that differs from the file name's: the request's if that one is
        // wrong, else the registration's.
        if (chaveEvento != AChave || chaveRegistrada != AChave)
            c.Falha = QStringLiteral("o arquivo é do cancelamento de outra chave (%1).")
                          .arg(toolkit::FormatarChaveAcesso(chaveEvento != AChave ? chaveEvento : chaveRegistrada));
        else if (evento.Inteiro("tpAmb"_L1) != c.Ambiente)
            c.Falha = QStringLiteral("o evento e o registro da SEFAZ no arquivo são de ambientes diferentes.");
        else
            c.Falha = FalhaDaAssinaturaSefaz(LerArquivo(ACaminho));
        // Recusada is derived from Falha, so a refused entry has a reason for Mensagem to show.
        // Refused entries are still returned, so that the user hears of the file.
        c.Recusada = !c.Falha.isEmpty();
        return c;
    });
}

// The environment (tpAmb) of the document a file holds (NFe or nfeProc); 0 when it does not say.
int AmbienteDoDocumento(const QString& ACaminho)
{
    // The value leaves through the captured variable; the lambda returns nothing because no
    // situation is wanted from this file. A missing or unreadable file never reaches the lambda
    // and leaves 0.
    int ambiente = 0;
    LerSituacao(ACaminho, [&](const fiscal::leitura::Grupo& raiz) -> std::optional<TSituacaoAposBackup> {
        // Both forms are accepted because a document that is not yet joined to its protocol names
        // its environment just as well.
        const fiscal::leitura::Grupo nfe = raiz.NomeLocal() == "nfeProc"_L1 ? raiz.Sub("NFe"_L1) : raiz;
        ambiente = nfe.Sub("infNFe"_L1).Sub("ide"_L1).Inteiro("tpAmb"_L1);
        return std::nullopt;
    });
    return ambiente;
}

QString NomeDoAmbiente(int AAmbiente)
{
    // In tpAmb 1 is production and 2 homologation. Canceladas deals with a document environment of
    // 0 before it asks for a name.
    return AAmbiente == 1 ? QStringLiteral("produção") : QStringLiteral("homologação");
}

QString NomeDoModelo(int AModelo)
{
    return AModelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
}

QString Documento(const TSituacaoAposBackup& AS)
{
    return QStringLiteral("%1 nº %2, chave %3")
        .arg(NomeDoModelo(AS.Modelo))
        .arg(AS.Numero)
        .arg(toolkit::FormatarChaveAcesso(AS.Chave));
}

QString QuandoNaLoja(const TSituacaoAposBackup& AS)
{
    // The leading blank belongs to the result, so that the sentence around it reads well when
    // there is no date. The first two digits of the key are the issuer's state code, which selects
    // the local time shown.
    return AS.Data.isValid() ? QStringLiteral(" em ")
                                   + toolkit::DataHoraFiscalUF(AS.Data, AS.Chave.left(2).toInt())
                                         .toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                             : QString();
}

QString ComoCancelarDeNovo(int AModelo)
{
    return AModelo == 65 ? QStringLiteral("cancele-a de novo (NFC-e, F2 | Cancelar)")
                         : QStringLiteral("cancele-a de novo (Nota Fiscal Eletrônica, F4 | Cancelar)");
}

// The text as a sentence: ended by a full stop.
QString Frase(const QString& ATexto)
{
    // Reasons come from this code, which ends most of them with a stop, and from exceptions, which
    // may not. "sem conexão" becomes "sem conexão."; an empty text stays empty.
    const QString t = ATexto.trimmed();
    return t.isEmpty() || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) ? t : t + QLatin1Char('.');
}

} // namespace

QStringList TSituacoesAposBackup::PastasEventos()
{
    // value(3) gives an empty string, not an access out of range, if the NFC-e list has fewer than
    // four entries.
    return {core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\EVENTOS")), CaminhosNFCe().value(3)};
}

QList<TSituacaoAposBackup> TSituacoesAposBackup::Autorizadas(db::Database& ABanco, const QStringList& APastas)
{
    // The sales issued offline and not transmitted, by key.
    QHash<QString, std::pair<int, int>> pendentes;
    // The books are read before the folders, so that nothing is scanned when no sale is pending.
    // If two rows share a key, the later one read replaces the earlier in the hash.
    EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(ABanco, t,
                    QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, TRIM(NFE_CHAVEACESSO) FROM VENDAS "
                                   "WHERE (NFE_TRANSMITIDO = 'OFFLINE' OR STATUS = 'CONTIGENCIA') "
                                   "AND COALESCE(NFE_PROTOCOLOUSO, '') = '' AND CHAR_LENGTH(TRIM(NFE_CHAVEACESSO)) = 44 "
                                   "AND COALESCE(OPERACAO, '') <> 'CANCELADO'"));
        for (q.open(); !q.eof(); q.next())
            pendentes.insert(q.field(2).asString(), {q.field(0).asInt(), q.field(1).asInt()});
        return 0;
    });
    QList<TSituacaoAposBackup> autorizadas;
    if (pendentes.isEmpty())
        return autorizadas;
    // The capture is the key handed back with each path. The file mask alone would also admit
    // names whose prefix is not exactly 44 digits.
    static const QRegularExpression nome(QStringLiteral("^([0-9]{44})-nfe\\.xml$"), QRegularExpression::CaseInsensitiveOption);
    for (const auto& [chave, caminho] : TDocumentosAposBackup::ArquivosPorChave(APastas, QStringLiteral("*-nfe.xml"), nome)) {
        const auto pendente = pendentes.constFind(chave);
        if (pendente == pendentes.constEnd())
            continue;
        // The same key may turn up in more than one file. Only a file that proved the
        // authorisation counts as seen: after a bare or unreadable one, the next file of that key
        // is still tried.
        const bool vista = std::any_of(autorizadas.begin(), autorizadas.end(),
                                       [&](const TSituacaoAposBackup& a) { return a.Chave == chave; });
        if (vista)
            continue;
        std::optional<TSituacaoAposBackup> a = LerAutorizada(caminho, chave);
        if (!a)
            continue;
        a->Venda = pendente->first;
        a->Numero = pendente->second;
        autorizadas << *a;
    }
    return autorizadas;
}

void TSituacoesAposBackup::RegistrarAutorizadas(db::Database& ABanco, QList<TSituacaoAposBackup>& AAutorizadas)
{
    if (AAutorizadas.isEmpty())
        return;
    // All sales share one transaction, and the document is stored through the same one, so a
    // sale's new state and its XML are written together.
    EmTransacaoPropria(ABanco, [&](db::Transaction& t) {
        for (const TSituacaoAposBackup& a : AAutorizadas) {
            // The conditions repeat the key and the empty protocol, so a sale that has received a
            // protocol since the list was made is not overwritten, and a second run changes
            // nothing.
            db::Query q(ABanco, t,
                        QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_VALIDADO = 'SIM', NFE_RECIBO = :PROTOCOLO, "
                                       "NFE_PROTOCOLOUSO = :PROTOCOLO, NFE_SITUACAOSEFAZ = :MOTIVO, "
                                       "NFE_SITUACAOCODIGO = :CSTAT, NFE_TRANSMITIDO = 'SIM', STATUS = 'TRANSMITIDO' "
                                       "WHERE CODIGO = :CODIGO AND TRIM(NFE_CHAVEACESSO) = :CHAVE "
                                       "AND COALESCE(NFE_PROTOCOLOUSO, '') = ''"));
            q.setString(QStringLiteral("ARQUIVO"), a.Arquivo);
            q.setString(QStringLiteral("PROTOCOLO"), a.Protocolo);
            q.setString(QStringLiteral("MOTIVO"), a.Motivo);
            q.setString(QStringLiteral("CSTAT"), QString::number(a.CStat));
            q.setInt(QStringLiteral("CODIGO"), a.Venda);
            q.setString(QStringLiteral("CHAVE"), a.Chave);
            // The document is stored only when the update touched a row; otherwise the sale was no
            // longer the pending one the file was matched to.
            if (q.execute() > 0)
                TRegistroVenda::GuardarAposEnvio(t, a.Venda, TDocumentoAposEnvio::Processado, a.Chave, a.Texto);
        }
    });
    // Marked only after the transaction has ended: an exception in it skips this loop, and no
    // entry claims to be registered.
    for (TSituacaoAposBackup& a : AAutorizadas)
        a.Registrada = true;
}

QList<TSituacaoAposBackup> TSituacoesAposBackup::Canceladas(db::Database& ABanco, const QStringList& APastas)
{
    // The name is the event type, the 44-digit key and a two-digit sequence number, so one key can
    // have several files, ending in 01, 02 and so on. The capture takes the key alone.
    static const QRegularExpression nome(QStringLiteral("^110111([0-9]{44})[0-9]{2}-procEventoNFe\\.xml$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<TSituacaoAposBackup> canceladas;
    for (const auto& [chave, caminho] : TDocumentosAposBackup::ArquivosPorChave(APastas, QStringLiteral("110111*-procEventoNFe.xml"), nome)) {
        std::optional<TSituacaoAposBackup> c = LerCancelamento(caminho, chave);
        if (!c)
            continue;
        // One per key: a file SEFAZ's signature holds wins over one refused.
        const auto mesma = std::find_if(canceladas.begin(), canceladas.end(),
                                        [&](const TSituacaoAposBackup& o) { return o.Chave == chave; });
        if (mesma == canceladas.end())
            canceladas << *c;
        else if (mesma->Recusada && !c->Recusada)
            *mesma = *c;
    }
    if (canceladas.isEmpty())
        return canceladas;
    // Only the sales the restored books hold not cancelled.
    EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        // Any one of the three columns marking the sale as cancelled is enough to leave it out.
        // Registering it again would undo its cash and stock a second time.
        for (TSituacaoAposBackup& c : canceladas) {
            db::Query q(ABanco, t,
                        QStringLiteral("SELECT FIRST 1 CODIGO, NUMERO_NOTAFISCAL FROM VENDAS "
                                       "WHERE TRIM(NFE_CHAVEACESSO) = :CHAVE AND COALESCE(OPERACAO, '') <> 'CANCELADO' "
                                       "AND COALESCE(STATUS, '') <> 'CANCELADO' AND COALESCE(NFE_NFECANCELADA, '') <> 'SIM'"));
            q.setString(QStringLiteral("CHAVE"), c.Chave);
            q.open();
            if (!q.eof()) {
                c.Venda = q.field(0).asInt();
                c.Numero = q.field(1).asInt();
            }
        }
        return 0;
    });
    // Venda is still 0 where the query found no row: the books don't hold the sale, or already
    // hold it as cancelled. Refused entries are dropped by the same test.
    canceladas.removeIf([](const TSituacaoAposBackup& c) { return c.Venda == 0; });
    // Registered in the environment of the sale's own document, or not its cancellation.
    const QStringList pastas = TDocumentosAposBackup::PastasDocumentos();
    for (TSituacaoAposBackup& c : canceladas) {
        if (c.Recusada)
            continue;
        // The folder list has NF-e documents at index 0 and NFC-e at index 1. The environment
        // comes from the sale's own document because the cancellation file can only vouch for
        // itself.
        const int ambiente =
            AmbienteDoDocumento(TRegistroVenda::Documento(ABanco, pastas.value(c.Modelo == 65 ? 1 : 0), c.Venda));
        // Not knowing is treated as a refusal. A correctly signed cancellation from homologation
        // says nothing about a production sale, so it must not be registered on a guess.
        if (ambiente == 0)
            c.Falha = QStringLiteral("o documento da venda não foi encontrado neste computador para conferir o ambiente "
                                     "do cancelamento.");
        else if (ambiente != c.Ambiente)
            c.Falha = QStringLiteral("o cancelamento foi registrado em %1, e o documento foi emitido em %2.")
                          .arg(NomeDoAmbiente(c.Ambiente), NomeDoAmbiente(ambiente));
        // Entries that reach this point had an empty Falha, so Recusada now follows from the two
        // tests above alone.
        c.Recusada = !c.Falha.isEmpty();
    }
    return canceladas;
}

void TSituacoesAposBackup::DefinirRegistroCancelamento(TRegistroCancelamento ARegistro)
{
    // Replaces whatever was set before. It has to be called before RegistrarCanceladas; passing an
    // empty function makes registration unavailable again.
    registroCancelamento() = std::move(ARegistro);
}

void TSituacoesAposBackup::RegistrarCanceladas(db::Database& ABanco, QList<TSituacaoAposBackup>& ACanceladas)
{
    for (TSituacaoAposBackup& c : ACanceladas) {
        if (c.Recusada)
            continue;
        // Falha is set but Recusada is not: the cancellation itself holds, only the writing
        // failed. Mensagem uses that difference to choose between its last two wordings.
        if (!registroCancelamento()) {
            c.Falha = QStringLiteral("o registro de cancelamentos não está disponível");
            continue;
        }
        // Each cancellation has its own try, so one that fails keeps its reason and the following
        // ones are still registered. Registrada is set only once the call has returned.
        try {
            registroCancelamento()(ABanco, c);
            c.Registrada = true;
        } catch (const std::exception& erro) {
            c.Falha = core::messageOf(erro);
        }
    }
}

void TSituacoesAposBackup::RegistrarRestauracao(db::Database& ABanco, const QDateTime& ACopia, const QString& AArquivo,
                                                const QDateTime& AQuando)
{
    EmTransacaoPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(ABanco, t,
                    QStringLiteral("INSERT INTO RESTAURACOES (DATA_HORA, DATA_COPIA, ARQUIVO) "
                                   "VALUES (:DATA_HORA, :DATA_COPIA, :ARQUIVO)"));
        q.setDateTime(QStringLiteral("DATA_HORA"), AQuando);
        // The backup's date may be unknown; it is then stored as NULL, while the restore itself is
        // still recorded.
        if (ACopia.isValid())
            q.setDateTime(QStringLiteral("DATA_COPIA"), ACopia);
        else
            q.setNull(QStringLiteral("DATA_COPIA"));
        // Only the first 1000 characters are kept; a longer path loses its end, not its start.
        q.setString(QStringLiteral("ARQUIVO"), AArquivo.left(1000));
        q.execute();
    });
}

void TSituacoesAposBackup::PrepararRestaurado(db::Database& ABanco, const QDateTime& ACopia, const QString& AArquivo)
{
    // The order matters: the restored books have the structure of the day of the backup, which may
    // be older than the program and than the table the next line writes to.
    TAtualizacaoBanco(ABanco).ExecutarAtualizacoes();
    RegistrarRestauracao(ABanco, ACopia, AArquivo);
}

QDateTime TSituacoesAposBackup::UltimaRestauracao(db::Database& ABanco)
{
    return EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(ABanco, t, QStringLiteral("SELECT MAX(DATA_HORA) FROM RESTAURACOES"));
        q.open();
        // MAX over an empty table still returns one row, holding NULL, hence the test beyond eof.
        // An invalid QDateTime tells the caller that no restore was ever recorded.
        return q.eof() || q.field(0).isNull() ? QDateTime() : q.field(0).asDateTime();
    });
}

QList<TSituacaoAposBackup> TSituacoesAposBackup::NaoConferidas(db::Database& ABanco, const QDateTime& ADesde,
                                                               const QStringList& APastas)
{
    QList<TSituacaoAposBackup> candidatas;
    EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        // Two kinds of sale are selected: those issued offline without a protocol, whatever their
        // date, and authorised ones issued from DESDE on, which may have been cancelled since. The
        // CASE column tells them apart and becomes Autorizada.
        db::Query q(ABanco, t,
                    QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, TRIM(NFE_CHAVEACESSO), "
                                   "CASE WHEN NFE_TRANSMITIDO = 'SIM' AND COALESCE(NFE_PROTOCOLOUSO, '') <> '' THEN 1 ELSE 0 END "
                                   "FROM VENDAS WHERE TIPO_NF IN ('NFE', 'NFCE') AND CHAR_LENGTH(TRIM(NFE_CHAVEACESSO)) = 44 "
                                   "AND COALESCE(OPERACAO, '') <> 'CANCELADO' AND COALESCE(STATUS, '') <> 'CANCELADO' "
                                   "AND COALESCE(NFE_NFECANCELADA, '') <> 'SIM' AND ("
                                   "((NFE_TRANSMITIDO = 'OFFLINE' OR STATUS = 'CONTIGENCIA') AND COALESCE(NFE_PROTOCOLOUSO, '') = '') "
                                   "OR (NFE_TRANSMITIDO = 'SIM' AND COALESCE(NFE_PROTOCOLOUSO, '') <> '' AND EMISSAO >= :DESDE)) "
                                   "ORDER BY CODIGO"));
        // Cancelled since, within SEFAZ's cancellation time: issued from the day before the backup.
        q.setDate(QStringLiteral("DESDE"), (ADesde.isValid() ? ADesde.date() : QDate(2000, 1, 1)).addDays(-1));
        for (q.open(); !q.eof(); q.next()) {
            TSituacaoAposBackup c;
            c.Venda = q.field(0).asInt();
            c.Numero = q.field(1).asInt();
            c.Chave = q.field(2).asString();
            c.Modelo = c.Chave.mid(20, 2).toInt();
            c.Autorizada = q.field(3).asInt() == 1;
            candidatas << c;
        }
        return 0;
    });
    if (candidatas.isEmpty())
        return candidatas;
    static const QRegularExpression nome(QStringLiteral("^([0-9]{44})-nfe\\.xml$"), QRegularExpression::CaseInsensitiveOption);
    // Files are matched here by the key in their name; their contents are not opened.
    QSet<QString> achadas;
    for (const auto& [chave, caminho] : TDocumentosAposBackup::ArquivosPorChave(APastas, QStringLiteral("*-nfe.xml"), nome))
        achadas.insert(chave);
    // What stays is the sales without a document file on this computer, for which the folder scans
    // had nothing to read.
    candidatas.removeIf([&](const TSituacaoAposBackup& c) { return achadas.contains(c.Chave); });
    return candidatas;
}


QString TSituacoesAposBackup::Mensagem(const QList<TSituacaoAposBackup>& AAutorizadas,
                                       const QList<TSituacaoAposBackup>& ACanceladas,
                                       const QList<TSituacaoAposBackup>& ANaoConferidas)
{
    // Each entry is one paragraph of the message, in the order authorised, cancelled, not checked.
    // The result is empty when all three lists are, so the caller can tell there is nothing to
    // show.
    QStringList linhas;
    for (const TSituacaoAposBackup& a : AAutorizadas)
        linhas << QStringLiteral("%1: emitida em contingência e autorizada pela SEFAZ depois do backup (protocolo %2): "
                                 "registrada como transmitida; não a transmita de novo.")
                      .arg(Documento(a), a.Protocolo);
    for (const TSituacaoAposBackup& c : ACanceladas) {
        // Registrada is tested first, then Recusada; what remains is a valid cancellation whose
        // writing failed. The distinction matters to the user: only a registered one has already
        // changed the sale, cash and stock.
        if (c.Registrada)
            linhas << QStringLiteral("%1: cancelada na SEFAZ%2, depois do backup. O cancelamento foi registrado neste banco "
                                     "uma vez (a venda desfeita, o dinheiro dela fora do caixa, o estoque devolvido). O valor "
                                     "já foi devolvido ao cliente quando ela foi cancelada: NÃO devolva de novo.")
                          .arg(Documento(c), QuandoNaLoja(c));
        else if (c.Recusada)
            linhas << QStringLiteral("%1: o arquivo de cancelamento encontrado (%2) NÃO foi registrado: %3 A venda continua "
                                     "como no backup. Se ela foi mesmo cancelada, %4: a SEFAZ responde que já a cancelou e "
                                     "o cancelamento é gravado uma vez.")
                          .arg(Documento(c), c.Arquivo, Frase(c.Falha), ComoCancelarDeNovo(c.Modelo));
        else
            linhas << QStringLiteral("%1: cancelada na SEFAZ%2, depois do backup, mas o cancelamento NÃO foi registrado "
                                     "neste banco: %3 Nada dele foi gravado (a venda, o caixa e o estoque estão como no "
                                     "backup). Para registrá-lo, %4: a SEFAZ responde que já a cancelou e o cancelamento é "
                                     "gravado uma vez. O valor já foi devolvido ao cliente quando ela foi cancelada: NÃO "
                                     "devolva de novo.")
                          .arg(Documento(c), QuandoNaLoja(c), Frase(c.Falha), ComoCancelarDeNovo(c.Modelo));
    }
    if (!ANaoConferidas.isEmpty()) {
        // These documents are gathered into a single paragraph, because the explanation and the
        // advice around them are the same for all; only the line of each differs by Autorizada.
        QStringList documentos;
        for (const TSituacaoAposBackup& n : ANaoConferidas)
            documentos << (n.Autorizada ? QStringLiteral("%1: autorizada; pode ter sido cancelada depois do backup.")
                                        : QStringLiteral("%1: emitida em contingência; pode ter sido transmitida e "
                                                         "autorizada depois do backup."))
                              .arg(Documento(n));
        linhas << QStringLiteral("Os documentos abaixo não estão nas pastas de documentos deste computador (NFe e NFCe da "
                                 "pasta base): o restore NÃO pôde conferir o que a SEFAZ respondeu sobre eles depois do "
                                 "backup, e o banco os mostra como estavam no backup.\r\n")
                      + documentos.join(QStringLiteral("\r\n"))
                      + QStringLiteral("\r\nTraga as pastas NFe e NFCe do computador antigo para a pasta base deste e "
                                       "restaure o backup de novo; ou, para cada um, transmita-o ou cancele-o de novo: a "
                                       "SEFAZ responde com o que já registrou e o sistema o grava uma vez.");
    }
    if (linhas.isEmpty())
        return {};
    return QStringLiteral("O que a SEFAZ respondeu depois do backup sobre documentos do banco restaurado:\r\n")
           + linhas.join(QStringLiteral("\r\n"));
}

} // namespace tolv::app
