/*
 * Plays a SEFAZ that keeps what it accepts, so a later submission, receipt request or query is
 * answered from the same base. A submission is decided at once or held as a lot until its receipt
 * is asked for or a test advances the base. Tests set counters beforehand that make the next
 * requests be refused, paused, delayed or answered without the client learning the result. The
 * request handlers and the test's calls share this state, so public entry points take the mutex
 * and the private helpers rely on it being held.
 */
#include "support/SefazQueLembra.h"

#include "support/RespostasSefaz.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMutexLocker>
#include <QRegularExpression>

namespace tolv::test {

namespace {

// Gives the first capture group of the first match, or an empty string when nothing matches.
QString Capturar(const QByteArray& texto, const char* padrao)
{
    return QRegularExpression(QString::fromLatin1(padrao)).match(QString::fromUtf8(texto)).captured(1);
}

// Built from the stored document, so a query repeats the number, date and digest that the
// authorisation gave. Refusals use protNFe instead, which has no digVal.
QByteArray ProtocoloDe(const SefazQueLembra::Documento& d, const QByteArray& motivo)
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" +
           d.chave.toLatin1() + "</chNFe><dhRecbto>" + d.dhRecbto.toLatin1() + "</dhRecbto><nProt>" + d.nProt.toLatin1() +
           "</nProt><digVal>" + d.digest.toLatin1() + "</digVal><cStat>" + QByteArray::number(d.cStat) +
           "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
}

// An authorisation or a denial uses the number up at SEFAZ; any other answer is a refusal.
bool Guardado(int cStat)
{
    return cStat == 100 || cStat == 110 || cStat == 301 || cStat == 302;
}

QByteArray MotivoDe(int cStat)
{
    return cStat == 100 ? QByteArray("Autorizado o uso da NF-e") : QByteArray("Uso Denegado");
}


// The protocol stays empty for a lot still in process or not found; only a processed lot carries
// one.
QByteArray RespostaRecibo(const QString& nRec, int cStat, const QByteArray& xMotivo, const QByteArray& protocolo = {})
{
    return envelopeResposta("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4\">"
                            "<retConsReciNFe " + kNsNFe + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4"
                            "</verAplic><nRec>" + nRec.toLatin1() + "</nRec><cStat>" + QByteArray::number(cStat) +
                            "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2026-01-05T10:00:00-03:00"
                            "</dhRecbto>" + protocolo + "</retConsReciNFe></nfeResultMsg>");
}

// Whether an NFC-e's QR code of version 2.00 ("...p=<key>|2|<tpAmb>|[<offline fields>|]<id>|<hash>")
// carries the SHA-1 of its text up to the id followed by the token SEFAZ holds for that id. Other
// versions carry no CSC hash and pass.
bool HashDoQRCodeConfere(const QByteArray& nfe, const QMap<int, QString>& tokens)
{
    // The capture accepts the text with or without a CDATA wrapper and stops at the first < or ].
    const QString qrCode = Capturar(nfe, "<qrCode>(?:<!\\[CDATA\\[)?([^<\\]]*)");
    const qsizetype p = qrCode.indexOf(QLatin1String("p="));
    if (p < 0)
        return false;
    const QStringList partes = qrCode.mid(p + 2).split(QLatin1Char('|'));
    // A version 2 code needs at least five parts: key, 2, tpAmb, id and hash. With fewer it fails,
    // while a code of another version passes as soon as its version part is there.
    if (partes.size() < 5 || partes.at(1) != QLatin1String("2"))
        return partes.size() >= 2 && partes.at(1) != QLatin1String("2");
    bool ok = false;
    // Counting from the end finds the id whether or not the offline fields are present. Leading
    // zeros do not matter: 000001 is looked up as 1.
    const int id = partes.at(partes.size() - 2).toInt(&ok);
    if (!ok || !tokens.contains(id))
        return false;
    // For key|2|2|1|hash the hashed text is key|2|2|1 with the token of id 1 added directly,
    // without another bar.
    const QString texto = partes.mid(0, partes.size() - 1).join(QLatin1Char('|'));
    const QByteArray hash = QCryptographicHash::hash((texto + tokens.value(id)).toUtf8(), QCryptographicHash::Sha1).toHex();
    return partes.last().compare(QString::fromLatin1(hash), Qt::CaseInsensitive) == 0;
}

} // namespace

