// The XML node layer over libxml2: serialisation options, loading (safe and failing), content
// writes, lookups, enumerators, and ownership of nodes, attributes and namespace declarations.
// Run this binary in the TOLV_SANITIZE build as well: the ownership cases are there for ASan.
#include "platform/xml/FiscalXmlDocument.h"
#include "platform/xml/FiscalXmlException.h"

#include "support/TempHome.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>

using namespace tolv::xml;

namespace {

// Exercises TFiscalXmlDocument and the nodes, attributes, namespaces and lists reached from it,
// mostly by building or loading a small tree and comparing the text it serialises to. Pointers
// from AddChild, Items or Find are borrowed from the tree, while CreateElement gives a unique_ptr
// that the caller owns until AppendChild, AnexarFilho or SetRoot takes it. Many tests carry one
// document through a chain of steps, so an expectation often depends on the calls before it.
// Failures are checked by exception type or, through Mensagem, by message.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
const QString kNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kDsig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// Runs the action and returns the message of the tolv::core::Error it raises. An exception of
// another type passes through and fails the test. An action that raises nothing gives a marker
// text, so a missing error cannot be taken for an error with an empty message.
QString Mensagem(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const tolv::core::Error& e) {
        return e.message();
    }
    return QStringLiteral("<nada>");
}

} // namespace

TEST(FiscalXmlDocument, SerialisesWithItsSaveOptions)
{
    TFiscalXmlDocument vazio;
    EXPECT_EQ(vazio.Root(), nullptr);
    EXPECT_EQ(vazio.SaveOptions(), TSaveOption::Format | TSaveOption::AsXml);
    // A document without a root still serialises, to the declaration alone.
    EXPECT_EQ(vazio.Xml(), kDecl);

    TFiscalXmlDocument doc(QStringLiteral("NFe"), kNFe);
    doc.Root()->AddChild(QStringLiteral("infNFe"));
    // The default options write the declaration and indent children by two spaces.
    EXPECT_EQ(doc.Xml(), kDecl + QStringLiteral("<NFe xmlns=\"%1\">\n  <infNFe/>\n</NFe>\n").arg(kNFe));

    // The tree writers' options: no declaration, empty elements as start and end tag.
    doc.SetSaveOptions(TSaveOption::NoDeclaration | TSaveOption::NoEmptyTags);
    // Without Format the tree is on one line, but the line feed after the root remains: libxml2
    // ends a saved document with it.
    EXPECT_EQ(doc.Xml(), QStringLiteral("<NFe xmlns=\"%1\"><infNFe></infNFe></NFe>\n").arg(kNFe));

    TFiscalXmlDocument a(QStringLiteral("a"));
    a.SetSaveOptions(TSaveOption::NoDeclaration | TSaveOption::NoEmptyTags);
    EXPECT_EQ(a.Xml(), QStringLiteral("<a></a>\n"));
}

// The text is decoded as the library writes it, chunk by chunk: characters of two and four bytes
// falling on every boundary between chunks come out whole, the same as the bytes saved.
TEST(FiscalXmlDocument, LargeTextWithMultiByteCharactersSerialisesWhole)
{
    TFiscalXmlDocument doc(QStringLiteral("a"));
    doc.SetSaveOptions(TSaveOption::NoDeclaration);
    QString texto;
    // Three rounds add 2, 5 and 4 bytes of UTF-8, 11 in all, and 5000 rounds make 18333 bytes. As
    // 11 is odd, the characters keep shifting against a chunk size that is a power of two, so the
    // cuts fall at different places inside them.
    for (int i = 0; i < 5000; ++i)
        texto += (i % 3 == 0) ? QStringLiteral("ç") : (i % 3 == 1) ? QStringLiteral("x\U0001F600") : QStringLiteral("ãé");
    doc.Root()->SetContent(texto);
    const QString esperado = QStringLiteral("<a>") + texto + QStringLiteral("</a>\n");
    EXPECT_EQ(doc.Xml(), esperado);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    doc.SaveToStream(bytes);
    EXPECT_EQ(bytes.data(), esperado.toUtf8());
}

TEST(FiscalXmlDocument, ContentAppendsAndKeepsTextAroundCData)
{
    TFiscalXmlDocument doc(QStringLiteral("a"));
    doc.SetSaveOptions(TSaveOption::NoDeclaration);
    TFiscalXmlNode* a = doc.Root();

    // A second SetContent on an element adds to the first and does not replace it. Markup
    // characters are given raw and read back raw; the escapes exist only in the serialised form.
    a->SetContent(QStringLiteral("A & B"));
    a->SetContent(QStringLiteral(" <C>"));
    EXPECT_EQ(a->Content(), QStringLiteral("A & B <C>"));
    EXPECT_EQ(a->OuterXml(), QStringLiteral("<a>A &amp; B &lt;C&gt;</a>"));

    struct Caso { QString escrito, xml, conteudo; };
    // A CDATA marker in the written text becomes a section of its own, with the text around it
    // kept as plain text. Content joins the pieces without the markers, so the sections 1 and 2
    // with a dash between them read as 1-2. A section that is never closed runs to the end of the
    // text and is closed when written.
    const Caso casos[] = {
        {QStringLiteral("<![CDATA[x]]>"), QStringLiteral("<b><![CDATA[x]]></b>"), QStringLiteral("x")},
        {QStringLiteral("antes<![CDATA[<qr>&]]>depois"), QStringLiteral("<b>antes<![CDATA[<qr>&]]>depois</b>"),
         QStringLiteral("antes<qr>&depois")},
        {QStringLiteral("<![CDATA[1]]>-<![CDATA[2]]>"), QStringLiteral("<b><![CDATA[1]]>-<![CDATA[2]]></b>"),
         QStringLiteral("1-2")},
        {QStringLiteral("x<![CDATA[sem fim"), QStringLiteral("<b>x<![CDATA[sem fim]]></b>"), QStringLiteral("xsem fim")},
    };
    for (const Caso& caso : casos) {
        // Each case gets a new element, because SetContent would append to the text of the case
        // before.
        TFiscalXmlNode* b = a->AddChild(QStringLiteral("b"));
        b->SetContent(caso.escrito);
        EXPECT_EQ(b->OuterXml(), caso.xml) << caso.escrito.toStdString();
        EXPECT_EQ(b->Content(), caso.conteudo) << caso.escrito.toStdString();
    }
    // Index 0 is the b of the first case, whose only child is the CDATA section.
    TFiscalXmlNode* cdata = a->Childrens().FindAll(QStringLiteral("b"))[0]->Childrens().Items(0);
    EXPECT_EQ(cdata->NodeType(), TFiscalXmlNodeType::ntCData);
}

