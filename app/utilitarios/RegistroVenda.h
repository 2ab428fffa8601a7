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
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"

#include <QString>

#include <functional>

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::app {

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
};

} // namespace tolv::app
