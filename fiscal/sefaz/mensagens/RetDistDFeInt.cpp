/*
 * Reads the answer of the document distribution: each docZip is decoded from Base64, inflated,
 * parsed and turned into one item of docZip, with the file name it would be saved under. LerXml
 * drives this from XmlRetorno, calling DescompactarDocZip, LerDocumento and then the naming
 * functions for each document in turn. A document that fails stops the loop and keeps the earlier
 * items, while a breach of the batch limits discards them all. UltNSULido then tells from that
 * state where the next query should start. LerXMLFromFile runs the same path on a stored answer
 * and writes the named documents through the owner.
 */
#include "fiscal/sefaz/mensagens/RetDistDFeInt.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/LeituraResposta.h"
#include "platform/core/Errors.h"
#include "platform/net/HttpClient.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/xml/FiscalXmlDocument.h"
#include "platform/xml/FiscalXmlException.h"
#include "platform/xml/FiscalXmlNode.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace tolv::fiscal {

using namespace resposta;

namespace {

// Put before the root's OuterXml in LerDocumento, since the serialised root element does not carry
// the declaration of the document around it.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Selects which part of an item gives the stem of its file name: the access key in resDFe, the
// values of resEvento put together, or the Id of procEvento.
enum class TNomePor { Chave, ResumoEvento, IdEvento };

// One row ties a schema to the source of its name and to the suffix. A schema without a row gets
// no name and so is not saved by LerXMLFromFile.
struct TLinhaNome
{
    TSchemaDFe schema;
    TNomePor nomePor;
    const char* sufixo;
    bool nfe;  // one of the four NF-e schemas
};

// The naming table of received documents.
constexpr TLinhaNome kNomes[] = {
    {TSchemaDFe::schresNFe, TNomePor::Chave, "-resNFe.xml", true},
    {TSchemaDFe::schresEvento, TNomePor::ResumoEvento, "-resEventoNFe.xml", true},
    {TSchemaDFe::schprocNFe, TNomePor::Chave, "-nfe.xml", true},
    {TSchemaDFe::schprocEventoNFe, TNomePor::IdEvento, "-procEventoNFe.xml", true},
    {TSchemaDFe::schprocCTe, TNomePor::Chave, "-cte.xml", false},
    {TSchemaDFe::schprocCTeOS, TNomePor::Chave, "-cte.xml", false},
    {TSchemaDFe::schprocGTVe, TNomePor::Chave, "-cte.xml", false},
    {TSchemaDFe::schprocEventoCTe, TNomePor::IdEvento, "-procEventoCTe.xml", false},
    {TSchemaDFe::schprocMDFe, TNomePor::Chave, "-mdfe.xml", false},
    {TSchemaDFe::schprocEventoMDFe, TNomePor::IdEvento, "-procEventoMDFe.xml", false},
};

// The pointer leads into the constant table, so it stays valid for the whole run. Null means that
// documents of this schema have no file name.
const TLinhaNome* LinhaNome(TSchemaDFe Schema)
{
    for (const TLinhaNome& linha : kNomes)
        if (linha.schema == Schema)
            return &linha;
    return nullptr;
}

// Compares with the characters 0 to 9 because QChar::isDigit also accepts the digits of other
// scripts. The length must match exactly, so "1101" fails when six digits are asked for.
bool SoDigitos(QStringView Texto, qsizetype Tamanho)
{
    if (Texto.size() != Tamanho)
        return false;
    for (const QChar c : Texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The key characters of a valid access key, else empty.
QString ChaveValida(const QString& Texto)
{
    // The check runs on the cleaned text, and it is the cleaned text that is returned, so
    // separators in the input do not reach the file name.
    const QString chave = tolv::toolkit::LimparChaveAcesso(Texto);
    return tolv::toolkit::ValidarChaveAcesso(chave) ? chave : QString();
}

// Event type code, key and sequence as one name, when each is what it claims.
QString NomeDeEvento(const QString& Codigo, const QString& Chave, int Sequencia)
{
    const QString chave = ChaveValida(Chave);
    // The upper bound of 99 keeps the sequence at two digits, which keeps the name at a fixed
    // length: type 110111, a 44-digit key and sequence 1 give 6 + 44 + 2 = 52 digits ending in 01.
    // NomeDoId yields the same form.
    if (!SoDigitos(Codigo, 6) || chave.isEmpty() || Sequencia < 0 || Sequencia > 99)
        return {};
    return Codigo + chave + QStringLiteral("%1").arg(Sequencia, 2, 10, QLatin1Char('0'));
}

// "ID" + six-digit type + key + two-digit sequence gives its digits; anything else nothing.
QString NomeDoId(const QString& Id)
{
    // The length is 2 + 6 + 44 + 2 = 54, so the type starts at position 2, the key at 8 and the
    // sequence at 52. The fixed offsets below rely on this test coming first.
    if (Id.size() != 54 || !Id.startsWith(QLatin1String("ID")))
        return {};
    const QStringView v(Id);
    const QString chave = v.mid(8, 44).toString();
    // The key must be 44 plain digits before its own validation. Unlike ChaveValida, nothing is
    // cleaned here, because the name is cut from the Id as it stands.
    if (!SoDigitos(v.mid(2, 6), 6) || !SoDigitos(chave, 44) || !SoDigitos(v.right(2), 2) ||
        !tolv::toolkit::ValidarChaveAcesso(chave))
        return {};
    return Id.mid(2);
}

// Tells the schemas that describe a document from those of events. With SoNFe set, only the two
// NF-e ones count.
bool SchemaDeDocumento(TSchemaDFe Schema, bool SoNFe)
{
    switch (Schema) {
    case TSchemaDFe::schresNFe:
    case TSchemaDFe::schprocNFe: return true;
    case TSchemaDFe::schprocCTe:
    case TSchemaDFe::schprocCTeOS:
    case TSchemaDFe::schprocMDFe:
    case TSchemaDFe::schprocGTVe: return !SoNFe;
    default: return false;
    }
}

// An empty folder also gets the slash and becomes "/", so the result is then a path from the root.
QString ComBarra(const QString& Pasta)
{
    return Pasta.endsWith(QLatin1Char('/')) ? Pasta : Pasta + QLatin1Char('/');
}

// Accepts a null parent and passes the null on, which lets calls be nested: Filho(Filho(inf,
// "total"), "ICMSTot") is null when either level is missing.
const TFiscalXmlNode* Filho(const TFiscalXmlNode* Pai, const QString& Nome)
{
    return Pai ? Pai->Childrens().FindAnyNs(Nome) : nullptr;
}

// The CNPJ wins when both are present; the CPF is read only when the CNPJ is absent or empty.
QString CNPJouCPF(const TFiscalXmlNode* No)
{
    const QString cnpj = Texto(No, QStringLiteral("CNPJ"));
    return cnpj.isEmpty() ? Texto(No, QStringLiteral("CPF")) : cnpj;
}

// An absent or empty element gives a default Currency, but text that does not parse throws. A
// wrong amount thus stops the document instead of being listed with a made-up value.
tolv::core::Currency Valor(const TFiscalXmlNode* No, const QString& Nome)
{
    tolv::core::Currency valor;
    const QString texto = Texto(No, Nome);
    if (!texto.isEmpty() && !tolv::core::Currency::tryParse(texto, valor))
        throw EFiscalDFeException(QStringLiteral("Valor inválido em ") + Nome + QStringLiteral(": ") + texto);
    return valor;
}

} // namespace

// ---- Naming and folders -----------------------------------------------------------------------

QString NomeArquivoDistribuicao(const TdocZipCollectionItem& Item, bool SoNFe)
{
    const TLinhaNome* linha = LinhaNome(Item.schema);
    // An empty result is the agreed sign for "do not save". It comes from a schema without a row,
    // from a schema outside NF-e when SoNFe is set, or below from a key or Id that fails its
    // check.
    if (!linha || (SoNFe && !linha->nfe))
        return {};
    QString nome;
    switch (linha->nomePor) {
    case TNomePor::Chave: nome = ChaveValida(Item.resDFe.chDFe); break;
    case TNomePor::ResumoEvento:
        // The event type is turned back into its code, and NomeDeEvento refuses it unless that is
        // six digits, so a type without such a code leaves the item unnamed.
        nome = NomeDeEvento(TpEventoToStr(Item.resEvento.tpEvento), Item.resEvento.chDFe, Item.resEvento.nSeqEvento);
        break;
    case TNomePor::IdEvento: nome = NomeDoId(Item.procEvento.Id); break;
    }
    return nome.isEmpty() ? QString() : nome + QLatin1String(linha->sufixo);
}

bool SchemaDeEvento(TSchemaDFe Schema)
{
    return Schema == TSchemaDFe::schresEvento || Schema == TSchemaDFe::schprocEventoNFe ||
           Schema == TSchemaDFe::schprocEventoCTe || Schema == TSchemaDFe::schprocEventoMDFe;
}

QString PastaDistribuicao(TArquivosConf& Arquivos, const TdocZipCollectionItem& Item, const QDateTime& Data, bool SoNFe)
{
    // The event branches of LerDocumento do not fill resDFe, so for items read here xNome and IE
    // are still at their defaults, and the CNPJ or CPF of the event is what identifies the party.
    if (Item.schema == TSchemaDFe::schresEvento)
        return Arquivos.GetPathDownloadEvento(Item.resEvento.tpEvento, Item.resDFe.xNome, Item.resEvento.CNPJCPF,
                                              Item.resDFe.IE, Data);
    if (Item.schema == TSchemaDFe::schprocEventoNFe ||
        (!SoNFe && (Item.schema == TSchemaDFe::schprocEventoCTe || Item.schema == TSchemaDFe::schprocEventoMDFe)))
        return Arquivos.GetPathDownloadEvento(Item.procEvento.tpEvento, Item.resDFe.xNome, Item.procEvento.CNPJ,
                                              Item.resDFe.IE, Data);
    // With SoNFe false, each schema of the naming table matches one of the three branches, so the
    // empty folder at the end is for schemas that have no file name either.
    if (SchemaDeDocumento(Item.schema, SoNFe))
        return Arquivos.GetPathDownload(Item.resDFe.xNome, Item.resDFe.CNPJCPF, Item.resDFe.IE, Data);
    return {};
}

// ---- Unpacking --------------------------------------------------------------------------------

bool DescompactarDocZip(const QString& Base64, qint64 MaxBytes, QByteArray& Saida, bool* PassouLimite)
{
    // The output and the flag are reset before anything can fail, so the caller never sees values
    // of an earlier document. PassouLimite may be null when the caller does not need to tell a
    // size overrun from broken data.
    Saida.clear();
    if (PassouLimite)
        *PassouLimite = false;
    QByteArray base64 = Base64.toLatin1();
    // Line breaks and blanks are common in Base64 carried by XML, and the strict decoding below
    // would reject the whole text because of a single one.
    base64.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray()).replace('\t', QByteArray());
    const auto decodificado = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado || decodificado.decoded.isEmpty())
        return false;
    const QByteArray& entrada = decodificado.decoded;

