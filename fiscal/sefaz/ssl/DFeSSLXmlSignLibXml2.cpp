#include "fiscal/sefaz/ssl/DFeSSLXmlSignLibXml2.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/ssl/DadosCertificado.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/ErroDFe.h"
#include "platform/xml/ArvoreXml.h"
#include "platform/xml/FiscalXmlException.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>
#include <mutex>

namespace tolv::fiscal {

namespace {

const QString kDSig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kPrefixoLeitura = QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
const QString kSemRaiz = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
const QString kSemAssinatura = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");
const QByteArray kDeclaracaoUtf8 = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

const xmlChar* X(const QByteArray& texto) { return reinterpret_cast<const xmlChar*>(texto.constData()); }
QString Q(const xmlChar* texto) { return texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString(); }

// The name without a namespace prefix: the part after the first ':'.
QString SemPrefixo(const QString& Nome)
{
    const qsizetype doisPontos = Nome.indexOf(QLatin1Char(':'));
    return doisPontos >= 0 ? Nome.mid(doisPontos + 1) : Nome;
}

bool Corresponde(const xmlNode* No, const QByteArray& Nome, const QByteArray& NameSpace)
{
    if (!No || !No->name || !xmlStrEqual(No->name, X(Nome)))
        return false;
    if (NameSpace.isEmpty())
        return true;
    return No->ns && No->ns->href && xmlStrEqual(No->ns->href, X(NameSpace));
}

bool EhAssinatura(const xmlNode* No, const QByteArray& Nome, const QByteArray& NameSpace)
{
    return No && No->type == XML_ELEMENT_NODE && Corresponde(No, Nome, NameSpace);
}

// A child element of that name in the XMLDSig namespace.
xmlNode* FilhoDSig(const xmlNode* Pai, const char* Nome)
{
    static const QByteArray ns = kDSig.toUtf8();
    if (!Pai)
        return nullptr;
    for (xmlNode* filho = Pai->children; filho; filho = filho->next)
        if (filho->type == XML_ELEMENT_NODE && Corresponde(filho, QByteArray(Nome), ns))
            return filho;
    return nullptr;
}

QString Conteudo(const xmlNode* No)
{
    if (!No)
        return {};
    xmlChar* texto = xmlNodeGetContent(No);
    const QString resultado = Q(texto);
    xmlFree(texto);
    return resultado;
}

QString Atributo(const xmlNode* No, const char* Nome)
{
    if (!No)
        return {};
    xmlChar* valor = xmlGetProp(No, BAD_CAST Nome);
    const QString resultado = Q(valor);
    xmlFree(valor);
    return resultado;
}

// The text declares UTF-8: among its first 50 characters, lower-cased, "utf-8" after "encoding".
bool DeclaraUtf8(const QString& Texto)
{
    const QString inicio = Texto.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(QLatin1String("encoding"));
    return encoding >= 0 && inicio.indexOf(QLatin1String("utf-8"), encoding) >= 0;
}

// The text without its XML declaration (the one at its start, after blanks).
QString SemDeclaracao(const QString& Texto)
{
    qsizetype inicio = 0;
    while (inicio < Texto.size() && (Texto.at(inicio).isSpace() || Texto.at(inicio) == QChar(0xFEFF)))
        ++inicio;
    if (!Texto.mid(inicio, 5).startsWith(QLatin1String("<?xml")))
        return Texto;
    const qsizetype fim = Texto.indexOf(QLatin1String("?>"), inicio);
    return fim < 0 ? Texto : Texto.left(inicio) + Texto.mid(fim + 2);
}

void SemSaidaDeErro(void*, xmlErrorPtr) {}

// Where an element stands in its document: "/NFe/infNFe/det[@nItem='2']/prod/CFOP" (an element
// numbered by nItem carries it, so an item of a document can be named).
QString CaminhoDoElemento(const xmlNode* No)
{
    QString caminho;
    for (; No && No->type == XML_ELEMENT_NODE; No = No->parent) {
        QString passo = QLatin1Char('/') + Q(No->name);
        const QString item = Atributo(No, "nItem");
        if (!item.isEmpty())
            passo += QStringLiteral("[@nItem='%1']").arg(item);
        caminho.prepend(passo);
    }
    return caminho;
}

// The first error a schema check raises (the later ones mostly restate it), with the element it
// is about.
struct TPrimeiroErro
{
    int codigo = 0;
    QString texto;
};

void GuardarPrimeiroErro(void* Dados, xmlErrorPtr Erro)
{
    auto* primeiro = static_cast<TPrimeiroErro*>(Dados);
    if (!Erro || primeiro->codigo != 0)
        return;
    primeiro->codigo = Erro->code;
    primeiro->texto = QString::fromUtf8(Erro->message ? Erro->message : "").trimmed();
    const auto* no = static_cast<const xmlNode*>(Erro->node);
    if (no && no->type == XML_ELEMENT_NODE)
        primeiro->texto += QStringLiteral(" (") + CaminhoDoElemento(no) + QLatin1Char(')');
}

// The document read with the node layer's safe parse; on failure null, with the message.
std::shared_ptr<xmlDoc> Ler(const QByteArray& Bytes, QString& Erro)
{
    xmlResetLastError();
    try {
        return tolv::xml::LerArvoreXml(Bytes);
    } catch (const tolv::xml::EFiscalXmlException& e) {
        const xmlError* ultimo = xmlGetLastError();
        // A refusal of the safe parse (a DOCTYPE, a limit) is not one of the library's errors.
        if (!ultimo || ultimo->code == XML_ERR_OK || ultimo->code == XML_ERR_USER_STOP)
            Erro = kPrefixoLeitura + QStringLiteral(" - ") + e.message();
        else
            Erro = TDFeSSLXmlSignLibXml2::TextoUltimoErro(kPrefixoLeitura);
        return nullptr;
    }
}

// The document written out in UTF-8, empty elements as start and end tag, no line break added
// between its top-level nodes; with the declaration libxml2 writes, or without any. Reserva: the
// size expected, so the buffer is not grown bit by bit.
QByteArray Gravar(xmlDoc* Doc, bool ComDeclaracao, qsizetype Reserva)
{
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreateSize(static_cast<size_t>(Reserva)),
                                                               xmlBufferFree);
    if (!buffer)
        throw std::bad_alloc();
    xmlSaveCtxtPtr saida = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL);
    if (!saida)
        throw EFiscalDFeException(QStringLiteral("Erro ao gravar o XML assinado"));
    long resultado = 0;
    for (xmlNode* no = Doc->children; no && resultado >= 0; no = no->next)
        resultado = xmlSaveTree(saida, no);
    if (xmlSaveClose(saida) < 0 || resultado < 0)
        throw EFiscalDFeException(QStringLiteral("Erro ao gravar o XML assinado"));
    QByteArray bytes = ComDeclaracao ? kDeclaracaoUtf8 : QByteArray();
    bytes.append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
    return bytes;
}

