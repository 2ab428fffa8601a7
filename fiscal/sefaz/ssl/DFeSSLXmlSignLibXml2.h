#pragma once
// The XML signer of the SSL facade over libxml2: enveloped XMLDSig signatures (Canonical XML 1.0
// without comments), their check, and validation against an XSD schema. Every digest and RSA
// signature goes through the facade's crypto back end.
//
// Text from outside is never trusted: it is read with the node layer's safe parse (no DTD, no
// entity expansion, no network, a DOCTYPE refused), and none of the library's process-wide
// settings is changed; empty elements come out as start and end tag through this signer's own
// save options.
#include "fiscal/sefaz/ssl/DFeSSLXmlSignClass.h"

#include <QByteArray>
#include <QString>

struct _xmlDoc;
struct _xmlNode;

namespace tolv::fiscal {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass
{
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL);

    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }

    // Signs infElement (its Id gives the reference) and appends the Signature as the last child of
    // docElement (empty: the root). A signature already there is replaced. Line breaks are removed
    // from the text before anything else, so the result holds none and its digest matches it.
    QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                    const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
                    const QString& IdAttr, const QString& IdSignatureValue) override;
    // Schema validation. A compiled schema is kept per file for the process and read again when the
    // file changes.
    bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro) override;
    // Checks the integrity of infElement against the signature found for it: the signature's own
    // Reference must name "#" + the Id of that element, the Id must occur once in the document, the
    // digest must be exactly the one computed, and the signature's own SignedInfo must carry a valid
    // RSA signature by the certificate it holds. Only integrity is checked: the certificate carried
    // in the signature is not traced to any authority. The facade is left without a loaded
    // certificate, so the next signing loads its own again.
    bool VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
                             const QString& SignatureNode, const QString& SelectionNamespaces,
                             const QString& IdSignature, const QString& IdAttr) override;

    // The signature element is always "Signature" in the XMLDSig namespace, whatever is asked.
    virtual void DefinirNoAssinatura(QString& Nome, QString& NameSpace);

    // ---- Steps (over the parsed tree) ---------------------------------------------------------
    // Start itself when Nome is blank or Start matches, else its first matching descendant in
    // document order; null when none. A prefix in Nome is ignored; a namespace, when given, must
    // be the node's.
    static _xmlNode* LocalizarNo(_xmlNode* Start, const QString& Nome, const QString& NameSpace = {});
    // The signature that belongs to infElement: among the later children of its parent, then its
    // following siblings, then the root's last child. Null when none.
    _xmlNode* LocalizarAssinatura(_xmlDoc* Doc, const QString& infElement);
    // Canonical XML 1.0 without comments of the element as a part of its document: with every
    // namespace in scope and the xml: attributes it inherits. Of the whole document for null or
    // the root.
    static QByteArray CanonizarNo(_xmlDoc* Doc, _xmlNode* No);
    static QByteArray CanonizarElemento(_xmlDoc* Doc, const QString& Nome);
    // Appends the elements of the template as the last children of docElement (empty: the root)
    // and answers the first of them.
    static _xmlNode* InserirModeloAssinatura(_xmlDoc* Doc, const QString& Modelo, const QString& docElement);
    // Prefix + " --> " + code + " - " + message of the library's last error; the prefix alone when
    // there is none.
    static QString TextoUltimoErro(const QString& Prefixo);

private:
    QString FNomeAssinatura;
    QString FNameSpaceAssinatura;
};

} // namespace tolv::fiscal
