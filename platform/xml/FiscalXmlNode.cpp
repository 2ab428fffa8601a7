/*
 * Wraps a libxml2 tree in objects: making a wrapper for an element also makes wrappers for its
 * attributes, declarations and children, which hold the document through a shared pointer.
 * Destroying a wrapper first makes those beneath it forget their pointers, then frees the libxml2
 * subtree in one go. AddLeaf, and AnexarFilho for elements, save the cost of wrappers: they link
 * nodes into the tree and raise FFilhosPendentes, and SincronizarFilhos makes the missing wrappers
 * later. Until then FChildrens may be shorter than the real list of children.
 */
#include "platform/xml/FiscalXmlNode.h"

#include "platform/xml/DataHoraXml.h"
#include "platform/xml/FiscalXmlDocument.h"
#include "platform/xml/FiscalXmlException.h"
#include "platform/xml/LibXmlSupport.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace tolv::xml {

using namespace detail;

namespace {

const QString kInicioCData = QStringLiteral("<![CDATA[");
const QString kFimCData = QStringLiteral("]]>");

char16_t Unidade(QChar c) { return c.unicode(); }
char16_t Unidade(QLatin1Char c) { return c.unicode(); }
// Going through unsigned char avoids sign extension where char is signed: the byte 0xC3 gives
// 0x00C3, not 0xFFC3, and so fails the ASCII tests as it should.
char16_t Unidade(char c) { return static_cast<unsigned char>(c); }

// Copies a text of printable ASCII characters other than '<' into `destino` (room for its size);
// false at the first other character.
template <class Visao>
bool CopiarAsciiSimples(Visao texto, char* destino)
{
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = Unidade(texto[i]);
        // '<' is turned away because it may open a CDATA marker, and control characters because
        // XML forbids most of them. '&' may pass: the text is stored raw and escaped when
        // serialised.
        if (c < 0x20 || c > 0x7E || c == '<')
            return false;
        destino[i] = static_cast<char>(c);
    }
    return true;
}

// UTF-8 of a short text without an allocation when it is ASCII (names and most values), whether
// the text comes as UTF-16, Latin-1 or UTF-8.
class Utf8
{
public:
    explicit Utf8(QAnyStringView texto)
    {
        texto.visit([this](auto v) { Copiar(v); });
    }
    const xmlChar* Dados() const { return reinterpret_cast<const xmlChar*>(FDados); }
    int Tamanho() const { return static_cast<int>(FTamanho); }

private:
    template <class Visao>
    void Copiar(Visao texto)
    {
        const qsizetype n = texto.size();
        // Strictly less than the buffer size, so at most 127 characters are taken and the
        // terminator still fits.
        if (n < qsizetype(sizeof FCurto)) {
            qsizetype i = 0;
            for (; i < n && Unidade(texto[i]) < 0x80; ++i)
                FCurto[i] = static_cast<char>(Unidade(texto[i]));
            if (i == n) {
                FCurto[n] = '\0';
                FDados = FCurto;
                FTamanho = n;
                return;
            }
        }
        // Starts again from the whole text; what was already copied into FCurto is ignored.
        FLongo = texto.toString().toUtf8();
        FDados = FLongo.constData();
        FTamanho = FLongo.size();
    }

    char FCurto[128];
    QByteArray FLongo;
    // Points into FCurto or FLongo of this same object, so the bytes last only as long as it does.
    // A temporary passed straight to a library call lives until that full expression ends, which
    // is enough; the pointer must not be kept beyond it.
    const char* FDados = nullptr;
    qsizetype FTamanho = 0;
};

QString Dump(xmlDoc* doc, xmlNode* node)
{
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf)
        throw std::bad_alloc();
    // Level 0 and format 0: no indentation is added, so the text is the node as it stands.
    xmlNodeDump(buf, doc, node, 0, 0);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                                            xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TFiscalXMLNodeList