// How many times the value occurs as an identifier attribute (that name, any letter case) in
// the document.
int OcorrenciasDoId(xmlNode* Raiz, const QByteArray& NomeAtributo, const QByteArray& Valor)
{
    int total = 0;
    xmlNode* no = Raiz;
    while (no) {
        if (no->type == XML_ELEMENT_NODE) {
            for (xmlAttr* a = no->properties; a; a = a->next) {
                if (!a->name || xmlStrcasecmp(a->name, X(NomeAtributo)) != 0)
                    continue;
                xmlChar* valor = xmlNodeListGetString(no->doc, a->children, 1);
                if (valor && xmlStrEqual(valor, X(Valor)))
                    ++total;
                xmlFree(valor);
            }
            if (no->children) {
                no = no->children;
                continue;
            }
        }
        while (no && no != Raiz && !no->next)
            no = no->parent;
        if (!no || no == Raiz)
            break;
        no = no->next;
    }
    return total;
}

// Base64 text read strictly (blanks and line breaks allowed between the characters); empty when
// it is not Base64.
QByteArray DeBase64(QString Texto)
{
    Texto.remove(QLatin1Char(' '));
    Texto.remove(QLatin1Char('\t'));
    Texto.remove(QLatin1Char('\r'));
    Texto.remove(QLatin1Char('\n'));
    const auto resultado = QByteArray::fromBase64Encoding(Texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return resultado ? *resultado : QByteArray();
}

// Compiled schemas by file, read again when the file changes. A compiled schema is only read by
// the validation contexts, which may share it.
struct EsquemaCompilado
{
    QDateTime modificado;
    qint64 tamanho = -1;
    std::shared_ptr<xmlSchema> schema;
};

std::mutex& TravaEsquemas()
{
    static std::mutex trava;
    return trava;
}

std::map<QString, EsquemaCompilado>& Esquemas()
{
    static std::map<QString, EsquemaCompilado> esquemas;
    return esquemas;
}

std::shared_ptr<xmlSchema> Esquema(const QString& ArqSchema, QString& MsgErro)
{
    const QFileInfo info(ArqSchema);
    const QString chave = info.absoluteFilePath();
    std::lock_guard trava(TravaEsquemas());
    EsquemaCompilado& guardado = Esquemas()[chave];
    if (guardado.schema && guardado.modificado == info.lastModified() && guardado.tamanho == info.size())
        return guardado.schema;

    guardado = EsquemaCompilado();
    xmlResetLastError();
    const QByteArray caminho = QFile::encodeName(ArqSchema);
    std::unique_ptr<xmlSchemaParserCtxt, void (*)(xmlSchemaParserCtxtPtr)> contexto(
        xmlSchemaNewParserCtxt(caminho.constData()), xmlSchemaFreeParserCtxt);
    if (!contexto) {
        MsgErro = TDFeSSLXmlSignLibXml2::TextoUltimoErro(
            QStringLiteral("Error: não foi possível criar um contexto de validação para o Schema"));
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(contexto.get(), SemSaidaDeErro, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(contexto.get());
    if (!schema) {
        MsgErro = TDFeSSLXmlSignLibXml2::TextoUltimoErro(QStringLiteral("Erro: Schema inválido"));
        return nullptr;
    }
    guardado.schema.reset(schema, xmlSchemaFree);
    guardado.modificado = info.lastModified();
    guardado.tamanho = info.size();
    return guardado.schema;
}

// Appends what the canonical writer gives to the QByteArray it was handed.
int Acrescentar(void* Destino, const char* Dados, int Tamanho)
{
    static_cast<QByteArray*>(Destino)->append(Dados, Tamanho);
    return Tamanho;
}

// Canonical XML 1.0 without comments of the document, or of the subset the callback lets through,
// written straight into a buffer of the expected size.
QByteArray Canonizar(xmlDoc* Doc, xmlC14NIsVisibleCallback Visivel, void* Apice, qsizetype Reserva)
{
    QByteArray canonico;
    canonico.reserve(Reserva);
    xmlOutputBufferPtr saida = xmlOutputBufferCreateIO(Acrescentar, nullptr, &canonico, nullptr);
    if (!saida)
        throw EFiscalDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
    const int resultado = xmlC14NExecute(Doc, Visivel, Apice, XML_C14N_1_0, nullptr, 0, saida);
    const int fechamento = xmlOutputBufferClose(saida);
    if (resultado < 0 || fechamento < 0 || canonico.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Erro ao aplicar transformação C14N"));
    return canonico;
}

// The element's subtree as the node set of its canonical form: the element, its attributes, its
// descendants, and every namespace node in scope at any of them (the ones it inherits included, as
// inclusive C14N renders them on the element). libxml2 hands a namespace node over as an xmlNs,
// whose type field lies where a node's does, with the element it belongs to as the parent.
int DentroDoElemento(void* Elemento, xmlNodePtr No, xmlNodePtr Pai)
{
    for (const xmlNode* no = No && No->type == XML_NAMESPACE_DECL ? Pai : No; no; no = no->parent)
        if (no == Elemento)
            return 1;
    return 0;
}

// A document of its own holding a deep copy of the element, with every namespace in scope at the
// element and the xml: attributes it inherits declared on the copy: its canonical form is the
// element's canonical form as a part of its document.
std::shared_ptr<xmlDoc> CopiaIsolada(xmlNode* No)
{
    const auto falha = [] { return EFiscalDFeException(QStringLiteral("Erro ao selecionar os elementos do XML.")); };
    xmlDoc* novo = xmlNewDoc(BAD_CAST "1.0");
    if (!novo)
        throw falha();
    std::shared_ptr<xmlDoc> documento(novo, xmlFreeDoc);
    xmlNode* copia = xmlDocCopyNode(No, novo, 1);
    if (!copia)
        throw falha();
    xmlDocSetRootElement(novo, copia);
    if (xmlNsPtr* lista = xmlGetNsList(No->doc, No)) {
        for (xmlNsPtr* ns = lista; *ns; ++ns) {
            bool declarado = false;
            for (xmlNs* d = copia->nsDef; d && !declarado; d = d->next)
                declarado = xmlStrEqual(d->prefix, (*ns)->prefix);
            if (!declarado)
                xmlNewNs(copia, (*ns)->href, (*ns)->prefix);
        }
        xmlFree(lista);
    }
    for (xmlNode* ancestral = No->parent; ancestral && ancestral->type == XML_ELEMENT_NODE;
         ancestral = ancestral->parent) {
        for (xmlAttr* a = ancestral->properties; a; a = a->next) {
            if (!a->ns || !a->ns->prefix || !xmlStrEqual(a->ns->prefix, BAD_CAST "xml")
                || xmlHasNsProp(copia, a->name, XML_XML_NAMESPACE))
                continue;
            xmlChar* valor = xmlNodeListGetString(ancestral->doc, a->children, 1);
            xmlSetNsProp(copia, xmlSearchNs(novo, copia, BAD_CAST "xml"), a->name, valor);
            xmlFree(valor);
        }
    }
    return documento;
}

// Whether the element has fewer than Limite elements in its subtree (itself included).
bool SubarvorePequena(const xmlNode* No, int Limite)
{
    int elementos = 0;
    const xmlNode* no = No;
    while (no) {
        if (no->type == XML_ELEMENT_NODE && ++elementos >= Limite)
            return false;
        if (no->type == XML_ELEMENT_NODE && no->children) {
            no = no->children;
            continue;
        }
        while (no && no != No && !no->next)
            no = no->parent;
        if (!no || no == No)
            break;
        no = no->next;
    }
    return true;
}

// The element's canonical form as a part of its document, with the namespaces it inherits and the
// xml: attributes of its ancestors, as inclusive C14N asks of a subset whose parent is left out.
// The canonical writer walks the whole document whatever the subset: a large element (the signed
// one, nearly all of it) is taken where it stands, with no copy; a small one (SignedInfo) is
// copied into a document of its own, which costs less than a walk over a large document.
QByteArray CanonizarSubarvore(xmlDoc* Doc, xmlNode* No, qsizetype Reserva)
{
    xmlNode* raiz = xmlDocGetRootElement(Doc);
    if (!raiz)
        throw EFiscalDFeException(kSemRaiz);
    if (!No || No == raiz)
        return Canonizar(Doc, nullptr, nullptr, Reserva);
    if (SubarvorePequena(No, 64)) {
        const std::shared_ptr<xmlDoc> copia = CopiaIsolada(No);
        return Canonizar(copia.get(), nullptr, nullptr, Reserva);
    }
    return Canonizar(Doc, DentroDoElemento, No, Reserva);
}

// Room for the canonical form of a fragment such as SignedInfo.
constexpr qsizetype kReservaFragmento = 2048;

// The first element of that name (a prefix ignored) in the document; null, the whole document,
// for a blank name.
xmlNode* ElementoNomeado(xmlDoc* Doc, const QString& Nome)
{
    const QString simples = SemPrefixo(Nome);
    if (simples.isEmpty())
        return nullptr;
    xmlNode* raiz = xmlDocGetRootElement(Doc);
    if (!raiz)
        throw EFiscalDFeException(kSemRaiz);
    xmlNode* no = TDFeSSLXmlSignLibXml2::LocalizarNo(raiz, simples);
    if (!no)
        throw EFiscalDFeException(kSemAssinatura);
    return no;
}

// Unloads the facade's certificate when the check ends, however it ends.
struct DescarregarAoSair
{
    TDFeSSL& ssl;
    ~DescarregarAoSair() { ssl.DescarregarCertificado(); }
};

} // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL) : TDFeSSLXmlSignClass(ADFeSSL)
{
    DefinirNoAssinatura(FNomeAssinatura, FNameSpaceAssinatura);
}

void TDFeSSLXmlSignLibXml2::DefinirNoAssinatura(QString& Nome, QString& NameSpace)
{
    Nome = QStringLiteral("Signature");
    NameSpace = kDSig;
}

// ---- Steps --------------------------------------------------------------------------------------

xmlNode* TDFeSSLXmlSignLibXml2::LocalizarNo(xmlNode* Start, const QString& Nome, const QString& NameSpace)
{
    const QString simples = SemPrefixo(Nome).trimmed();
    if (!Start || simples.isEmpty())
        return Start;
    const QByteArray nome = simples.toUtf8();
    const QByteArray ns = NameSpace.toUtf8();
    if (Corresponde(Start, nome, ns))
        return Start;
    // Depth first, children before the following siblings, inside Start's subtree.
    xmlNode* no = Start->children;
    while (no) {
        if (no->type == XML_ELEMENT_NODE && Corresponde(no, nome, ns))
            return no;
        if (no->type == XML_ELEMENT_NODE && no->children) {
            no = no->children;
            continue;
        }
        while (no && no != Start && !no->next)
            no = no->parent;
        if (!no || no == Start)
            break;
        no = no->next;
    }
    return nullptr;
}

xmlNode* TDFeSSLXmlSignLibXml2::LocalizarAssinatura(xmlDoc* Doc, const QString& infElement)
{
    xmlNode* raiz = xmlDocGetRootElement(Doc);
    if (!raiz)
        return nullptr;
    const QByteArray nome = FNomeAssinatura.toUtf8();
    const QByteArray ns = FNameSpaceAssinatura.toUtf8();
    if (!infElement.isEmpty()) {
        if (xmlNode* elemento = LocalizarNo(raiz, infElement)) {
            xmlNode* pai = elemento->parent;
            if (pai && pai->type == XML_ELEMENT_NODE)
                for (xmlNode* filho = pai->last; filho && filho != elemento; filho = filho->prev)
                    if (EhAssinatura(filho, nome, ns))
                        return filho;
            for (xmlNode* irmao = elemento->next; irmao; irmao = irmao->next)
                if (EhAssinatura(irmao, nome, ns))
                    return irmao;
        }
    }
    return EhAssinatura(raiz->last, nome, ns) ? raiz->last : nullptr;
}

QByteArray TDFeSSLXmlSignLibXml2::CanonizarNo(xmlDoc* Doc, xmlNode* No)
{
    return CanonizarSubarvore(Doc, No, kReservaFragmento);
}

QByteArray TDFeSSLXmlSignLibXml2::CanonizarElemento(xmlDoc* Doc, const QString& Nome)
{
    return CanonizarSubarvore(Doc, ElementoNomeado(Doc, Nome), kReservaFragmento);
}

xmlNode* TDFeSSLXmlSignLibXml2::InserirModeloAssinatura(xmlDoc* Doc, const QString& Modelo, const QString& docElement)
{
    QString erro;
    const std::shared_ptr<xmlDoc> rascunho =
        Ler(QByteArrayLiteral("<a>") + Modelo.toUtf8() + QByteArrayLiteral("</a>"), erro);
    if (!rascunho)
        throw EFiscalDFeException(erro);
    xmlNode* raiz = xmlDocGetRootElement(Doc);
    xmlNode* alvo = raiz && !docElement.isEmpty() ? LocalizarNo(raiz, docElement) : raiz;
    if (!alvo)
        throw EFiscalDFeException(QStringLiteral("Nenhum elemento encontrado"));
    xmlNode* primeiro = nullptr;
    for (xmlNode* filho = xmlDocGetRootElement(rascunho.get())->children; filho; filho = filho->next) {
        xmlNode* copia = xmlDocCopyNode(filho, Doc, 1);
        if (!copia)
            throw EFiscalDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
        xmlNode* inserido = xmlAddChild(alvo, copia);
        if (!inserido) {
            xmlFreeNode(copia);
            throw EFiscalDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
        }
        if (!primeiro)
            primeiro = inserido;
    }
    if (!primeiro)
        throw EFiscalDFeException(QStringLiteral("Nenhum elemento encontrado"));
    return primeiro;
}

QString TDFeSSLXmlSignLibXml2::TextoUltimoErro(const QString& Prefixo)
{
    const xmlError* erro = xmlGetLastError();
    if (!erro || erro->code == XML_ERR_OK)
        return Prefixo;
    QString texto = Prefixo + QStringLiteral(" --> ") + QString::number(erro->code);
    if (erro->message)
        texto += QStringLiteral(" - ") + QString::fromUtf8(erro->message);
    return texto;
}

// ---- Operations ---------------------------------------------------------------------------------

QString TDFeSSLXmlSignLibXml2::Assinar(const QString& ConteudoXML, const QString& docElement,
                                       const QString& infElement, const QString&, const QString&,
                                       const QString& IdSignature, const QString& IdAttr,
                                       const QString& IdSignatureValue)
{
    // Line breaks go before the digest, so the text that comes back is the text that was signed.
    QString texto = ConteudoXML;
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    const bool utf8 = DeclaraUtf8(texto);
    if (!utf8)
        texto = SemDeclaracao(texto);

    QString uri;
    try {
        uri = tolv::toolkit::ExtrairURI(texto, docElement, IdAttr);
    } catch (const tolv::toolkit::ErroDFe& e) {
        throw EFiscalDFeException(e.message());
    }

    QString erro;
    const QByteArray bytes = texto.toUtf8();
    const std::shared_ptr<xmlDoc> documento = Ler(bytes, erro);
    if (!documento)
        throw EFiscalDFeException(erro);
    xmlDoc* doc = documento.get();

    if (xmlNode* anterior = LocalizarAssinatura(doc, infElement)) {
        xmlUnlinkNode(anterior);
        xmlFreeNode(anterior);
    }

    // Taken before the signature goes in: the same as the enveloped-signature transform gives.
    const QByteArray entrada =
        CanonizarSubarvore(doc, uri.isEmpty() ? nullptr : ElementoNomeado(doc, infElement), bytes.size());
    const TSSLDgst digest = FpDFeSSL.SSLDgst();
    const QString modelo = tolv::toolkit::MontarModeloAssinatura(uri, true, IdSignature, digest, IdSignatureValue);
    xmlNode* assinatura = InserirModeloAssinatura(doc, modelo, docElement);

    xmlNode* noDigest = LocalizarNo(assinatura, QStringLiteral("DigestValue"));
    if (!noDigest)
        throw EFiscalDFeException(QStringLiteral("Node DigestValue não encontrado"));
    const QByteArray valorDigest = FpDFeSSL.CalcHash(entrada, digest, TSSLHashOutput::outBase64, false);
    xmlNodeSetContent(noDigest, X(valorDigest));

    xmlNode* signedInfo = LocalizarNo(assinatura, QStringLiteral("SignedInfo"));
    if (!signedInfo)
        throw EFiscalDFeException(QStringLiteral("Node SignedInfo não encontrado"));
    const QByteArray signedInfoCanonico = CanonizarNo(doc, signedInfo);

    xmlNode* noAssinatura = LocalizarNo(assinatura, QStringLiteral("SignatureValue"));
    if (!noAssinatura)
        throw EFiscalDFeException(QStringLiteral("Node SignatureValue não encontrado"));
    const QByteArray valorAssinatura = FpDFeSSL.CalcHash(signedInfoCanonico, digest, TSSLHashOutput::outBase64, true);
    // A back end that could not sign gives nothing: the document must not leave as if signed.
    if (valorAssinatura.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Erro ao calcular o SignatureValue"));
    xmlNodeSetContent(noAssinatura, X(valorAssinatura));

    xmlNode* noCertificado = LocalizarNo(assinatura, QStringLiteral("X509Certificate"));
    if (!noCertificado)
        throw EFiscalDFeException(QStringLiteral("Node X509Certificate não encontrado"));
    xmlNodeSetContent(noCertificado, X(FpDFeSSL.DadosCertificado().DERBase64().toLatin1()));

    // The text as read, plus room for the signature (its certificate is the largest part).
    return QString::fromUtf8(Gravar(doc, utf8, bytes.size() + 8192));
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro,
                                                const QString& infElement, const QString&, const QString&,
                                                const QString&, const QString& IdAttr)
{
    MsgErro.clear();
    FAssinaturaConferida = {};
    DescarregarAoSair descarregar{FpDFeSSL};

    const std::shared_ptr<xmlDoc> documento = Ler(ConteudoXML.toUtf8(), MsgErro);
    if (!documento)
        return false;
    xmlDoc* doc = documento.get();
    xmlNode* raiz = xmlDocGetRootElement(doc);
    if (!raiz) {
        MsgErro = kSemRaiz;
        return false;
    }
    xmlNode* assinatura = LocalizarAssinatura(doc, infElement);
    if (!assinatura) {
        MsgErro = kSemAssinatura;
        return false;
    }
    const QString alterado =
        QStringLiteral("DigestValue não confere. Conteúdo de \"%1\" foi alterado").arg(infElement);

    // Everything is read from this signature itself: its SignedInfo, its one Reference, its values.
    xmlNode* signedInfo = FilhoDSig(assinatura, "SignedInfo");
    xmlNode* referencia = FilhoDSig(signedInfo, "Reference");
    xmlNode* metodo = FilhoDSig(signedInfo, "SignatureMethod");
    if (!signedInfo || !referencia) {
        MsgErro = alterado;
        return false;
    }
    const TSSLDgst digest = ObterDigestDaAssinatura(
        QStringLiteral("<SignatureMethod Algorithm=\"") + Atributo(metodo, "Algorithm") + QStringLiteral("\"/>"));
    const QString uri = Atributo(referencia, "URI");
    const QByteArray digestValue = DeBase64(Conteudo(FilhoDSig(referencia, "DigestValue")));

    QByteArray entrada;
    if (!uri.isEmpty()) {
        // The reference must name the element checked, and nothing else may carry its Id.
        const QByteArray nomeId = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr).toUtf8();
        xmlNode* elemento = LocalizarNo(raiz, infElement);
        const QString id = uri.mid(1);
        if (!uri.startsWith(QLatin1Char('#')) || id.isEmpty() || !elemento
            || Atributo(elemento, nomeId.constData()) != id || OcorrenciasDoId(raiz, nomeId, id.toUtf8()) != 1) {
            MsgErro = alterado;
            return false;
        }
        entrada = CanonizarNo(doc, elemento);
    } else {
        // The whole document without the signature (the enveloped-signature transform).
        xmlNode* pai = assinatura->parent;
        xmlNode* seguinte = assinatura->next;
        xmlUnlinkNode(assinatura);
        try {
            entrada = CanonizarNo(doc, nullptr);
        } catch (...) {
            xmlFreeNode(assinatura);
            throw;
        }
        if (seguinte)
            xmlAddPrevSibling(seguinte, assinatura);
        else
            xmlAddChild(pai, assinatura);
    }
    if (digestValue.isEmpty() || !FpDFeSSL.ValidarHash(entrada, digest, digestValue, false)) {
        MsgErro = alterado;
        return false;
    }

    // The RSA check against the certificate the signature carries; without one that loads there is
    // nothing to check against.
    const QByteArray certificado =
        Conteudo(FilhoDSig(FilhoDSig(FilhoDSig(assinatura, "KeyInfo"), "X509Data"), "X509Certificate")).trimmed().toLatin1();
    if (!FpDFeSSL.CarregarCertificadoPublico(certificado))
        return false;
    const QByteArray valorAssinatura = DeBase64(Conteudo(FilhoDSig(assinatura, "SignatureValue")));
    if (valorAssinatura.isEmpty())
        return false;
    if (!FpDFeSSL.ValidarHash(CanonizarNo(doc, signedInfo), digest, valorAssinatura, true))
        return false;
    FAssinaturaConferida = {Conteudo(FilhoDSig(referencia, "DigestValue")).trimmed(), certificado};
    return true;
}

bool TDFeSSLXmlSignLibXml2::Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro)
{
    MsgErro.clear();
    const std::shared_ptr<xmlDoc> documento = Ler(ConteudoXML.toUtf8(), MsgErro);
    if (!documento)
        return false;
    const std::shared_ptr<xmlSchema> schema = Esquema(ArqSchema, MsgErro);
    if (!schema)
        return false;

    xmlResetLastError();
    std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> contexto(
        xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
    if (!contexto) {
        MsgErro = TextoUltimoErro(QStringLiteral("Erro: Não foi possível criar um contexto para o Schema"));
        return false;
    }
    TPrimeiroErro primeiro;
    xmlSchemaSetValidStructuredErrors(contexto.get(), GuardarPrimeiroErro, &primeiro);
    if (xmlSchemaValidateDoc(contexto.get(), documento.get()) == 0)
        return true;
    MsgErro = primeiro.codigo != 0 ? QStringLiteral(" --> %1 - %2").arg(primeiro.codigo).arg(primeiro.texto)
                                   : TextoUltimoErro(QString());
    if (MsgErro.isEmpty())
        MsgErro = QStringLiteral("Erro indefinido, ao validar o Documento com o Schema");
    return false;
}

} // namespace tolv::fiscal
