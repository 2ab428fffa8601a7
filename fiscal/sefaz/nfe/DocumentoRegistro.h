#pragma once
// The document of record of an NF-e or NFC-e number: once a signed document of a number and key
// has been handed to the transport, SEFAZ may hold it even when its answer never came back. That
// stored text is then the sale's document: it is loaded as it was written (never composed again),
// every query is matched against its digest, and every printout reads it. The number may be
// composed again, or left for the next one, only once SEFAZ has said that its key is not an
// authorised document (unknown to SEFAZ, refused, or the number held under another key). A key
// SEFAZ names that carries the sale's own number and key code (signed in another month, say) is
// the sale's own document, never another's: the number is kept and that key completed.
//
// A lot SEFAZ received to process later (103) is at SEFAZ: its receipt is kept with the document,
// and the receipt is asked before the key (a key SEFAZ is still processing is not yet known by
// its query). While the lot is processing (105) nothing is composed nor numbered; only a receipt
// SEFAZ no longer knows (106) leaves the key query to decide.
//
// Where the document is, the sale records when it is signed (Guardar gives the file), and the
// sale keeps its text beside it: finding it reads that record and looks at the recorded file, then
// at the same file name under this computer's document folders (the base folder moved), then at
// the kept text (another terminal, the books restored on another computer); only a document kept
// by an earlier version, which recorded nothing, is searched for in the folders. A recorded
// document that still cannot be read is asked about by its key (Ausente): nothing of that key is
// composed again until SEFAZ says it does not know it.
//
// Only 103 (received), 104 (processed) and 105 (processing) mean SEFAZ took a lot; a paused
// service (108, 109) or any other refusal of the lot took nothing (ServicoParalisado).
//
// The sale closing of the point of sale, the NFC-e management and the NF-e issuing all decide
// through Verificar / ConsultarEnviado / ConsultarRecibo, so one rule holds for every document a
// sale may have.
#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

class TFiscalNFe;

enum class TSituacaoRegistro {
    NaoEnviado,     // no signed document of the number was kept: it is composed as new
    Autorizado,     // SEFAZ authorised this very document: its protocol is joined to it
    Denegado,       // SEFAZ denied this very document
    Contingencia,   // kept as issued in offline contingency: the sale's document, sent later
    NaoConsta,      // SEFAZ does not know the key: the number may be composed again
    OutraChave,     // SEFAZ holds the number under another sale's key: the number may be left
    Divergente,     // SEFAZ holds the key with a content other than the one kept
    SemConfirmacao, // SEFAZ could not be asked or its answer settles nothing: stop, keep it all
    Recusado,       // the lot's receipt brought SEFAZ's refusal of this document: composed again
    Processando,    // SEFAZ received the lot and is still processing it: stop, keep it all
    Ausente,        // SEFAZ holds the key, and its signed document cannot be read here: stop, say where it goes
                    // (also the sale's own document under another key: see TResultadoRegistro::SobOutraChave)
};

// What a sale keeps of its document of record: the signed document's file and, once SEFAZ
// received the lot it went in (103), that lot's receipt. Without a file to read: the kept text of
// the document, else only its key (recorded, and nowhere to be read).
struct TDocumentoGuardado
{
    QString Arquivo;
    QString Recibo;
    QString Texto;
    QString Chave;

    // No signed document of the number was recorded: it is composed as new.
    bool Vazio() const { return Arquivo.isEmpty() && Texto.isEmpty() && Chave.isEmpty(); }
};

// SEFAZ's answer to the first document of the component's list in the last send.
struct TRespostaEnvio
{
    int cStat = 0;         // the document's code: its protocol's (of the synchronous answer, or the one
                           // the lot's receipt brought), else the answer's
    QString Motivo;
    QString Recibo;        // the receipt of a lot SEFAZ received (103)
    bool Pendente = false; // SEFAZ took the lot (103 received, 104 processed, 105 in processing) and
                           // brought no protocol of the document yet
};

struct TResultadoRegistro
{
    TSituacaoRegistro Situacao = TSituacaoRegistro::NaoEnviado;
    int cStat = 0;        // the query's code (0 without an answer)
    QString Motivo;       // the query's reason, or the error that stopped it
    QString Arquivo;      // the stored document's file (with Ausente: where this computer expects it)
    QString Chave;        // the stored document's key
    QString ChaveOcupante; // with OutraChave: the key SEFAZ holds the number under
    QString Recibo;       // the receipt asked, when the lot's receipt was kept
    // With Ausente: SEFAZ named, for the number, a key other than the one asked that carries the
    // sale's own number and key code (DaMesmaVenda: signed in another month, say). That is the
    // sale's document (Chave, its file expected at Arquivo), never another's: the number is not
    // left for it and nothing of the number is composed again.
    bool SobOutraChave = false;
    // With Ausente: the authorisation SEFAZ's answer gives for the key (its protocol and when it
    // was given); empty when SEFAZ holds the key denied or cancelled.
    QString Protocolo;
    QDateTime Autorizacao;

    // SEFAZ authorised the key asked and its document cannot be read here: the sale is recorded
    // from SEFAZ's answer (key, protocol, date and time), as no document of it is left to join
    // the protocol to.
    bool AutorizadoSemDocumento() const;