TFiscalXmlNode* TFiscalXMLNodeList::Find(const QString& AName) const
{
    // The first match in list order wins; null means none. The pointer belongs to the list.
    for (const auto& item : FItems)
        if (item->Name() == AName)
            return item.get();
    return nullptr;
}

TFiscalXmlNodeArray TFiscalXMLNodeList::FindAll(const QString& AName) const
{
    TFiscalXmlNodeArray result;
    for (const auto& item : FItems)
        if (item->Name() == AName)
            result.push_back(item.get());
    return result;
}

TFiscalXmlNode* TFiscalXMLNodeList::FindAnyNs(const QString& AName) const
{
    // Compares only what follows the colon, so a node named "ds:Signature" is found as
    // "Signature", where Find would need the full stored name.
    for (const auto& item : FItems)
        if (item->LocalName() == AName)
            return item.get();
    return nullptr;
}

TFiscalXmlNodeArray TFiscalXMLNodeList::FindAllAnyNs(const QString& AName) const
{
    TFiscalXmlNodeArray result;
    for (const auto& item : FItems)
        if (item->LocalName() == AName)
            result.push_back(item.get());
    return result;
}

// ---------------------------------------------------------------------------------------------
// TFiscalXmlNode

TFiscalXmlNode::TFiscalXmlNode(std::shared_ptr<_xmlDoc> AXmlDoc, _xmlNode* AXmlNode)
    : FDoc(std::move(AXmlDoc)),
      FNode(AXmlNode),
      FNamespaces(this),
      FChildrens(this),
      FAttributes(this),
      FNamespaceEnumerator(&FNamespaces),
      FChildEnumerator(&FChildrens),
      FAttributeEnumerator(&FAttributes)
{
    // Both checks come before any wrapper is made. If construction throws, here or further down,
    // the destructor does not run and AXmlNode still belongs to the caller.
    if (!FDoc)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::DocumentoNulo));
    if (!FNode)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NoNulo));
    try {
        // The type test matters: on a text node the properties and nsDef fields are not lists, and
        // AnexarFolha stores characters in that very space.
        if (FNode->type == XML_ELEMENT_NODE)
            for (xmlNs* ns = FNode->nsDef; ns; ns = ns->next)
                FNamespaces.Append(std::make_unique<TFiscalXmlNamespace>(this, ns));
        // An entity reference's children belong to the entity declaration, not to this node.
        if (FNode->type == XML_ELEMENT_NODE || FNode->type == XML_DOCUMENT_FRAG_NODE)
            for (xmlNode* child = FNode->children; child; child = child->next)
                FChildrens.Append(std::make_unique<TFiscalXmlNode>(FDoc, child));
        if (FNode->type == XML_ELEMENT_NODE)
            for (xmlAttr* attr = FNode->properties; attr; attr = attr->next)
                FAttributes.Append(std::make_unique<TFiscalXmlAttribute>(this, attr));
    } catch (...) {
        // The wrappers built so far must not free what the caller still owns.
        Release();
        throw;
    }
}

TFiscalXmlNode::~TFiscalXmlNode()
{
    if (!FNode)
        return;
    // Kept aside because Release sets FNode to null.
    xmlNode* node = FNode;
    Release(); // the wrappers below forget their objects: xmlFreeNode frees the whole subtree once
    // Unlinking comes first so that the parent and siblings keep no pointer to freed memory.
    // Children that never got a wrapper are freed with the subtree too.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Makes this wrapper and those below it forget their libxml2 objects without freeing them; whoever
// calls it must see to the raw node. Children still pending need nothing, having no wrapper.
void TFiscalXmlNode::Release()
{
    for (TFiscalXmlNode* child : FChildrens)
        child->Release();
    for (TFiscalXmlAttribute* attr : FAttributes)
        attr->Release();
    for (TFiscalXmlNamespace* ns : FNamespaces)
        ns->Release();
    FNode = nullptr;
}

// Children without wrappers are not reached here; SincronizarFilhos gives them the FDoc current at
// that time.
void TFiscalXmlNode::SetDocRecursive(const std::shared_ptr<_xmlDoc>& ADoc)
{
    FDoc = ADoc;
    for (TFiscalXmlNode* child : FChildrens)
        child->SetDocRecursive(ADoc);
}

bool TFiscalXmlNode::IsAncestorOrSelfOf(const _xmlNode* ANode) const
{
    // Climbs from ANode to the top, so the cost depends on depth and not on the size of the tree.
    for (const xmlNode* cur = ANode; cur; cur = cur->parent)
        if (cur == FNode)
            return true;
    return false;
}

TFiscalXmlDocument* TFiscalXmlNode::Document() const
{
    // Relies on the document's _private field holding its TFiscalXmlDocument, or null.
    return FDoc ? static_cast<TFiscalXmlDocument*>(FDoc->_private) : nullptr;
}

QString TFiscalXmlNode::Name() const
{
    return FNode ? Q(FNode->name) : QString();
}

void TFiscalXmlNode::SetName(const QString& AName)
{
    if (AName.isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NomeNoVazio));
    if (FNode)
        xmlNodeSetName(FNode, X(AName.toUtf8()));
}