// The handlers keep a pointer to this object, so it must stay at its address for as long as
// `sefaz` may call them.
SefazQueLembra::SefazQueLembra(FakeSefaz& sefaz, const QByteArray& prefixo, const QByteArray& autorizacao,
                               const QByteArray& consulta, const QByteArray& recibo)
{
    sefaz.responder(prefixo + '/' + autorizacao, [this](const net::test::SeenRequest& p) { return autorizar(p); });
    sefaz.responder(prefixo + '/' + consulta, [this](const net::test::SeenRequest& p) { return consultar(p); });
    // The parameter `recibo` hides the method of the same name, hence the explicit this->.
    sefaz.responder(prefixo + '/' + recibo, [this](const net::test::SeenRequest& p) { return this->recibo(p); });
}

// The submission is still handled in full and only its answer is replaced by a 502, so the
// document may be registered without the client knowing. This is the case a later query or resend
// has to sort out.
void SefazQueLembra::perderRespostas(int n)
{
    const QMutexLocker guarda(&trava_);
    perder_ = n;
}

// Unlike a lost answer, a refused submission gets a 503 before it is counted or read, so nothing
// of it is kept.
void SefazQueLembra::recusarEnvios(int n)
{
    const QMutexLocker guarda(&trava_);
    recusarEnvios_ = n;
}

void SefazQueLembra::recusarConsultas(int n)
{
    const QMutexLocker guarda(&trava_);
    recusarConsultas_ = n;
}

// The next n submissions get only a receipt. Each lot copies `processando` on arrival, the number
// of 105 answers its receipt gives before the result. With `baseAdiantada` the document is decided
// on arrival, so a query already finds it while the receipt still says 105.
void SefazQueLembra::receberLotes(int n, int processando, bool baseAdiantada)
{
    const QMutexLocker guarda(&trava_);
    receber_ = n;
    processandoNovo_ = processando;
    baseAdiantada_ = baseAdiantada;
}

// Decides the waiting lots in order of arrival and leaves their remaining 105 answers alone. Lots
// already processed must be skipped: deciding one again would find its own key and turn an
// authorisation into a 204.
void SefazQueLembra::adiantarBase()
{
    const QMutexLocker guarda(&trava_);
    for (Lote& lote : lotes_)
        if (!lote.processado && !lote.esquecido)
            processar(lote);
}

void SefazQueLembra::paralisar(int n, int cStat)
{
    const QMutexLocker guarda(&trava_);
    paralisar_ = n;
    cStatParalisado_ = cStat;
}

// With `processados`, waiting lots are decided first, so their documents can be found by key
// though the receipt answers 106. Without it they are never decided, since adiantarBase skips
// forgotten lots. Lots received later are not affected.
void SefazQueLembra::esquecerRecibos(bool processados)
{
    const QMutexLocker guarda(&trava_);
    for (Lote& lote : lotes_) {
        if (processados && !lote.processado)
            processar(lote);
        lote.esquecido = true;
    }
}

void SefazQueLembra::recusarRecibos(int n)
{
    const QMutexLocker guarda(&trava_);
    recusarRecibos_ = n;
}

// Sets the outcome of documents that pass the duplicate, voiding and QR code checks. It is read
// when a document is decided, so a lot received earlier but still waiting takes the new value.
void SefazQueLembra::decidir(int cStat, const QByteArray& motivo)
{
    const QMutexLocker guarda(&trava_);
    cStatNovo_ = cStat;
    motivoNovo_ = motivo;
}

