/*
 * Holds the four values of an XML signature and writes them out as a Signature block; nothing is
 * computed or verified here, so digest, signature value and certificate must be filled in
 * beforehand. GerarXML sends the elements to the generator in document order, opening and closing
 * each group itself, and reports success by comparing alert counts.
 */
#include "fiscal/model/Signature.h"

namespace tolv::fiscal {

// Empties the values only; the generator keeps its text, alerts and options.
void TSignature::Clear()
{
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

void TSignature::Assign(const TSignature& Source)
{
    if (&Source == this)
        return;
    URI = Source.URI;
    DigestValue = Source.DigestValue;
    SignatureValue = Source.SignatureValue;
    X509Certificate = Source.X509Certificate;
}

bool TSignature::GerarXML()
{
    const QString c14n = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    const QString dsig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
    TGerador& g = FGerador;
    g.ArquivoFormatoXML.clear();
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    // Kept on one line, without indentation, when the generator indents.
    g.FIgnorarTagIdentacao = QStringLiteral("|Reference URI=\"") + URI + QStringLiteral("\"|SignatureMethod|")
                             + QStringLiteral("Transform Algorithm=\"http://www.w3.org/TR/|/Transforms|/Reference|");
    // Earlier alerts are kept, so only new ones count: 2 before and 2 after still means success.
    const qsizetype alertas = g.ListaDeAlertas.size();

    // Attributes are passed as part of the group name. A trailing "/" makes the element
    // self-closing and a leading "/" closes an open group, so each opening call here needs its
    // counterpart.
    g.wGrupo(QStringLiteral("Signature xmlns=\"") + dsig + QLatin1Char('"'), QStringLiteral("XS01"));
    g.wGrupo(QStringLiteral("SignedInfo"), QStringLiteral("XS02"));
    g.wGrupo(QStringLiteral("CanonicalizationMethod Algorithm=\"") + c14n + QStringLiteral("\"/"), QStringLiteral("XS03"));
    g.wGrupo(QStringLiteral("SignatureMethod Algorithm=\"") + dsig + QStringLiteral("rsa-sha1\"/"), QStringLiteral("XS05"));
    g.wGrupo(QStringLiteral("Reference URI=\"") + URI + QLatin1Char('"'), QStringLiteral("XS07"));
    g.wGrupo(QStringLiteral("Transforms"), QStringLiteral("XS10"));
    // The enveloped-signature transform takes the Signature element out of the digested content,
    // and canonicalization then follows; verifiers apply them in this order.
    g.wGrupo(QStringLiteral("Transform Algorithm=\"") + dsig + QStringLiteral("enveloped-signature\"/"),
             QStringLiteral("SX12"));
    g.wGrupo(QStringLiteral("Transform Algorithm=\"") + c14n + QStringLiteral("\"/"), QStringLiteral("SX12"));
    g.wGrupo(QStringLiteral("/Transforms"));
    g.wGrupo(QStringLiteral("DigestMethod Algorithm=\"") + dsig + QStringLiteral("sha1\"/"), QStringLiteral("XS15"));
    g.wCampo(TFiscalTipoCampo::tcStr, QStringLiteral("XS17"), QStringLiteral("DigestValue"), 0, 999, 1, DigestValue,
             QStringLiteral("Digest Value"), false);
    g.wGrupo(QStringLiteral("/Reference"));
    g.wGrupo(QStringLiteral("/SignedInfo"));
    g.wCampo(TFiscalTipoCampo::tcStr, QStringLiteral("XS18"), QStringLiteral("SignatureValue"), 0, 999, 1,
             SignatureValue, QStringLiteral("Signature Value"), false);
    g.wGrupo(QStringLiteral("KeyInfo"), QStringLiteral("XS19"));
    g.wGrupo(QStringLiteral("X509Data"), QStringLiteral("XS20"));
    g.wCampo(TFiscalTipoCampo::tcStr, QStringLiteral("XS21"), QStringLiteral("X509Certificate"), 0, 999, 1,
             X509Certificate, QStringLiteral("X509 Certificate"), false);
    g.wGrupo(QStringLiteral("/X509Data"));
    g.wGrupo(QStringLiteral("/KeyInfo"));
    g.wGrupo(QStringLiteral("/Signature"));
    return g.ListaDeAlertas.size() == alertas;
}

} // namespace tolv::fiscal
