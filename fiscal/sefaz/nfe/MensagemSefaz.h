#pragma once
// One failure of an exchange with SEFAZ as the operator reads it: SEFAZ's own code and reason, or
// what happened to the connection in words (no answer within the time-out, the connection refused,
// the address not found, a certificate refused), never the transport's internal numbers alone.
// Every fiscal road says it this way: the sale closing, the NFC-e management, the NF-e editor and
// list, the events and the purchase import. When SEFAZ may hold the document or the event (its
// answer never came, or its situation could not be confirmed), the message says so, and it names
// the key that completes the operation, so the operator neither gives up a document SEFAZ holds nor
// issues it twice.
#include "platform/core/UserMessageError.h"

#include <QString>

#include <exception>

namespace tolv::fiscal {

class TFiscalNFe;

// A failure already told as TMensagemSefaz tells it: screens show its text as it stands.
class EMensagemSefaz : public core::UserMessageError
{
public:
    using core::UserMessageError::UserMessageError;
};

// SEFAZ answered and refused the request (an event out of its window, a rule of its own) or denied
// a document: an outcome told in words, which screens show as a warning under their own title,
// not as an error.
class ERecusaSefaz : public EMensagemSefaz
{
public:
    using EMensagemSefaz::EMensagemSefaz;
};

// SEFAZ took the lot and is still processing it (TMensagemSefaz::LoteEmProcessamento): nothing
// failed, and the document is completed later. Screens show it as a warning, not as an error.
class ELoteEmProcessamento : public EMensagemSefaz
{
public:
    using EMensagemSefaz::EMensagemSefaz;
};

class TMensagemSefaz
{
public:
    // "539 - Rejeição: ... [chNFe: 3525 0311 ...]": the code and the reason, every access key in it
    // written in groups of four digits so a dialog can break it between groups.
    static QString Resposta(int aCStat, const QString& aMotivo);
    // What happened to the request in words, from the HTTP status and the transport's code of the
    // failure; aTimeOutMs is the time-out the request had.
    static QString Transporte(int aHttp, int aInterno, int aTimeOutMs);
    // The same for the component's last request.
    static QString Transporte(TFiscalNFe& aFiscalNFe);
    // An access key in groups of four digits (any other text as it is).
    static QString ChaveAgrupada(const QString& aChave);
    // When a key SEFAZ holds for a number is this issuer's own (its CNPJ in the key), what that
    // means: a document of this shop SEFAZ authorised that these books lack (issued on another
    // computer, after the backup these books came from), and what to bring. Empty otherwise.
    static QString ChaveDoProprioEmitente(const QString& aChave, const QString& aCNPJEmitente, const QString& aDocumento);
    // The text of a failed exchange as the operator reads it: the transport's own report (its
    // internal and HTTP codes, the address and the library's words) becomes what happened to the
    // connection in words; any other text keeps its words, its keys in groups of four.
    static QString Falha(const QString& aTexto, int aTimeOutMs = 0);
    static QString Falha(TFiscalNFe& aFiscalNFe, const std::exception& aErro);
    // Whether the error is the transport's own report of a request with no answer of SEFAZ.
    static bool DoTransporte(const std::exception& aErro);

    // ---- a document sent (aDocumento "NFC-e" or "NF-e") ----
    // aConcluir is what completes the operation, with its key, as a phrase that follows "e" or
    // starts a sentence: "conclua a venda de novo (F5)", "transmita a NF-e de novo (F3)".
    // The document went out and its answer never came: SEFAZ may have authorised it.
    static QString RespostaPerdida(const QString& aDocumento, int aNumero, const QString& aChave,
                                   const QString& aFalha, const QString& aConcluir);
    // The request never reached SEFAZ (name not found, connection refused, certificate refused,
    // the request refused by HTTP): nothing of the document is there.
    static QString NaoChegou(const QString& aDocumento, int aNumero, const QString& aFalha, const QString& aConcluir);
    // A document sent before whose situation SEFAZ could not confirm now: it may be authorised.
    static QString SituacaoNaoConfirmada(const QString& aDocumento, int aNumero, const QString& aChave,
                                         const QString& aFalha, const QString& aConcluir);
    // A document issued in offline contingency whose situation SEFAZ could not be asked about now:
    // it is the sale's document (printed and with the consumer), whatever SEFAZ holds of it.
    static QString ContingenciaNaoConsultada(const QString& aDocumento, int aNumero, const QString& aChave,
                                             const QString& aFalha, const QString& aConcluir);

