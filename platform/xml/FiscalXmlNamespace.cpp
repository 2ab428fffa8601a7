/*
 * Ties a wrapper to an xmlns declaration in an element's nsDef list, so that the wrapper and the
 * declaration end together. Changing the prefix or the URI goes through Replace, which swaps in a
 * new declaration instead of editing the old one, so a raw xmlNs pointer kept elsewhere goes
 * stale. A wrapper whose pointer was released, as when its node frees the whole subtree, does
 * nothing when destroyed.
 */
#include "platform/xml/FiscalXmlNamespace.h"

#include "platform/xml/FiscalXmlException.h"
#include "platform/xml/FiscalXmlNode.h"
#include "platform/xml/LibXmlSupport.h"

namespace tolv::xml {

using namespace detail;

namespace {

// Null and empty both mean "no prefix" here; the explicit test is needed because xmlStrEqual tells
// a null string from an empty one.
bool MesmoPrefixo(const xmlChar* a, const QByteArray& b)
{
    if (!a || !*a)
        return b.isEmpty();
    return !b.isEmpty() && xmlStrEqual(a, X(b));
}

} // namespace

TFiscalXmlNamespace::TFiscalXmlNamespace(TFiscalXmlNode* ANode, _xmlNs* ANamespace)
    : FNode(ANode), FNamespace(ANamespace)
{
}

TFiscalXmlNamespace::~TFiscalXmlNamespace()
{
    if (!FNamespace)
        return;
    xmlNode* element = FNode ? FNode->RawHandle() : nullptr;
    if (element) {
        // The walk holds a pointer to the link itself, so removing the head of nsDef and removing
        // a later entry are the same assignment.
        for (xmlNs** link = &element->nsDef; *link; link = &(*link)->next) {
            if (*link == FNamespace) {
                *link = FNamespace->next;
                break;
            }
        }
        // Whatever was in this namespace leaves it rather than keep a freed declaration.
        TrocarNamespace(element, FNamespace, nullptr);
    }
    // Cut off from its successors, which stay in the element's list.
    FNamespace->next = nullptr;
    xmlFreeNs(FNamespace);
}

QString TFiscalXmlNamespace::Prefixo() const
{
    return FNamespace ? Q(FNamespace->prefix) : QString();
}

QString TFiscalXmlNamespace::Content() const
{
    return FNamespace ? Q(FNamespace->href) : QString();
}

void TFiscalXmlNamespace::SetPrefixo(const QString& APrefixo)
{
    Replace(Content(), APrefixo);
}

void TFiscalXmlNamespace::SetContent(const QString& AContent)
{
    Replace(AContent, Prefixo());
}

// A new declaration takes the old one's place in the element's list; whatever referred to the old
// one refers to the new one, and the old one is freed.
void TFiscalXmlNamespace::Replace(const QString& AHref, const QString& APrefixo)
{
    xmlNode* element = FNode ? FNode->RawHandle() : nullptr;
    if (!FNamespace || !element)
        return;
    if (AHref.trimmed().isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NamespaceVazio));
    const QByteArray prefixo = APrefixo.trimmed().toUtf8();
    // xmlNewNs is called below without an element, so the library cannot check for a duplicate
    // prefix; this loop does, skipping the declaration being replaced. The checks come before the
    // list is changed, so a throw leaves the old declaration in place.
    for (xmlNs* ns = element->nsDef; ns; ns = ns->next)
        if (ns != FNamespace && MesmoPrefixo(ns->prefix, prefixo))
            throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroNamespace));
    xmlNs** link = &element->nsDef;
    while (*link && *link != FNamespace)
        link = &(*link)->next;
    if (!*link)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroNamespace));
    xmlNs* novo = xmlNewNs(nullptr, X(AHref.toUtf8()), prefixo.isEmpty() ? nullptr : X(prefixo));
    if (!novo)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroNamespace));
    novo->next = FNamespace->next;
    *link = novo;
    TrocarNamespace(element, FNamespace, novo);
    FNamespace->next = nullptr;
    xmlFreeNs(FNamespace);
    FNamespace = novo;
}

TFiscalXmlNamespace* TFiscalXMLNamespaceList::Add(const QString& ANamespace, const QString& APrefix)
{
    if (ANamespace.trimmed().isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NamespaceVazio));
    xmlNode* element = FParent ? FParent->RawHandle() : nullptr;
    if (!element || element->type != XML_ELEMENT_NODE)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroNamespace));
    const QByteArray prefixo = APrefix.trimmed().toUtf8();
    // Given an element, xmlNewNs links the declaration itself and returns null when the prefix is
    // already declared there.
    xmlNs* ns = xmlNewNs(element, X(ANamespace.toUtf8()), prefixo.isEmpty() ? nullptr : X(prefixo));
    if (!ns)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroNamespace));
    xmlSetNs(element, ns);
    return Append(std::make_unique<TFiscalXmlNamespace>(FParent, ns));
}

} // namespace tolv::xml