    z_stream fluxo{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; raw deflate or
    // zlib-wrapped data then fails in inflate. From here on, each way out has to pass inflateEnd.
    if (inflateInit2(&fluxo, 16 + MAX_WBITS) != Z_OK)
        return false;
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entrada.constData()));
    fluxo.avail_in = static_cast<uInt>(entrada.size());

    char bloco[16384];
    int estado = Z_OK;
    // Inflates in blocks of 16384 bytes, so the size limit is tested after each block and not once
    // everything is in memory.
    while (estado != Z_STREAM_END) {
        fluxo.next_out = reinterpret_cast<Bytef*>(bloco);
        fluxo.avail_out = sizeof(bloco);
        estado = inflate(&fluxo, Z_NO_FLUSH);
        if (estado != Z_OK && estado != Z_STREAM_END)
            break;
        const qsizetype produzidos = static_cast<qsizetype>(sizeof(bloco) - fluxo.avail_out);
        // Tested before the append, so Saida never grows beyond MaxBytes. With 100000 allowed and
        // 98304 already held, a full block would make 114688 and is refused.
        if (Saida.size() + produzidos > MaxBytes) {
            if (PassouLimite)
                *PassouLimite = true;
            // Overwrites the state because the block that passes the limit may also be the last
            // one. Left at Z_STREAM_END, the test after the loop would report success.
            estado = Z_BUF_ERROR;
            break;
        }
        Saida.append(bloco, produzidos);
        if (estado == Z_OK && produzidos == 0 && fluxo.avail_in == 0)
            break; // the stream ends before its end marker
    }
    inflateEnd(&fluxo);
    // Only a stream that reached its end marker counts. Partial output is dropped, so false always
    // comes with an empty Saida.
    if (estado != Z_STREAM_END) {
        Saida.clear();
        return false;
    }
    return true;
}