    // ---- an event of a document (aEvento "cancelamento") ----
    // The event went out and its answer never came: SEFAZ may have registered it.
    static QString EventoSemResposta(const QString& aEvento, const QString& aDocumento, int aNumero,
                                     const QString& aChave, const QString& aFalha, const QString& aConcluir);
    // The event's request never reached SEFAZ: nothing was registered.
    static QString EventoNaoChegou(const QString& aEvento, const QString& aDocumento, int aNumero,
                                   const QString& aFalha, const QString& aConcluir);

    // ---- an event of a document, named with its gender ----
    // The events the lists send; each is told with its own article and agreement ("o cancelamento
    // ... registrado", "a carta de correção ... registrada").
    enum class TEvento { Cancelamento, CartaCorrecao };
    // The event's name as a sentence uses it after an article: "cancelamento", "carta de correção".
    static QString NomeEvento(TEvento aEvento);
    // As EventoSemResposta and EventoNaoChegou above, for an event of either gender.
    static QString EventoSemResposta(TEvento aEvento, const QString& aDocumento, int aNumero, const QString& aChave,
                                     const QString& aFalha, const QString& aConcluir);
    static QString EventoNaoChegou(TEvento aEvento, const QString& aDocumento, int aNumero, const QString& aFalha,
                                   const QString& aConcluir);
    // SEFAZ answered that it already holds an event of that key, type and sequence (573, as when
    // the answer of an earlier send was lost), and its registration could not be confirmed: the
    // query failed or did not list it yet (aFalha says which, in words). It may be registered.
    static QString EventoNaoConfirmado(TEvento aEvento, const QString& aDocumento, int aNumero, const QString& aChave,
                                       const QString& aFalha, const QString& aConcluir);
    // SEFAZ refused the event: its code and reason; nothing was registered.
    static QString EventoRecusado(TEvento aEvento, const QString& aDocumento, int aNumero, const QString& aChave,
                                  int aCStat, const QString& aMotivo);
    // The protocol query that comes before or after an event failed (aFalha in words): nothing was
    // sent; aConcluir tries it again.
    static QString ConsultaDoEventoFalhou(TEvento aEvento, const QString& aDocumento, int aNumero,
                                          const QString& aChave, const QString& aFalha, const QString& aConcluir);
    // The situation query of a document failed (aFalha in words).
    static QString ConsultaFalhou(const QString& aDocumento, int aNumero, const QString& aChave, const QString& aFalha);

    // ---- a lot SEFAZ received (103) and the key query ----
    // What the wait box says while the program asks for the result of a lot SEFAZ received.
    static QString AguardandoLote();
    // What the wait box says while a request waits for SEFAZ's answer.
    static QString AguardandoResposta();
    // What the wait window says while the component waits for SEFAZ: the exchange (the document
    // sent, the result of its lot with the receipt, its situation asked, an event, a voiding, a
    // download) and the document it is about, kind and number.
    static QString Aguardando(TFiscalNFe& aFiscalNFe);
    // A lot still being processed (105): the document (its kind, number and key), the receipt, and
    // that nothing was sent again nor numbered.
    static QString LoteEmProcessamento(const QString& aDocumento, int aNumero, const QString& aChave,
                                       const QString& aRecibo);
    // A receipt SEFAZ no longer knows (106): its document is then asked for by its key.
    static QString ReciboDesconhecido(const QString& aRecibo);
    // A cancellation recorded from the key query's answer (101, 151, 155) when no event answer
    // confirmed it.
    static QString CanceladaNaConsulta(int aCStat, const QString& aMotivo);
};

} // namespace tolv::fiscal
