#pragma once
// One attribute of an element, and the element's list of them.
#include "platform/xml/FiscalXmlList.h"

#include <QString>

struct _xmlAttr;

namespace tolv::xml {

class TFiscalXmlNode;

class TFiscalXmlAttribute
{
public:
    TFiscalXmlAttribute(TFiscalXmlNode* ANode, _xmlAttr* AAttribute);
    ~TFiscalXmlAttribute(); // removes the attribute from its element
    TFiscalXmlAttribute(const TFiscalXmlAttribute&) = delete;
    TFiscalXmlAttribute& operator=(const TFiscalXmlAttribute&) = delete;

    TFiscalXmlNode* Node() const { return FNode; }
    QString Name() const;
    // Removes the attribute and sets it again under the new name with its old content.
    void SetName(const QString& AName);
    QString Content() const;
    void SetContent(const QString& AContent);

private:
    friend class TFiscalXmlNode;
    template <class> friend class TFiscalXmlList;
    _xmlAttr* RawHandle() const { return FAttribute; }
    void Release() { FAttribute = nullptr; } // the element's tree is freed by someone else

    TFiscalXmlNode* FNode;
    _xmlAttr* FAttribute;
};

class TFiscalXMLAttributeList : public TFiscalXmlList<TFiscalXmlAttribute>
{
public:
    using TFiscalXmlList<TFiscalXmlAttribute>::TFiscalXmlList;
    using TFiscalXmlList<TFiscalXmlAttribute>::Items;
    using TFiscalXmlList<TFiscalXmlAttribute>::operator[];

    // The first attribute of that name, or null.
    TFiscalXmlAttribute* Items(const QString& AName) const;
    TFiscalXmlAttribute* operator[](const QString& AName) const { return Items(AName); }
};

using TFiscalXMLAttributeListEnumerator = TFiscalXmlListEnumerator<TFiscalXmlAttribute>;

} // namespace tolv::xml
