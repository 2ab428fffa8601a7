/*
 * Gives signers a base whose signing, validation and checking operations throw, plus one working
 * helper that maps a signature's algorithm to a digest. The helper searches text instead of
 * parsing XML, so a signer can hand it a single rebuilt SignatureMethod tag.
 */
#include "fiscal/sefaz/ssl/DFeSSLXmlSignClass.h"

#include "fiscal/model/FiscalException.h"

namespace tolv::fiscal {

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

QString TDFeSSLXmlSignClass::Assinar(const QString&, const QString&, const QString&, const QString&, const QString&,
                                     const QString&, const QString&, const QString&)
{
    throw EFiscalDFeException(NomeClasse() + QStringLiteral(".Assinar, não implementado"));
}

bool TDFeSSLXmlSignClass::Validar(const QString&, const QString&, QString& MsgErro)
{
    // Emptied before the throw, so a caller that reuses the string doesn't keep an older message.
    MsgErro.clear();
    throw EFiscalDFeException(QStringLiteral("\"Validar\" não suportado em: ") + NomeClasse());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const QString&, QString& MsgErro, const QString&, const QString&,
                                              const QString&, const QString&, const QString&)
{
    MsgErro.clear();
    throw EFiscalDFeException(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") + NomeClasse());
}

// Cuts the algorithm name out of the first SignatureMethod in the text. An Algorithm made of the
// xmldsig-more namespace followed by "rsa-sha256" leaves "rsa-sha256" and gives dgstSHA256.
// Lower-casing makes "RSA-SHA256" equal to it.
TSSLDgst TDFeSSLXmlSignClass::ObterDigestDaAssinatura(const QString& XML)
{
    static const QLatin1String kDSig("http://www.w3.org/2000/09/xmldsig#");
    static const QLatin1String kDSigMore("http://www.w3.org/2001/04/xmldsig-more#");

    QString nome;
    const qsizetype metodo = XML.indexOf(QLatin1String("SignatureMethod"));
    if (metodo >= 0) {
        const QLatin1String atributo("Algorithm=\"");
        const qsizetype inicio = XML.indexOf(atributo, metodo);
        const qsizetype fimTag = XML.indexOf(QLatin1Char('>'), metodo);
        // The attribute must start before the tag closes; otherwise the Algorithm of a later
        // element, such as DigestMethod, would be taken for this one.
        if (inicio >= 0 && (fimTag < 0 || inicio < fimTag)) {
            const qsizetype valor = inicio + atributo.size();
            const qsizetype fim = XML.indexOf(QLatin1Char('"'), valor);
            // Without a closing quote the value counts as absent.
            const QString algoritmo = fim >= 0 ? XML.mid(valor, fim - valor) : QString();
            if (algoritmo.startsWith(kDSig))
                nome = algoritmo.mid(kDSig.size()).toLower();
            else if (algoritmo.startsWith(kDSigMore))
                nome = algoritmo.mid(kDSigMore.size()).toLower();
        }
    }
    // Reached with no SignatureMethod, no Algorithm in double quotes, or a value outside both
    // namespaces. A name inside them that isn't listed below, such as "dsa-sha1", gets the last
    // error instead.
    if (nome.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Não foi possível recuperar o \"Digest Algorithm\" do XML"));
    if (nome == QLatin1String("rsa-sha1"))
        return TSSLDgst::dgstSHA1;
    if (nome == QLatin1String("rsa-sha256"))
        return TSSLDgst::dgstSHA256;
    if (nome == QLatin1String("rsa-sha512"))
        return TSSLDgst::dgstSHA512;
    throw EFiscalDFeException(QStringLiteral("Digest Algorithm, \"") + nome + QStringLiteral("\" não suportado"));
}

} // namespace tolv::fiscal
