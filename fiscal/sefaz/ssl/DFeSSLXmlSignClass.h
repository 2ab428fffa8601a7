#pragma once
// Base of the XML signers of the SSL facade: enveloped XMLDSig signing, signature check and XSD
// validation. The base offers none of them.
#include "fiscal/sefaz/ssl/SSLTipos.h"

#include <QByteArray>
#include <QString>

namespace tolv::fiscal {

class TDFeSSL;

class TDFeSSLXmlSignClass
{
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
    virtual ~TDFeSSLXmlSignClass();
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLXmlSignClass"); }

    virtual QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                            const QString& SignatureNode, const QString& SelectionNamespaces,
                            const QString& IdSignature, const QString& IdAttr, const QString& IdSignatureValue);
    virtual bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro);
    virtual bool VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
                                     const QString& SignatureNode, const QString& SelectionNamespaces,
                                     const QString& IdSignature, const QString& IdAttr);

    // The signature the last VerificarAssinatura found valid, as written in it: its DigestValue and
    // the certificate it carries (DER, Base64). Both empty after a check that failed.
    struct TAssinaturaConferida
    {
        QString DigestValue;
        QByteArray Certificado;
    };
    const TAssinaturaConferida& AssinaturaConferida() const { return FAssinaturaConferida; }

protected:
    // The digest of a signed text, from the Algorithm of its SignatureMethod (rsa-sha1, rsa-sha256,
    // rsa-sha512 of the XMLDSig namespaces).
    static TSSLDgst ObterDigestDaAssinatura(const QString& XML);

    TDFeSSL& FpDFeSSL;
    TAssinaturaConferida FAssinaturaConferida;
};

} // namespace tolv::fiscal
