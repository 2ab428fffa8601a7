/*
 * Gives answer readers one way into a parsed document: LerRaiz parses the text and lends the root
 * to a callback, which picks values with the typed helpers. Those look a child up by name through
 * Filho and leave the conversion to the shared content reader.
 */
#include "fiscal/sefaz/mensagens/LeituraResposta.h"

#include "platform/xml/FiscalXmlDocument.h"

#include "fiscal/model/FiscalXmlReader.h"
#include "platform/xml/FiscalXmlAttribute.h"
#include "platform/xml/FiscalXmlNode.h"

#include <exception>

namespace tolv::fiscal::resposta {

namespace {

// A null parent gives a null child, so lookups can be chained without a test at each level.
const TFiscalXmlNode* Filho(const TFiscalXmlNode* Pai, const QString& Nome)
{
    return Pai ? Pai->Childrens().FindAnyNs(Nome) : nullptr;
}

} // namespace

// Surrounding spaces are ignored, and empty text counts as production.
TFiscalTipoAmbiente AmbienteLeniente(const QString& Texto)
{
    return Texto.trimmed() == QLatin1String("2") ? TFiscalTipoAmbiente::taHomologacao : TFiscalTipoAmbiente::taProducao;
}

QString Texto(const TFiscalXmlNode* Pai, const QString& Nome)
{
    return ObterConteudoTag(Filho(Pai, Nome), TFiscalTipoCampo::tcStr).toString();
}

int Inteiro(const TFiscalXmlNode* Pai, const QString& Nome)
{
    return ObterConteudoTag(Filho(Pai, Nome), TFiscalTipoCampo::tcInt).toInt();
}

QDateTime DataHora(const TFiscalXmlNode* Pai, const QString& Nome)
{
    return ObterConteudoTag(Filho(Pai, Nome), TFiscalTipoCampo::tcDatHor).toDateTime();
}

QString Atributo(const TFiscalXmlNode* No, const QString& Nome)
{
    return No ? ObterConteudoAtributo(No->Attributes().Items(Nome)) : QString();
}

bool LerRaiz(const QString& AXml, const std::function<bool(const TFiscalXmlNode& ARaiz)>& ALer)
{
    if (AXml.trimmed().isEmpty())
        return false;
    try {
        // The document lives only inside this block, so ALer must copy what it needs and keep no
        // node pointer.
        tolv::xml::TFiscalXmlDocument documento;
        documento.LoadFromXml(AXml);
        const TFiscalXmlNode* raiz = documento.Root();
        return raiz && ALer(*raiz);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tolv::fiscal::resposta
