// The schema check of the NF-e writer tests, apart so that libxml2 stays out of the tests that
// include the shared pieces.
#include "NFeTestSupport.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <string>

namespace tolv::fiscal::test {

// Schema errors of the text against one schema of the published set ("" when it validates). Each
// schema is read once.
QString ErrosEsquema(const QString& xml, const char* arquivo)
{
    static std::map<std::string, std::shared_ptr<xmlSchema>> esquemas;
    std::shared_ptr<xmlSchema>& schema = esquemas[arquivo];
    if (!schema) {
        const QByteArray caminho =
            (tolv::test::referenciaDir() + QStringLiteral("/schemas/PL_010_V1.30/") + QString::fromLatin1(arquivo))
                .toUtf8();
        xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(caminho.constData());
        xmlSchemaPtr s = pctx ? xmlSchemaParse(pctx) : nullptr;
        if (pctx)
            xmlSchemaFreeParserCtxt(pctx);
        if (!s)
            return QStringLiteral("esquema não carregado");
        schema.reset(s, [](xmlSchemaPtr p) { xmlSchemaFree(p); });
    }

    QString erros;
    const QByteArray bytes = xml.toUtf8();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "nfe.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc)
        return QStringLiteral("texto mal formado");
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema.get());
    xmlSchemaSetValidStructuredErrors(
        vctx,
        [](void* ctx, xmlErrorPtr e) {
            *static_cast<QString*>(ctx) += QString::fromUtf8(e->message).trimmed() + QLatin1Char('\n');
        },
        &erros);
    xmlSchemaValidateDoc(vctx, doc);
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    return erros;
}

} // namespace tolv::fiscal::test
