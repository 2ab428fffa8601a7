#pragma once
// A supplier's NF-e as its emitter hands it over, for the purchase entry's tests and benchmarks:
// signed with a certificate of its emitter's CNPJ (ICP-Brasil field) and inside an nfeProc with
// an authorisation protocol of its key whose digVal is the signature's DigestValue. Every
// document authorised here is remembered, so a SEFAZ double can answer its protocol query as
// SEFAZ would.
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "support/TestPki.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>

namespace tolv::test {

// The access key -> digVal of every document NFeAutorizada authorised in this run.
struct NFeAutorizadas
{
    static QMutex& trava()
    {
        static QMutex m;
        return m;
    }
    static QHash<QString, QByteArray>& digests()
    {
        static QHash<QString, QByteArray> h;
        return h;
    }
    static void guardar(const QString& chave, const QByteArray& digVal)
    {
        const QMutexLocker guarda(&trava());
        digests().insert(chave, digVal);
    }
    // Empty when the key was never authorised here.
    static QByteArray digVal(const QString& chave)
    {
        const QMutexLocker guarda(&trava());
        return digests().value(chave);
    }
};

inline QByteArray TextoDaTag(const QByteArray& texto, const char* tag)
{
    return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(tag)))
        .match(QString::fromUtf8(texto))
        .captured(1)
        .toUtf8();
}

// The emitter's CNPJ (or CPF) of an NF-e text, digits only.
inline QByteArray DocumentoDoEmitente(const QByteArray& texto)
{
    const qsizetype inicio = texto.indexOf("<emit>");
    const QByteArray grupo = texto.mid(inicio, texto.indexOf("</emit>", inicio) - inicio);
    const QByteArray cnpj = TextoDaTag(grupo, "CNPJ");
    QByteArray documento = cnpj.isEmpty() ? TextoDaTag(grupo, "CPF") : cnpj;
    documento.replace(".", "").replace("/", "").replace("-", "");
    return documento;
}

// The text with infElement signed by the holder in pfx, the signature the last child of
// docElement; no XML declaration.
inline QByteArray AssinarXml(const QByteArray& texto, const QByteArray& pfx, const QString& docElement,
                             const QString& infElement)
{
    fiscal::TDFeSSL ssl;
    ssl.setSSLCryptLib(fiscal::TSSLCryptLib::cryOpenSSL);
    ssl.setDadosPFX(pfx);
    ssl.setSenha(TestPki::senhaA1());
    ssl.setSSLXmlSignLib(fiscal::TSSLXmlSignLib::xsLibXml2);
    QByteArray assinado = ssl.Assinar(QString::fromUtf8(texto), docElement, infElement).toUtf8();
    if (assinado.startsWith("<?xml"))
        assinado = assinado.mid(assinado.indexOf("?>") + 2).trimmed();
    return assinado;
}

// The NF-e (alone or inside its nfeProc) signed with the holder in pfx; no XML declaration.
inline QByteArray AssinarNFe(const QByteArray& texto, const QByteArray& pfx)
{
    return AssinarXml(texto, pfx, QStringLiteral("NFe"), QStringLiteral("infNFe"));
}

// The nfeProc with its protocol signed as SEFAZ signs it (infProt with an Id, the signature in
// protNFe), by a holder standing for SEFAZ.
inline QByteArray ComProtocoloAssinado(QByteArray nfeProc)
{
    const QByteArray nProt = TextoDaTag(nfeProc, "nProt");
    nfeProc.replace("<infProt>", "<infProt Id=\"ID" + nProt + "\">");
    return AssinarXml(nfeProc, TestPki::get().pfxDoTitular("46377222000129"), QStringLiteral("protNFe"),
                      QStringLiteral("infProt"));
}