void SefazQueLembra::datarAgora()
{
    const QMutexLocker guarda(&trava_);
    datarAgora_ = true;
}

// Puts an authorised document in the base directly, without the checks, as if it had been sent by
// other means. Sending the same key then gives 204, and another key with the same number gives
// 539.
void SefazQueLembra::ocupar(const QString& chave, const QString& digest)
{
    const QMutexLocker guarda(&trava_);
    Documento d;
    d.chave = chave;
    // The key holds the model at positions 20-21, the series at 22-24 and the number at 25-33,
    // counted from 0: 55, 001 and 000000123 become 55, 1 and 123.
    d.modelo = chave.mid(20, 2).toInt();
    d.serie = chave.mid(22, 3).toInt();
    d.numero = chave.mid(25, 9).toInt();
    d.digest = digest;
    d.cStat = 100;
    d.nProt = QStringLiteral("135269999999999");
    d.dhRecbto = QStringLiteral("2026-01-05T10:00:00-03:00");
    documentos_.append(d);
}

QList<SefazQueLembra::Documento> SefazQueLembra::documentos() const
{
    const QMutexLocker guarda(&trava_);
    return documentos_;
}

// Returns a copy, because a pointer into the list could be left dangling by the next append once
// the lock is released.
std::optional<SefazQueLembra::Documento> SefazQueLembra::documento(const QString& chave) const
{
    const QMutexLocker guarda(&trava_);
    const Documento* d = porChave(chave);
    return d ? std::optional<Documento>(*d) : std::nullopt;
}

// Counts across models and series; denied documents are left out.
int SefazQueLembra::autorizadosDoNumero(int numero) const
{
    const QMutexLocker guarda(&trava_);
    int n = 0;
    for (const Documento& d : documentos_)
        n += d.numero == numero && d.cStat == 100;
    return n;
}

// Counts submissions that got past the 503 refusal, including paused ones and those whose answer
// was lost.
int SefazQueLembra::envios() const
{
    const QMutexLocker guarda(&trava_);
    return envios_;
}

int SefazQueLembra::consultas() const
{
    const QMutexLocker guarda(&trava_);
    return consultas_;
}

int SefazQueLembra::recibos() const
{
    const QMutexLocker guarda(&trava_);
    return recibos_;
}

// Takes no lock, so the caller must hold `trava_`, and the pointer is good only until
// `documentos_` changes.
const SefazQueLembra::Documento* SefazQueLembra::porChave(const QString& chave) const
{
    for (const Documento& d : documentos_)
        if (d.chave == chave)
            return &d;
    return nullptr;
}

const SefazQueLembra::Documento* SefazQueLembra::porNumero(int modelo, int serie, int numero) const
{
    for (const Documento& d : documentos_)
        if (d.modelo == modelo && d.serie == serie && d.numero == numero)
            return &d;
    return nullptr;
}

// An empty map turns the QR code check off.
void SefazQueLembra::exigirCSC(const QMap<int, QString>& tokens)
{
    const QMutexLocker guarda(&trava_);
    tokensCSC_ = tokens;
}

// Both ends belong to the range: 10 to 12 blocks 10, 11 and 12 for that model and series.
void SefazQueLembra::inutilizar(int modelo, int serie, int inicial, int final_)
{
    const QMutexLocker guarda(&trava_);
    inutilizadas_.append({modelo, serie, inicial, final_});
}

