/*
 * Wraps one libxml2 attribute so that the wrapper's life is the attribute's life: destroying it
 * takes the attribute out of the element. A wrapper whose handle is null, after Release or a
 * failed rename, reads as empty and ignores changes. Changes go through xmlSetNsProp with the
 * attribute's own namespace, and the handle it returns replaces the old one.
 */
#include "platform/xml/FiscalXmlAttribute.h"

#include "platform/xml/FiscalXmlException.h"
#include "platform/xml/FiscalXmlNode.h"
#include "platform/xml/LibXmlSupport.h"

namespace tolv::xml {

using namespace detail;

TFiscalXmlAttribute::TFiscalXmlAttribute(TFiscalXmlNode* ANode, _xmlAttr* AAttribute)
    : FNode(ANode), FAttribute(AAttribute)
{
}

// When the tree is freed elsewhere, Release must come first, or this would touch freed memory.
TFiscalXmlAttribute::~TFiscalXmlAttribute()
{
    if (FAttribute)
        xmlRemoveProp(FAttribute);
}

QString TFiscalXmlAttribute::Name() const
{
    return FAttribute ? Q(FAttribute->name) : QString();
}

// An empty name is refused even on a released wrapper, and an unchanged name leaves the attribute
// alone.
void TFiscalXmlAttribute::SetName(const QString& AName)
{
    if (AName.trimmed().isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NomeAtributoVazio));
    if (!FAttribute || AName == Name())
        return;
    // Element, namespace and content are taken now because xmlRemoveProp frees the attribute they
    // are read from.
    xmlNode* element = FAttribute->parent;
    xmlNs* ns = FAttribute->ns;
    const QByteArray conteudo = Content().toUtf8();
    const QByteArray nome = AName.toUtf8();
    // Another attribute of the new name is replaced, as setting an attribute does; its wrapper
    // goes with it so that no two wrappers ever hold one attribute.
    if (FNode) {
        for (TFiscalXmlAttribute* other : FNode->Attributes()) {
            if (other != this && other->FAttribute && other->FAttribute->ns == ns && other->Name() == AName) {
                // The loop must end right after this, as the list it walks has changed.
                FNode->Attributes().Remove(other);
                break;
            }
        }
    }
    xmlRemoveProp(FAttribute);
    FAttribute = xmlSetNsProp(element, ns, X(nome), X(conteudo));
    if (!FAttribute)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroAtributo));
}

QString TFiscalXmlAttribute::Content() const
{
    if (!FAttribute)
        return QString();
    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNode*>(FAttribute));
    const QString result = Q(text);
    xmlFree(text);
    return result;
}

void TFiscalXmlAttribute::SetContent(const QString& AContent)
{
    if (!FAttribute)
        return;
    // Replaces the value in place (the text is stored as it is, not read for entities).
    xmlAttr* attr = xmlSetNsProp(FAttribute->parent, FAttribute->ns, FAttribute->name,
                                 X(detail::TextoXmlPermitido(AContent).toUtf8()));
    if (!attr)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroAtributo));
    FAttribute = attr;
}

// The comparison is case-sensitive and ignores the namespace. The list keeps ownership of the
// wrapper returned.
TFiscalXmlAttribute* TFiscalXMLAttributeList::Items(const QString& AName) const
{
    for (const auto& item : FItems)
        if (item->Name() == AName)
            return item.get();
    return nullptr;
}

} // namespace tolv::xml
