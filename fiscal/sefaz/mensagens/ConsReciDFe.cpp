/*
 * Writes the receipt query through the member generator FGerador: GerarXML empties it, opens the
 * root, adds the two fields and closes the root. The text and the alerts stay in the generator for
 * the caller to read.
 */
#include "fiscal/sefaz/mensagens/ConsReciDFe.h"

#include "fiscal/model/CodigosDFe.h"

namespace tolv::fiscal {

TConsReciDFe::TConsReciDFe(const QString& AVersao, const QString& AtagGrupoMsg, const QString& ANameSpace)
    : FVersao(AVersao), FtagGrupoMsg(AtagGrupoMsg), FNameSpace(ANameSpace)
{
}

bool TConsReciDFe::GerarXML()
{
    FGerador.ArquivoFormatoXML.clear();
    // The result depends on this list, so an alert left from an earlier call would make a good
    // request return false.
    FGerador.ListaDeAlertas.clear();
    const QString raiz = QStringLiteral("consReci") + FtagGrupoMsg;
    FGerador.wGrupo(raiz + QLatin1Char(' ') + FNameSpace + QStringLiteral(" versao=\"") + FVersao + QLatin1Char('"'));
    FGerador.wCampo(TFiscalTipoCampo::tcStr, QStringLiteral("BP03"), QStringLiteral("tpAmb"), 1, 1, 1,
                    tpAmb == TFiscalTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2"),
                    QStringLiteral("Identificação do Ambiente"));
    FGerador.wCampo(TFiscalTipoCampo::tcEsp, QStringLiteral("BP04"), QStringLiteral("nRec"), 15, 15, 1, nRec,
                    QStringLiteral("Numero do recibo"));
    // The closing tag takes the bare name, without the attributes given at the start.
    FGerador.wGrupo(QLatin1Char('/') + raiz);
    return FGerador.ListaDeAlertas.isEmpty();
}

} // namespace tolv::fiscal
