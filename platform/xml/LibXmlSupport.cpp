#include "platform/xml/LibXmlSupport.h"

#include "platform/xml/FiscalXmlException.h"

#include <libxml/xmlerror.h>

#include <climits>
#include <cstring>
#include <vector>
#include <mutex>

namespace tolv::xml::detail {

void IniciarLibXml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

std::shared_ptr<xmlDoc> Compartilhar(xmlDoc* ADoc)
{
    if (!ADoc)
        return nullptr;
    try {
        return std::shared_ptr<xmlDoc>(ADoc, [](xmlDoc* d) { xmlFreeDoc(d); });
    } catch (...) {
        xmlFreeDoc(ADoc);
        throw;
    }
}

std::shared_ptr<xmlDoc> NovoDocumento()
{
    IniciarLibXml();
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc)
        throw std::bad_alloc();
    // Element and attribute names kept once in the document's dictionary: a writer appending
    // thousands of leaves allocates and frees no name of its own per element.
    doc->dict = xmlDictCreate();
    if (!doc->dict) {
        xmlFreeDoc(doc);
        throw std::bad_alloc();
    }
    return Compartilhar(doc);
}

namespace {

struct EstadoLeitura
{
    bool doctype = false;
};

void Interromper(void* ctx)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    static_cast<EstadoLeitura*>(ctxt->_private)->doctype = true;
    xmlStopParser(ctxt);
}