TEST(FiscalXmlDocument, LoadsUtf8AndDeclaredEncodings)
{
    tolv::test::TempHome home;
    TFiscalXmlDocument doc;
    // The string is already decoded. If the declared ISO-8859-1 were applied to its UTF-8 form, ç
    // would come out as two characters.
    doc.LoadFromXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Ação</a>"));
    EXPECT_EQ(doc.Root()->Content(), QStringLiteral("Ação")); // a text is UTF-8 whatever it declares

    QFile latin(home.file(QStringLiteral("latin.xml")));
    ASSERT_TRUE(latin.open(QIODevice::WriteOnly));
    // In a file the declaration does count: E7 and E3 are ç and ã in ISO-8859-1, and this sequence
    // is malformed as UTF-8.
    latin.write(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>A\xE7\xE3o</a>"));
    latin.close();
    doc.LoadFromFile(latin.fileName());
    EXPECT_EQ(doc.Root()->Content(), QStringLiteral("Ação"));

    QByteArray comBom = QByteArray("\xEF\xBB\xBF") + QStringLiteral("<a>Çé</a>").toUtf8();
    // QBuffer works on comBom itself and not on a copy, so the array has to outlive the stream.
    // The three bytes at its start are the UTF-8 byte order mark, which must not end up as text
    // before the root.
    QBuffer stream(&comBom);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    doc.LoadFromStream(stream);
    EXPECT_EQ(doc.Root()->Content(), QStringLiteral("Çé"));

    doc.SaveToFile(home.file(QStringLiteral("saida.xml")));
    TFiscalXmlDocument relido;
    relido.LoadFromFile(home.file(QStringLiteral("saida.xml")));
    EXPECT_EQ(relido.Root()->Content(), QStringLiteral("Çé"));

    // A file that is not there raises FileError, while malformed content raises
    // EFiscalXmlException, as the next test shows. Callers can tell the two apart by type.
    EXPECT_THROW(doc.LoadFromFile(home.file(QStringLiteral("nao-existe.xml"))), tolv::core::FileError);
}

TEST(FiscalXmlDocument, FailedLoadKeepsTheOldTree)
{
    TFiscalXmlDocument doc;
    doc.LoadFromXml(QStringLiteral("<nfeProc><NFe>1</NFe></nfeProc>"));
    // Kept to compare identity as well as text: after a failed load the root must be the same
    // object, so that pointers held by callers stay valid.
    TFiscalXmlNode* raiz = doc.Root();
    const QString antes = doc.Xml();

    // Four ways of not being a document: a tag closed out of order, an empty text, text without an
    // element, and two roots.
    for (const QString& ruim : {QStringLiteral("<a><b></a>"), QStringLiteral(""), QStringLiteral("texto"),
                                QStringLiteral("<a/><b/>")}) {
        EXPECT_THROW(doc.LoadFromXml(ruim), EFiscalXmlException) << ruim.toStdString();
        EXPECT_EQ(doc.Root(), raiz);
        EXPECT_EQ(doc.Xml(), antes);
    }
    // The wording is left open here; the test asks only that the exception carries some text.
    EXPECT_FALSE(Mensagem([&] { doc.LoadFromXml(QStringLiteral("<a><b></a>")); }).isEmpty());
}

TEST(FiscalXmlDocument, RefusesDoctypeAndReadsNothing)
{
    tolv::test::TempHome home;
    QFile segredo(home.file(QStringLiteral("segredo.txt")));
    ASSERT_TRUE(segredo.open(QIODevice::WriteOnly));
    segredo.write("SEGREDO");
    // Closed before the loads so that the word is really on disk. If an entity were read from the
    // file, SEGREDO would show up in the serialised document.
    segredo.close();
    const QString url = QStringLiteral("file://") + segredo.fileName();

    // The cases run from external entities to a DOCTYPE that declares nothing. The last one is
    // refused too, so the rule is about the DOCTYPE itself and not about what it contains.
    const QString ataques[] = {
        QStringLiteral("<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>"),
        QStringLiteral("<!DOCTYPE a [<!ENTITY x SYSTEM \"%1\">]><a>&x;</a>").arg(url),
        QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a/>").arg(url),
        QStringLiteral("<!DOCTYPE a [<!ENTITY l0 \"ha\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;\">]><a>&l1;</a>"),
        QStringLiteral("<!DOCTYPE a><a/>"),
    };
    for (const QString& ataque : ataques) {
        // The starting root named antigo shows whether the refused load left the previous tree in
        // place.
        TFiscalXmlDocument doc(QStringLiteral("antigo"));
        const QString mensagem = Mensagem([&] { doc.LoadFromXml(ataque); });
        EXPECT_TRUE(mensagem.contains(QStringLiteral("DOCTYPE"))) << mensagem.toStdString();
        EXPECT_EQ(doc.Root()->Name(), QStringLiteral("antigo"));
        EXPECT_FALSE(doc.Xml().contains(QStringLiteral("SEGREDO")));

        TFiscalXmlNode* raiz = doc.Root();
        // ImportXml parses text as well and must apply the same rule. A refused fragment adds no
        // child to the node.
        EXPECT_THROW(raiz->ImportXml(ataque), EFiscalXmlException);
        EXPECT_EQ(raiz->Childrens().Count(), 0);
    }
}

TEST(FiscalXmlDocument, FindsByNameOrLocalName)
{
    TFiscalXmlDocument doc;
    doc.LoadFromXml(QStringLiteral("<r xmlns:ds=\"%1\"><ds:Signature>1</ds:Signature><x>2</x><x>3</x></r>").arg(kDsig));
    const TFiscalXMLNodeList& filhos = doc.Root()->Childrens();
    ASSERT_NE(filhos.Find(QStringLiteral("Signature")), nullptr); // a parsed element keeps its local name
    EXPECT_EQ(filhos.FindAll(QStringLiteral("x")).size(), 2u);
    // Find is case-sensitive. A name that is not there gives null, or an empty list from the
    // FindAll forms, and not an exception, so callers have to check.
    EXPECT_EQ(filhos.Find(QStringLiteral("X")), nullptr);
    EXPECT_EQ(filhos.Find(QStringLiteral("nada")), nullptr);
    EXPECT_TRUE(filhos.FindAllAnyNs(QStringLiteral("nada")).empty());

    // AddChild keeps the given string as the whole name, prefix included, while a parsed element
    // has its prefix held apart. Find compares with that name and so misses KeyInfo here;
    // FindAnyNs compares with the local name and finds it.
    TFiscalXmlNode* escrito = doc.Root()->AddChild(QStringLiteral("ds:KeyInfo"));
    EXPECT_EQ(escrito->Name(), QStringLiteral("ds:KeyInfo"));
    EXPECT_EQ(escrito->LocalName(), QStringLiteral("KeyInfo"));
    EXPECT_EQ(filhos.Find(QStringLiteral("KeyInfo")), nullptr);
    EXPECT_EQ(filhos.FindAnyNs(QStringLiteral("KeyInfo")), escrito);
    EXPECT_EQ(filhos.FindAllAnyNs(QStringLiteral("KeyInfo")).size(), 1u);
}

TEST(FiscalXmlDocument, EnumeratorsWrapAroundAndNodeTypesFollowLibxml2)
{
    TFiscalXmlDocument doc;
    // One child of each kind, in the order that tipos must list them below.
    doc.LoadFromXml(QStringLiteral("<r a=\"1\" b=\"2\">t<e/><!--c--><![CDATA[d]]><?pi x?></r>"));
    TFiscalXmlNode* raiz = doc.Root();
    EXPECT_EQ(raiz->NodeType(), TFiscalXmlNodeType::ntElement);

    std::vector<TFiscalXmlNodeType> tipos;
    TFiscalXmlNode* filho = nullptr;
    // GetNextChild uses the caller's pointer as its position: null asks for the first child and a
    // child asks for the one after it. Past the last child it returns false and sets the pointer
    // back to null, which is why the next call starts over.
    while (raiz->GetNextChild(filho))
        tipos.push_back(filho->NodeType());
    EXPECT_EQ(filho, nullptr);
    EXPECT_EQ(tipos, (std::vector<TFiscalXmlNodeType>{TFiscalXmlNodeType::ntText, TFiscalXmlNodeType::ntElement,
                                                       TFiscalXmlNodeType::ntComment, TFiscalXmlNodeType::ntCData,
                                                       TFiscalXmlNodeType::ntProcessingInstr}));
    ASSERT_TRUE(raiz->GetNextChild(filho)); // starts again from the first child
    EXPECT_EQ(filho, raiz->Childrens().Items(0));

    // Attributes follow the same protocol as children: a, then b with the value 2, then false and
    // a null pointer.
    TFiscalXmlAttribute* atributo = nullptr;
    ASSERT_TRUE(raiz->GetNextAttribute(atributo));
    EXPECT_EQ(atributo->Name(), QStringLiteral("a"));
    ASSERT_TRUE(raiz->GetNextAttribute(atributo));
    EXPECT_EQ(atributo->Content(), QStringLiteral("2"));
    EXPECT_FALSE(raiz->GetNextAttribute(atributo));
    EXPECT_EQ(atributo, nullptr);

    TFiscalXmlNamespace* ns = nullptr;
    EXPECT_FALSE(raiz->GetNextNamespace(ns));

    auto it = raiz->Childrens().GetEnumerator();
    int contagem = 0;
    // The enumerator starts over too. Five calls find the children, the sixth returns false and
    // ends the loop, and the seventh, after it, stands on the first child again.
    while (it.MoveNext())
        ++contagem;
    EXPECT_EQ(contagem, 5);
    EXPECT_TRUE(it.MoveNext());
    EXPECT_EQ(it.Current(), raiz->Childrens().Items(0));
    // Valid indexes are 0 to 4 here. An index out of range raises, unlike a lookup by a name that
    // is not there.
    EXPECT_THROW(raiz->Childrens().Items(5), tolv::core::ArgumentError);
    EXPECT_EQ(raiz->InnerXml(), QStringLiteral("t<e/><!--c--><![CDATA[d]]><?pi x?>"));
}

TEST(FiscalXmlDocument, AttributesAddReplaceRenameAndRemove)
{
    TFiscalXmlDocument doc(QStringLiteral("e"));
    TFiscalXmlNode* e = doc.Root();
    TFiscalXmlAttribute* versao = e->SetAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    e->SetAttribute(QStringLiteral("Id"), QStringLiteral("NFe1"));
    // The same pointer comes back, so a caller that kept the attribute still holds a valid one. It
    // also keeps its place before Id, and the count stays at 2.
    EXPECT_EQ(e->SetAttribute(QStringLiteral("versao"), QStringLiteral("A&\"B")), versao); // replaced in place
    EXPECT_EQ(e->Attributes().Count(), 2);
    EXPECT_EQ(e->Attributes()[QStringLiteral("versao")]->Content(), QStringLiteral("A&\"B"));
    EXPECT_EQ(e->Attributes()[QStringLiteral("nada")], nullptr);
    EXPECT_EQ(e->OuterXml(), QStringLiteral("<e versao=\"A&amp;&quot;B\" Id=\"NFe1\"/>"));

    // On an attribute SetContent replaces the value, where on an element it appends. The text is
    // taken literally, so its ampersand is escaped once more when written.
    versao->SetContent(QStringLiteral("&lt;"));
    EXPECT_EQ(versao->Content(), QStringLiteral("&lt;")); // stored as given, not read for entities
    // Two attributes of the same name would make the element malformed, so the older Id is
    // dropped. The count goes from 2 to 1, and the value that remains is the one versao had.
    versao->SetName(QStringLiteral("Id")); // takes the place of the other Id
    EXPECT_EQ(e->Attributes().Count(), 1);
    EXPECT_EQ(e->OuterXml(), QStringLiteral("<e Id=\"&amp;lt;\"/>"));

    // The attribute left is the one behind versao, so that pointer must not be used after this
    // line.
    e->Attributes().Remove(e->Attributes().Items(0));
    EXPECT_EQ(e->OuterXml(), QStringLiteral("<e/>"));

    TFiscalXmlDocument outro(QStringLiteral("o"));
    // An attribute of another document: Remove looks the item up in its own list and raises when
    // it is not there.
    TFiscalXmlAttribute* alheio = outro.Root()->SetAttribute(QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(Mensagem([&] { e->Attributes().Remove(alheio); }), QStringLiteral("Item não se encontra na lista."));
    // alheio is still usable because the refused Remove did not free it. A name made only of
    // spaces counts as empty, with the same message as a null one.
    EXPECT_EQ(Mensagem([&] { alheio->SetName(QStringLiteral(" ")); }),
              QStringLiteral("O nome do atributo não pode ser vazio."));
    EXPECT_EQ(Mensagem([&] { e->SetAttribute(QString(), QStringLiteral("1")); }),
              QStringLiteral("O nome do atributo não pode ser vazio."));
}

TEST(FiscalXmlDocument, NamespaceChangesNeverLeaveDanglingReferences)
{
    TFiscalXmlDocument doc(QStringLiteral("Signature"));
    TFiscalXmlNode* sig = doc.Root();
    TFiscalXmlNamespace* ns = sig->Namespaces().Add(kDsig, QStringLiteral("ds")); // element moves into it
    // The fragment declares ds again and SignedInfo keeps that declaration, so the tree holds two
    // with the same prefix and URI. Only the outer one is behind ns, and the changes below go
    // through it.
    sig->ImportXml(QStringLiteral("<ds:SignedInfo xmlns:ds=\"%1\"><ds:Reference/></ds:SignedInfo>").arg(kDsig));
    EXPECT_EQ(sig->OuterXml(), QStringLiteral("<ds:Signature xmlns:ds=\"%1\"><ds:SignedInfo xmlns:ds=\"%1\">"
                                              "<ds:Reference/></ds:SignedInfo></ds:Signature>").arg(kDsig));

    // The element refers to the declaration, so a new prefix renames its tag as well. The checks
    // look at the start of the text, where the outer tag is.
    ns->SetPrefixo(QStringLiteral("sig"));
    EXPECT_EQ(ns->Prefixo(), QStringLiteral("sig"));
    EXPECT_TRUE(sig->OuterXml().startsWith(QStringLiteral("<sig:Signature xmlns:sig=\"%1\">").arg(kDsig)));
    // The URI changes in place too, with the prefix sig unchanged.
    ns->SetContent(kNFe);
    EXPECT_TRUE(sig->OuterXml().startsWith(QStringLiteral("<sig:Signature xmlns:sig=\"%1\">").arg(kNFe)));

    TFiscalXmlNamespace* padrao = sig->SetNamespace(kDsig); // a declaration only: the element stays
    EXPECT_EQ(padrao->Prefixo(), QString());
    // An element cannot declare one prefix twice: sig is taken by ns, and the empty prefix is
    // taken by padrao when SetNamespace is called again. A URI of spaces is refused with a message
    // of its own.
    EXPECT_EQ(Mensagem([&] { padrao->SetPrefixo(QStringLiteral("sig")); }), QStringLiteral("Erro ao adicionar namespace"));
    EXPECT_EQ(Mensagem([&] { sig->SetNamespace(kDsig); }), QStringLiteral("Erro ao adicionar namespace"));
    EXPECT_EQ(Mensagem([&] { sig->SetNamespace(QStringLiteral("  ")); }),
              QStringLiteral("Erro Namespace não pode ser vazio ou nulo"));

    sig->Namespaces().Remove(ns); // the element leaves the removed namespace
    EXPECT_EQ(sig->Namespaces().Count(), 1);
    // The tag has lost its prefix, and the default declaration added above is the only one left on
    // it.
    EXPECT_TRUE(sig->OuterXml().startsWith(QStringLiteral("<Signature xmlns=\"%1\">").arg(kDsig)));
    EXPECT_EQ(Mensagem([&] { sig->Namespaces().Remove(ns); }), QStringLiteral("Item não se encontra na lista."));

    // Descendants that use a declaration of an ancestor follow its change and its removal.
    TFiscalXmlDocument parsed;
    parsed.LoadFromXml(QStringLiteral("<p:a xmlns:p=\"urn:x\"><p:b p:c=\"1\"/></p:a>"));
    // The declaration sits on the root, but the child and its attribute refer to it as well, so
    // one change of prefix has to show in three names.
    TFiscalXmlNamespace* p = parsed.Root()->Namespaces().Items(0);
    p->SetPrefixo(QStringLiteral("q"));
    EXPECT_EQ(parsed.Root()->OuterXml(), QStringLiteral("<q:a xmlns:q=\"urn:x\"><q:b q:c=\"1\"/></q:a>"));
    // The removal has to detach the same three names. One left behind would refer to a declaration
    // that is gone.
    parsed.Root()->Namespaces().Remove(parsed.Root()->Namespaces().Items(0));
    EXPECT_EQ(parsed.Root()->OuterXml(), QStringLiteral("<a><b c=\"1\"/></a>"));
}

TEST(FiscalXmlDocument, NodesAreFreedOnceWhateverTheOrder)
{
    // Held by pointer so that the document can be destroyed before the elements it created.
    auto documento = std::make_unique<TFiscalXmlDocument>(QStringLiteral("r"));
    std::unique_ptr<TFiscalXmlNode> solto = documento->CreateElement(QStringLiteral("solto"), kNFe);
    solto->AddChild(QStringLiteral("filho"))->SetContent(QStringLiteral("x"));
    std::unique_ptr<TFiscalXmlNode> nuncaAnexado = documento->CreateElement(QStringLiteral("n"));
    documento.reset(); // the unattached elements keep what they need
    // The back reference must become null and not go on pointing at the destroyed document.
    EXPECT_EQ(solto->Document(), nullptr);
    EXPECT_EQ(solto->OuterXml(), QStringLiteral("<solto xmlns=\"%1\"><filho>x</filho></solto>").arg(kNFe));
    nuncaAnexado.reset();

    TFiscalXmlDocument destino(QStringLiteral("d"));
    // AppendChild takes over the element and returns a borrowed pointer to it. The new document
    // has to reach the whole subtree, so the child is checked as well as the element.
    TFiscalXmlNode* anexado = destino.Root()->AppendChild(std::move(solto));
    EXPECT_EQ(anexado->Document(), &destino);
    EXPECT_EQ(anexado->Childrens().Items(0)->Document(), &destino);
    // A null element is accepted: nothing is appended and null comes back.
    EXPECT_EQ(destino.Root()->AppendChild(nullptr), nullptr);

    // Replacing the root, removing a subtree, clearing.
    std::unique_ptr<TFiscalXmlNode> novaRaiz = destino.CreateElement(QStringLiteral("nova"));
    novaRaiz->AddChild(QStringLiteral("a"))->AddChild(QStringLiteral("b"));
    // The old root goes with everything below it, including the element behind anexado, which must
    // not be used from here on.
    destino.SetRoot(std::move(novaRaiz));
    EXPECT_EQ(destino.Root()->Name(), QStringLiteral("nova"));
    // a goes together with its child b, which leaves the root empty.
    destino.Root()->Childrens().Remove(destino.Root()->Childrens().Items(0));
    destino.SetSaveOptions(TSaveOption::NoDeclaration);
    EXPECT_EQ(destino.Xml(), QStringLiteral("<nova/>\n"));
    // Clear removes the root, but the document stays usable, as the load that follows shows.
    destino.Clear();
    EXPECT_EQ(destino.Root(), nullptr);

    // A load replaces everything; a subtree taken from the new root can still be removed.
    destino.LoadFromXml(QStringLiteral("<a x=\"1\" xmlns:p=\"urn:p\"><b>t</b><p:c/></a>"));
    TFiscalXmlNode* b = destino.Root()->Childrens().Items(0);
    destino.Root()->Childrens().Remove(b);
    // The attribute x goes, but the declaration of p has to stay because p:c still uses it.
    destino.Root()->Attributes().Remove(destino.Root()->Attributes().Items(0));
    EXPECT_EQ(destino.Root()->OuterXml(), QStringLiteral("<a xmlns:p=\"urn:p\"><p:c/></a>"));

    // A node cannot go inside itself; the caller keeps it.
    std::unique_ptr<TFiscalXmlNode> ciclo = destino.CreateElement(QStringLiteral("ciclo"));
    TFiscalXmlNode* dentro = ciclo->AddChild(QStringLiteral("dentro"));
    // dentro lies below ciclo, so accepting the call would make the subtree its own descendant.
    // That ciclo still holds its element after std::move shows that ownership passes only when the
    // call succeeds.
    EXPECT_THROW(dentro->AppendChild(std::move(ciclo)), tolv::core::ArgumentError);
    ASSERT_NE(ciclo, nullptr);
    EXPECT_EQ(ciclo->OuterXml(), QStringLiteral("<ciclo><dentro/></ciclo>"));
}

TEST(FiscalXmlDocument, MovingBetweenDocumentsKeepsNoReferenceToTheOldOne)
{
    // xml:lang refers to the XML namespace, which each libxml2 document holds for itself.
    TFiscalXmlDocument destino(QStringLiteral("d"));
    TFiscalXmlDocument outro;
    // A document read from text keeps its names with its nodes; a new one, in its dictionary.
    TFiscalXmlDocument lido;
    lido.LoadFromXml(QStringLiteral("<l/>"));
    destino.SetSaveOptions(TSaveOption::NoDeclaration);
    outro.SetSaveOptions(TSaveOption::NoDeclaration);
    lido.SetSaveOptions(TSaveOption::NoDeclaration);
    {
        TFiscalXmlDocument origem(QStringLiteral("o"));
        std::unique_ptr<TFiscalXmlNode> solto = origem.CreateElement(QStringLiteral("c"));
        // The fragment has both kinds of reference: p:u and p:v use a declaration that travels
        // with the subtree, while xml:lang uses the namespace held by the document and must be
        // tied to the new one.
        solto->ImportXml(QStringLiteral("<t xml:lang=\"pt\" xmlns:p=\"urn:p\"><p:u p:v=\"1\"/></t>"));
        destino.Root()->AppendChild(std::move(solto));

        std::unique_ptr<TFiscalXmlNode> raiz = origem.CreateElement(QStringLiteral("r"));
        raiz->ImportXml(QStringLiteral("<s xml:space=\"preserve\"/>"));
        // The same kind of move through SetRoot, into a document that had no root.
        outro.SetRoot(std::move(raiz));

        // This subtree is built by calls and not parsed, with an attribute, leaves and a nested
        // group, and it goes into the document that was read from text.
        std::unique_ptr<TFiscalXmlNode> grupo = origem.CreateElement(QStringLiteral("g"));
        grupo->SetAttribute(QStringLiteral("n"), QStringLiteral("1"));
        grupo->AddLeaf(QStringLiteral("f"), QStringLiteral("v"));
        grupo->AddChild(QStringLiteral("h"))->AddLeaf(QStringLiteral("i"), QString());
        lido.Root()->AppendChild(std::move(grupo));
    } // the source document is freed here, and its dictionary with it
    // The trees are read only now that the source is gone, so a reference left to it would be a
    // read of freed memory, which ASan reports.
    EXPECT_EQ(destino.Xml(), QStringLiteral("<d><c><t xmlns:p=\"urn:p\" xml:lang=\"pt\"><p:u p:v=\"1\"/></t></c></d>\n"));
    EXPECT_EQ(outro.Xml(), QStringLiteral("<r><s xml:space=\"preserve\"/></r>\n"));
    EXPECT_EQ(lido.Xml(), QStringLiteral("<l><g n=\"1\"><f>v</f><h><i/></h></g></l>\n"));
    // Renaming has to let go of the old name. That works only if the move made the name belong to
    // lido and not to the dictionary already freed.
    lido.Root()->Childrens().Find(QStringLiteral("g"))->SetName(QStringLiteral("j"));
    EXPECT_EQ(lido.Xml(), QStringLiteral("<l><j n=\"1\"><f>v</f><h><i/></h></j></l>\n"));
}

TEST(FiscalXmlDocument, LeavesAddedWithoutWrappersJoinTheChildrenInOrder)
{
    TFiscalXmlDocument doc(QStringLiteral("raiz"));
    doc.SetSaveOptions(TSaveOption::NoDeclaration);
    TFiscalXmlNode& raiz = *doc.Root();
    // AddLeaf adds an element and its text in one call. The output below shows the text treated as
    // SetContent treats it: the ampersand is escaped, a CDATA marker becomes a section, and a null
    // string leaves the element empty.
    raiz.AddLeaf(QStringLiteral("a"), QStringLiteral("1 & 2"));
    TFiscalXmlNode* grupo = raiz.AddChild(QStringLiteral("g"));
    grupo->AddLeaf(QStringLiteral("vazio"), QString());
    raiz.AddLeaf(QStringLiteral("b"), QStringLiteral("x<![CDATA[<y>]]>z"));
    raiz.AddLeaf(QStringLiteral("c"), QStringLiteral("ação"));
    EXPECT_EQ(doc.Xml(), QStringLiteral("<raiz><a>1 &amp; 2</a><g><vazio/></g><b>x<![CDATA[<y>]]>z</b><c>ação</c></raiz>\n"));

    // Reading the list must show the leaves and the group in document order, with grupo at index 1
    // between a and b.
    ASSERT_EQ(raiz.Childrens().Count(), 4);
    EXPECT_EQ(raiz.Childrens()[0]->Content(), QStringLiteral("1 & 2"));
    EXPECT_EQ(raiz.Childrens()[1], grupo); // the wrapper held by the caller stays the one listed
    EXPECT_EQ(raiz.Childrens()[2]->Name(), QStringLiteral("b"));
    EXPECT_EQ(raiz.Childrens()[3]->Content(), QStringLiteral("ação"));
    EXPECT_EQ(grupo->Childrens().FindAnyNs(QStringLiteral("vazio"))->Name(), QStringLiteral("vazio"));

    // A leaf added after the list was read is listed too; removing one frees it once.
    raiz.AddLeaf(QStringLiteral("d"), QStringLiteral("4"));
    TFiscalXmlNode* filho = nullptr;
    QStringList nomes;
    while (raiz.GetNextChild(filho))
        nomes << filho->Name();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("a"), QStringLiteral("g"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("d")}));
    raiz.Childrens().Remove(raiz.Childrens()[0]);
    EXPECT_EQ(doc.Xml(), QStringLiteral("<raiz><g><vazio/></g><b>x<![CDATA[<y>]]>z</b><c>ação</c><d>4</d></raiz>\n"));
}

