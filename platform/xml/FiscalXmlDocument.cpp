#include "platform/xml/FiscalXmlDocument.h"

#include "platform/core/ArquivoInteiro.h"
#include "platform/xml/EscritaXml.h"

#include "platform/xml/FiscalXmlException.h"
#include "platform/xml/LibXmlSupport.h"

#include <libxml/xmlsave.h>

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>

namespace tolv::xml {

using namespace detail;

TFiscalXmlDocument::TFiscalXmlDocument(const QString& AName, const QString& ANamespace, const QString& APrefix)
    : FDoc(NovoDocumento()), FSaveOptions(TSaveOption::Format | TSaveOption::AsXml)
{
    FDoc->_private = this;
    if (!AName.isEmpty())
        SetRoot(CreateElement(AName, ANamespace, APrefix));
}

TFiscalXmlDocument::~TFiscalXmlDocument()
{
    FRoot.reset();
    FDoc->_private = nullptr;
    // Elements made here and never attached keep the libxml2 document alive until they go.
}

QString TFiscalXmlDocument::Name() const
{
    return Q(reinterpret_cast<const xmlChar*>(FDoc->name));
}

void TFiscalXmlDocument::SetRoot(std::unique_ptr<TFiscalXmlNode>&& ARoot)
{
    if (ARoot && ARoot->RawHandle() && FRoot && ARoot->IsAncestorOrSelfOf(FRoot->RawHandle()))
        throw tolv::core::ArgumentError(QStringLiteral("Um nó não pode ser anexado dentro de si mesmo."));
    FRoot.reset();
    if (!ARoot || !ARoot->RawHandle())
        return;
    std::unique_ptr<TFiscalXmlNode> root = std::move(ARoot);
    if (root->SharedDoc() != FDoc)
        PrepararMudancaDeDocumento(root->RawHandle(), FDoc.get());
    xmlDocSetRootElement(FDoc.get(), root->RawHandle());
    if (root->SharedDoc() != FDoc)
        root->SetDocRecursive(FDoc);
    FRoot = std::move(root);
}

void TFiscalXmlDocument::Clear()
{
    FRoot.reset();
}

std::unique_ptr<TFiscalXmlNode> TFiscalXmlDocument::CreateElement(const QString& AName, const QString& ANamespace,
                                                                  const QString& APrefix)
{
    return TFiscalXmlNode::NewElement(FDoc, AName, ANamespace, APrefix);
}

std::unique_ptr<TFiscalXmlNode> TFiscalXmlDocument::CreateCDATA(const QString& AContent)
{
    const QByteArray bytes = AContent.toUtf8();
    xmlNode* raw = xmlNewCDataBlock(FDoc.get(), X(bytes), static_cast<int>(bytes.size()));
    if (!raw)
        throw std::bad_alloc();
    try {
        return std::make_unique<TFiscalXmlNode>(FDoc, raw);
    } catch (...) {
        xmlFreeNode(raw);
        throw;
    }
}

namespace {

// Appends what the library writes to the QByteArray it was handed (which grows by doubling; a
// library buffer grows by the chunk written, copying everything each time).
int AcrescentarBytes(void* ADestino, const char* ADados, int ATamanho)
{
    static_cast<QByteArray*>(ADestino)->append(ADados, ATamanho);
    return ATamanho;
}

// The text being written, decoded chunk by chunk as the library hands its UTF-8 over (a character
// split between two chunks is completed by the decoder's state), so the document's text is never
// held twice.
struct TextoEmEscrita
{
    QString texto;
    QStringDecoder utf8{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};
};

int AcrescentarTexto(void* ADestino, const char* ADados, int ATamanho)
{
    auto& destino = *static_cast<TextoEmEscrita*>(ADestino);
    const qsizetype antes = destino.texto.size();
    destino.texto.resize(antes + ATamanho); // UTF-8 never takes fewer bytes than UTF-16 units
    QChar* fim = destino.utf8.appendToBuffer(destino.texto.data() + antes, QByteArrayView(ADados, ATamanho));
    destino.texto.truncate(fim - destino.texto.constData());
    return ATamanho;
}

// The document written out (UTF-8, the save options) through the callback.
void Escrever(xmlDoc* ADoc, int AOpcoes, xmlOutputWriteCallback AEscrita, void* ADestino)
{
    xmlResetLastError();
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(AEscrita, nullptr, ADestino, "UTF-8", AOpcoes);
    if (!ctxt)
        throw EFiscalXmlException(UltimoErro(QStringLiteral("Não foi possível gravar o XML.")));
    const long escrito = xmlSaveDoc(ctxt, ADoc);
    const int fechado = xmlSaveClose(ctxt);
    if (escrito < 0 || fechado < 0)
        throw EFiscalXmlException(UltimoErro(QStringLiteral("Não foi possível gravar o XML.")));
}

constexpr qsizetype kTamanhoInicial = 16 * 1024; // an NFC-e of a few items fits without growing

} // namespace

QByteArray TFiscalXmlDocument::Serializar() const
{
    QByteArray result;
    result.reserve(kTamanhoInicial);
    const int opcoes = static_cast<int>(FSaveOptions.toInt());
    if (!EscreverXmlSimples(FDoc.get(), opcoes, result))
        Escrever(FDoc.get(), opcoes, AcrescentarBytes, &result);
    return result;
}

QString TFiscalXmlDocument::Xml() const
{
    const int opcoes = static_cast<int>(FSaveOptions.toInt());
    {
        // Written straight into the text, with the room the last text took.
        QString texto;
        texto.reserve(std::max(kTamanhoInicial, FTamanhoUltimoXml));
        if (EscreverXmlSimples(FDoc.get(), opcoes, texto)) {
            FTamanhoUltimoXml = texto.size();
            return texto;
        }
    }
    TextoEmEscrita destino;
    destino.texto.reserve(kTamanhoInicial);
    Escrever(FDoc.get(), opcoes, AcrescentarTexto, &destino);
    return destino.texto;
}

void TFiscalXmlDocument::SaveToFile(const QString& AFilename) const
{
    tolv::core::GravarArquivoInteiro(AFilename, Serializar());
}

void TFiscalXmlDocument::SaveToStream(QIODevice& AStream) const
{
    const QByteArray bytes = Serializar();
    if (AStream.write(bytes) != bytes.size())
        throw tolv::core::FileError(QStringLiteral("Não foi possível gravar o XML: %1").arg(AStream.errorString()));
}

void TFiscalXmlDocument::Adopt(std::shared_ptr<_xmlDoc> ADoc)
{
    // Everything that can fail happens before the old tree is let go.
    auto root = std::make_unique<TFiscalXmlNode>(ADoc, xmlDocGetRootElement(ADoc.get()));
    FRoot.reset();
    FDoc->_private = nullptr;
    FDoc = std::move(ADoc);
    FDoc->_private = this;
    FRoot = std::move(root);
}

void TFiscalXmlDocument::LoadFromBytes(const QByteArray& AXml, const char* AEncoding)
{
    Adopt(LerXmlSeguro(AXml, AEncoding));
}

void TFiscalXmlDocument::LoadFromXml(const QString& AXmlDocument)
{
    LoadFromBytes(AXmlDocument.toUtf8(), "UTF-8");
}

void TFiscalXmlDocument::LoadFromFile(const QString& AFilename)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw tolv::core::FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                        .arg(AFilename, file.errorString()));
    LoadFromBytes(file.readAll(), nullptr);
}

void TFiscalXmlDocument::LoadFromStream(QIODevice& AStream)
{
    LoadFromBytes(AStream.readAll(), nullptr);
}

} // namespace tolv::xml
