#pragma once
// The answers of the NF-e authorisation and protocol query services as SEFAZ writes them, for the
// fake SEFAZ of the issuing tests (the NFC-e at the point of sale and the NF-e).
#include "support/FakeSefaz.h"

#include <QByteArray>
#include <QString>

namespace tolv::test {

inline const QByteArray kNsNFe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

inline QByteArray protNFe(const QString& chave, int cStat, const QByteArray& xMotivo, const char* nProt)
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" +
           chave.toLatin1() + "</chNFe><dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto><nProt>" + QByteArray(nProt) +
           "</nProt><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" +
           xMotivo + "</xMotivo></infProt></protNFe>";
}

inline QByteArray respostaAutorizacao(int cStat, const QByteArray& xMotivo, const QByteArray& conteudo = {})
{
    return envelopeResposta("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"><retEnviNFe " +
                            kNsNFe + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
                            QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo +
                            "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T14:30:05-03:00</dhRecbto>" + conteudo +
                            "</retEnviNFe></nfeResultMsg>");
}

inline QByteArray respostaConsulta(int cStat, const QByteArray& xMotivo, const QString& chave, const QByteArray& conteudo = {})
{
    return envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\"><retConsSitNFe " + kNsNFe +
        " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray::number(cStat) +
        "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-12T08:00:00-03:00</dhRecbto><chNFe>" +
        chave.toLatin1() + "</chNFe>" + conteudo + "</retConsSitNFe></nfeResultMsg>");
}

} // namespace tolv::test