TEST(FiscalXmlDocument, GroupsHandedOverKeepNoWrapperAndJoinTheChildrenInOrder)
{
    TFiscalXmlDocument doc(QStringLiteral("raiz"));
    doc.SetSaveOptions(TSaveOption::NoDeclaration);
    TFiscalXmlNode& raiz = *doc.Root();
    raiz.AddLeaf(QStringLiteral("a"), QStringLiteral("1"));
    // The group mixes a leaf with children made by AddChild, so parts of it have been handed out
    // as nodes before it is given away.
    std::unique_ptr<TFiscalXmlNode> grupo = doc.CreateElement(QStringLiteral("g"));
    grupo->SetAttribute(QStringLiteral("n"), QStringLiteral("1"));
    grupo->AddLeaf(QStringLiteral("f"), QStringLiteral("v"));
    grupo->AddChild(QStringLiteral("h"))->AddChild(QStringLiteral("i"))->SetAttribute(QStringLiteral("x"), QStringLiteral("2"));
    // AnexarFilho takes the element and leaves grupo empty. From here on the group is reached
    // through the list of raiz, as the checks below do.
    raiz.AnexarFilho(std::move(grupo));
    EXPECT_FALSE(grupo);
    // Added between two groups that are handed over, this node must be listed between them, at
    // index 2, and still be the same object.
    TFiscalXmlNode* depois = raiz.AddChild(QStringLiteral("b"));
    raiz.AnexarFilho(nullptr); // nothing to hand over: nothing happens
    // From another document: the subtree moves with its names and texts.
    {
        // This document is freed at the end of the block, so the names and the text read
        // afterwards must no longer depend on it.
        TFiscalXmlDocument outro(QStringLiteral("o"));
        std::unique_ptr<TFiscalXmlNode> solto = outro.CreateElement(QStringLiteral("c"));
        solto->AddLeaf(QStringLiteral("d"), QStringLiteral("um texto com mais de dezesseis letras"));
        raiz.AnexarFilho(std::move(solto));
    }
    EXPECT_EQ(doc.Xml(), QStringLiteral("<raiz><a>1</a><g n=\"1\"><f>v</f><h><i x=\"2\"/></h></g><b/>"
                                        "<c><d>um texto com mais de dezesseis letras</d></c></raiz>\n"));

    // The children are listed in order when asked for, the wrapper held by the caller among them.
    ASSERT_EQ(raiz.Childrens().Count(), 4);
    // The handed-over content has to be reachable through the list again: the attribute of g, and
    // the text of the leaf below c.
    EXPECT_EQ(raiz.Childrens()[1]->Name(), QStringLiteral("g"));
    EXPECT_EQ(raiz.Childrens()[1]->Attributes()[0]->Content(), QStringLiteral("1"));
    EXPECT_EQ(raiz.Childrens()[2], depois);
    EXPECT_EQ(raiz.Childrens()[3]->Childrens()[0]->Content(), QStringLiteral("um texto com mais de dezesseis letras"));
    raiz.Childrens().Remove(raiz.Childrens()[1]); // freed once, with everything below it
    EXPECT_EQ(doc.Xml(), QStringLiteral("<raiz><a>1</a><b/><c><d>um texto com mais de dezesseis letras</d></c></raiz>\n"));

    // A node cannot be handed into itself.
    std::unique_ptr<TFiscalXmlNode> solto = doc.CreateElement(QStringLiteral("s"));
    TFiscalXmlNode* dentro = solto->AddChild(QStringLiteral("t"));
    EXPECT_THROW(dentro->AnexarFilho(std::move(solto)), tolv::core::ArgumentError);
}

