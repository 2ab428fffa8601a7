/*
 * Reads a voiding answer from XmlRetorno into TRetInutNFe, first finding the right infInut and
 * then copying its fields.
 */
#include "fiscal/sefaz/mensagens/RetInutNFe.h"

#include "fiscal/sefaz/mensagens/LeituraResposta.h"
#include "platform/xml/FiscalXmlDocument.h"
#include "platform/xml/FiscalXmlNode.h"

#include <exception>

namespace tolv::fiscal {

using namespace resposta;

bool TRetInutNFe::LerXml()
{
    return resposta::LerRaiz(XmlRetorno, [&](const TFiscalXmlNode& no) {
        const TFiscalXmlNode* raiz = &no;
        versao = Atributo(raiz, QStringLiteral("versao"));

        const TFiscalXmlNode* ret = raiz->Childrens().FindAnyNs(QStringLiteral("retInutNFe"));
        // The request in a stored pair has an infInut too, without cStat or nProt, so the search
        // starts from retInutNFe when there is one; otherwise the root is itself the answer.
        const TFiscalXmlNode* inf = (ret ? ret : raiz)->Childrens().FindAnyNs(QStringLiteral("infInut"));
        // An answer without infInut still counts as read: versao is set and cStat stays 0 in a new
        // object.
        if (!inf)
            return true;
        Id = Atributo(inf, QStringLiteral("Id"));
        tpAmb = AmbienteLeniente(Texto(inf, QStringLiteral("tpAmb")));
        verAplic = Texto(inf, QStringLiteral("verAplic"));
        cStat = Inteiro(inf, QStringLiteral("cStat"));
        xMotivo = Texto(inf, QStringLiteral("xMotivo"));
        cUF = Inteiro(inf, QStringLiteral("cUF"));
        ano = Inteiro(inf, QStringLiteral("ano"));
        CNPJ = Texto(inf, QStringLiteral("CNPJ"));
        // A CPF issuer sends no CNPJ tag, so the same field takes the CPF.
        if (CNPJ.isEmpty())
            CNPJ = Texto(inf, QStringLiteral("CPF"));
        Modelo = Inteiro(inf, QStringLiteral("mod"));
        Serie = Inteiro(inf, QStringLiteral("serie"));
        nNFIni = Inteiro(inf, QStringLiteral("nNFIni"));
        nNFFin = Inteiro(inf, QStringLiteral("nNFFin"));
        dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
        nProt = Texto(inf, QStringLiteral("nProt"));
        xJust = Texto(inf, QStringLiteral("xJust"));
        return true;
    });
}

} // namespace tolv::fiscal