QString TFiscalXmlNode::LocalName() const
{
    const QString name = Name();
    // "ds:Signature" has its colon at 2, so mid(3) gives "Signature"; a name without a colon comes
    // back whole.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString TFiscalXmlNode::Content() const
{
    if (!FNode)
        return QString();
    // For an element this joins the text of all descendants: <a>1<b>2</b></a> gives "12". The
    // library allocates the string, hence the xmlFree once the QString is made.
    xmlChar* text = xmlNodeGetContent(FNode);
    const QString result = Q(text);
    xmlFree(text);
    return result;
}

void TFiscalXmlNode::AddText(const QString& AText)
{
    if (AText.isEmpty() || !FNode)
        return;
    const Utf8 bytes(detail::TextoXmlPermitido(AText));
    // Appends to the content already there and takes the text as raw, so "a & b" needs no escaping
    // beforehand.
    xmlNodeAddContentLen(FNode, bytes.Dados(), bytes.Tamanho());
}

// Splits the text at CDATA markers and appends the pieces in order to what the node already holds.
// For "a<![CDATA[b]]>c" inicio is 1, dados 10, fim 11 and depois 14: "a" is added as text, "b" as
// a CDATA child, and the next turn adds "c" from position 14.
void TFiscalXmlNode::SetContent(const QString& AContent)
{
    if (!FNode)
        return;
    qsizetype pos = 0;
    while (pos < AContent.size()) {
        const qsizetype inicio = AContent.indexOf(kInicioCData, pos);
        if (inicio < 0) {
            AddText(AContent.mid(pos));
            return;
        }
        AddText(AContent.mid(pos, inicio - pos));
        const qsizetype dados = inicio + kInicioCData.size();
        qsizetype fim = AContent.indexOf(kFimCData, dados);
        const qsizetype depois = fim < 0 ? AContent.size() : fim + kFimCData.size();
        if (fim < 0)
            fim = AContent.size(); // an unclosed section runs to the end of the text
        const QByteArray bytes = detail::TextoXmlPermitido(AContent.mid(dados, fim - dados)).toUtf8();
        // Vincular accepts children only under an element, so in other nodes the section's content
        // is added as plain text.
        if (FNode->type == XML_ELEMENT_NODE) {
            xmlNode* cdata = xmlNewCDataBlock(FNode->doc, X(bytes), static_cast<int>(bytes.size()));
            if (!cdata)
                throw std::bad_alloc();
            AppendChild(std::make_unique<TFiscalXmlNode>(FDoc, cdata));
        } else {
            AddText(QString::fromUtf8(bytes));
        }
        pos = depois;
    }
}

QString TFiscalXmlNode::OuterXml() const
{
    return FNode ? Dump(FNode->doc, FNode) : QString();
}

QString TFiscalXmlNode::InnerXml() const
{
    QString result;
    if (!FNode || FNode->type == XML_ENTITY_REF_NODE)
        return result;
    // Walks the libxml2 children and not the wrappers, so pending children are included without
    // making wrappers for them.
    for (xmlNode* child = FNode->children; child; child = child->next)
        result += Dump(FNode->doc, child);
    return result;
}

TFiscalXmlNodeType TFiscalXmlNode::NodeType() const
{
    const int type = FNode ? static_cast<int>(FNode->type) : 0;
    // The enum values follow libxml2's own type numbers 1 to 21; a released node counts as 0 and
    // gives ntUnknown.
    if (type >= 1 && type <= 21)
        return static_cast<TFiscalXmlNodeType>(type);
    return TFiscalXmlNodeType::ntUnknown;
}

std::unique_ptr<TFiscalXmlNode> TFiscalXmlNode::NewElement(const std::shared_ptr<_xmlDoc>& ADoc, const QString& AName,
                                                           const QString& ANamespace, const QString& APrefix)
{
    if (AName.isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NomeNoVazio));
    xmlNode* raw = xmlNewDocNode(ADoc.get(), nullptr, Utf8(AName).Dados(), nullptr);
    if (!raw)
        throw std::bad_alloc();
    std::unique_ptr<TFiscalXmlNode> node;
    // Until the wrapper exists nobody owns raw, so it is freed by hand on failure. Afterwards the
    // unique_ptr covers a throw from SetNamespace.
    try {
        node = std::make_unique<TFiscalXmlNode>(ADoc, raw);
    } catch (...) {
        xmlFreeNode(raw);
        throw;
    }
    if (!ANamespace.isEmpty())
        node->SetNamespace(ANamespace, APrefix);
    return node;
}