TEST(FiscalXmlDocument, ImportXmlCopiesTopElementsOnly)
{
    TFiscalXmlDocument doc(QStringLiteral("r"));
    TFiscalXmlNode* r = doc.Root();
    // A null text imports nothing and raises nothing, although LoadFromXml refuses an empty one.
    r->ImportXml(QString());
    // A fragment may have several nodes at its top level, which a document may not. The text and
    // the comment there are dropped, while a and b are copied with their attributes and children,
    // so the count is 2.
    r->ImportXml(QStringLiteral("texto<a>1</a><!--c--><b x=\"2\"><c/></b>"));
    EXPECT_EQ(r->OuterXml(), QStringLiteral("<r><a>1</a><b x=\"2\"><c/></b></r>"));
    EXPECT_EQ(r->Childrens().Count(), 2);
    EXPECT_EQ(r->Childrens().Items(1)->Attributes().Items(0)->Content(), QStringLiteral("2"));

    // The malformed fragment is refused as a whole: the children imported before stay and none is
    // added.
    EXPECT_THROW(r->ImportXml(QStringLiteral("<a><b></a>")), EFiscalXmlException);
    EXPECT_EQ(r->Childrens().Count(), 2);
}

TEST(FiscalXmlDocument, FixedErrorMessages)
{
    TFiscalXmlDocument doc(QStringLiteral("r"));
    // A node cannot be built without a document; the constructor itself raises.
    EXPECT_EQ(Mensagem([&] { TFiscalXmlNode(nullptr, nullptr); }), QStringLiteral("XmlDocument não pode ser nulo."));
    // Renaming and creating share one rule and one message for an empty name.
    EXPECT_EQ(Mensagem([&] { doc.Root()->SetName(QString()); }), QStringLiteral("O nome do nó não pode ser vazio."));
    EXPECT_EQ(Mensagem([&] { doc.CreateElement(QString()); }), QStringLiteral("O nome do nó não pode ser vazio."));
    doc.Root()->SetName(QStringLiteral("novo"));
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("novo"));
}