// ---- The answer -------------------------------------------------------------------------------

TRetDistDFeInt::TRetDistDFeInt(TFiscalDFe* AOwner, const QString& ATipoDFe) : FOwner(AOwner), FTipoDFe(ATipoDFe) {}

// Results of an earlier reading are cleared first, since items are appended and the failure fields
// tell how this one went. A false from the loop leaves either Recusa set, with no items kept, or
// MotivoIlegivel set, with the items read so far.
bool TRetDistDFeInt::LerXml()
{
    XML = XmlRetorno;
    docZip.Clear();
    Recusa.clear();
    NSUIlegivel.clear();
    MotivoIlegivel.clear();
    DocumentosNaoLidos = 0;
    const auto recusar = [this](const QString& AMotivo) {
        docZip.Clear();
        // LerDocumento overwrites XML with each document's text, so the text of the answer is put
        // back when the reading is given up.
        XML = XmlRetorno;
        Recusa = QStringLiteral("Resposta da distribuição recusada: ") + AMotivo;
        return false;
    };
    return LerRaiz(XmlRetorno, [this, &recusar](const TFiscalXmlNode& raiz) {
        versao = Atributo(&raiz, QStringLiteral("versao"));
        tpAmb = AmbienteLeniente(Texto(&raiz, QStringLiteral("tpAmb")));
        verAplic = Texto(&raiz, QStringLiteral("verAplic"));
        cStat = Inteiro(&raiz, QStringLiteral("cStat"));
        xMotivo = Texto(&raiz, QStringLiteral("xMotivo"));
        dhResp = DataHora(&raiz, QStringLiteral("dhResp"));
        ultNSU = Texto(&raiz, QStringLiteral("ultNSU"));
        maxNSU = Texto(&raiz, QStringLiteral("maxNSU"));

        const TFiscalXmlNode* lote = Filho(&raiz, QStringLiteral("loteDistDFeInt"));
        // An answer with only a status and no batch is a normal result: the header values are set
        // and docZip stays empty.
        if (!lote)
            return true;
        const auto nos = lote->Childrens().FindAllAnyNs(QStringLiteral("docZip"));
        // Counted before the first document is unpacked, so an oversized batch costs no inflating.
        if (nos.size() > MaxDocZip)
            return recusar(QStringLiteral("%1 documentos (docZip), acima do máximo de %2 do leiaute.")
                               .arg(nos.size())
                               .arg(MaxDocZip));
        // The limit for one document is the default of HttpSettings, not a value configured
        // elsewhere. The total of the batch has its own limit, MaxBytesLote.
        const qint64 limite = tolv::net::HttpSettings{}.maxResponseBytes;
        qint64 total = 0;
        for (std::size_t i = 0; i < nos.size(); ++i) {
            const TFiscalXmlNode* no = nos[i];
            TdocZipCollectionItem item;
            item.NSU = Atributo(no, QStringLiteral("NSU"));
            // A document that does not read stops the reading there: the ones before it stand,
            // it and the ones after it are left for the next query (UltNSULido).
            const auto ilegivel = [&](const QString& AMotivo) {
                NSUIlegivel = item.NSU;
                MotivoIlegivel = AMotivo;
                // Counts the failing document as well: if the one at index 10 of 50 does not read,
                // 10 items stand and 40 are not read.
                DocumentosNaoLidos = static_cast<int>(nos.size() - i);
                XML = XmlRetorno;
                return false;
            };
            QByteArray documento;
            try {
                item.schema = StrToSchemaDFe(Atributo(no, QStringLiteral("schema")));
                item.InfZip = no->Content().trimmed();
                const qint64 restante = MaxBytesLote - total;
                bool passou = false;
                // Each document may use the smaller of its own limit and what is left of the
                // batch. With nothing left the bound is 0, and the first byte inflated already
                // passes it.
                if (!DescompactarDocZip(item.InfZip, std::min(limite, restante), documento, &passou)) {
                    // Tells which of the two limits was hit. If the remainder was the smaller one,
                    // the batch as a whole is too large and is refused. Otherwise this document
                    // alone is too large, and the ones before it are kept.
                    if (passou && restante < limite)
                        return recusar(QStringLiteral("os documentos descompactados passam de %1 MB, mais do que %2 "
                                                      "NF-e completas ocupam.")
                                           .arg(MaxBytesLote / (1024 * 1024))
                                           .arg(MaxDocZip));
                    return ilegivel(passou ? QStringLiteral("o documento descompactado passa de %1 MB")
                                                 .arg(limite / (1024 * 1024))
                                           : QStringLiteral("o conteúdo compactado (docZip) é inválido"));
                }
                total += documento.size();
                // The item is still local here, so an exception halfway through its fields leaves
                // no half-filled entry in docZip.
                LerDocumento(item, documento);
            } catch (const tolv::xml::EFiscalXmlException&) {
                // The parser's own words (English, with a line number) say nothing to the shop.
                return ilegivel(QStringLiteral("o XML do documento está incompleto ou malformado"));
            } catch (const std::exception& erro) {
                return ilegivel(tolv::core::messageOf(erro));
            }
            documento.clear();

            TdocZipCollectionItem& lido = docZip.New();
            // The item is moved into the list, so everything below has to use lido and no longer
            // item.
            lido = std::move(item);
            // An empty XML means LerDocumento knew no reader for the root element. The item stays
            // in the list with its NSU but gets no file name. Without an owner there is no
            // configuration to take folders from.
            if (lido.XML.isEmpty() || !FOwner)
                continue;
            const QString nome = NomeArquivoDistribuicao(lido, false);
            if (nome.isEmpty())
                continue;
            // The folder follows the date of what the item describes: the issue date for a
            // document, the event date for a summary or a processed event.
            QDateTime data = lido.resDFe.dhEmi;
            if (lido.schema == TSchemaDFe::schresEvento)
                data = lido.resEvento.dhEvento;
            else if (SchemaDeEvento(lido.schema))
                data = lido.procEvento.dhEvento;
            const QString pasta = PastaDistribuicao(FOwner->Configuracoes().Arquivos(), lido, data, false);
            lido.NomeArq = ComBarra(pasta) + nome;
        }
        return true;
    });
}

