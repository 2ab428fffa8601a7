#pragma once
// An XML document held by libxml2, with its root element.
//
// Parsing is safe for text from outside: from memory only, no network, no DTD loading, no entity
// expansion, and a document with a DOCTYPE is refused. Text goes in and out as UTF-8.
#include "platform/xml/FiscalXmlNode.h"

#include <QFlags>
#include <QString>
#include <memory>

class QIODevice;
struct _xmlDoc;

namespace tolv::xml {

// libxml2's save-option bits; the mask handed to the library is the sum of the members.
enum class TSaveOption : int {
    Format = 1,        // indent the output
    NoDeclaration = 2, // no XML declaration
    NoEmptyTags = 4,   // an empty element is written as a start and an end tag
    NoXhtml = 8,
    Xhtml = 16,
    AsXml = 32,
    AsHtml = 64,
    WsNonSignificant = 128
};
Q_DECLARE_FLAGS(TSaveOptions, TSaveOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSaveOptions)

class TFiscalXmlDocument
{
public:
    // An XML 1.0 document with SaveOptions {Format, AsXml}. With a name, its root element of that
    // name, with ANamespace declared on it (under APrefix) when given.
    explicit TFiscalXmlDocument(const QString& AName = QString(), const QString& ANamespace = QString(),
                                const QString& APrefix = QString());
    ~TFiscalXmlDocument();
    TFiscalXmlDocument(const TFiscalXmlDocument&) = delete;
    TFiscalXmlDocument& operator=(const TFiscalXmlDocument&) = delete;

    QString Name() const;

    TFiscalXmlNode* Root() const { return FRoot.get(); }
    // Frees the previous root (and its tree) and makes the node the root; null clears.
    void SetRoot(std::unique_ptr<TFiscalXmlNode>&& ARoot);
    void Clear();

    TSaveOptions SaveOptions() const { return FSaveOptions; }
    void SetSaveOptions(TSaveOptions AOptions) { FSaveOptions = AOptions; }

    // A new element of this document, not attached anywhere.
    std::unique_ptr<TFiscalXmlNode> CreateElement(const QString& AName, const QString& ANamespace = QString(),
                                                  const QString& APrefix = QString());
    std::unique_ptr<TFiscalXmlNode> CreateCDATA(const QString& AContent);

    // The document serialised (UTF-8, SaveOptions).
    QString Xml() const;
    void SaveToFile(const QString& AFilename) const;
    void SaveToStream(QIODevice& AStream) const;

    // A failed load raises EFiscalXmlException and leaves the document as it was.
    void LoadFromXml(const QString& AXmlDocument);
    void LoadFromFile(const QString& AFilename);   // the file's own encoding declaration counts
    void LoadFromStream(QIODevice& AStream);       // as LoadFromFile

private:
    QByteArray Serializar() const;
    void LoadFromBytes(const QByteArray& AXml, const char* AEncoding);
    void Adopt(std::shared_ptr<_xmlDoc> ADoc);

    std::shared_ptr<_xmlDoc> FDoc;
    std::unique_ptr<TFiscalXmlNode> FRoot;
    TSaveOptions FSaveOptions;
    mutable qsizetype FTamanhoUltimoXml = 0; // room for the next text, as the last one took
};

} // namespace tolv::xml