TEST(FiscalXmlDocument, TypedReadsOfContent)
{
    TFiscalXmlDocument doc;
    // The values cover the spellings the typed reads accept, with surrounding spaces and either
    // decimal mark, next to one that is not a number and one that is empty.
    doc.LoadFromXml(QStringLiteral("<r><i> -42 </i><f>1234,5</f><g>0.25</g><d>2024-05-01T10:20:30-03:00</d>"
                                   "<x>12a</x><v/></r>"));
    const TFiscalXMLNodeList& c = doc.Root()->Childrens();
    // The spaces around -42 are ignored for the number, while AsString further down returns them
    // untouched.
    EXPECT_EQ(c.Find(QStringLiteral("i"))->AsInteger(), -42);
    // Comma and point both work as the decimal mark, so 1234,5 gives 1234.5 and 0.25 stays 0.25.
    EXPECT_DOUBLE_EQ(c.Find(QStringLiteral("f"))->AsDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(c.Find(QStringLiteral("g"))->AsDouble(), 0.25);
    // The offset of -03:00 is dropped and not applied, so the result is 10:20:30 as written.
    // AsDate and AsTime give the two halves of that value.
    EXPECT_EQ(c.Find(QStringLiteral("d"))->AsDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30)));
    EXPECT_EQ(c.Find(QStringLiteral("d"))->AsDate(), QDate(2024, 5, 1));
    EXPECT_EQ(c.Find(QStringLiteral("d"))->AsTime(), QTime(10, 20, 30));
    // An empty element reads as a null date and time, while the text 12a raises in the conversions
    // to integer, double and date.
    EXPECT_EQ(c.Find(QStringLiteral("v"))->AsDateTime(), QDateTime());
    EXPECT_EQ(c.Find(QStringLiteral("i"))->AsString(), QStringLiteral(" -42 "));
    EXPECT_THROW(c.Find(QStringLiteral("x"))->AsInteger(), tolv::core::ConversionError);
    EXPECT_THROW(c.Find(QStringLiteral("x"))->AsDouble(), tolv::core::ConversionError);
    EXPECT_THROW(c.Find(QStringLiteral("x"))->AsDateTime(), tolv::core::ConversionError);
}

