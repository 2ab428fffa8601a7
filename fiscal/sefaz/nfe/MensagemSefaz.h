#pragma once
// One failure of an exchange with SEFAZ as the operator reads it: SEFAZ's own code and reason, or
// what happened to the connection in words (no answer within the time-out, the connection refused,
// the address not found, a certificate refused), never the transport's internal numbers alone.
// The sale closing, the NFC-e management, the NF-e issuing and the events all say it this way.
#include <QString>

namespace tolv::fiscal {

class TFiscalNFe;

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

    // ---- a lot SEFAZ received (103) and the key query ----
    // What the wait box says while the program asks for the result of a lot SEFAZ received.
    static QString AguardandoLote();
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
