/*
 * Searches the answer text for the protocol whose access key is the document's, wraps it together
 * with the signed XML as an nfeProc and reads its values into the document's model. The search
 * runs on plain text with regular expressions; only the matching fragment is parsed as a tree. The
 * document changes only when its stored XML has no protNFe yet, while the protocol number is
 * returned either way.
 */
#include "fiscal/sefaz/nfe/ProtocoloDenegado.h"

#include "fiscal/model/LeituraGrupo.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "platform/xml/ArvoreXml.h"

#include <QRegularExpression>

namespace tolv::fiscal {

namespace {

// The protocol's values into the document, so its printouts read the denial.
void LerProtocolo(TProcNFe& AProc, const QString& AProtocolo)
{
    const auto arvore = tolv::xml::LerArvoreXml(AProtocolo.toUtf8());
    const leitura::Grupo inf = leitura::Grupo(tolv::xml::RaizDaArvore(arvore)).Sub(QLatin1StringView("infProt"));
    if (!inf)
        return;
    // Any text other than "1" counts as homologação.
    AProc.tpAmb = inf.Texto(QLatin1StringView("tpAmb")) == QLatin1String("1") ? TFiscalTipoAmbiente::taProducao
                                                                                : TFiscalTipoAmbiente::taHomologacao;
    AProc.verAplic = inf.Texto(QLatin1StringView("verAplic"));
    AProc.chNFe = inf.Texto(QLatin1StringView("chNFe"));
    AProc.dhRecbto = inf.Data(QLatin1StringView("dhRecbto"), TFiscalTipoCampo::tcDatHor);
    AProc.nProt = inf.Texto(QLatin1StringView("nProt"));
    AProc.digVal = inf.Texto(QLatin1StringView("digVal"));
    AProc.cStat = inf.Inteiro(QLatin1StringView("cStat"));
    AProc.xMotivo = inf.Texto(QLatin1StringView("xMotivo"));
}

} // namespace

QString IncluirProtocoloDenegado(NotaFiscal& ANota, const QString& ARespostas)
{
    QString protocolo = ANota.NFe().procNFe.nProt;
    const QString chave = ANota.NumID();
    // A key of another length could never equal the 44 digits captured below, so the number
    // already held is returned at once.
    if (chave.size() != 44)
        return protocolo;
    // Only a protocol of this document's key: the answers may hold other documents' protocols.
    static const QRegularExpression protNFe(QStringLiteral("<protNFe[\\s\\S]*?</protNFe>"));
    static const QRegularExpression chNFe(QStringLiteral("<chNFe>\\s*([0-9]{44})\\s*</chNFe>"));
    QString prot;
    for (auto it = protNFe.globalMatch(ARespostas); it.hasNext();) {
        const QString candidato = it.next().captured(0);
        // A fragment without a readable chNFe captures an empty text, which cannot equal the key,
        // so it is passed over.
        if (chNFe.match(candidato).captured(1) == chave) {
            prot = candidato;
            break;
        }
    }
    if (prot.isEmpty())
        return protocolo;
    static const QRegularExpression nProt(QStringLiteral("<nProt>([^<]*)</nProt>"));
    const QRegularExpressionMatch numero = nProt.match(prot);
    if (protocolo.isEmpty() && numero.hasMatch())
        protocolo = numero.captured(1);
    if (!ANota.XMLOriginal().contains(QLatin1String("<protNFe"))) {
        QString assinado = ANota.XMLAssinado();
        // An XML declaration may stand only at the very start of a text, so the signed XML loses
        // its own before it is nested.
        assinado.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
        ANota.setXMLOriginal(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                                            "xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                             + assinado + prot + QStringLiteral("</nfeProc>"));
        if (ANota.NFe().procNFe.nProt.isEmpty())
            LerProtocolo(ANota.NFe().procNFe, prot);
    }
    return protocolo;
}

} // namespace tolv::fiscal
