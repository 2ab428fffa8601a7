#pragma once
// The document of record of a sale's NF-e or NFC-e as the sale row keeps it: the file of the
// signed document, recorded when it is signed, before it leaves (VENDAS.NFE_ARQUIVO_REGISTRO),
// and the receipt of the lot SEFAZ received it in (VENDAS.NFE_RECIBO_LOTE), recorded as soon as
// SEFAZ answers 103, before the lot's result is asked for. The sale closing of the point of sale,
// the NFC-e management and the NF-e issuing read and write them here.
//
// The text of the signed document is kept beside the sale too (VENDAS_DOCUMENTO_REGISTRO, one row
// per sale, written in the same transaction that records the file), so every terminal and every
// restore of the books can read it. Finding the kept document of a sale reads the row and looks at
// the recorded file, then at the same file name under this computer's folders (the base folder
// moved; what is found there is recorded), then takes the kept text; a recorded document found
// nowhere is given by its key, for SEFAZ to be asked about it. A sale numbered by an earlier
// version, which recorded nothing, is marked '*' by the schema update: its document is searched
// for in the folders until it is found (then recorded); while it is not found, the key it would
// have (the sale's day, the company's series) is given, for SEFAZ to be asked about it before the
// sale's document is signed again.
//
// Once SEFAZ answered, the sale's documents after the send are kept beside it as the signed one
// is (GuardarAposEnvio): the processed document (authorised or denied, with SEFAZ's protocol), the
// cancellation's processed event and the processed event of the last correction letter. Every road that uses the sale's document after the send
// (cancellation, correction letter, situation, reprint, e-mail) reads it through Documento: the
// recorded file, else the same file name under this computer's folders, else the kept text
// written back into this computer's folder. The kept text is the truth: a file that no longer
// holds its bytes is set aside beside itself (renamed, never removed) and the kept text written in
// its place, so a changed file is never printed, sent or completed as the sale's document.
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tolv::db {
class Database;
class Transaction;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::app {

// How a sale is held, by what its row records, whoever recorded it (the checkout that sent its
// document, another terminal's NFC-e management, the opening's recovery).
enum class TGuardaVenda {
    Livre,    // nothing of it may be at SEFAZ: it may be paid, composed again or given up
    NaSefaz,  // open, its document sent and not settled (PodeEstarNaSefaz): completed first
    Concluida // no longer open (its document authorised, denied, in contingency or cancelled, or the
              // sale closed): never given up, paid again or composed again; its closing books what it recorded
};

// What the sale keeps of its document once SEFAZ answered.
enum class TDocumentoAposEnvio {
    Processado,   // the document with SEFAZ's protocol: authorised, or denied
    Cancelamento, // the cancellation's event with SEFAZ's registration (procEventoNFe)
    CartaCorrecao // the last correction letter SEFAZ registered (procEventoNFe): a later one replaces it
};

class TRegistroVenda
{
public:
    // The kept signed document of the sale's number and key code (model aModelo: 55 or 65) and
    // the receipt of its lot; empty when the sale has none.
    static fiscal::TDocumentoGuardado Localizar(db::Database& aBanco, const fiscal::TFiscalNFe& aFiscalNFe, int aVenda,
                                                int aModelo, int aNumero, int aCNF);
    // The receipt kept for the sale's document in the file aArquivo (a stored document sent again
    // as it is); empty when none, or when the receipt is another file's.
    static QString Recibo(db::Database& aBanco, int aVenda, const QString& aArquivo);
    // The sale's kept receipt forgotten, its file kept: the lot was settled with a refusal, and
    // the document is sent again as it is.
    static void EsquecerRecibo(db::Database& aBanco, int aVenda);
    // The component's first document given up as the sale's document of record (it never left, or
    // SEFAZ refused it, or did not take its lot): its file removed (TDocumentoRegistro::Descartar)
    // and, when the sale keeps that very document, its record, text and receipt forgotten.
    static void Descartar(db::Database& aBanco, fiscal::TFiscalNFe& aFiscalNFe, int aVenda);

    // The component's first document, just signed, written whole to its file and recorded as the
    // sale's document of record, its text kept beside the sale, in a short transaction of its own
    // (a receipt of an earlier document of the sale is forgotten); the file.
    static QString Registrar(db::Database& aBanco, fiscal::TFiscalNFe& aFiscalNFe, int aVenda);

    // The sale's document after the send (aTipo), of the key aChave, kept beside the sale as its
    // file holds it (aTexto, the bytes written), in the transaction that records SEFAZ's answer
    // (aTransacao) or in one of its own. A sale that kept no signed document of that key (one
    // signed by an earlier version) keeps the processed document in its place.
    static void GuardarAposEnvio(db::Transaction& aTransacao, int aVenda, TDocumentoAposEnvio aTipo, const QString& aChave,
                                 const QByteArray& aTexto);
    static void GuardarAposEnvio(db::Database& aBanco, int aVenda, TDocumentoAposEnvio aTipo, const QString& aChave,
                                 const QByteArray& aTexto);

    // The sale's NF-e or NFC-e for use after the send, as a file on this computer: the recorded
    // file (VENDAS.NFE_ARQUIVO), else the same file name under this computer's document or base
    // folder (the base folder moved, the folders copied: what is found is recorded), else the text
    // kept beside the sale written back into this computer's document folder (recorded). The
    // authorised document kept is preferred over the signed one. A file that differs from the kept
    // text is set aside (Afastar) and the kept text written in its place. Without a file or a kept
    // text: the recorded path as it is (the caller says it was not found); empty when the sale
    // recorded no file (its document was never sent, or SEFAZ's answer never recorded).
    static QString Documento(db::Database& aBanco, const fiscal::TFiscalNFe& aFiscalNFe, int aVenda);
    // The same with aPasta as this computer's document folder.
    static QString Documento(db::Database& aBanco, const QString& aPasta, int aVenda);
    // The sale's cancellation event for use after it was registered: aEncontrado (the file found
    // in the events folder, or empty) when it holds the kept text, else the kept text written into
    // the folder aPasta (a differing file set aside first). Without a kept cancellation:
    // aEncontrado as it is.
    static QString Cancelamento(db::Database& aBanco, int aVenda, const QString& aEncontrado, const QString& aPasta);
    // The sale's last correction letter for use after it was registered: the kept event written
    // into the folder aPasta, named as the events folder names it (type, key and the letter's
    // sequence), when no file of that name is anywhere under aPasta; a file there is never touched.
    // The file written; empty when nothing was written (no letter kept, its file already there, or
    // it could not be written: logged).
    static QString CartaCorrecao(db::Database& aBanco, int aVenda, const QString& aPasta);

    // The file aArquivo renamed beside itself ("<name>.divergente", then "-2", "-3"...), never
    // removed: it no longer holds the sale's document. Raises core::Error when it cannot be renamed.
    static QString Afastar(const QString& aArquivo);

    // While it lives, the receipt of a lot SEFAZ receives from the component is recorded on the
    // sale, with the file of the document sent, before the lot's result is asked for.
    class TGuardaRecibo
    {
    public:
        TGuardaRecibo(db::Database& aBanco, fiscal::TFiscalNFe& aFiscalNFe, int aVenda);
        ~TGuardaRecibo();
        TGuardaRecibo(const TGuardaRecibo&) = delete;
        TGuardaRecibo& operator=(const TGuardaRecibo&) = delete;

    private:
        fiscal::TFiscalNFe& FFiscalNFe;
        std::function<void(const QString&)> FAnterior;
    };

private:
    static void Gravar(db::Database& aBanco, int aVenda, const QString& aArquivo, const QString& aRecibo);

public:
    // The sale's document SEFAZ holds under a key other than the one recorded, with the sale's own
    // number and key code (fiscal::TResultadoRegistro::SobOutraChave), recorded as the sale's
    // document of record by the file aArquivo this computer expects it in: every road then asks
    // about that key and names it, and the document is found once its file is put there.
    static void RegistrarSobOutraChave(db::Database& aBanco, int aVenda, const QString& aArquivo);

    // Whether a signed document of the sale's number may be at SEFAZ while the sale is still open
    // (STATUS 'ABERTO', neither authorised nor denied): the sale recorded a document of its number
    // and key code (its key read from the recorded path, whatever separators it was written with),
    // whether or not that document's file or kept text can be read here, or the sale was numbered
    // by an earlier version and its document not looked for yet. Such a sale is not edited, given
    // up, renumbered or deleted: its document is completed first. aChave, when given, receives the
    // document's key (empty when it is not known).
    static bool PodeEstarNaSefaz(db::Database& aBanco, int aVenda, QString* aChave = nullptr);

    // The one rule every road that would delete, pay again or compose again a sale asks: Livre
    // only when nothing of the sale is, or may be, at SEFAZ. A sale whose row is gone is Livre
    // (nothing is left to hold). aChave, when given, receives the document's key (recorded, or
    // read from the recorded path; empty when not known).
    static TGuardaVenda Guarda(db::Database& aBanco, int aVenda, QString* aChave = nullptr);

    // The sale's NFC-e SEFAZ authorised while its document is found nowhere (neither its file nor
    // the text kept beside the sale; aRegistro.AutorizadoSemDocumento()): the sale recorded from
    // SEFAZ's answer (key, protocol, date and time of the authorisation, code and reason) and
    // concluded ('TRANSMITIDO'), in one transaction, so it can be cancelled by its key and
    // protocol. Its payments are those the row keeps (there is no <pag> to read), booked once
    // into its shift by whichever road concludes it. False when the sale is no longer open nor in
    // contingency (another road recorded it first), or when it was numbered by an earlier version
    // that recorded nothing (its document is searched for in the folders, and is not lost on one
    // search that finds nothing).
    static bool RegistrarAutorizadaSemDocumento(db::Database& aBanco, int aVenda, const fiscal::TResultadoRegistro& aRegistro);
    // What the operator is told of it: the NFC-e authorised and recorded from SEFAZ's answer
    // because its file was not found.
    static QString TextoAutorizadaSemDocumento(int aNumero, const fiscal::TResultadoRegistro& aRegistro);

    // The sale's NFC-e SEFAZ denied (110, 301, 302), recorded in aTransacao as every road records
    // it (the checkout's closing, the opening's recovery, the NFC-e management on any terminal):
    // concluded 'DENEGADO' (its number used up at SEFAZ, never sent again), NFE_TRANSMITIDO 'NAO',
    // the document's key, the denial's protocol, code and reason, the file that holds the document
    // with SEFAZ's protocol, and that document kept beside the sale. Its payments are booked as a
    // concluded sale's are (finance::TRegistraPgtPDV), once.
    struct TDenegacao
    {
        QString Arquivo;       // the document with the denial's protocol, as written
        QString Chave;
        QString Protocolo;
        int cStat = 0;
        QString Motivo;
        QByteArray Processado; // the text of that file
    };
    static void RegistrarDenegada(db::Transaction& aTransacao, int aVenda, const TDenegacao& aDenegacao);

    // The open sale set aside (VENDAS.PDV_SEPARADA 'SIM'): its document may be at SEFAZ and cannot
    // be confirmed now. The checkout no longer offers it back nor discards it; it stays open with
    // everything it recorded, listed with its key for any terminal, and is completed later (the
    // opening's recovery, the NFC-e management). Nothing for a sale that is not open.
    static void Separar(db::Database& aBanco, int aVenda);
};

} // namespace tolv::app