    // The document may be composed again with the same number (and key).
    bool PodeRecompor() const
    {
        return Situacao == TSituacaoRegistro::NaoEnviado || Situacao == TSituacaoRegistro::NaoConsta
               || Situacao == TSituacaoRegistro::Recusado;
    }
    // The issue ends here for now: nothing composed again, no number drawn.
    bool Parar() const
    {
        return Situacao == TSituacaoRegistro::Divergente || Situacao == TSituacaoRegistro::SemConfirmacao
               || Situacao == TSituacaoRegistro::Processando || Situacao == TSituacaoRegistro::Ausente;
    }
};

class TDocumentoRegistro
{
public:
    // The signed document of a model, number and key code in the component's document folder
    // (the latest written), found by searching every folder under it; empty when there is none.
    // Only for a document kept by an earlier version, which recorded nothing of where it put it.
    static QString Arquivo(const TFiscalNFe& aFiscalNFe, int aModelo, int aNumero, int aCNF);
    // The recorded file aRegistrado when it is the document of that model, number and key code
    // and is there; empty otherwise. No folder is searched.
    static QString Localizar(int aModelo, int aNumero, int aCNF, const QString& aRegistrado);
    // The file of the recorded name aRegistrado (a document of that model, number and key code)
    // under this computer's document folder or base folder, following the recorded path's last
    // folders (the base folder moved, the folders copied to another computer); empty when it is in
    // none of them. Looks at a few paths only, never walks the folders.
    static QString NestaMaquina(const TFiscalNFe& aFiscalNFe, int aModelo, int aNumero, int aCNF,
                                const QString& aRegistrado);
    // The same with aPasta as this computer's document folder.
    static QString NestaMaquina(const QString& aPasta, int aModelo, int aNumero, int aCNF, const QString& aRegistrado);
    // The file name of a path written on any computer ('\\' or '/' between folders).
    static QString NomeRegistrado(const QString& aRegistrado);
    // The key the recorded file aRegistrado is named after, when it is the document of that model,
    // number and key code; empty otherwise.
    static QString ChaveRegistrada(int aModelo, int aNumero, int aCNF, const QString& aRegistrado);
    // Whether two keys are documents of one sale's number: the same CNPJ, model, series, number and
    // key code (cNF). The month, the state, the emission type and the check digit may differ: a
    // document of the number signed in another month, or in contingency, is the same sale's.
    static bool DaMesmaVenda(const QString& aChave, const QString& aOutra);
    // The key of a signed document's text; empty when it holds none.
    static QString ChaveDoTexto(const QString& aTexto);

    // The first document of the list, signed, written whole to its file in the document folder
    // before it leaves: the file, for the sale to record.
    static QString Guardar(TFiscalNFe& aFiscalNFe);

    // The kept document loaded into the component's list as it was written (its file, else its
    // kept text; the list emptied first) and, unless it was issued in offline contingency, SEFAZ
    // asked about it: the kept receipt first (ConsultarRecibo), else its key. Without a connection
    // (aSemConexao) nothing is asked: SemConfirmacao. A document that cannot be read is asked
    // about by its key alone (its receipt first): held by SEFAZ, Ausente; unknown, NaoConsta.
    static TResultadoRegistro Verificar(TFiscalNFe& aFiscalNFe, const TDocumentoGuardado& aDocumento, bool aSemConexao);

    // The query of the key of the list's first document (the one just sent, after a duplicate or
    // a lost answer), its protocol joined only when its digest is this document's.
    static TResultadoRegistro ConsultarEnviado(TFiscalNFe& aFiscalNFe);

    // The receipt of the lot the list's first document went in, asked once: 104 with the
    // document's protocol settles it (authorised, denied, refused; a duplicate is left to the key
    // query); 105: the key is asked as well (a receipt may lag behind SEFAZ's base): authorised,
    // denied or cancelled settles it, else Processando; 106: the key query decides; no answer or
    // any other: SemConfirmacao.
    static TResultadoRegistro ConsultarRecibo(TFiscalNFe& aFiscalNFe, const QString& aRecibo);

    // The answer of the last send for the list's first document, a received lot's receipt included.
    static TRespostaEnvio RespostaDoEnvio(TFiscalNFe& aFiscalNFe);
    // A received lot whose receipt settled nothing in the send (aResposta.Pendente), judged as
    // ConsultarRecibo judges the receipt's last answer; without a receipt: SemConfirmacao.
    static TResultadoRegistro LotePendente(TFiscalNFe& aFiscalNFe, const TRespostaEnvio& aResposta);

    // SEFAZ's service paused (108, 109): the lot was not taken, as in an outage.
    static bool ServicoParalisado(int aCStat);

    // The kept file of the list's first document removed: a document that failed its checks
    // never left the program and is no document of record. A file holding another content (another
    // document of the key, or this one with SEFAZ's protocol) is never removed.
    static void Descartar(TFiscalNFe& aFiscalNFe);

    // The last request of the component never reached the service (its name unknown, the
    // connection refused, the secure channel never set up, the request refused by HTTP 4xx):
    // nothing of it can be at SEFAZ.
    static bool EnvioNaoChegou(TFiscalNFe& aFiscalNFe);

    // What the operator is told when the issue stops (Parar), for the document of that number;
    // aConcluir names what completes it once SEFAZ answers (TMensagemSefaz::SituacaoNaoConfirmada).
    static QString MensagemParada(const TResultadoRegistro& aResultado, const QString& aDocumento, int aNumero,
                                  const QString& aConcluir = {});
};

} // namespace tolv::fiscal