// Gives the NSU from which the next query should continue. After a complete reading that is the
// answer's own ultNSU; after a stop it must lie just before the failed document, or that document
// would be skipped.
QString TRetDistDFeInt::UltNSULido() const
{
    if (NSUIlegivel.isEmpty())
        return ultNSU;
    bool ok = false;
    const qulonglong nsu = NSUIlegivel.trimmed().toULongLong(&ok);
    // An unreadable 000000000000123 gives 000000000000122, padded again to 15 digits. Zero is
    // excluded because subtracting 1 from an unsigned zero would wrap to the largest value.
    if (ok && nsu > 0 && NSUIlegivel.trimmed().size() <= 15)
        return QStringLiteral("%1").arg(nsu - 1, 15, 10, QLatin1Char('0'));
    // An NSU that is no number: the last document read, else nothing read of the answer.
    return docZip.isEmpty() ? QString() : docZip.Items(docZip.Count() - 1).NSU;
}

// Chooses the reader by the root element's local name combined with FTipoDFe, not by the schema
// attribute. Item.XML is set last, so a non-empty XML means that the root was known and its values
// were read.
void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& Item, const QByteArray& Documento)
{
    XML = QString::fromUtf8(Documento);
    tolv::xml::TFiscalXmlDocument doc;
    doc.LoadFromXml(XML);
    const TFiscalXmlNode* raiz = doc.Root();
    if (!raiz)
        throw EFiscalDFeException(QStringLiteral("Documento vazio no NSU ") + Item.NSU);
    const QString nome = raiz->LocalName();
    const QString K = FTipoDFe;
    // The tags use both forms of the kind: with "NFe" the summary is resNFe and its key chNFe,
    // while the processed document is nfeProc.
    const QString k = K.toLower();

    if (nome == QLatin1String("res") + K) {
        TresDFe& res = Item.resDFe;
        res.chDFe = Texto(raiz, QStringLiteral("ch") + K);
        res.CNPJCPF = CNPJouCPF(raiz);
        res.xNome = Texto(raiz, QStringLiteral("xNome"));
        res.IE = Texto(raiz, QStringLiteral("IE"));
        res.dhEmi = DataHora(raiz, QStringLiteral("dhEmi"));
        bool ok = false;
        res.tpNF = StrToTpNF(ok, Texto(raiz, QStringLiteral("tpNF")));
        res.vNF = Valor(raiz, QStringLiteral("vNF"));
        res.digVal = Texto(raiz, QStringLiteral("digVal"));
        res.dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        res.nProt = Texto(raiz, QStringLiteral("nProt"));
        const TSituacaoDFe situacao = StrToSituacaoDFe(ok, Texto(raiz, QStringLiteral("cSit") + K));
        // The situation is taken only when its code is known; otherwise the item keeps its
        // default. The flag is reused here and no longer speaks of tpNF.
        if (ok)
            res.cSitDFe = situacao;
    } else if (nome == QLatin1String("resEvento")) {
        TresEvento& res = Item.resEvento;
        res.chDFe = Texto(raiz, QStringLiteral("ch") + K);
        res.CNPJCPF = CNPJouCPF(raiz);
        res.cOrgao = Inteiro(raiz, QStringLiteral("cOrgao"));
        res.dhEvento = DataHora(raiz, QStringLiteral("dhEvento"));
        bool ok = false;
        res.tpEvento = StrToTpEventoDFe(ok, Texto(raiz, QStringLiteral("tpEvento")), K);
        res.nSeqEvento = Inteiro(raiz, QStringLiteral("nSeqEvento"));
        res.xEvento = Texto(raiz, QStringLiteral("xEvento"));
        res.dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        res.nProt = Texto(raiz, QStringLiteral("nProt"));
    } else if (nome == k + QLatin1String("Proc") || nome == k + QLatin1String("OSProc") ||
               nome == k + QLatin1String("SimpProc") || nome == QLatin1String("GTVeProc")) {
        TresDFe& res = Item.resDFe;
        const TFiscalXmlNode* documento = Filho(raiz, K);
        // Under CTe, the document element may also be named CTeOS, so that is tried when the plain
        // name is not there.
        if (!documento && K == QLatin1String("CTe"))
            documento = Filho(raiz, QStringLiteral("CTeOS"));
        // The CT-e group is written infCte, with a small t, so joining "inf" and the kind would
        // not find it. The other kinds follow the pattern, as in infNFe.
        const TFiscalXmlNode* inf =
            Filho(documento, K == QLatin1String("CTe") ? QStringLiteral("infCte") : QStringLiteral("inf") + K);
        if (inf) {
            // The Id holds a prefix before the key: "NFe" and 44 digits make 47 characters, and
            // the last 44 are the key. It is not validated here but when the file name is built.
            res.chDFe = Atributo(inf, QStringLiteral("Id")).right(44);
            const TFiscalXmlNode* ide = Filho(inf, QStringLiteral("ide"));
            res.dhEmi = DataHora(ide, QStringLiteral("dhEmi"));
            // Layouts that carry dEmi in place of dhEmi are covered by this second try, which runs
            // only if the first gave no valid date.
            if (!res.dhEmi.isValid())
                res.dhEmi = DataHora(ide, QStringLiteral("dEmi"));
            bool ok = false;
            res.tpNF = StrToTpNF(ok, Texto(ide, QStringLiteral("tpNF")));
            const TFiscalXmlNode* emitente = Filho(inf, QStringLiteral("emit"));
            res.CNPJCPF = CNPJouCPF(emitente);
            res.xNome = Texto(emitente, QStringLiteral("xNome"));
            res.IE = Texto(emitente, QStringLiteral("IE"));
            if (const TFiscalXmlNode* tot = Filho(Filho(inf, QStringLiteral("total")), QStringLiteral("ICMSTot")))
                res.vNF = Valor(tot, QStringLiteral("vNF"));
            // The service total of a transport document goes into the same vNF field, so callers
            // find the amount in one place for each kind.
            if (const TFiscalXmlNode* vPrest = Filho(inf, QStringLiteral("vPrest")))
                res.vNF = Valor(vPrest, QStringLiteral("vTPrest"));
        }
        // The protocol is optional. Without it the document is still listed, with an empty nProt
        // and the default situation.
        if (const TFiscalXmlNode* prot = Filho(Filho(raiz, QStringLiteral("prot") + K), QStringLiteral("infProt"))) {
            res.digVal = Texto(prot, QStringLiteral("digVal"));
            res.dhRecbto = DataHora(prot, QStringLiteral("dhRecbto"));
            res.nProt = Texto(prot, QStringLiteral("nProt"));
            // Only these four codes set a situation. Any other one leaves cSitDFe as it was.
            switch (Inteiro(prot, QStringLiteral("cStat"))) {
            case 100: res.cSitDFe = TSituacaoDFe::snAutorizado; break;
            case 101: res.cSitDFe = TSituacaoDFe::snCancelado; break;
            case 110: res.cSitDFe = TSituacaoDFe::snDenegado; break;
            case 132: res.cSitDFe = TSituacaoDFe::snEncerrado; break;
            default: break;
            }
        }
    } else if (nome == QLatin1String("procEvento") + K) {
        TprocEvento& proc = Item.procEvento;
        const TFiscalXmlNode* evento = Filho(raiz, QStringLiteral("evento"));
        // The event element is looked for under its plain name and then with the kind added, as in
        // eventoCTe. If neither exists there is nothing to describe, and the document counts as
        // unreadable.
        if (!evento)
            evento = Filho(raiz, QStringLiteral("evento") + K);
        if (!evento)
            throw EFiscalDFeException(QStringLiteral("Evento não encontrado no NSU ") + Item.NSU);
        bool ok = false;
        if (const TFiscalXmlNode* inf = Filho(evento, QStringLiteral("infEvento"))) {
            proc.Id = Atributo(inf, QStringLiteral("Id"));
            proc.cOrgao = Inteiro(inf, QStringLiteral("cOrgao"));
            proc.tpAmb = AmbienteLeniente(Texto(inf, QStringLiteral("tpAmb")));
            proc.CNPJ = CNPJouCPF(inf);
            proc.chDFe = Texto(inf, QStringLiteral("ch") + K);
            proc.dhEvento = DataHora(inf, QStringLiteral("dhEvento"));
            proc.tpEvento = StrToTpEventoDFe(ok, Texto(inf, QStringLiteral("tpEvento")), K);
            proc.nSeqEvento = Inteiro(inf, QStringLiteral("nSeqEvento"));
            proc.verEvento = Texto(inf, QStringLiteral("verEvento"));
            if (const TFiscalXmlNode* det = Filho(inf, QStringLiteral("detEvento"))) {
                TdetDistEvento& d = proc.detEvento;
                d.versao = Atributo(det, QStringLiteral("versao"));
                d.nProt = Texto(det, QStringLiteral("nProt"));
                d.xJust = Texto(det, QStringLiteral("xJust"));
                d.xCorrecao = Texto(det, QStringLiteral("xCorrecao"));
                d.descEvento = Texto(det, QStringLiteral("descEvento"));
                d.tpAutor = Inteiro(det, QStringLiteral("tpAutor"));
                d.verAplic = Texto(det, QStringLiteral("verAplic"));
                if (const TFiscalXmlNode* cte = Filho(det, QStringLiteral("CTe"))) {
                    d.CTe.chCTe = Texto(cte, QStringLiteral("chCTe"));
                    d.CTe.modal = StrToTpModal(ok, Texto(cte, QStringLiteral("modal")));
                    d.CTe.dhEmi = DataHora(cte, QStringLiteral("dhEmi"));
                    d.CTe.nProt = Texto(cte, QStringLiteral("nProt"));
                    d.CTe.dhRecbto = DataHora(cte, QStringLiteral("dhRecbto"));
                }
                if (const TFiscalXmlNode* emitente = Filho(det, QStringLiteral("emit"))) {
                    d.Emit.CNPJ = Texto(emitente, QStringLiteral("CNPJ"));
                    d.Emit.IE = Texto(emitente, QStringLiteral("IE"));
                    d.Emit.xNome = Texto(emitente, QStringLiteral("xNome"));
                }
                // Cleared before the loop appends, so the list holds just the entries of this
                // event.
                d.itensAverbados.clear();
                for (const TFiscalXmlNode* it : det->Childrens().FindAllAnyNs(QStringLiteral("itensAverbados"))) {
                    TitemAverbado item;
                    item.dhEmbarque = DataHora(it, QStringLiteral("dhEmbarque"));
                    item.dhAverbacao = DataHora(it, QStringLiteral("dhAverbacao"));
                    item.nDue = Texto(it, QStringLiteral("nDue"));
                    item.nItem = Texto(it, QStringLiteral("nItem"));
                    item.nItemDue = Texto(it, QStringLiteral("nItemDue"));
                    // Text that is empty or no number gives 0 here, whereas an amount read through
                    // Valor would throw.
                    item.qItem = Texto(it, QStringLiteral("qItem")).toDouble();
                    item.motAlteracao = Texto(it, QStringLiteral("motAlteracao"));
                    d.itensAverbados << item;
                }
            }
        }
        const TFiscalXmlNode* ret = Filho(raiz, QStringLiteral("retEvento"));
        // The registration answer follows the same two names as the event, but it may be absent:
        // Filho passes the null on and RetinfEvento keeps its defaults.
        if (!ret)
            ret = Filho(raiz, QStringLiteral("retEvento") + K);
        if (const TFiscalXmlNode* inf = Filho(ret, QStringLiteral("infEvento"))) {
            TRetinfEventoDist& r = proc.RetinfEvento;
            r.Id = Atributo(inf, QStringLiteral("Id"));
            r.tpAmb = AmbienteLeniente(Texto(inf, QStringLiteral("tpAmb")));
            r.verAplic = Texto(inf, QStringLiteral("verAplic"));
            r.cOrgao = Inteiro(inf, QStringLiteral("cOrgao"));
            r.cStat = Inteiro(inf, QStringLiteral("cStat"));
            r.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
            r.chDFe = Texto(inf, QStringLiteral("ch") + K);
            r.tpEvento = StrToTpEventoDFe(ok, Texto(inf, QStringLiteral("tpEvento")), K);
            r.xEvento = Texto(inf, QStringLiteral("xEvento"));
            r.nSeqEvento = Inteiro(inf, QStringLiteral("nSeqEvento"));
            r.CNPJDest = Texto(inf, QStringLiteral("CNPJDest"));
            r.dhRegEvento = DataHora(inf, QStringLiteral("dhRegEvento"));
            r.nProt = Texto(inf, QStringLiteral("nProt"));
        }
    } else {
        return; // a document of no reader: not named, listed or saved
    }
    Item.XML = kDeclaracao + raiz->OuterXml();
}