TFiscalXmlNode* TFiscalXmlNode::AddChild(const QString& AName, const QString& ANamespace, const QString& APrefix)
{
    return AppendChild(NewElement(FDoc, AName, ANamespace, APrefix));
}

// Checks, then links the child's raw node into the tree; the wrappers are left to the caller. The
// result is the node now in the tree, which for a merged text differs from the one passed, or null
// on refusal.
xmlNode* TFiscalXmlNode::Vincular(TFiscalXmlNode& AFilho)
{
    if (FNode->type != XML_ELEMENT_NODE)
        throw EFiscalXmlException(QStringLiteral("Somente um elemento pode receber nós filhos."));
    // Without this test a node could become its own descendant, and walks over the tree would
    // never end.
    if (AFilho.IsAncestorOrSelfOf(FNode))
        throw tolv::core::ArgumentError(QStringLiteral("Um nó não pode ser anexado dentro de si mesmo."));
    // Must run before xmlAddChild, while the subtree still belongs to its old document.
    if (AFilho.FDoc != FDoc)
        PrepararMudancaDeDocumento(AFilho.FNode, FDoc.get());
    return xmlAddChild(FNode, AFilho.FNode);
}

TFiscalXmlNode* TFiscalXmlNode::AppendChild(std::unique_ptr<TFiscalXmlNode>&& ANode)
{
    if (!ANode || !ANode->FNode || !FNode)
        return nullptr;
    xmlNode* raw = ANode->FNode;
    // ANode is moved from only after this call, so if Vincular throws the caller still owns the
    // node.
    xmlNode* attached = Vincular(*ANode);
    std::unique_ptr<TFiscalXmlNode> child = std::move(ANode);
    if (!attached)
        return nullptr; // refused by the library: `child` still owns and frees the node
    if (attached != raw) {
        // A text node merged into the last text child; the library freed the one passed.
        child->Release();
        SincronizarFilhos();
        if (TFiscalXmlNode* existing = FChildrens.FindRaw(attached))
            return existing;
        // The text that absorbed the new one had no wrapper, so the one passed in, already
        // released, becomes its wrapper.
        child->FNode = attached;
    }
    if (child->FDoc != FDoc)
        child->SetDocRecursive(FDoc);
    return FChildrens.Append(std::move(child));
}

