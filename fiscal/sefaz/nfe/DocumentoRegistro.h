#pragma once
// The document of record of an NF-e or NFC-e number: once a signed document of a number and key
// has been handed to the transport, SEFAZ may hold it even when its answer never came back. That
// stored text is then the sale's document: it is loaded as it was written (never composed again),
// every query is matched against its digest, and every printout reads it. The number may be
// composed again, or left for the next one, only once SEFAZ has said that its key is not an
// authorised document (unknown to SEFAZ, or the number held under another key).
//
// The sale closing of the point of sale, the NFC-e management and the NF-e issuing all decide
// through Verificar / ConsultarEnviado, so one rule holds for every document a sale may have.
#include <QString>

namespace tolv::fiscal {

class TFiscalNFe;

enum class TSituacaoRegistro {
    NaoEnviado,     // no signed document of the number was kept: it is composed as new
    Autorizado,     // SEFAZ authorised this very document: its protocol is joined to it
    Denegado,       // SEFAZ denied this very document
    Contingencia,   // kept as issued in offline contingency: the sale's document, sent later
    NaoConsta,      // SEFAZ does not know the key: the number may be composed again
    OutraChave,     // SEFAZ holds the number under another key: the number may be left
    Divergente,     // SEFAZ holds the key with a content other than the one kept
    SemConfirmacao, // SEFAZ could not be asked or its answer settles nothing: stop, keep it all
};

struct TResultadoRegistro
{
    TSituacaoRegistro Situacao = TSituacaoRegistro::NaoEnviado;
    int cStat = 0;        // the query's code (0 without an answer)
    QString Motivo;       // the query's reason, or the error that stopped it
    QString Arquivo;      // the stored document's file
    QString Chave;        // the stored document's key
    QString ChaveOcupante; // with OutraChave: the key SEFAZ holds the number under

    // The document may be composed again with the same number (and key).
    bool PodeRecompor() const
    {
        return Situacao == TSituacaoRegistro::NaoEnviado || Situacao == TSituacaoRegistro::NaoConsta;
    }
    // The issue ends here for now: nothing composed again, no number drawn.
    bool Parar() const
    {
        return Situacao == TSituacaoRegistro::Divergente || Situacao == TSituacaoRegistro::SemConfirmacao;
    }
};

class TDocumentoRegistro
{
public:
    // The signed document of a model, number and key code kept in the component's document
    // folder (the latest written), empty when there is none.
    static QString Arquivo(const TFiscalNFe& aFiscalNFe, int aModelo, int aNumero, int aCNF);

    // The kept document loaded into the component's list as it was written (the list emptied
    // first) and, unless it was issued in offline contingency, SEFAZ asked about its key.
    // Without a connection (aSemConexao) nothing is asked: SemConfirmacao.
    static TResultadoRegistro Verificar(TFiscalNFe& aFiscalNFe, const QString& aArquivo, bool aSemConexao);

    // The query of the key of the list's first document (the one just sent, after a duplicate or
    // a lost answer), its protocol joined only when its digest is this document's.
    static TResultadoRegistro ConsultarEnviado(TFiscalNFe& aFiscalNFe);

    // The kept file of the list's first document removed: a document that failed its checks
    // never left the program and is no document of record.
    static void Descartar(TFiscalNFe& aFiscalNFe);

    // The last request of the component never reached the service (its name unknown, the
    // connection refused, the secure channel never set up, the request refused by HTTP 4xx):
    // nothing of it can be at SEFAZ.
    static bool EnvioNaoChegou(TFiscalNFe& aFiscalNFe);

    // What the operator is told when the issue stops (Parar), for the document of that number.
    static QString MensagemParada(const TResultadoRegistro& aResultado, const QString& aDocumento, int aNumero);
};

} // namespace tolv::fiscal