// Only loads the text and parses nothing. XmlRetorno is assigned after the file has opened, so a
// path that fails leaves the earlier text in place and throws.
void TRetDistDFeInt::CarregarArquivo(const QString& ACaminho)
{
    QFile arquivo(ACaminho);
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly))
        throw EFiscalDFeException(QStringLiteral("Arquivo: %1 não encontrado.").arg(ACaminho));
    XmlRetorno = QString::fromUtf8(arquivo.readAll());
}

bool TRetDistDFeInt::LerXMLFromFile(const QString& ACaminho, const QString& ATipoDFe)
{
    // The kind has to be set before LerXml, because LerDocumento builds the tag names from it. It
    // stays set for later readings by this object.
    FTipoDFe = ATipoDFe;
    CarregarArquivo(ACaminho);
    const bool resultado = LerXml();
    // The result is not tested before saving: documents read before an unreadable one are written
    // even though false is returned. After a refused batch docZip is empty, so nothing is written.
    if (FOwner && FOwner->Configuracoes().Arquivos().Salvar)
        for (const TdocZipCollectionItem& item : docZip)
            if (!item.XML.isEmpty() && !item.NomeArq.isEmpty())
                FOwner->Gravar(item.NomeArq, item.XML);
    return resultado;
}

} // namespace tolv::fiscal
