#pragma once
// The answers of the NF-e authorisation and protocol query services as SEFAZ writes them, for the
// fake SEFAZ of the issuing tests (the NFC-e at the point of sale and the NF-e).
#include "support/FakeSefaz.h"

#include <QByteArray>
#include <QRegularExpression>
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

// SEFAZ authorising the document it is sent, by the key it reads in the request, with protocol nProt.
inline FakeSefaz::Respondedor autorizarOEnviado(const char* nProt)
{
    return [nProt](const net::test::SeenRequest& pedido) {
        const QString chave =
            QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(QString::fromUtf8(pedido.body)).captured(1);
        return FakeSefaz::Resposta{200, respostaAutorizacao(104, "Lote processado",
                                                            protNFe(chave, 100, "Autorizado o uso da NF-e", nProt))};
    };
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