// The parser's duplicate-attribute check is quadratic: a document past the limits is refused by
// the linear check before it, with the reason; one at the limits still loads.
TEST(FiscalXmlDocument, RefusesTooManyAttributesAndTooLargeDocuments)
{
    // Builds a start tag with that many attributes, named x0, x1 and so on. The names all differ,
    // so a refusal comes from the count and not from a duplicate.
    auto comAtributos = [](int quantos) {
        QString xml = QStringLiteral("<a");
        for (int i = 0; i < quantos; ++i)
            xml += QStringLiteral(" x%1=\"v>=%1\"").arg(i); // '>' and '=' inside values do not count
        return xml + QStringLiteral("><b/></a>");
    };
    // 64 attributes is the last count that loads and 65 the first refused. The fourth case puts a
    // tag with 100 attributes inside a comment and a CDATA section, where they do not count. The
    // last holds 11 * 1024 * 1024 = 11534336 characters of text, above the 10 MB limit.
    const struct
    {
        QString xml;
        QString erro; // empty: loads
    } casos[] = {
        {comAtributos(64), {}},
        {comAtributos(65), QStringLiteral("Documento XML com mais de 64 atributos em um elemento.")},
        {comAtributos(500), QStringLiteral("Documento XML com mais de 64 atributos em um elemento.")},
        {QStringLiteral("<a><!-- %1 --><![CDATA[%1]]><b/></a>").arg(comAtributos(100)), {}},
        {QStringLiteral("<a>") + QString(11 * 1024 * 1024, QLatin1Char('x')) + QStringLiteral("</a>"),
         QStringLiteral("Documento XML maior que o limite de 10 MB.")},
    };
    for (const auto& caso : casos) {
        TFiscalXmlDocument doc(QStringLiteral("antigo"));
        const QString mensagem = Mensagem([&] { doc.LoadFromXml(caso.xml); });
        // The failure output shows the first 80 characters, because the largest case has more than
        // eleven million.
        if (caso.erro.isEmpty())
            EXPECT_EQ(mensagem, QStringLiteral("<nada>")) << caso.xml.left(80).toStdString();
        else
            EXPECT_EQ(mensagem, caso.erro) << caso.xml.left(80).toStdString();
    }
}

