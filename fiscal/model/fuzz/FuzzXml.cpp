// libFuzzer entry: loads the input as a document (as text or as bytes, by the first byte), reads
// every element with every field type, then changes the tree (removals, namespace changes,
// imports, renames) and serialises it. Errors of the layer are expected; crashes, leaks and
// memory errors are not.
#include "fiscal/model/FiscalXmlReader.h"
#include "fiscal/model/Signature.h"
#include "platform/xml/FiscalXmlDocument.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

using namespace tolv::fiscal;
using namespace tolv::xml;

namespace {

void Ler(TFiscalXmlNode* no, bool inteiroImplicito, int profundidade)
{
    // Covers the null root of an empty document and caps the recursion: the root is depth 0, so
    // nodes deeper than 64 are not read.
    if (!no || profundidade > 64)
        return;
    no->SetFloatIsIntString(inteiroImplicito);
    (void)no->Name();
    (void)no->LocalName();
    (void)no->NodeType();
    // Relies on tcDatBol being the last field type; one declared after it would not be tried.
    for (int tipo = 0; tipo <= static_cast<int>(TFiscalTipoCampo::tcDatBol); ++tipo) {
        // The try sits inside the loop so that a type rejecting the content does not keep the
        // remaining types from being read.
        try {
            (void)ObterConteudoTag(no, static_cast<TFiscalTipoCampo>(tipo));
        } catch (const tolv::core::Error&) {
        }
    }
    for (TFiscalXmlAttribute* atributo : no->Attributes())
        (void)ObterConteudoAtributo(atributo);
    for (TFiscalXmlNamespace* ns : no->Namespaces()) {
        (void)ns->Prefixo();
        (void)ns->Content();
    }
    (void)ObterCNPJCPF(no);
    if (no->LocalName() == QLatin1String("Signature")) {
        TSignature assinatura;
        LerSignature(no, assinatura);
    }
    for (TFiscalXmlNode* filho : no->Childrens())
        Ler(filho, inteiroImplicito, profundidade + 1);
}

template <class Acao>
void Tentar(Acao&& acao)
{
    // Swallows only the layer's own errors. Any other exception escapes and ends the run as a
    // finding.
    try {
        acao();
    } catch (const tolv::core::Error&) {
    }
}

void Mudar(TFiscalXmlDocument& doc, uint8_t escolha)
{
    TFiscalXmlNode* raiz = doc.Root();
    if (!raiz)
        return;
    // Fetched once and used by several later steps, so none of them may remove this node.
    TFiscalXmlNode* primeiro = raiz->Childrens().Count() > 0 ? raiz->Childrens().Items(0) : nullptr;
    if (escolha & 1) {
        for (TFiscalXmlNamespace* ns : raiz->Namespaces())
            Tentar([&] { ns->SetPrefixo(QStringLiteral("p") + ns->Prefixo()); });
    }
    if (escolha & 2) {
        if (raiz->Namespaces().Count() > 0)
            raiz->Namespaces().Remove(raiz->Namespaces().Items(0));
    }
    if ((escolha & 4) && primeiro) {
        // Copied to text before the import changes the tree.
        const QString fragmento = primeiro->OuterXml();
        Tentar([&] { raiz->ImportXml(fragmento); });
    }
    if ((escolha & 8) && primeiro && primeiro->Attributes().Count() > 0) {
        TFiscalXmlAttribute* atributo = primeiro->Attributes().Items(0);
        Tentar([&] { atributo->SetName(QStringLiteral("Id")); });
    }
    // With at least two children, Count() / 2 is 1 or more (2 gives 1, 5 gives 2), so the first
    // child, still held in primeiro, is not the one removed.
    if ((escolha & 16) && raiz->Childrens().Count() > 1)
        raiz->Childrens().Remove(raiz->Childrens().Items(raiz->Childrens().Count() / 2));
    if (escolha & 32) {
        Tentar([&] { raiz->AddChild(QStringLiteral("novo"))->SetContent(QStringLiteral("a<![CDATA[b]]>c")); });
        if (primeiro)
            Tentar([&] { primeiro->AppendChild(doc.CreateElement(QStringLiteral("x"))); });
    }
    if (escolha & 64) {
        // The element is created by a second document and moved into this one. That document is
        // destroyed at the end of the block, so the serialising below also tests that the moved
        // subtree outlives its source.
        TFiscalXmlDocument outro(QStringLiteral("outro"));
        if (raiz->Childrens().Count() > 0) {
            auto copia = outro.CreateElement(QStringLiteral("c"));
            Tentar([&] { copia->ImportXml(raiz->Childrens().Items(0)->OuterXml()); });
            raiz->AppendChild(std::move(copia));
        }
    }
    (void)raiz->InnerXml();
    Tentar([&] { (void)doc.Xml(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One byte selects the options and at least one must remain as content.
    if (size < 2 || size > 256 * 1024)
        return 0;
    // The bits are shared between steps: 129 (128 + 1) loads as text, reads with implied integers
    // and also changes the root's namespace prefixes.
    const uint8_t escolha = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    TFiscalXmlDocument doc;
    try {
        if (escolha & 128) {
            doc.LoadFromXml(QString::fromUtf8(bytes));
        } else {
            QBuffer stream;
            stream.setData(bytes);
            stream.open(QIODevice::ReadOnly);
            doc.LoadFromStream(stream);
        }
    } catch (const tolv::core::Error&) {
        return 0;
    }
    // Reading comes first so that it sees the tree as parsed, before Mudar alters it.
    Ler(doc.Root(), escolha & 1, 0);
    Mudar(doc, escolha);
    return 0;
}
