#pragma once
// The NFC-e (model 65) of a sale closed on a fiscal terminal: the document built from the sale row
// and its items (MontarNFCe), signed and sent synchronously to SEFAZ through the point-of-sale
// module's NF-e component, up to three attempts when SEFAZ reports a duplicate, offline
// contingency when there is no connection at the start (or when the send answers false), the
// DANFCe printed, and the outcome written into the sale row. NFCeEnviar says whether the sale may
// be concluded.
//
// Outcomes: an authorisation (100, 150; also found by the status query after a duplicate) or a
// contingency document is a success, printed once and written 'TRANSMITIDO' / 'CONTIGENCIA'; a
// printing error after it is shown and the sale still concludes (the DANFCe can be printed again
// from the terminal's NFC-e list). A denied document (110, 301, 302) is the sale's too: its XML
// kept with the protocol, printed, and the row written 'DENEGADO' and 'NAO' with its number, key,
// code, reason and protocol, so the number is recorded as denied and the sale concludes. When the
// send answers 539 and the query by the key answers 562 naming another key, SEFAZ holds the number
// under another document: the sale leaves it behind, takes the next number (the company's counter
// moves past it) and says so; the same key is never sent again into 539. A number SEFAZ answers
// 206 for (voided) is left the same way, booked as a voided NFC-e so no sale draws it again. Any other refusal or
// communication error leaves the row as it was.
//
// Every NFC-e number drawn here, and the random code of its access key (VENDAS.NFE_CNF), is
// written into the sale row in a short transaction of its own, committed at once, so the
// company's number sequence is never held while SEFAZ answers; a document sent again with the
// same number keeps its key. The signed document is saved before it is sent, so an answer lost
// on its way back (the terminal dies, the connection breaks) does not lose the document: the next
// closing, or the next start (RecuperarNFCe), asks SEFAZ about that key before anything is sent,
// and an authorised key is the sale's document as it was kept, never a new number. The document
// is composed again only once SEFAZ says the key is unknown; when SEFAZ cannot be asked the
// closing stops with a message, composing nothing and drawing no number. A duplicate answer is
// judged by the query of the document just sent. A lot SEFAZ answers with 103 (received, to be
// processed) is at SEFAZ: the result its receipt brings is the document's answer, the receipt is
// kept with the sale, and every later attempt asks that receipt before the key; while SEFAZ is
// still processing the lot (105) the closing stops, composing nothing and drawing no number. A
// paused service (108, 109) took nothing: the document is given up and the sale goes on in offline
// contingency with the same number, as when there is no connection. Everything runs on the
// caller's thread. A sale whose document another road recorded (app::TGuardaVenda::Concluida) is
// never composed nor sent again: NFCeEnviar stops at once.
#include <QString>

#include <functional>
#include <memory>

namespace tolv::devices {
class TFiscalPosPrinter;
} // namespace tolv::devices

namespace tolv::fiscal {
struct TDocumentoGuardado;
struct TRespostaEnvio;
struct TResultadoRegistro;
class TFiscalDFe;
class TFiscalNFe;
class TFiscalNFeDANFCEClass;
} // namespace tolv::fiscal

namespace tolv::pos {

class TModuloPDV;
struct TClienteRecord;

// What the sale screen hands over from the open VENDAS row.
struct TVendaFiscalInfo
{
    int IDVenda = 0;             // CODIGO: the sale row the service works on
    int NumeroNotaFiscal = 0;    // NUMERO_NOTAFISCAL; 0 or less: drawn by the service
    bool TipoVendaFiscal = false; // the terminal is fiscal
    QString NaturezaFiscal;      // "NFCE" on an NFC-e terminal
    int IDCliente = 0;           // ID_CLIENTE
    QString CPFCNPJCliente;      // CLIENTE_CPFCNPJ
    double ValorTotalNF = 0;
    double ValorTotalProdutos = 0;
    double ValorTotalDesconto = 0;
};

// Raised by MontarNFCe after its attention message: the screens stop without a message.
struct TParadaSilenciosa
{
};

class TNFCeService
{
public:
    using TOnNFCeStatusChange = std::function<void(TNFCeService& Sender, const QString& Message, bool IsError)>;
    using TOnNFCeSuccess = std::function<void(TNFCeService& Sender, const QString& ChaveAcesso)>;
    using TOnNFCeError = std::function<void(TNFCeService& Sender, const QString& ErrorMessage)>;

