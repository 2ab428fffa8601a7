#include "platform/xml/ArvoreXml.h"

#include "platform/xml/LibXmlSupport.h"

#include <cstring>

namespace tolv::xml {

using namespace detail;

namespace {

// Text with the bytes up to 32 removed at both ends (they are single bytes in UTF-8, never part
// of a longer sequence), as one conversion.
QString Aparado(const xmlChar* texto, size_t tamanho)
{
    const char* inicio = reinterpret_cast<const char*>(texto);
    const char* fim = inicio + tamanho;
    while (inicio < fim && static_cast<unsigned char>(*inicio) <= 32)
        ++inicio;
    while (fim > inicio && static_cast<unsigned char>(fim[-1]) <= 32)
        --fim;
    return QString::fromUtf8(inicio, fim - inicio);
}

QString ConteudoAparado(const xmlNode* no)
{
    // A leaf element holds one text (or CDATA) node: its text is read where it lies.
    const xmlNode* filho = no->children;
    if (no->type == XML_ELEMENT_NODE && filho && !filho->next &&
        (filho->type == XML_TEXT_NODE || filho->type == XML_CDATA_SECTION_NODE))
        return filho->content ? Aparado(filho->content, std::strlen(reinterpret_cast<const char*>(filho->content)))
                              : QString();
    xmlChar* texto = xmlNodeGetContent(no);
    if (!texto)
        return QString();
    const QString resultado = Aparado(texto, std::strlen(reinterpret_cast<const char*>(texto)));
    xmlFree(texto);
    return resultado;
}

} // namespace

std::shared_ptr<_xmlDoc> LerArvoreXml(QByteArrayView AXml)
{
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

QString TextoAparado(const _xmlNode* ANode)
{
    return ANode ? ConteudoAparado(ANode) : QString();
}

namespace {

const xmlAttr* Atributo(const _xmlNode* no, QLatin1StringView nome)
{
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
    if (!texto)
        return QString();
    const QString resultado = Aparado(texto, std::strlen(reinterpret_cast<const char*>(texto)));
    xmlFree(texto);
    return resultado;
}

bool TemAtributo(const _xmlNode* ANode, QLatin1StringView ANome)
{
    return Atributo(ANode, ANome) != nullptr;
}

bool TemAtributos(const _xmlNode* ANode)
{
    return ANode && ANode->type == XML_ELEMENT_NODE && ANode->properties;
}

} // namespace tolv::xml