// SEFAZ's registration of an event (the infEvento of a retEvento, in the NF-e namespace) as SEFAZ
// signs it: an Id of its protocol ("ID" + nProt) and its Signature after it, by a holder standing
// for SEFAZ; the infEvento and the Signature, to go inside a retEvento.
inline QByteArray RegistroAssinadoPelaSefaz(QByteArray infEvento)
{
    const QByteArray nProt = TextoDaTag(infEvento, "nProt");
    if (!infEvento.startsWith("<infEvento Id="))
        infEvento.replace("<infEvento>", "<infEvento Id=\"ID" + nProt + "\">");
    const QByteArray assinado =
        AssinarXml("<retEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infEvento + "</retEvento>",
                   TestPki::get().pfxDoTitular("46377222000129"), QStringLiteral("retEvento"), QStringLiteral("infEvento"));
    const qsizetype inicio = assinado.indexOf('>') + 1;
    return assinado.mid(inicio, assinado.lastIndexOf("</retEvento>") - inicio);
}

// A procEventoNFe with SEFAZ's registration signed as SEFAZ signs it (RegistroAssinadoPelaSefaz).
inline QByteArray ComRegistroAssinado(const QByteArray& procEventoNFe)
{
    const qsizetype ret = procEventoNFe.indexOf("<retEvento");
    const qsizetype inicio = procEventoNFe.indexOf("<infEvento", ret);
    const qsizetype fim = procEventoNFe.indexOf("</infEvento>", inicio) + 12;
    return procEventoNFe.left(inicio) + RegistroAssinadoPelaSefaz(procEventoNFe.mid(inicio, fim - inicio))
           + procEventoNFe.mid(fim);
}

// The authorisation protocol of that key and digest, as the tests' SEFAZ writes it.
inline QByteArray ProtNFeAutorizado(const QByteArray& chave, const QByteArray& digVal)
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>PR-v4</verAplic><chNFe>" + chave
           + "</chNFe><dhRecbto>2025-06-10T08:01:00-03:00</dhRecbto><nProt>141250000001234</nProt><digVal>" + digVal
           + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
}

// The NF-e in the text signed by a certificate of its emitter (line breaks go), inside an nfeProc
// with the authorisation protocol of its key when it has none; no XML declaration.
inline QByteArray NFeAutorizada(const QByteArray& texto)
{
    QByteArray assinado = AssinarNFe(texto, TestPki::get().pfxDoTitular(DocumentoDoEmitente(texto)));
    const QByteArray chave =
        QRegularExpression(QStringLiteral("Id=\"[A-Za-z]{3}([^\"]*)\"")).match(QString::fromUtf8(assinado)).captured(1).toUtf8();
    const QByteArray digVal = TextoDaTag(assinado, "DigestValue");
    NFeAutorizadas::guardar(QString::fromUtf8(chave), digVal);
    if (assinado.startsWith("<nfeProc")) {
        // The protocol it came with now holds the digest of this signature.
        const qsizetype de = assinado.indexOf("<digVal>");
        if (de >= 0)
            assinado.replace(de, assinado.indexOf("</digVal>", de) + 9 - de, "<digVal>" + digVal + "</digVal>");
        else
            assinado.replace("</nProt>", "</nProt><digVal>" + digVal + "</digVal>");
        return assinado;
    }
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + assinado + ProtNFeAutorizado(chave, digVal)
           + "</nfeProc>";
}

// An nfeProc whose NF-e was changed by `mudar` and signed again with the holder in pfx, keeping the
// protocol it had.
template <typename Mudanca>
QByteArray ReassinadaMantendoProtocolo(const QByteArray& nfeProc, const QByteArray& pfx, Mudanca mudar)
{
    const qsizetype inicio = nfeProc.indexOf("<NFe");
    const qsizetype fim = nfeProc.indexOf("</NFe>") + 6;
    QByteArray nfe = nfeProc.mid(inicio, fim - inicio);
    const qsizetype assinatura = nfe.indexOf("<Signature");
    nfe.remove(assinatura, nfe.indexOf("</Signature>") + 12 - assinatura);
    mudar(nfe);
    return nfeProc.left(inicio) + AssinarNFe(nfe, pfx) + nfeProc.mid(fim);
}

} // namespace tolv::test