// Runs with `trava_` held. The order of the checks chooses the answer, and only a document that
// passes them all and ends authorised or denied is stored.
QByteArray SefazQueLembra::decidir(Documento novo)
{
    if (novo.modelo == 65 && !tokensCSC_.isEmpty() && !HashDoQRCodeConfere(novo.nfe, tokensCSC_))
        return protNFe(novo.chave, 464, "Rejeicao: Codigo de Hash no QR-Code difere do calculado", "");
    // Must come before the search by number: a resent key also has the same number and would
    // otherwise be answered 539 instead of 204.
    if (porChave(novo.chave))
        return protNFe(novo.chave, 204, "Rejeicao: Duplicidade de NF-e [nRec:351000000000001]", "");
    for (const Inutilizacao& i : inutilizadas_)
        if (i.modelo == novo.modelo && i.serie == novo.serie && novo.numero >= i.inicial && novo.numero <= i.final_)
            return protNFe(novo.chave, 206, "Rejeicao: NF-e ja esta inutilizada na Base de dados da SEFAZ", "");
    if (const Documento* outra = porNumero(novo.modelo, novo.serie, novo.numero))
        return protNFe(novo.chave, 539,
                       "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso [chNFe:" + outra->chave.toLatin1() +
                           "][nRec:351000000000001]",
                       "");
    novo.cStat = cStatNovo_;
    if (!Guardado(novo.cStat))
        return protNFe(novo.chave, novo.cStat, motivoNovo_, ""); // refused: SEFAZ holds nothing of it
    // The counter moves only for stored documents and is padded to five digits, so the first
    // protocol is 135260000000001.
    novo.nProt = QStringLiteral("1352600000%1").arg(++protocolos_, 5, 10, QLatin1Char('0'));
    // The fixed date takes its minute from the protocol counter: protocol 1 gives 10:01, and
    // protocol 60 wraps round to 10:00.
    novo.dhRecbto = datarAgora_ ? QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate)
                                : QStringLiteral("2026-01-05T10:%1:00-03:00").arg(protocolos_ % 60, 2, 10, QLatin1Char('0'));
    documentos_.append(novo);
    return ProtocoloDe(novo, novo.cStat == 100 ? MotivoDe(100) : motivoNovo_);
}

// Meant to run once per lot. The protocol is kept in the lot, so asking for the receipt again
// repeats the same result.
void SefazQueLembra::processar(Lote& lote)
{
    lote.protocolo = decidir(lote.documento);
    lote.processado = true;
}

FakeSefaz::Resposta SefazQueLembra::autorizar(const net::test::SeenRequest& pedido)
{
    const QMutexLocker guarda(&trava_);
    if (recusarEnvios_ > 0) {
        --recusarEnvios_;
        return {503, "Service Unavailable"};
    }
    ++envios_;
    const QString chave = Capturar(pedido.body, "Id=\"NFe(\\d{44})\"");
    Documento novo;
    novo.chave = chave;
    novo.modelo = chave.mid(20, 2).toInt();
    novo.serie = chave.mid(22, 3).toInt();
    novo.numero = chave.mid(25, 9).toInt();
    novo.digest = Capturar(pedido.body, "<DigestValue>([^<]+)</DigestValue>");
    // The whole NFe element, line breaks included, is kept because the QR code check reads it when
    // the document is decided, which may be long after this request.
    novo.nfe = QRegularExpression(QStringLiteral("<NFe[ >].*</NFe>"), QRegularExpression::DotMatchesEverythingOption)
                   .match(QString::fromUtf8(pedido.body))
                   .captured(0)
                   .toUtf8();

    QByteArray resposta;
    // A pause comes before reception, so a paused submission does not use up one of the lots to be
    // received.
    if (paralisar_ > 0) {
        // Paused: the lot is answered and nothing of it is taken.
        --paralisar_;
        resposta = respostaAutorizacao(cStatParalisado_, cStatParalisado_ == 108 ? "Servico Paralisado Momentaneamente"
                                                                                : "Servico Paralisado sem Previsao",
                                       "");
    } else if (receber_ > 0) {
        // Only received: the document is decided when its lot is processed.
        --receber_;
        Lote lote;
        // Lots are never removed, so the list size gives a fresh number each time: the first
        // receipt is 351000000000001.
        lote.nRec = QStringLiteral("3510000%1").arg(lotes_.size() + 1, 8, 10, QLatin1Char('0'));
        lote.documento = novo;
        lote.processando = processandoNovo_;
        // Done before the append so that the stored copy already holds the protocol and the
        // processed mark.
        if (baseAdiantada_)
            processar(lote);
        lotes_.append(lote);
        resposta = respostaAutorizacao(103, "Lote recebido com sucesso",
                                       "<infRec><nRec>" + lote.nRec.toLatin1() + "</nRec><tMed>1</tMed></infRec>");
    } else {
        resposta = respostaAutorizacao(104, "Lote processado", decidir(novo));
    }
    // Checked last, after the document or lot has been stored; a paused submission also uses up
    // one lost answer.
    if (perder_ > 0) {
        --perder_;
        return {502, "Bad Gateway"};
    }
    return {200, resposta};
}

