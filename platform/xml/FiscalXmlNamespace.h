#pragma once
// One namespace declaration (xmlns attribute) of an element, and the element's list of them.
#include "platform/xml/FiscalXmlList.h"

#include <QString>

struct _xmlNs;

namespace tolv::xml {

class TFiscalXmlNode;

class TFiscalXmlNamespace
{
public:
    TFiscalXmlNamespace(TFiscalXmlNode* ANode, _xmlNs* ANamespace);
    ~TFiscalXmlNamespace(); // unlinks the declaration from its element and frees it
    TFiscalXmlNamespace(const TFiscalXmlNamespace&) = delete;
    TFiscalXmlNamespace& operator=(const TFiscalXmlNamespace&) = delete;

    TFiscalXmlNode* Node() const { return FNode; }
    QString Prefixo() const;
    void SetPrefixo(const QString& APrefixo);
    QString Content() const; // the namespace URI
    void SetContent(const QString& AContent);

private:
    friend class TFiscalXmlNode;
    template <class> friend class TFiscalXmlList;
    _xmlNs* RawHandle() const { return FNamespace; }
    void Release() { FNamespace = nullptr; }
    void Replace(const QString& AHref, const QString& APrefixo);

    TFiscalXmlNode* FNode;
    _xmlNs* FNamespace;
};

class TFiscalXMLNamespaceList : public TFiscalXmlList<TFiscalXmlNamespace>
{
public:
    using TFiscalXmlList<TFiscalXmlNamespace>::TFiscalXmlList;

    // Declares the namespace on the parent element and puts the element itself in it.
    TFiscalXmlNamespace* Add(const QString& ANamespace, const QString& APrefix = QString());
};

using TFiscalXMLNamespaceListEnumerator = TFiscalXmlListEnumerator<TFiscalXmlNamespace>;

} // namespace tolv::xml
