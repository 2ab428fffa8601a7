#pragma once
// The answer of the national DF-e distribution (retDistDFeInt): the batch status, ultNSU and maxNSU,
// and each docZip unpacked (Base64, gzip) and read by its root into a summary of the document or
// event it carries, with the document's text, file name and folder.
//
// Outside text is handled as such: every unpacked document goes through the safe parser, unpacking
// stops at the size limit of an HTTP answer (a larger document is malformed), and a file name is
// made from a key, event Id, event code or sequence only when each is what it claims to be. An
// answer is refused whole, none of its documents kept, when it holds more documents than the
// layout allows (MaxDocZip) or when they unpack, together, past what that many complete NF-e take
// (MaxBytesLote): unpacking stops as soon as the total passes it, so a small answer of documents
// that unpack to much more holds no more than the bound. A document that cannot be read (bad
// Base64 or gzip, past the size limit, malformed, of no known schema) ends the reading: the
// documents before it stand, it is named (NSUIlegivel, MotivoIlegivel) and the next query starts
// just before it (UltNSULido), so neither it nor the ones after it are lost.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalObjectList.h"
#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tolv::fiscal {

class TArquivosConf;
class TFiscalDFe;

// Summary of a document (resNFe, or the header of a full document).
struct TresDFe
{
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QDateTime dhEmi;
    TTipoNFe tpNF = TTipoNFe::tnEntrada;
    tolv::core::Currency vNF;
    QString digVal;
    QDateTime dhRecbto;
    QString nProt;
    TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

// Summary of an event (resEvento).
struct TresEvento
{
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento;
    TFiscalTipoEvento tpEvento = TFiscalTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString xEvento;
    QDateTime dhRecbto;
    QString nProt;
};

struct TCTeDistEvento
{
    QString chCTe;
    TModal modal = TModal::mdRodoviario;
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

struct TemitDistEvento
{
    QString CNPJ;
    QString IE;
    QString xNome;
};

struct TitemAverbado
{
    QDateTime dhEmbarque;
    QDateTime dhAverbacao;
    QString nDue;
    QString nItem;
    QString nItemDue;
    double qItem = 0;
    QString motAlteracao;
};

struct TdetDistEvento
{
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    int tpAutor = 0;
    QString verAplic;
    TCTeDistEvento CTe;
    TemitDistEvento Emit; // the emit group
    QList<TitemAverbado> itensAverbados;
};

struct TRetinfEventoDist
{
    QString Id;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TFiscalTipoEvento tpEvento = TFiscalTipoEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
};

// A full event (procEventoNFe) with the answer that registered it.
struct TprocEvento
{
    QString Id;
    int cOrgao = 0;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString CNPJ;
    QString chDFe;
    QDateTime dhEvento;
    TFiscalTipoEvento tpEvento = TFiscalTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TdetDistEvento detEvento;
    TRetinfEventoDist RetinfEvento;
};

struct TdocZipCollectionItem
{
    QString NSU;
    TSchemaDFe schema = TSchemaDFe::schresNFe;
    QString InfZip;        // the Base64 content as received
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    QString XML;           // the unpacked document with the UTF-8 declaration; empty when not read
    QString NomeArq;       // folder + "/" + file name; empty for a document without a name
};
using TdocZipCollection = TFiscalObjectList<TdocZipCollectionItem>;

class TRetDistDFeInt
{
public:
    // The layout's most docZip in one answer.
    static constexpr int MaxDocZip = 50;
    // The most one answer unpacks to: MaxDocZip complete NF-e, each within the 500 KB SEFAZ takes
    // for a whole sending, with its protocol.
    static constexpr qint64 MaxBytesLote = qint64(MaxDocZip) * 512 * 1024;

    // AOwner gives the folders (Arquivos) and saving; without one no folder is made and nothing is
    // saved. ATipoDFe: the document kind ("NFe").
    TRetDistDFeInt(TFiscalDFe* AOwner, const QString& ATipoDFe);

    QString versao;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QDateTime dhResp;
    QString ultNSU;
    QString maxNSU;
    TdocZipCollection docZip;
    QString XML;           // the last text read: the answer, then each unpacked document in turn
    QString XmlRetorno;
    QString Recusa;        // why the last answer read was refused whole; empty otherwise
    // The first document of the last answer that could not be read: its NSU (empty when every
    // document read), why, and how many documents of the answer were left with it (it included).
    QString NSUIlegivel;
    QString MotivoIlegivel;
    int DocumentosNaoLidos = 0;

    // Reads XmlRetorno; the items of an earlier answer go first. False for an empty text or an
    // answer that does not read; false at the first document that does not read (a schema that
    // is no TSchemaDFe, bad Base64 or gzip, a document past the size limit, malformed XML), with
    // NSUIlegivel set and the documents before it in docZip. False with Recusa set and no
    // document for an answer past MaxDocZip or MaxBytesLote.
    bool LerXml();
    // Where the next query by last NSU starts for what was read: the answer's ultNSU, or, when a
    // document did not read, the NSU just before it (empty when that cannot be told).
    QString UltNSULido() const;
    // XmlRetorno := the file's text; raises EFiscalDFeException "Arquivo: <path> não encontrado.".
    void CarregarArquivo(const QString& ACaminho);
    // Loads the file and reads it; with the owner's Arquivos.Salvar on, writes every named document.
    bool LerXMLFromFile(const QString& ACaminho, const QString& ATipoDFe);

    QString TipoDFe() const { return FTipoDFe; }

private:
    void LerDocumento(TdocZipCollectionItem& Item, const QByteArray& Documento);

    TFiscalDFe* FOwner;
    QString FTipoDFe;
};

// The file name of a received document by the naming table of the distribution: the key, the
// event summary (event code + key + two-digit sequence) or the event Id (without "ID"), followed
// by the suffix of the schema. Empty when the schema has no row, when SoNFe is set and the schema
// is not one of the four NF-e schemas, or when a part is not what it claims to be.
QString NomeArquivoDistribuicao(const TdocZipCollectionItem& Item, bool SoNFe);
// Whether the schema is that of an event (its documents are saved as events).
bool SchemaDeEvento(TSchemaDFe Schema);
// The download folder (documents) or download-event folder (events) of a received document for
// the date; empty for a schema of no folder. SoNFe as above.
QString PastaDistribuicao(TArquivosConf& Arquivos, const TdocZipCollectionItem& Item, const QDateTime& Data,
                          bool SoNFe);

// Base64 then gzip, at most MaxBytes unpacked. False for bad Base64, a corrupt or truncated gzip
// stream, or an unpacked size past MaxBytes (then PassouLimite, when given, is set: unpacking
// stopped there).
bool DescompactarDocZip(const QString& Base64, qint64 MaxBytes, QByteArray& Saida, bool* PassouLimite = nullptr);

} // namespace tolv::fiscal
