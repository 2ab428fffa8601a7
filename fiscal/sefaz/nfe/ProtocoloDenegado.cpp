#include "fiscal/sefaz/nfe/ProtocoloDenegado.h"

#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"

#include <QRegularExpression>

namespace tolv::fiscal {

QString IncluirProtocoloDenegado(NotaFiscal& ANota, const QString& ARespostas)
{
    QString protocolo = ANota.NFe().procNFe.nProt;
    static const QRegularExpression protNFe(QStringLiteral("<protNFe[\\s\\S]*?</protNFe>"));
    const QRegularExpressionMatch prot = protNFe.match(ARespostas);
    if (!prot.hasMatch())
        return protocolo;
    static const QRegularExpression nProt(QStringLiteral("<nProt>([^<]*)</nProt>"));
    const QRegularExpressionMatch numero = nProt.match(prot.captured(0));
    if (protocolo.isEmpty() && numero.hasMatch())
        protocolo = numero.captured(1);
    if (!ANota.XMLOriginal().contains(QLatin1String("<protNFe"))) {
        QString assinado = ANota.XMLAssinado();
        assinado.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
        ANota.setXMLOriginal(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                                            "xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                             + assinado + prot.captured(0) + QStringLiteral("</nfeProc>"));
    }
    return protocolo;
}

} // namespace tolv::fiscal