    static constexpr int MaxTentativas = 3;

    // Takes the module's NF-e component, DANFCe printouts and receipt printer (none owned), hooks
    // the component's status and transmit-error events, then ConfigurarImpressora.
    explicit TNFCeService(TModuloPDV& aModuloPDV);
    ~TNFCeService();
    TNFCeService(const TNFCeService&) = delete;
    TNFCeService& operator=(const TNFCeService&) = delete;

    TOnNFCeStatusChange OnStatusChange;
    TOnNFCeSuccess OnNFCeSuccess;
    TOnNFCeError OnNFCeError;
    // A new number drawn for a retry (the sale screen's current NFC-e number).
    std::function<void(int Numero)> OnNumeroNFCe;

    bool NFCeEnviar(const TVendaFiscalInfo& aVendaInfo);
    // The sale, its number and its recipient for MontarNFCe (NFCeEnviar's first steps): the
    // customer of IDCliente, else of CPFCNPJCliente, else customer 1 (the default consumer).
    void PrepararVenda(const TVendaFiscalInfo& aVendaInfo);

    // The terminal's MODELOESCPOS, PORTAESCPOS and NFCE_DANFE, read once per service, and the
    // receipt printer set up from them; the receipt-printer DANFCe becomes the component's DANFE.
    void ConfigurarImpressora();
    // The first document of the list: NFCE_DANFE "PDV" or "ESCPOS" (the column's default) on the
    // receipt printer, any other value on the report DANFCe. A receipt-printer terminal without a
    // printer port (as a new terminal starts) has nothing to print on: the DANFCe is saved as a PDF
    // in the NFC-e PDF folder instead, and the sale's closing tells the cashier where
    // (DANFCeSalvo()).
    void ImprimirDANFCe(bool ViaConsumidor);
    // The DANFCe of a sale another road concluded, from its document as the sale keeps it
    // (app::TRegistroVenda::Documento), printed as ImprimirDANFCe prints it. False, the reason in
    // ErroImpressao, when its document cannot be read here or the printer fails.
    bool ImprimirRegistrada(int aIDVenda);
    // The terminal prints its DANFCe on a receipt printer it has a port for.
    bool ImprimeNaImpressoraDeCupom();
    // The reprint of an issued document (the file aArquivo, of sale aIDVenda) where the closing
    // printed it: the receipt printer's DANFCe, aProtocolo in place of the document's own when it
    // has none, with the sale's own tax line. Raises "Arquivo XML inválido: <file>".
    void Reimprimir(int aIDVenda, const QString& aArquivo, const QString& aProtocolo);
    // The DANFCe objects print sale aIDVenda's tax line (TributosVenda.h), not the last composed.
    void TributosDaVenda(int aIDVenda);
    // The outcome of the current document written into the sale row, committed.
    void GravarRetornoNFCe();
    // The single document of the component's list for the sale and the number, generated. The
    // sale row gets the number and, unless it already holds one for that number, a new random
    // code of the key (NFE_CNF), committed at once.
    // A tax-reform item without its codes shows its attention message and raises
    // TParadaSilenciosa; nothing is sent.
    void MontarNFCe(int aNumero, bool aContingencia);
    // The rule table on the document as it will be sent, before it is signed: a document SEFAZ
    // would refuse (its payments short of vNF, a total that is not its items' sum, ...) stops with
    // the rules' text as an attention message (TParadaSilenciosa) and nothing is sent.
    void ConferirRegrasNFCe();

    // The next start's look at a sale left open whose NFC-e may have reached SEFAZ (its number
    // and key code kept, no key stored, its signed document in the NFC-e folder): SEFAZ is asked
    // about that key. Found authorised, the document takes its protocol, is saved as sent, the
    // sale row gets the outcome ('TRANSMITIDO') and the DANFCe is printed: true. A document issued
    // in offline contingency is the sale's document without asking: 'CONTIGENCIA', printed, true.
    // Found denied, the row is written as a denied one. Unknown to SEFAZ, not sent or not
    // reachable: false, and the sale is restored as it was (its closing sends the same key again).
    // The receipt of a lot SEFAZ received is asked before the key; a lot still processing, or a
    // document SEFAZ holds that could not be confirmed, leaves its message in MensagemParada.
    bool RecuperarNFCe(int aIDVenda);

