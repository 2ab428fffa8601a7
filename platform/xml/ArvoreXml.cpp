/*
 * Reads trimmed text and attribute values straight from libxml2 nodes. A reader parses with
 * LerArvoreXml, takes the root from RaizDaArvore and walks on from there; the nodes stay valid
 * only while a copy of the shared document pointer lives. TextoAparado tries TextoDaFolha first,
 * which allocates nothing, and has libxml2 build a joined string only when that refuses the node.
 * A null node counts as empty or absent.
 */
#include "platform/xml/ArvoreXml.h"

#include "platform/xml/LibXmlSupport.h"

#include <cstring>

namespace tolv::xml {

using namespace detail;

namespace {

// Text with the bytes up to 32 removed at both ends (they are single bytes in UTF-8, never part
// of a longer sequence).
QByteArrayView Aparado(const xmlChar* texto)
{
    if (!texto)
        return QByteArrayView();
    const char* inicio = reinterpret_cast<const char*>(texto);
    const char* fim = inicio + std::strlen(inicio);
    // The cast matters where char is signed: bytes of accented letters would be negative, pass the
    // test and be cut off.
    while (inicio < fim && static_cast<unsigned char>(*inicio) <= 32)
        ++inicio;
    while (fim > inicio && static_cast<unsigned char>(fim[-1]) <= 32)
        --fim;
    return QByteArrayView(inicio, fim - inicio);
}

} // namespace

std::shared_ptr<_xmlDoc> LerArvoreXml(QByteArrayView AXml)
{
    // fromRawData wraps the caller's bytes without copying them, so they must stay unchanged until
    // the parse returns.
    return LerXmlSeguro(QByteArray::fromRawData(AXml.data(), AXml.size()), "UTF-8", true);
}

_xmlNode* RaizDaArvore(const std::shared_ptr<_xmlDoc>& ADoc)
{
    return ADoc ? xmlDocGetRootElement(ADoc.get()) : nullptr;
}

QLatin1StringView NomeLocal(const _xmlNode* ANode)
{
    if (!ANode || !ANode->name)
        return QLatin1StringView();
    const char* nome = reinterpret_cast<const char*>(ANode->name);
    if (const char* doisPontos = std::strchr(nome, ':'))
        nome = doisPontos + 1;
    return QLatin1StringView(nome, static_cast<qsizetype>(std::strlen(nome)));
}

bool TextoDaFolha(const _xmlNode* ANode, QByteArrayView& ATexto)
{
    ATexto = QByteArrayView();
    if (!ANode)
        return true;
    // A leaf element holds one text (or CDATA) node, or none: its text is read where it lies.
    const xmlNode* filho = ANode->children;
    if (ANode->type != XML_ELEMENT_NODE || (filho && (filho->next || (filho->type != XML_TEXT_NODE &&
                                                                       filho->type != XML_CDATA_SECTION_NODE))))
        return false;
    // A childless element gives an empty view that is not null, unlike the null view of a null
    // node.
    ATexto = filho && filho->content ? Aparado(filho->content) : QByteArrayView("", 0);
    return true;
}

QString TextoAparado(const _xmlNode* ANode)
{
    QByteArrayView texto;
    if (TextoDaFolha(ANode, texto))
        return QString::fromUtf8(texto);
    // Reached for mixed or nested content: <a>1<b>2</b></a> gives "12". The buffer belongs to this
    // function, and Aparado's view points into it, so the QString is made before xmlFree.
    xmlChar* conteudo = xmlNodeGetContent(ANode);
    const QString resultado = QString::fromUtf8(Aparado(conteudo));
    xmlFree(conteudo);
    return resultado;
}

namespace {

const xmlAttr* Atributo(const _xmlNode* no, QLatin1StringView nome)
{
    // Only an element has a property list; other node kinds must not be read through this field.
    if (!no || no->type != XML_ELEMENT_NODE)
        return nullptr;
    for (const xmlAttr* a = no->properties; a; a = a->next)
        if (a->name && QLatin1StringView(reinterpret_cast<const char*>(a->name)) == nome)
            return a;
    return nullptr;
}

} // namespace

QString AtributoAparado(const _xmlNode* ANode, QLatin1StringView ANome)
{
    const xmlAttr* atributo = Atributo(ANode, ANome);
    if (!atributo)
        return QString();
    xmlChar* texto = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(atributo));
    const QString resultado = QString::fromUtf8(Aparado(texto));
    xmlFree(texto);
    return resultado;
}

bool TemAtributo(const _xmlNode* ANode, QLatin1StringView ANome)
{
    return Atributo(ANode, ANome) != nullptr;
}

// Namespace declarations do not count, since libxml2 keeps them in a list apart from the
// attributes.
bool TemAtributos(const _xmlNode* ANode)
{
    return ANode && ANode->type == XML_ELEMENT_NODE && ANode->properties;
}

} // namespace tolv::xml
