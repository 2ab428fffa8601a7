#pragma once
// A supplier's NF-e as its emitter hands it over, for the purchase entry's tests and benchmarks:
// signed with the test holder's certificate and inside an nfeProc with an authorisation protocol
// of its key.
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "support/TestPki.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace tolv::test {

// The NF-e in the text signed (line breaks go), inside an nfeProc with the authorisation protocol
// of its key when it has none; no XML declaration.
inline QByteArray NFeAutorizada(const QByteArray& texto)
{
    fiscal::TDFeSSL ssl;
    ssl.setSSLCryptLib(fiscal::TSSLCryptLib::cryOpenSSL);
    ssl.setDadosPFX(TestPki::get().pfx(TestPki::Titular::Empresa));
    ssl.setSenha(TestPki::senhaA1());
    ssl.setSSLXmlSignLib(fiscal::TSSLXmlSignLib::xsLibXml2);
    QByteArray assinado = ssl.Assinar(QString::fromUtf8(texto), QStringLiteral("NFe"), QStringLiteral("infNFe")).toUtf8();
    if (assinado.startsWith("<?xml"))
        assinado = assinado.mid(assinado.indexOf("?>") + 2).trimmed();
    if (assinado.startsWith("<nfeProc"))
        return assinado;
    const QByteArray chave =
        QRegularExpression(QStringLiteral("Id=\"[A-Za-z]{3}([^\"]*)\"")).match(QString::fromUtf8(assinado)).captured(1).toUtf8();
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + assinado
           + "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>PR-v4</verAplic><chNFe>" + chave
           + "</chNFe><dhRecbto>2025-06-10T08:01:00-03:00</dhRecbto><nProt>141250000001234</nProt>"
             "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
}

} // namespace tolv::test