void AoDeclararSubconjunto(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { Interromper(ctx); }
void AoDeclararEntidade(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) { Interromper(ctx); }
void SemSaidaDeErro(void*, xmlErrorPtr) {}

struct LiberarContexto
{
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

QString Mensagem(const xmlError* e, const QString& padrao)
{
    if (!e || !e->message)
        return padrao;
    QString texto = QString::fromUtf8(e->message).trimmed();
    if (texto.isEmpty())
        return padrao;
    if (e->line > 0)
        texto += QStringLiteral(" (linha %1)").arg(e->line);
    return texto;
}

// Index of the first ACaractere from ADe, or -1.
qsizetype posicaoDe(const QByteArray& AXml, qsizetype ADe, char ACaractere)
{
    if (ADe >= AXml.size())
        return -1;
    const char* dados = AXml.constData();
    const void* achado = std::memchr(dados + ADe, ACaractere, static_cast<size_t>(AXml.size() - ADe));
    return achado ? static_cast<const char*>(achado) - dados : -1;
}

// Index just past the first occurrence of AFim from ADe, or the text's size when there is none.
qsizetype depoisDe(const QByteArray& AXml, qsizetype ADe, const char* AFim)
{
    // An end of one character (the ">" of every end tag) is looked for as a character.
    const qsizetype achado = AFim[1] == '\0' ? posicaoDe(AXml, ADe, AFim[0]) : AXml.indexOf(AFim, ADe);
    return achado < 0 ? AXml.size() : achado + qsizetype(qstrlen(AFim));
}

bool caractereXmlPermitido(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

void VerificarLimitesXml(const QByteArray& AXml)
{
    if (AXml.size() > TamanhoMaximoXml)
        throw EFiscalXmlException(QStringLiteral("Documento XML maior que o limite de 10 MB."));
    const qsizetype n = AXml.size();
    qsizetype i = 0;
    while (i < n) {
        i = posicaoDe(AXml, i, '<');
        if (i < 0 || i + 1 >= n)
            return;
        const char proximo = AXml.at(i + 1);
        if (proximo == '?') {
            i = depoisDe(AXml, i + 2, "?>");
        } else if (proximo == '!') {
            if (AXml.mid(i, 4) == "<!--")
                i = depoisDe(AXml, i + 4, "-->");
            else if (AXml.mid(i, 9) == "<![CDATA[")
                i = depoisDe(AXml, i + 9, "]]>");
            else
                i = depoisDe(AXml, i + 2, ">");
        } else if (proximo == '/') {
            i += 2; // an end tag holds no quotes and no '<': the next '<' is found from here
        } else {
            // A start tag: each attribute has one '=' outside the quoted values (a quoted value is
            // skipped whole).
            const char* const dados = AXml.constData();
            int atributos = 0;
            for (++i; i < n; ++i) {
                const char c = dados[i];
                if (c == '"' || c == '\'') {
                    const void* fecha = std::memchr(dados + i + 1, c, static_cast<size_t>(n - i - 1));
                    if (!fecha)
                        return;
                    i = static_cast<const char*>(fecha) - dados;
                } else if (c == '=') {
                    if (++atributos > AtributosMaximosPorElemento)
                        throw EFiscalXmlException(
                            QStringLiteral("Documento XML com mais de 64 atributos em um elemento."));
                } else if (c == '>') {
                    ++i;
                    break;
                }
            }
        }
    }
}

QString TextoXmlPermitido(const QString& ATexto)
{
    qsizetype i = 0;
    const qsizetype n = ATexto.size();
    // The common case: nothing to drop, the text is returned as it is.
    for (; i < n; ++i) {
        const QChar c = ATexto.at(i);
        if (c.unicode() >= 0x20 && c.unicode() < 0xD800) // the characters of nearly every text
            continue;
        if (c.isHighSurrogate() && i + 1 < n && ATexto.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || !caractereXmlPermitido(c.unicode()))
            break;
    }
    if (i == n)
        return ATexto;
    QString limpo = ATexto.left(i);
    limpo.reserve(n);
    for (; i < n; ++i) {
        const QChar c = ATexto.at(i);
        if (c.isHighSurrogate() && i + 1 < n && ATexto.at(i + 1).isLowSurrogate()) {
            limpo += c;
            limpo += ATexto.at(++i);
            continue;
        }
        if (!c.isSurrogate() && caractereXmlPermitido(c.unicode()))
            limpo += c;
    }
    return limpo;
}

std::shared_ptr<xmlDoc> LerXmlSeguro(const QByteArray& AXml, const char* AEncoding, bool ANomesNoDicionario)
{
    IniciarLibXml();
    VerificarLimitesXml(AXml);
    std::unique_ptr<xmlParserCtxt, LiberarContexto> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::BibliotecaIndisponivel));

    EstadoLeitura estado;
    ctxt->_private = &estado;
    ctxt->sax->internalSubset = AoDeclararSubconjunto;
    ctxt->sax->externalSubset = AoDeclararSubconjunto;
    ctxt->sax->entityDecl = AoDeclararEntidade;
    ctxt->sax->serror = SemSaidaDeErro;

    // With names in the dictionary, short texts are kept inside their node (no allocation of
    // their own), as the writer keeps them.
    int opcoes = ANomesNoDicionario ? XML_PARSE_NONET | XML_PARSE_COMPACT : XML_PARSE_NONET | XML_PARSE_NODICT;
    // Text known to be UTF-8 is UTF-8 whatever its declaration says: read as the parser's own
    // encoding, with no conversion pass over the input.
    const bool utf8 = AEncoding && qstricmp(AEncoding, "UTF-8") == 0;
    if (utf8)
        opcoes |= XML_PARSE_IGNORE_ENC;
    std::shared_ptr<xmlDoc> doc = Compartilhar(xmlCtxtReadMemory(ctxt.get(), AXml.constData(), static_cast<int>(AXml.size()),
                                                                 nullptr, utf8 ? nullptr : AEncoding, opcoes));
    if (estado.doctype)
        throw EFiscalXmlException(QStringLiteral("Documento XML com declaração DOCTYPE não é aceito."));
    if (!doc || !ctxt->wellFormed)
        throw EFiscalXmlException(Mensagem(xmlCtxtGetLastError(ctxt.get()),
                                           QStringLiteral("Não foi possível interpretar o XML.")));
    if (!xmlDocGetRootElement(doc.get()))
        throw EFiscalXmlException(Mensagem(xmlCtxtGetLastError(ctxt.get()),
                                           QStringLiteral("Documento XML sem elemento raiz.")));
    return doc;
}

QString UltimoErro(const QString& AValorPadrao)
{
    return Mensagem(xmlGetLastError(), AValorPadrao);
}

void TrocarNamespace(xmlNode* ARoot, xmlNs* AOld, xmlNs* ANew)
{
    if (!ARoot)
        return;
    xmlNode* cur = ARoot;
    while (cur) {
        if (cur->type == XML_ELEMENT_NODE) {
            if (cur->ns == AOld)
                cur->ns = ANew;
            for (xmlAttr* a = cur->properties; a; a = a->next)
                if (a->ns == AOld)
                    a->ns = ANew;
            if (cur->children) {
                cur = cur->children;
                continue;
            }
        }
        // next in document order without leaving ARoot's subtree
        while (cur && cur != ARoot && !cur->next)
            cur = cur->parent;
        if (!cur || cur == ARoot)
            break;
        cur = cur->next;
    }
}

namespace {

using Trocas = std::vector<std::pair<xmlNs*, xmlNs*>>;

bool NoEscopo(xmlNs* ns, const std::vector<xmlNs*>& escopo)
{
    for (xmlNs* declarado : escopo)
        if (declarado == ns)
            return true;
    return false;
}

// The declaration that replaces one from outside the subtree (each one replaced once).
xmlNs* Substituto(xmlNode* raiz, xmlDoc* destino, xmlNs* antigo, Trocas& trocas)
{
    for (const auto& [de, para] : trocas)
        if (de == antigo)
            return para;
    xmlNs* novo = nullptr;
    if (antigo->prefix && xmlStrEqual(antigo->prefix, BAD_CAST "xml"))
        novo = xmlSearchNs(destino, raiz, BAD_CAST "xml");
    else
        novo = xmlNewNs(raiz, antigo->href, antigo->prefix); // null when the prefix is taken: no namespace
    trocas.emplace_back(antigo, novo);
    return novo;
}

// A string of the old document's dictionary, for the document the node moves to: held by its
// dictionary, or a copy of its own (the old dictionary goes with the old document).
const xmlChar* ForaDoDicionario(const xmlChar* texto, xmlDict* antigo, xmlDoc* destino)
{
    if (!texto || !antigo || !xmlDictOwns(antigo, texto))
        return texto;
    const xmlChar* novo = destino->dict ? xmlDictLookup(destino->dict, texto, -1) : xmlStrdup(texto);
    if (!novo)
        throw std::bad_alloc();
    return novo;
}

void Ajustar(xmlNode* no, xmlNode* raiz, xmlDoc* destino, std::vector<xmlNs*>& escopo, Trocas& trocas)
{
    xmlDict* antigo = no->doc ? no->doc->dict : nullptr;
    if (antigo && antigo != destino->dict) {
        no->name = ForaDoDicionario(no->name, antigo, destino);
        if (no->type != XML_ELEMENT_NODE && no->content != reinterpret_cast<xmlChar*>(&no->properties))
            no->content = const_cast<xmlChar*>(ForaDoDicionario(no->content, antigo, destino));
        if (no->type == XML_ELEMENT_NODE)
            for (xmlAttr* a = no->properties; a; a = a->next) {
                a->name = ForaDoDicionario(a->name, antigo, destino);
                for (xmlNode* valor = a->children; valor; valor = valor->next)
                    Ajustar(valor, raiz, destino, escopo, trocas);
            }
    }
    if (no->type != XML_ELEMENT_NODE)
        return;
    const size_t marca = escopo.size();
    for (xmlNs* ns = no->nsDef; ns; ns = ns->next)
        escopo.push_back(ns);
    if (no->ns && !NoEscopo(no->ns, escopo))
        no->ns = Substituto(raiz, destino, no->ns, trocas);
    for (xmlAttr* a = no->properties; a; a = a->next)
        if (a->ns && !NoEscopo(a->ns, escopo))
            a->ns = Substituto(raiz, destino, a->ns, trocas);
    for (xmlNode* filho = no->children; filho; filho = filho->next)
        Ajustar(filho, raiz, destino, escopo, trocas);
    escopo.resize(marca);
}

} // namespace

void PrepararMudancaDeDocumento(xmlNode* ARaiz, xmlDoc* ADestino)
{
    if (!ARaiz || !ADestino)
        return;
    std::vector<xmlNs*> escopo;
    Trocas trocas;
    Ajustar(ARaiz, ARaiz, ADestino, escopo, trocas);
}

} // namespace tolv::xml::detail
