/*
 * Fills a TretEnvDFe from its XmlRetorno in one pass: resposta::LerRaiz hands the root to a
 * callback that copies the batch fields and then the receipt.
 */
#include "fiscal/sefaz/mensagens/RetEnvDFe.h"

#include "fiscal/sefaz/mensagens/LeituraResposta.h"
#include "platform/xml/FiscalXmlDocument.h"
#include "platform/xml/FiscalXmlNode.h"

#include <exception>

namespace tolv::fiscal {

using namespace resposta;

bool TretEnvDFe::LerXml()
{
    return resposta::LerRaiz(XmlRetorno, [&](const TFiscalXmlNode& no) {
        const TFiscalXmlNode* raiz = &no;
        versao = Atributo(raiz, QStringLiteral("versao"));
        TFiscalTipoAmbiente ambiente{};
        // A tpAmb that does not convert ends the reading with versao already replaced, while the
        // fields below keep their former values.
        if (!TryStrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")), ambiente))
            return false;
        tpAmb = ambiente;
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        // infRec is left alone when the group is absent, so a new object then shows an empty nRec.
        if (const TFiscalXmlNode* rec = raiz->Childrens().FindAnyNs(QStringLiteral("infRec"))) {
            infRec.nRec = Texto(rec, QStringLiteral("nRec"));
            infRec.dhRecbto = DataHora(rec, QStringLiteral("dhRecbto"));
            infRec.tMed = Inteiro(rec, QStringLiteral("tMed"));
        }
        return true;
    });
}

} // namespace tolv::fiscal