FakeSefaz::Resposta SefazQueLembra::recibo(const net::test::SeenRequest& pedido)
{
    const QMutexLocker guarda(&trava_);
    if (recusarRecibos_ > 0) {
        --recusarRecibos_;
        return {503, "Service Unavailable"};
    }
    ++recibos_;
    const QString nRec = Capturar(pedido.body, "<nRec>(\\d+)</nRec>");
    for (Lote& lote : lotes_) {
        // A forgotten lot is passed over and ends in the same 106 as an unknown receipt.
        if (lote.nRec != nRec || lote.esquecido)
            continue;
        // With `processando` at 2, the first two requests get 105 and the third gets the result.
        if (lote.processando > 0) {
            --lote.processando;
            return {200, RespostaRecibo(nRec, 105, "Lote em processamento")};
        }
        // A lot decided early keeps its protocol; any other is decided now, against the base as it
        // stands at this moment.
        if (!lote.processado)
            processar(lote);
        return {200, RespostaRecibo(nRec, 104, "Lote processado", lote.protocolo)};
    }
    return {200, RespostaRecibo(nRec, 106, "Lote nao localizado")};
}

// The callback is called with `trava_` held, so it must not wait for another thread that needs
// this object.
void SefazQueLembra::consultarEventos(std::function<EventosDaChave(const QString& chave)> eventos)
{
    const QMutexLocker guarda(&trava_);
    eventos_ = std::move(eventos);
}

FakeSefaz::Resposta SefazQueLembra::consultar(const net::test::SeenRequest& pedido)
{
    const QMutexLocker guarda(&trava_);
    if (recusarConsultas_ > 0) {
        --recusarConsultas_;
        return {503, "Service Unavailable"};
    }
    ++consultas_;
    const QString chave = Capturar(pedido.body, "<chNFe>(\\d{44})</chNFe>");
    // Waiting lots are not in the base, so their documents are answered as unknown until they are
    // decided.
    if (const Documento* d = porChave(chave)) {
        const QByteArray motivo = d->cStat == 100 ? MotivoDe(100) : motivoNovo_;
        // An authorised document whose cancellation SEFAZ registered: 101, its events listed.
        const EventosDaChave eventos = d->cStat == 100 && eventos_ ? eventos_(chave) : EventosDaChave{};
        // The original protocol is still sent with the 101, followed by the events.
        if (eventos.cancelada)
            return {200, respostaConsulta(101, "Cancelamento de NF-e homologado", chave,
                                          ProtocoloDe(*d, motivo) + eventos.procEventos)};
        return {200, respostaConsulta(d->cStat, motivo, chave, ProtocoloDe(*d, motivo) + eventos.procEventos)};
    }
    // The key is unknown, but another key may hold the same model, series and number; the 562
    // names that key, so the client can learn which document took the number.
    if (const Documento* outra = porNumero(chave.mid(20, 2).toInt(), chave.mid(22, 3).toInt(), chave.mid(25, 9).toInt()))
        return {200, respostaConsulta(562,
                                      "Rejeicao: Codigo Numerico informado na Chave de Acesso difere do Codigo Numerico "
                                      "da NF-e [chNFe:" + outra->chave.toLatin1() + "]",
                                      chave)};
    return {200, respostaConsulta(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ", chave)};
}

} // namespace tolv::test
