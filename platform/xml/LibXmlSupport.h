#pragma once
// libxml2 helpers of the node layer (not part of its interface; included by its sources only).
#include "platform/xml/ArvoreXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QString>
#include <memory>

namespace tolv::xml::detail {

// Starts libxml2 once per process.
void IniciarLibXml();

inline const xmlChar* X(const QByteArray& text) { return reinterpret_cast<const xmlChar*>(text.constData()); }
inline QString Q(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

// A document handle shared by the document wrapper and its node wrappers; freed with the last one.
std::shared_ptr<xmlDoc> Compartilhar(xmlDoc* ADoc);
// A new empty document whose element and attribute names are kept in its dictionary.
std::shared_ptr<xmlDoc> NovoDocumento();

// Limits of a document from outside, checked in one linear pass before the parser sees it: the
// parser's duplicate-attribute check grows with the square of a tag's attributes, so a crafted
// document could otherwise hold the program for minutes. Every real NF-e fits them with room
// (the size bound, TamanhoMaximoXml, is public: callers check a file's size before reading it).
inline constexpr int AtributosMaximosPorElemento = 64;
// Raises EFiscalXmlException ("Documento XML maior que o limite de 10 MB." or "Documento XML com
// mais de 64 atributos em um elemento.") when AXml passes a limit.
void VerificarLimitesXml(const QByteArray& AXml);

// The text without the characters XML 1.0 does not allow (controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF and unpaired surrogates). Every text and attribute value goes
// through it on its way into a document, so a written document is always well formed.
QString TextoXmlPermitido(const QString& ATexto);

// Parses a document from memory for text from outside (within VerificarLimitesXml's limits): no network, no DTD loading, no entity
// expansion; a DOCTYPE stops the parse and is refused. AEncoding null: the document's own
// declaration (or a byte-order mark) decides. Raises EFiscalXmlException with the library's
// message on a malformed text. ANomesNoDicionario: element and attribute names are kept once in
// the document's dictionary instead of once per node (fewer allocations to build and free), for
// a tree whose nodes never move to another document.
std::shared_ptr<xmlDoc> LerXmlSeguro(const QByteArray& AXml, const char* AEncoding, bool ANomesNoDicionario = false);

// The message of the library's last error in this thread, or AValorPadrao.
QString UltimoErro(const QString& AValorPadrao);

// Walks the element subtree of ARoot (ARoot included) and its attributes, turning references to
// the namespace AOld into ANew (null: no namespace).
void TrocarNamespace(xmlNode* ARoot, xmlNs* AOld, xmlNs* ANew);

// Before an unattached subtree moves into another document: every namespace reference of the
// subtree that is not declared inside it (the XML namespace, held by the old document) is made to
// point at a declaration that lives with the subtree or with the new document, and every name or
// text held by the old document's dictionary is taken over by the new document's (or copied).
void PrepararMudancaDeDocumento(xmlNode* ARaiz, xmlDoc* ADestino);

} // namespace tolv::xml::detail
