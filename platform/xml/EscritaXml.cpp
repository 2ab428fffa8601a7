#include "platform/xml/EscritaXml.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tolv::xml::detail {

namespace {

// Options the one-pass writer follows; any other leaves the document to libxml2.
constexpr int kOpcoesAceitas = XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY | XML_SAVE_NO_XHTML | XML_SAVE_AS_XML;

// Writes into a QByteArray (UTF-8) or straight into a QString (UTF-16, no text in between).
template <class Destino>
class Escritor
{
    using Unidade = std::conditional_t<std::is_same_v<Destino, QString>, char16_t, char>;

public:
    Escritor(const xmlDoc* ADoc, bool ASemVazias, Destino& ADestino)
        : FDoc(ADoc), FSemVazias(ASemVazias), FDestino(ADestino), FTamanho(ADestino.size())
    {
    }

    void Linha() { Acrescentar('\n'); }
    // The bytes written so far become the destination's size.
    void Concluir() { FDestino.truncate(FTamanho); }

    // Writes the element and everything below it, in document order without recursion; false at
    // the first node of another kind.
    bool Elemento(const xmlNode* ARaiz)
    {
        const xmlNode* no = ARaiz;
        for (;;) {
            if (no->type == XML_ELEMENT_NODE) {
                if (!AbrirElemento(no))
                    return false;
                if (no->children) {
                    Acrescentar('>');
                    no = no->children;
                    continue;
                }
                FecharVazio(no);
            } else if (!Texto(no)) {
                return false;
            }
            while (no != ARaiz && !no->next) {
                no = no->parent;
                FecharElemento(no);
            }
            if (no == ARaiz)
                return true;
            no = no->next;
        }
    }

private:
    void Nome(const xmlNs* ANs, const xmlChar* ANome)
    {
        if (ANs && ANs->prefix) {
            Bruto(ANs->prefix);
            Acrescentar(':');
        }
        Bruto(ANome);
    }

    void Bruto(const xmlChar* ATexto) { Acrescentar(reinterpret_cast<const char*>(ATexto)); }

    bool AbrirElemento(const xmlNode* ANo)
    {
        Acrescentar('<');
        Nome(ANo->ns, ANo->name);
        for (const xmlNs* ns = ANo->nsDef; ns; ns = ns->next) {
            if (ns->type != XML_LOCAL_NAMESPACE || !ns->href)
                continue;
            if (ns->prefix && std::strcmp(reinterpret_cast<const char*>(ns->prefix), "xml") == 0)
                continue;
            // A namespace name with quotes is written by libxml2 in its own way.
            if (std::strpbrk(reinterpret_cast<const char*>(ns->href), "\"'"))
                return false;
            Acrescentar(" xmlns");
            if (ns->prefix) {
                Acrescentar(':');
                Bruto(ns->prefix);
            }
            Acrescentar("=\"");
            Bruto(ns->href);
            Acrescentar('"');
        }
        for (const xmlAttr* atributo = ANo->properties; atributo; atributo = atributo->next) {
            if (atributo->doc != FDoc)
                return false;
            Acrescentar(' ');
            Nome(atributo->ns, atributo->name);
            Acrescentar("=\"");
            for (const xmlNode* parte = atributo->children; parte; parte = parte->next) {
                if (parte->type != XML_TEXT_NODE)
                    return false;
                if (parte->content)
                    Escapar(parte->content, true);
            }
            Acrescentar('"');
        }
        return true;
    }

    void FecharVazio(const xmlNode* ANo)
    {
        if (FSemVazias) {
            Acrescentar("></");
            Nome(ANo->ns, ANo->name);
            Acrescentar('>');
        } else {
            Acrescentar("/>");
        }
    }

    void FecharElemento(const xmlNode* ANo)
    {
        Acrescentar("</");
        Nome(ANo->ns, ANo->name);
        Acrescentar('>');
    }

    bool Texto(const xmlNode* ANo)
    {
        // A text marked to be written unescaped ("textnoenc") is left to libxml2.
        if (ANo->type != XML_TEXT_NODE ||
            (ANo->name && std::strcmp(reinterpret_cast<const char*>(ANo->name), "textnoenc") == 0))
            return false;
        if (ANo->content)
            Escapar(ANo->content, false);
        return true;
    }

