#pragma once
// The document as INI or JSON text: what the writer gives (the NFe element, or the nfeProc that
// holds it with its protocol), element by element.
//
// INI: one section per element that has attributes or child elements, named by its path from
// the root with "/" between the names ("[NFe/infNFe/det#2/prod]"); "#n" numbers an element that
// occurs more than once under its parent, from 1. In a section, "@name=value" is an attribute,
// "name=value" a child holding only text ("NVE#1", "NVE#2" when repeated), "_texto=" the text of
// an element that also has attributes. Line breaks are written "\n" and a backslash "\\".
//
// JSON: {"NFe": {...}} or {"nfeProc": {...}}: an element with attributes or children is an object ("@name" attributes,
// "_texto" its text, each child by its name, an array for a repeated one); an element holding only
// text is a string. Numbers and booleans read as their text.
//
// Reading builds the XML the document reader takes; the order of different elements under one
// parent does not count, the order of a repeated one does.
#include <QString>

namespace tolv::fiscal {

// What the INI reader puts in when the text leaves it out: infNFe's version, ide's tpAmb and
// tpEmis codes.
struct TPadroesNFeIni
{
    QString Versao;
    QString tpAmb;
    QString tpEmis;
};

// The texts raise EFiscalNFeException when they hold no NFe ("Nenhuma NFe encontrada no INI",
// "... no JSON"), when the JSON does not parse ("JSON inválido: " + the parser's message) or when
// the XML does not ("XML inválido: " + message; a DOCTYPE is refused).
QString NFeXmlParaIni(const QString& AXml);
QString NFeIniParaXml(const QString& AIni, const TPadroesNFeIni& Padroes);
QString NFeXmlParaJson(const QString& AXml);
QString NFeJsonParaXml(const QString& AJson);

} // namespace tolv::fiscal
