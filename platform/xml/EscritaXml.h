#pragma once
// The document written out by hand in one pass, the same bytes libxml2's own writer gives with the
// encoding "UTF-8", for the trees the fiscal writers build: elements, text, attributes and
// namespace declarations, with no XML declaration and no indentation.
#include <QByteArray>
#include <QString>

struct _xmlDoc;

namespace tolv::xml::detail {

// Appends the document (libxml2's save options in AOpcoes) to ADestino and returns true; returns
// false, with ADestino as it was, when the options or a node of the tree are of a kind left to
// libxml2 (a declaration, indentation, CDATA, comments, entity references, a DTD, ...).
bool EscreverXmlSimples(const _xmlDoc* ADoc, int AOpcoes, QByteArray& ADestino);
// The same text decoded into ADestino.
bool EscreverXmlSimples(const _xmlDoc* ADoc, int AOpcoes, QString& ADestino);

} // namespace tolv::xml::detail
