#pragma once
// The parsed tree for readers that walk libxml2's nodes themselves (no wrapper per node), with the
// same safe parse as TFiscalXmlDocument and the same text readings as TFiscalXmlNode.
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace tolv::xml {

// The largest text from outside the parser takes (10 MB).
inline constexpr qsizetype TamanhoMaximoXml = 10 * 1024 * 1024;

// Parses UTF-8 text as TFiscalXmlDocument::LoadFromXml does (no network, no DTD, no entity
// expansion, DOCTYPE refused, a root element required); a failure raises EFiscalXmlException with
// the library's message. The tree is freed with the last reference. Its names live in the
// document's dictionary: a node of it moves to another document only as a copy (xmlDocCopyNode).
std::shared_ptr<_xmlDoc> LerArvoreXml(QByteArrayView AXml);
_xmlNode* RaizDaArvore(const std::shared_ptr<_xmlDoc>& ADoc);

// The node's local name: its name after the first ':' when it has one.
QLatin1StringView NomeLocal(const _xmlNode* ANode);
// The text of the node and its descendants (TFiscalXmlNode::Content), trimmed of the characters
// with codes up to 32 at both ends; empty for a null node.
QString TextoAparado(const _xmlNode* ANode);
// The same text of a leaf element (no child, or one text or CDATA child) where libxml2 keeps it, as
// UTF-8; empty for a null node. False for any other node, whose text only TextoAparado gives.
bool TextoDaFolha(const _xmlNode* ANode, QByteArrayView& ATexto);
// The trimmed value of the first attribute of that name; empty when there is none.
QString AtributoAparado(const _xmlNode* ANode, QLatin1StringView ANome);
bool TemAtributo(const _xmlNode* ANode, QLatin1StringView ANome);
bool TemAtributos(const _xmlNode* ANode);

} // namespace tolv::xml