// Like AppendChild but returns no pointer: for an element the wrappers passed in are destroyed and
// only the libxml2 nodes stay. Pointers to those wrappers are invalid after the call; new ones
// come from SincronizarFilhos.
void TFiscalXmlNode::AnexarFilho(std::unique_ptr<TFiscalXmlNode>&& ANode)
{
    if (!ANode || !ANode->FNode || !FNode)
        return;
    if (ANode->FNode->type != XML_ELEMENT_NODE) {
        AppendChild(std::move(ANode)); // a text may merge into the last one: the general path
        return;
    }
    const bool anexado = Vincular(*ANode) != nullptr;
    std::unique_ptr<TFiscalXmlNode> child = std::move(ANode);
    if (!anexado)
        return; // refused by the library: `child` still owns and frees the node
    // The subtree is the parent's now; its wrappers forget it and go with `child`.
    child->Release();
    FFilhosPendentes = true;
}

// Adds a child element holding a text, without making wrappers unless the content has a CDATA
// section. An empty name or a parent that is not an element throws before the tree is touched.
void TFiscalXmlNode::AddLeaf(QAnyStringView AName, QAnyStringView AContent)
{
    if (!FNode)
        return;
    if (AName.isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NomeNoVazio));
    if (FNode->type != XML_ELEMENT_NODE)
        throw EFiscalXmlException(QStringLiteral("Somente um elemento pode receber nós filhos."));
    // Nearly every value (numbers, dates, codes, cleaned texts) is short printable ASCII without
    // '<': allowed in XML as it is, with no CDATA section, copied once on its way to the tree.
    char curto[128];
    const qsizetype tamanho = AContent.size();
    // The size is tested first, so CopiarAsciiSimples cannot write past curto. No terminator is
    // written; the length goes along with the pointer.
    const bool simples = tamanho < qsizetype(sizeof curto) &&
                         AContent.visit([&](auto texto) { return CopiarAsciiSimples(texto, curto); });
    if (!simples) {
        const QString conteudo = AContent.toString();
        if (conteudo.contains(kInicioCData)) {
            AddChild(AName.toString())->SetContent(conteudo); // CDATA sections become children of their own
            return;
        }
        // A named variable, because its buffer must outlive the call on the next line.
        const Utf8 texto(detail::TextoXmlPermitido(conteudo));
        AnexarFolha(AName, texto.Dados(), texto.Tamanho());
        return;
    }
    AnexarFolha(AName, reinterpret_cast<const xmlChar*>(curto), static_cast<int>(tamanho));
}

void TFiscalXmlNode::AnexarFolha(QAnyStringView AName, const unsigned char* ATexto, int ATamanho)
{
    xmlNode* folha = xmlNewDocNode(FNode->doc, nullptr, Utf8(AName).Dados(), nullptr);
    if (!folha)
        throw std::bad_alloc();
    // An empty text adds no text node, so the element stays without children.
    if (ATamanho > 0) {
        // A short text (a number, a code) is kept inside its node, as libxml2's own parser keeps
        // it: the library frees and copies such a text as any other.
        const bool curto = ATamanho < static_cast<int>(2 * sizeof(void*));
        xmlNode* conteudo = xmlNewDocTextLen(FNode->doc, curto ? nullptr : ATexto, curto ? 0 : ATamanho);
        if (!conteudo) {
            xmlFreeNode(folha);
            throw std::bad_alloc();
        }
        if (curto) {
            // The library knows an inline text by content pointing at properties, and then does
            // not try to free it separately.
            conteudo->content = reinterpret_cast<xmlChar*>(&conteudo->properties);
            std::memcpy(conteudo->content, ATexto, static_cast<size_t>(ATamanho));
            conteudo->content[ATamanho] = 0;
        }
        xmlAddChild(folha, conteudo);
    }
    // The leaf is linked last, complete with its text; on failure freeing it frees the text too,
    // and the parent is unchanged.
    if (!xmlAddChild(FNode, folha)) {
        xmlFreeNode(folha);
        throw std::bad_alloc();
    }
    FFilhosPendentes = true;
}

