#pragma once
// A node of an XML document held by libxml2 (element, text, CDATA, comment, ...), with its
// children, attributes and namespace declarations.
//
// Ownership: every wrapper owns its libxml2 object. A node owns its three lists, the lists own
// their wrappers. A node that is not attached anywhere (made by CreateElement, CreateCDATA or
// AddNode) is handed out as a std::unique_ptr; AppendChild and the document's SetRoot take it over.
// Freeing a node frees its whole libxml2 subtree once and unlinks it from its parent.
#include "platform/xml/FiscalXmlAttribute.h"
#include "platform/xml/FiscalXmlList.h"
#include "platform/xml/FiscalXmlNamespace.h"

#include <QDate>
#include <QAnyStringView>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tolv::xml {

class TFiscalXmlDocument;

// Ordinals 1 to 21 are libxml2's node type numbers.
enum class TFiscalXmlNodeType {
    ntUnknown,
    ntElement,
    ntAttribute,
    ntText,
    ntCData,
    ntEntityRef,
    ntEntity,
    ntProcessingInstr,
    ntComment,
    ntDocument,
    ntDocType,
    ntDocFragment,
    ntNotation,
    ntHtmlDocument,
    ntDtd,
    ntElementDeclaration,
    ntAttributeDeclaration,
    ntEntityDeclaration,
    ntNamespaceDeclaration,
    ntXIncludeStart,
    ntXIncludeEnd,
    ntDocbDocument
};

using TFiscalXmlNodeArray = std::vector<TFiscalXmlNode*>;

class TFiscalXMLNodeList : public TFiscalXmlList<TFiscalXmlNode>
{
public:
    using TFiscalXmlList<TFiscalXmlNode>::TFiscalXmlList;

    // First child whose Name equals AName exactly (case-sensitive), or null.
    TFiscalXmlNode* Find(const QString& AName) const;
    TFiscalXmlNodeArray FindAll(const QString& AName) const;
    // The same, comparing LocalName (any namespace prefix).
    TFiscalXmlNode* FindAnyNs(const QString& AName) const;
    TFiscalXmlNodeArray FindAllAnyNs(const QString& AName) const;
};

using TFiscalXMLNodeListEnumerator = TFiscalXmlListEnumerator<TFiscalXmlNode>;

class TFiscalXmlNode
{
public:
    // Wraps a node of the document and, at once, every namespace declaration, child (of any kind)
    // and attribute below it. The document reference keeps the libxml2 document alive while the
    // node lives.
    TFiscalXmlNode(std::shared_ptr<_xmlDoc> AXmlDoc, _xmlNode* AXmlNode);
    ~TFiscalXmlNode();
    TFiscalXmlNode(const TFiscalXmlNode&) = delete;
    TFiscalXmlNode& operator=(const TFiscalXmlNode&) = delete;

    // The document wrapper the node belongs to; null once that wrapper is gone.
    TFiscalXmlDocument* Document() const;

    QString Name() const;
    void SetName(const QString& AName);
    QString LocalName() const;

    TFiscalXMLNamespaceList& Namespaces() { return FNamespaces; }
    const TFiscalXMLNamespaceList& Namespaces() const { return FNamespaces; }
    TFiscalXMLNodeList& Childrens() { SincronizarFilhos(); return FChildrens; }
    const TFiscalXMLNodeList& Childrens() const { SincronizarFilhos(); return FChildrens; }
    TFiscalXMLAttributeList& Attributes() { return FAttributes; }
    const TFiscalXMLAttributeList& Attributes() const { return FAttributes; }

    // Text of the node and its descendants.
    QString Content() const;
    // Appends to the node's text. Every "<![CDATA[" ... "]]>" part of the text becomes a CDATA
    // child; the text around such parts is appended as ordinary text, in order.
    void SetContent(const QString& AContent);

    QString OuterXml() const;
    QString InnerXml() const;

    bool FloatIsIntString() const { return FFloatIsIntString; }
    void SetFloatIsIntString(bool AValue) { FFloatIsIntString = AValue; }

    TFiscalXmlNodeType NodeType() const;
    // The libxml2 node, for readers that walk the tree directly (see ArvoreXml.h).
    _xmlNode* Handle() const { return FNode; }

