// The XMLDSig block written from the four values of a signature.
#include "fiscal/model/Signature.h"

#include <gtest/gtest.h>

namespace tolv::fiscal {
namespace {

// Builds the expected block around the four values; the algorithms and the element order are
// fixed. The parts are joined with + rather than arg(), so a percent sign in a value could not be
// taken for a place to fill.
QString Bloco(const QString& uri, const QString& digest, const QString& assinatura, const QString& certificado)
{
    return QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                          "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                          "<Reference URI=\"")
           + uri
           + QStringLiteral("\"><Transforms>"
                            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                            "</Transforms>"
                            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>")
           + digest + QStringLiteral("</DigestValue></Reference></SignedInfo><SignatureValue>") + assinatura
           + QStringLiteral("</SignatureValue><KeyInfo><X509Data><X509Certificate>") + certificado
           + QStringLiteral("</X509Certificate></X509Data></KeyInfo></Signature>");
}

TEST(Signature, GerarXMLEscreveOBlocoComAUriComoGuardada)
{
    TSignature assinatura;
    // The "#" belongs to the stored value: GerarXML writes URI as it is and neither adds nor
    // strips the sign.
    assinatura.URI = QStringLiteral("#NFe35250311222333000181550010000001231102030406");
    assinatura.DigestValue = QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ=");
    assinatura.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
    assinatura.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
    // Earlier output that must be replaced. If GerarXML appended, the exact comparison below would
    // fail.
    assinatura.Gerador().ArquivoFormatoXML = QStringLiteral("<antes/>");
    EXPECT_TRUE(assinatura.GerarXML());
    EXPECT_EQ(assinatura.Gerador().ArquivoFormatoXML,
              Bloco(assinatura.URI, assinatura.DigestValue, assinatura.SignatureValue, assinatura.X509Certificate));
    EXPECT_TRUE(assinatura.Gerador().ListaDeAlertas.isEmpty());

    // Without "#", empty values as start and end tag.
    assinatura.Clear();
    // Clear has emptied the other three values, so URI is the only one set. Missing values are no
    // failure here: GerarXML still returns true.
    assinatura.URI = QStringLiteral("ID123");
    EXPECT_TRUE(assinatura.GerarXML());
    // The empty arguments leave each start tag directly followed by its end tag, so a self-closing
    // form would not match.
    EXPECT_EQ(assinatura.Gerador().ArquivoFormatoXML, Bloco(QStringLiteral("ID123"), {}, {}, {}));
}

} // namespace
} // namespace tolv::fiscal