    // The component's status as a wait text ("Enviando NFC-e"); any other status closes the box.
    void TratarStatusNFCe(fiscal::TFiscalDFe& Sender);
    // Notes the transport's failure, told in words with the closing's one message; no transport retry.
    void TratarErroTransmissao(int HttpError, int InternalError, const QString& URL, const QString& DadosEnviados,
                               const QString& SoapAction, bool& Retentar, bool& Tratado);

    // ---- What the last call left ----
    bool Contingencia() const { return FContigencia; }
    int CodigoStatus() const { return FCodigoStatus; }
    int NumeroAtual() const { return FNumeroAtual; }
    // Numbers drawn for retries during the last NFCeEnviar.
    int NumerosGerados() const { return FNumerosGerados; }
    // What stopped the last call with everything kept (SEFAZ still processing the lot, what it
    // holds not confirmed); empty when it did not stop so.
    QString MensagemParada() const { return FTipoFalha == TTipoFalha::Parada ? FFalha : QString(); }
    // The stop was SEFAZ still processing the lot the document went in: nothing failed, the sale
    // waits for SEFAZ's result.
    bool LoteEmProcessamento() const { return FTipoFalha == TTipoFalha::Parada && FProcessando; }
    // What the operator is told of a sale the last call recorded from SEFAZ's answer (SEFAZ
    // authorised its key, its document found nowhere: app::TRegistroVenda::
    // RegistrarAutorizadaSemDocumento); empty when the call recorded none so.
    QString RegistradaSemDocumento() const { return FRegistradaSemDocumento; }
    // The printing error of the last success, empty when it printed.
    QString ErroImpressao() const { return FErroImpressao; }
    // The PDF the last DANFCe was saved to for want of a receipt-printer port; empty when printed.
    QString DANFCeSalvo() const { return FDANFCeSalvo; }

    // The printouts used instead of the module's (tests count their calls); null restores them.
    void SubstituirDANFCe(fiscal::TFiscalNFeDANFCEClass* aImpressora, fiscal::TFiscalNFeDANFCEClass* aRelatorio);

    // The verProc of the documents: "Tolv " + the program version in four numbers.
    static QString VersaoProcesso();

private:
    struct TConfigCache
    {
        QString ModeloEscPos;
        QString PortaEscPos;
        QString TipoDANFE;
        bool CacheValido = false;
    };
    // Duplicidade: SEFAZ holds the key yet does not know it; NumeroOcupado: SEFAZ holds the number
    // under another key (both leave the number); Parada: what SEFAZ holds could not be confirmed,
    // nothing may be composed again nor numbered.
    // Paralisado: SEFAZ's service paused (108, 109) took nothing, and the sale goes on in contingency.
    enum class TResultadoTentativa { Sucesso, Duplicidade, NumeroOcupado, NumeroInutilizado, Falha, Parada, Paralisado };

