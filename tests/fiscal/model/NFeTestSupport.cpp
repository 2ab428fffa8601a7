// The schema check of the NF-e writer tests, apart so that the signer and libxml2 stay out of the
// tests that include the shared helpers.
#include "NFeTestSupport.h"

#include "fiscal/sefaz/ssl/DFeSSL.h"

namespace tolv::fiscal::test {

QString ErrosEsquema(const QString& xml, const char* arquivo)
{
    TDFeSSL ssl;
    ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    QString erro;
    const QString caminho =
        tolv::test::referenciaDir() + QStringLiteral("/schemas/PL_010_V1.30/") + QString::fromLatin1(arquivo);
    if (ssl.Validar(xml, caminho, erro))
        return QString();
    return erro.isEmpty() ? QStringLiteral("documento fora do schema") : erro;
}

} // namespace tolv::fiscal::test