// Brings FChildrens level with the libxml2 children, in document order. It is const because it
// only fills in wrappers that were put off; existing wrappers are moved, not remade, so pointers
// to them stay valid.
void TFiscalXmlNode::SincronizarFilhos() const
{
    if (!FFilhosPendentes)
        return;
    if (!FNode) {
        FFilhosPendentes = false;
        return;
    }
    // The wrappers that exist are a subsequence of the children in the same order (both lists only
    // grow at the end): the missing ones are made in their places.
    auto& atuais = FChildrens.FItems;
    // The new wrappers are made apart. If one fails, the current list is intact and the flag still
    // set, so a later call can try again.
    std::vector<std::unique_ptr<TFiscalXmlNode>> novos;
    try {
        size_t j = 0;
        // With children A, B, C, D and a wrapper for C alone, A and B do not match and get new
        // wrappers, C matches and moves j to 1, and D gets a new one. The second loop repeats the
        // same comparisons and so draws A, B, C, D from the two lists in that order.
        for (xmlNode* child = FNode->children; child; child = child->next) {
            if (j < atuais.size() && atuais[j]->FNode == child)
                ++j;
            else
                novos.push_back(std::make_unique<TFiscalXmlNode>(FDoc, child));
        }
    } catch (...) {
        for (auto& novo : novos)
            novo->Release(); // the nodes stay with the tree
        throw;
    }
    std::vector<std::unique_ptr<TFiscalXmlNode>> itens;
    // Enough room for both lists, so the moves below cannot fail halfway for lack of memory.
    itens.reserve(atuais.size() + novos.size());
    size_t j = 0;
    size_t k = 0;
    for (xmlNode* child = FNode->children; child; child = child->next) {
        if (j < atuais.size() && atuais[j]->FNode == child)
            itens.push_back(std::move(atuais[j++]));
        else
            itens.push_back(std::move(novos[k++]));
    }
    for (; j < atuais.size(); ++j) // not among the children (never expected): kept, not freed
        itens.push_back(std::move(atuais[j]));
    atuais = std::move(itens);
    FFilhosPendentes = false;
}

// Appends copies of the elements in a fragment. The <a> around it lets several top-level elements
// parse as one document; text between them is dropped, so "<x/>t<y/>" adds x and y.
void TFiscalXmlNode::ImportXml(const QString& AXmlString)
{
    if (AXmlString.isEmpty() || !FNode)
        return;
    const QByteArray texto = QByteArrayLiteral("<a>") + AXmlString.toUtf8() + QByteArrayLiteral("</a>");
    std::shared_ptr<xmlDoc> temp = LerXmlSeguro(texto, "UTF-8");
    std::vector<std::unique_ptr<TFiscalXmlNode>> copias;
    for (xmlNode* child = xmlDocGetRootElement(temp.get())->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // A deep copy (the 1) made for this document, because temp and its nodes are gone when the
        // function ends.
        xmlNode* copia = xmlDocCopyNode(child, FDoc.get(), 1);
        if (!copia)
            throw EFiscalXmlException(UltimoErro(QStringLiteral("Não foi possível copiar o fragmento XML.")));
        try {
            copias.push_back(std::make_unique<TFiscalXmlNode>(FDoc, copia));
        } catch (...) {
            xmlFreeNode(copia);
            throw;
        }
    }
    // Appending starts once all the copies exist, so a parse or copy failure adds nothing to this
    // node.
    for (auto& copia : copias)
        AppendChild(std::move(copia));
}

TFiscalXmlAttribute* TFiscalXmlNode::SetAttribute(const QString& AName, const QString& AContent)
{
    if (AName.trimmed().isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NomeAtributoVazio));
    if (!FNode || FNode->type != XML_ELEMENT_NODE)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroAtributo));
    xmlAttr* attr = xmlSetProp(FNode, Utf8(AName).Dados(), Utf8(detail::TextoXmlPermitido(AContent)).Dados());
    if (!attr)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroAtributo));
    // xmlSetProp returns the same xmlAttr when the name already exists. Without this lookup a
    // second wrapper would own it and it would be freed twice.
    if (TFiscalXmlAttribute* existing = FAttributes.FindRaw(attr))
        return existing; // an attribute of that name was replaced in place
    return FAttributes.Append(std::make_unique<TFiscalXmlAttribute>(this, attr));
}

