/*
 * Joins the query from literals and the three fields; chNFe and Versao go in exactly as set, and
 * an environment other than production becomes 2.
 */
#include "fiscal/sefaz/mensagens/ConsSitNFe.h"

#include "fiscal/model/NFeXmlWriter.h"

namespace tolv::fiscal {

QString TConsSitNFe::GerarXML() const
{
    return QStringLiteral("<consSitNFe xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao +
           QStringLiteral("\"><tpAmb>") + (tpAmb == TFiscalTipoAmbiente::taProducao ? QLatin1Char('1') : QLatin1Char('2')) +
           QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ><chNFe>") + chNFe + QStringLiteral("</chNFe></consSitNFe>");
}

} // namespace tolv::fiscal