    // A new element of the owning document appended as the last child.
    TFiscalXmlNode* AddChild(const QString& AName, const QString& ANamespace = QString(),
                             const QString& APrefix = QString());
    // Attaches the node as the last child and takes it over; returns the attached wrapper
    // (null for a null node). The caller keeps the node when this raises.
    TFiscalXmlNode* AppendChild(std::unique_ptr<TFiscalXmlNode>&& ANode);
    // Attaches the node as the last child, as AppendChild, but keeps no wrapper of it (nor of
    // anything below it): one is made when the children are asked for. For a writer that hands a
    // finished group over and holds no pointer into it.
    void AnexarFilho(std::unique_ptr<TFiscalXmlNode>&& ANode);
    // A new element of the owning document holding AContent, appended as the last child: the same
    // element as AddChild(AName) followed by SetContent(AContent). Its wrapper is made only when the
    // children are asked for, so a writer that appends leaves pays for no wrapper per leaf. The name
    // and the content may come as texts of any kind (a UTF-8 literal or a Latin-1 buffer is taken
    // as it is).
    void AddLeaf(QAnyStringView AName, QAnyStringView AContent);
    // Parses the fragment and appends a copy of each of its top elements. A fragment that does
    // not parse raises EFiscalXmlException and appends nothing.
    void ImportXml(const QString& AXmlString);

    TFiscalXmlAttribute* SetAttribute(const QString& AName, const QString& AContent);
    // Declares the namespace on the node (printed as an xmlns attribute); the element itself
    // stays outside it.
    TFiscalXmlNamespace* SetNamespace(const QString& AHref, const QString& APrefix = QString());

    bool GetNextChild(TFiscalXmlNode*& ANode);
    bool GetNextAttribute(TFiscalXmlAttribute*& AAttribute);
    bool GetNextNamespace(TFiscalXmlNamespace*& ANamespace);

    QString AsString() const { return Content(); }
    int AsInteger() const;   // raises tolv::core::ConversionError for a non-integer text
    double AsDouble() const; // decimal comma or point; raises ConversionError otherwise
    // Content read as date and time by a pattern such as "YYYY/MM/DD" or "DD/MM/YYYY" (the
    // order of the Y, M and D letters counts); an empty text or "0" gives a null value.
    QDateTime AsDateTime(const QString& AFormat = QString()) const;
    QDate AsDate(const QString& AFormat = QString()) const;
    QTime AsTime(const QString& AFormat = QString()) const;

private:
    friend class TFiscalXmlDocument;
    friend class TFiscalXmlAttribute;
    friend class TFiscalXmlNamespace;
    friend class TFiscalXMLNamespaceList;
    template <class> friend class TFiscalXmlList;

    static std::unique_ptr<TFiscalXmlNode> NewElement(const std::shared_ptr<_xmlDoc>& ADoc, const QString& AName,
                                                      const QString& ANamespace, const QString& APrefix);
    _xmlNode* RawHandle() const { return FNode; }
    _xmlDoc* RawDoc() const { return FDoc.get(); }
    const std::shared_ptr<_xmlDoc>& SharedDoc() const { return FDoc; }
    // The libxml2 subtree is freed by someone else: forget it here and below.
    void Release();
    void SetDocRecursive(const std::shared_ptr<_xmlDoc>& ADoc);
    // Checks that the child may go here and attaches its libxml2 node as the last child (the
    // child's wrapper still holds it); the node the library kept (a text may merge into the last
    // one), or null when the library refused.
    _xmlNode* Vincular(TFiscalXmlNode& AFilho);
    bool IsAncestorOrSelfOf(const _xmlNode* ANode) const;
    void AddText(const QString& AText);
    // A new element AName holding the UTF-8 text (allowed in XML, without CDATA) as the last child.
    void AnexarFolha(QAnyStringView AName, const unsigned char* ATexto, int ATamanho);
    // Wraps the children appended by AddLeaf, keeping the list in document order.
    void SincronizarFilhos() const;

    std::shared_ptr<_xmlDoc> FDoc;
    _xmlNode* FNode;
    bool FFloatIsIntString = false;
    TFiscalXMLNamespaceList FNamespaces;
    mutable TFiscalXMLNodeList FChildrens;
    mutable bool FFilhosPendentes = false; // children appended by AddLeaf are not wrapped yet
    TFiscalXMLAttributeList FAttributes;
    TFiscalXMLNamespaceListEnumerator FNamespaceEnumerator;
    TFiscalXMLNodeListEnumerator FChildEnumerator;
    TFiscalXMLAttributeListEnumerator FAttributeEnumerator;
};

} // namespace tolv::xml