// Declares the namespace on this element but does not put the element in it, unlike
// TFiscalXMLNamespaceList::Add, which also calls xmlSetNs. A prefix already declared here makes
// xmlNewNs return null, which ends in the exception.
TFiscalXmlNamespace* TFiscalXmlNode::SetNamespace(const QString& AHref, const QString& APrefix)
{
    if (AHref.trimmed().isEmpty())
        throw EFiscalXmlException(QString::fromUtf8(mensagens::NamespaceVazio));
    if (!FNode || FNode->type != XML_ELEMENT_NODE)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroNamespace));
    const QByteArray prefixo = APrefix.trimmed().toUtf8();
    xmlNs* ns = xmlNewNs(FNode, X(AHref.toUtf8()), prefixo.isEmpty() ? nullptr : X(prefixo));
    if (!ns)
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ErroNamespace));
    return FNamespaces.Append(std::make_unique<TFiscalXmlNamespace>(this, ns));
}

bool TFiscalXmlNode::GetNextChild(TFiscalXmlNode*& ANode)
{
    // Pending leaves must have wrappers first, or the walk would pass them by.
    SincronizarFilhos();
    // The position is kept in the node, so two nested walks over the children of one node would
    // disturb each other, and a walk left early resumes where it stopped.
    const bool ok = FChildEnumerator.MoveNext();
    ANode = ok ? FChildEnumerator.Current() : nullptr;
    return ok;
}

bool TFiscalXmlNode::GetNextAttribute(TFiscalXmlAttribute*& AAttribute)
{
    // No synchronising is needed here: SetAttribute wraps an attribute as soon as it is made.
    const bool ok = FAttributeEnumerator.MoveNext();
    AAttribute = ok ? FAttributeEnumerator.Current() : nullptr;
    return ok;
}

bool TFiscalXmlNode::GetNextNamespace(TFiscalXmlNamespace*& ANamespace)
{
    const bool ok = FNamespaceEnumerator.MoveNext();
    ANamespace = ok ? FNamespaceEnumerator.Current() : nullptr;
    return ok;
}

int TFiscalXmlNode::AsInteger() const
{
    const QString texto = Content().trimmed();
    bool ok = false;
    // toInt also fails on an empty text and on overflow, so "2147483648" raises the error instead
    // of wrapping round.
    const int value = texto.toInt(&ok);
    if (!ok)
        throw tolv::core::ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(texto));
    return value;
}

double TFiscalXmlNode::AsDouble() const
{
    const QString texto = Content().trimmed();
    // The fiscal layouts write a decimal point; texts typed for the user carry a decimal comma.
    QString normal = texto;
    // With at most one separator its meaning is clear: "12,5" becomes "12.5". "1.234,56" has two,
    // so the text is cleared and the conversion below fails instead of guessing which one marks
    // thousands.
    if (normal.count(QLatin1Char(',')) + normal.count(QLatin1Char('.')) <= 1)
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
    else
        normal.clear();
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    if (!ok || !std::isfinite(value))
        throw tolv::core::ConversionError(QStringLiteral("'%1' não é um número válido").arg(texto));
    return value;
}

QDateTime TFiscalXmlNode::AsDateTime(const QString& AFormat) const
{
    return DecodificarDataHora(Content(), AFormat);
}

QDate TFiscalXmlNode::AsDate(const QString& AFormat) const
{
    return AsDateTime(AFormat).date();
}

QTime TFiscalXmlNode::AsTime(const QString& AFormat) const
{
    const QDateTime value = AsDateTime(AFormat);
    // An invalid date-time gives a null QTime, so it cannot be taken for midnight.
    return value.isValid() ? value.time() : QTime();
}

} // namespace tolv::xml