    // & < > and carriage returns escaped, everything else as it is; in an attribute value also
    // quotes, line feeds and tabs.
    void Escapar(const xmlChar* ATexto, bool AAtributo)
    {
        const char* inicio = reinterpret_cast<const char*>(ATexto);
        const char* c = inicio;
        for (;; ++c) {
            const char* troca;
            switch (*c) {
            case '\0': Acrescentar(inicio, c - inicio); return;
            case '<': troca = "&lt;"; break;
            case '>': troca = "&gt;"; break;
            case '&': troca = "&amp;"; break;
            case '\r': troca = "&#13;"; break;
            case '"': if (!AAtributo) continue; troca = "&quot;"; break;
            case '\n': if (!AAtributo) continue; troca = "&#10;"; break;
            case '\t': if (!AAtributo) continue; troca = "&#9;"; break;
            default: continue;
            }
            Acrescentar(inicio, c - inicio);
            Acrescentar(troca);
            inicio = c + 1;
        }
    }

    // The destination is used as a plain buffer: grown by doubling, written through a pointer and
    // cut to what was written at the end (the containers' own appends cost several times more).
    Unidade* Reservar(qsizetype ATamanho)
    {
        if (FTamanho + ATamanho > FDestino.size())
            FDestino.resize(std::max({FDestino.capacity(), FDestino.size() * 2, FTamanho + ATamanho + 4096}));
        Unidade* p = reinterpret_cast<Unidade*>(FDestino.data()) + FTamanho;
        FTamanho += ATamanho;
        return p;
    }
    // A run of UTF-8 (every run written ends where a character ends).
    void Acrescentar(const char* ADados, qsizetype ATamanho)
    {
        Unidade* p = Reservar(ATamanho);
        if constexpr (sizeof(Unidade) == 1) {
            std::memcpy(p, ADados, static_cast<size_t>(ATamanho));
        } else {
            unsigned char alto = 0;
            for (qsizetype i = 0; i < ATamanho; ++i) {
                p[i] = static_cast<unsigned char>(ADados[i]);
                alto |= static_cast<unsigned char>(ADados[i]);
            }
            if (alto & 0x80) { // not ASCII: decoded (never more UTF-16 units than bytes)
                QStringDecoder utf8(QStringDecoder::Utf8);
                QChar* inicio = reinterpret_cast<QChar*>(p);
                const QChar* fim = utf8.appendToBuffer(inicio, QByteArrayView(ADados, ATamanho));
                FTamanho -= ATamanho - (fim - inicio);
            }
        }
    }
    void Acrescentar(const char* ATexto) { Acrescentar(ATexto, static_cast<qsizetype>(std::strlen(ATexto))); }
    void Acrescentar(char c) { *Reservar(1) = static_cast<Unidade>(c); }

    const xmlDoc* FDoc;
    bool FSemVazias;
    Destino& FDestino;
    qsizetype FTamanho;
};

} // namespace

namespace {

template <class Destino>
bool Escrever(const _xmlDoc* ADoc, int AOpcoes, Destino& ADestino)
{
    if (!ADoc || ADoc->type != XML_DOCUMENT_NODE || (AOpcoes & ~kOpcoesAceitas) || !(AOpcoes & XML_SAVE_NO_DECL) ||
        ADoc->intSubset || ADoc->extSubset)
        return false;
    const qsizetype antes = ADestino.size();
    Escritor<Destino> escritor(ADoc, (AOpcoes & XML_SAVE_NO_EMPTY) != 0, ADestino);
    for (const xmlNode* filho = ADoc->children; filho; filho = filho->next) {
        if (filho->type != XML_ELEMENT_NODE || !escritor.Elemento(filho)) {
            ADestino.truncate(antes);
            return false;
        }
        escritor.Linha();
    }
    escritor.Concluir();
    return true;
}

} // namespace

bool EscreverXmlSimples(const _xmlDoc* ADoc, int AOpcoes, QByteArray& ADestino)
{
    return Escrever(ADoc, AOpcoes, ADestino);
}

bool EscreverXmlSimples(const _xmlDoc* ADoc, int AOpcoes, QString& ADestino)
{
    return Escrever(ADoc, AOpcoes, ADestino);
}

} // namespace tolv::xml::detail
