// The one-pass writer against libxml2's own: the same bytes for every document it accepts, and
// every other document left to libxml2.
#include "platform/xml/EscritaXml.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <memory>

using tolv::xml::detail::EscreverXmlSimples;

namespace {

using Documento = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Compares EscreverXmlSimples with libxml2's own serialiser on the same parsed tree, over the
// fixture files and over small texts written for one rule each. Ler parses, PelaBiblioteca gives
// the reference bytes, and MesmosBytes runs both writers and reports whether the simple one took
// the document. A refusal is a valid outcome there, so the tests that need an acceptance or a
// refusal check the returned value themselves.
Documento Ler(const QByteArray& xml)
{
    // Neither XML_PARSE_NOCDATA nor XML_PARSE_NOENT is set, so CDATA sections and entity
    // references stay in the tree as nodes of their own, which the refusal cases below depend on.
    return Documento(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                     xmlFreeDoc);
}

// What libxml2 writes with the encoding "UTF-8".
QByteArray PelaBiblioteca(xmlDoc* doc, int opcoes)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buffer, "UTF-8", opcoes);
    xmlSaveDoc(ctxt, doc);
    // Closing the context flushes what it still holds into the buffer, so the content is read only
    // after this. The QByteArray then copies the bytes before the buffer is freed.
    xmlSaveClose(ctxt);
    const QByteArray bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes;
}

// XML_SAVE_NO_DECL is in all three sets because the writer refuses options without it, as the last
// test shows with 0.
const int kOpcoes[] = {XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY, XML_SAVE_NO_DECL,
                       XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML | XML_SAVE_NO_XHTML};

// True when the one-pass writer took the document; then its bytes must be libxml2's.
bool MesmosBytes(xmlDoc* doc, int opcoes, const QString& nome)
{
    // The text already there checks two rules at once: an accepted document is appended after it,
    // and a refused one leaves the destination as it was.
    QByteArray nosso = "antes";
    if (!EscreverXmlSimples(doc, opcoes, nosso)) {
        EXPECT_EQ(nosso, QByteArray("antes")) << nome.toStdString();
        return false;
    }
    EXPECT_EQ(nosso, "antes" + PelaBiblioteca(doc, opcoes)) << nome.toStdString() << " opções " << opcoes;
    // Written straight into a text: the same characters.
    QString texto = QStringLiteral("antes");
    EXPECT_TRUE(EscreverXmlSimples(doc, opcoes, texto));
    EXPECT_EQ(texto, QString::fromUtf8(nosso)) << nome.toStdString() << " opções " << opcoes;
    return true;
}

TEST(EscritaXml, WritesEveryFixtureAsTheLibraryDoes)
{
    int aceitos = 0;
    int total = 0;
    for (const QString& pasta : {QStringLiteral(TOLV_FIXTURES_DIR), QStringLiteral(TOLV_FIXTURES_DIR "/../fiscal")}) {
        QDirIterator it(pasta, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            QFile arquivo(caminho);
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
            Documento doc = Ler(arquivo.readAll());
            if (!doc)
                continue; // a corpus entry that is not well formed
            for (const int opcoes : kOpcoes) {
                ++total;
                aceitos += MesmosBytes(doc.get(), opcoes, caminho) ? 1 : 0;
            }
        }
    }
    // total counts pairs of document and options, three for each file that parses, so 15 takes
    // five well-formed fixtures. Without this an empty folder would pass unnoticed.
    EXPECT_GE(total, 15);
    EXPECT_GT(aceitos, total / 2); // most fixtures are plain fiscal documents
}

TEST(EscritaXml, EscapesTextsAndAttributesAsTheLibraryDoes)
{
    // The carriage returns come in as character references, since the parser would turn a raw one
    // into a line feed; the writer has to escape them again.
    const QByteArray xml =
        "<a:raiz xmlns:a=\"urn:a\" xmlns=\"urn:padrao\" a:id=\"1\" xml:lang=\"pt\">"
        "<texto>Ação &amp; &lt;coisa&gt; \"aspas\" 'apóstrofo' &#13;\n\tfim</texto>"
        "<vazio/><vazio x=\"\"></vazio>"
        "<atr v=\"&lt;&gt;&amp;&quot;'&#10;&#13;&#9; São Paulo ]]&gt;\"/>"
        "<b:outro xmlns:b=\"urn:b\" b:x=\"y\"><b:filho>1</b:filho><filho xmlns=\"\">2</filho></b:outro>"
        "<misto>a<i>b</i>c<j/>d</misto>"
        "<preço moeda=\"R$ €\">1,5 €</preço>"
        "</a:raiz>";
    Documento doc = Ler(xml);
    ASSERT_TRUE(doc);
    for (const int opcoes : kOpcoes)
        EXPECT_TRUE(MesmosBytes(doc.get(), opcoes, QStringLiteral("escapes")));
}

TEST(EscritaXml, LeavesOtherDocumentsAndOptionsToTheLibrary)
{
    // Each text holds one construct that the writer leaves alone. The last is plain markup except
    // for the double quotes inside its namespace URI.
    const QByteArray casos[] = {
        "<a><![CDATA[x]]></a>",
        "<a><!-- nota --></a>",
        "<a><?pi x?></a>",
        "<!DOCTYPE a [<!ENTITY e \"v\">]><a>&e;</a>",
        "<!-- antes --><a/>",
        "<a xmlns:q='urn:\"aspas\"'/>",
    };
    for (const QByteArray& xml : casos) {
        Documento doc = Ler(xml);
        ASSERT_TRUE(doc) << xml.constData();
        QByteArray destino;
        EXPECT_FALSE(EscreverXmlSimples(doc.get(), XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY, destino)) << xml.constData();
        EXPECT_TRUE(destino.isEmpty());
        QString texto = QStringLiteral("antes");
        EXPECT_FALSE(EscreverXmlSimples(doc.get(), XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY, texto)) << xml.constData();
        EXPECT_EQ(texto, QStringLiteral("antes"));
    }
    // One document, taken or refused by its options alone. destino is shared by the calls, so the
    // final comparison would also show anything that a refused call had left in it.
    Documento simples = Ler("<a><b>1</b></a>");
    QByteArray destino;
    for (const int opcoes : {0, XML_SAVE_FORMAT | XML_SAVE_NO_DECL, XML_SAVE_NO_DECL | XML_SAVE_WSNONSIG})
        EXPECT_FALSE(EscreverXmlSimples(simples.get(), opcoes, destino)) << opcoes;
    EXPECT_TRUE(EscreverXmlSimples(simples.get(), XML_SAVE_NO_DECL, destino));
    EXPECT_EQ(destino, QByteArray("<a><b>1</b></a>\n"));
}

} // namespace