    fiscal::TFiscalNFeDANFCEClass& DANFCeImpressora() const;
    fiscal::TFiscalNFeDANFCEClass& DANFCeRelatorio() const;
    void Esperar(const QString& aTexto);
    // What made the closing fail, told once at its end with what the cashier can do.
    enum class TTipoFalha { Conexao, Sefaz, Schema, Parada, Outra };
    void Erro(const QString& aTexto);
    void Falhar(TTipoFalha aTipo, const QString& aTexto);
    QString MensagemDaFalha(bool aTentativasEsgotadas) const;
    // SEFAZ refused the document: the failure in its code and reason.
    TResultadoTentativa Recusada(int aCStat, const QString& aMotivo);
    // The send got no answer of SEFAZ: the failure in the connection's words.
    TResultadoTentativa SemResposta();
    TResultadoTentativa Tentar(int aTentativa, const QString& aLote);
    // SEFAZ's answer to the document sent (its protocol's code, the lot's receipt included); a
    // refusal sets aDescartar (the document is no document of record).
    TResultadoTentativa Responder(const fiscal::TRespostaEnvio& aResposta, bool& aDescartar);
    TResultadoTentativa ConsultarDuplicidade();
    // The document failed the schema check in this attempt: its first error, with the item and
    // the field, is the closing's failure; true. False when it did not.
    bool FalhaDeSchema();
    bool ImprimirAutorizada(const QString& aTexto);
    void EmitirContingencia();
    // A denied document (110, 301, 302): its answer's protocol joined to it, logged, saved,
    // printed; a success whose row GravarRetornoNFCe writes as denied.
    TResultadoTentativa GravarNegada(int aCStat, const QString& aMotivo);
    // After 539: the query by the document's key. Authorised or denied, as ConsultarDuplicidade;
    // 562 naming another key: NumeroOcupado (that key kept for the message); else the 539 error,
    // with aDescartar set (SEFAZ did not take this key: its file goes).
    TResultadoTentativa ConsultarNumeroOcupado(const QString& aMotivo, bool& aDescartar);
    int NovoNumero();
    // The current document given up as the sale's document of record (TRegistroVenda::Descartar).
    void Descartar();
    // SEFAZ's service paused: the closing goes on in offline contingency, as in an outage.
    void EntrarEmContingencia();
    // A new number for the sale, the current one left behind (taken under another key, or voided at
    // SEFAZ, which is booked as a voided NFC-e: the cashier is told); false, with the error raised,
    // when none could be drawn.
    bool DeixarNumero(TResultadoTentativa aMotivo);
    // What the kept document's situation at SEFAZ makes of the closing.
    TResultadoTentativa TratarRegistro(const fiscal::TResultadoRegistro& aRegistro);
    // The document written to its file, unless the file holds this very text already.
    void GravarXMLDocumento();
    // The sale's kept signed document of a number and key code, with its lot's receipt; empty when none.
    fiscal::TDocumentoGuardado DocumentoGuardado(int aIDVenda, int aNumero, int aCNF) const;
    // The key code (NFE_CNF) the open sale keeps for that number while it has no key stored; 0 else.
    int CodigoNumericoGravado(int aIDVenda, int aNumero) const;
    // The document sent before with that number and code, loaded from its file: issued in offline
    // contingency (kept as the sale's document, printed), else asked for at SEFAZ unless offline:
    // authorised (saved with its protocol, printed), denied (written as denied), never sent or
    // unknown to SEFAZ (Falha: composed again, same number and key), its number held under
    // another key (NumeroOcupado), or not confirmed (Parada: nothing composed, no number drawn).
    TResultadoTentativa ConsultarEnviado(int aNumero, int aCNF);

    TModuloPDV& FModuloPDV;
    fiscal::TFiscalNFe& FiscalNFe;
    devices::TFiscalPosPrinter& FiscalPosPrinter;
    std::unique_ptr<TClienteRecord> mCliente;
    TConfigCache FConfigCache;
    bool FContigencia = false;
    bool FParalisada = false; // the contingency is SEFAZ's paused service (108, 109), not the connection
    int FIDVenda = 0;
    int FNumeroAtual = 0;
    int FCodigoStatus = 0;
    int FNumerosGerados = 0;
    QString FErroImpressao;
    QString FRegistradaSemDocumento;
    QString FFalha;
    TTipoFalha FTipoFalha = TTipoFalha::Outra;
    bool FProcessando = false;
    bool FFalhaTransporte = false; // the last request failed in the transport (no answer of SEFAZ)
    QString FDANFCeSalvo;
    QString FXMLGravado; // the text the current document's file was last written with
    QString FChaveOcupante;
    QString FMotivoInutilizado; // SEFAZ's reason of the last 206
    QString FProtocoloNegada;
    QString FMotivoNegada;
    fiscal::TFiscalNFeDANFCEClass* FDANFCeImpressora = nullptr;
    fiscal::TFiscalNFeDANFCEClass* FDANFCeRelatorio = nullptr;
};

} // namespace tolv::pos