// Characters XML 1.0 forbids never reach a document: text, CDATA and attribute values lose them,
// and what is written reads back.
TEST(FiscalXmlDocument, ForbiddenCharactersAreDroppedOnTheWayIn)
{
    TFiscalXmlDocument doc(QStringLiteral("r"));
    TFiscalXmlNode* item = doc.Root()->AddChild(QStringLiteral("xProd"));
    // The control characters, FFFE and the lone surrogate D800 go, while the tab, which XML
    // allows, and the emoji, a complete pair, stay. The literal is split after the escape 1F
    // because B is also a hexadecimal digit and would be read as part of it.
    item->SetContent(QStringLiteral("CANETA\bAZUL\x01\t<![CDATA[A\x1F" "B]]>") + QChar(0xFFFE) + QChar(0xD800)
                     + QStringLiteral("Ç😀"));
    item->SetAttribute(QStringLiteral("obs"), QStringLiteral("a\x0B" "b"));
    // SetContent replaces the value set on the line above, so this is the value that the reload
    // below reads.
    item->Attributes().Items(QStringLiteral("obs"))->SetContent(QStringLiteral("c\x1B" "d\r\n"));

    EXPECT_EQ(item->Content(), QStringLiteral("CANETAAZUL\tABÇ😀"));
    TFiscalXmlDocument relido(QStringLiteral("x"));
    // A forbidden character left in the text or the attribute would make the saved text malformed,
    // and this load would raise.
    ASSERT_NO_THROW(relido.LoadFromXml(doc.Xml())) << doc.Xml().toStdString();
    // The default options indent xProd, and those line breaks and spaces are part of the root's
    // content after the reload, hence the trim.
    EXPECT_EQ(relido.Root()->Content().trimmed(), QStringLiteral("CANETAAZUL\tABÇ😀"));
}
