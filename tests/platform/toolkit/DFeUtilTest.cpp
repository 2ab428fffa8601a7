/*
 * Checks the helpers for fiscal documents: code tables, registration numbers with check digits,
 * the XML signature template, the cutting of an element out of an XML text, and small formatting
 * rules. Numbers that contain a year are accepted only near the current one, so those tests build
 * their input from today's date through anoAtual and doisDigitos instead of fixed text. Where a
 * check digit is needed for such built numbers, the test computes it with its own arithmetic, so a
 * mistake in the library is not repeated in the expected value.
 */
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/ErroDFe.h"

#include "QStringPrint.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace tolv::toolkit;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// Adding 100 before the second remainder keeps the result in 0 to 99 for negative input, as %
// keeps the sign in C++: -2 gives "98" and 101 gives "01". The callers need this when they step a
// few years back or forward across a century.
QString doisDigitos(int n) { return QStringLiteral("%1").arg(((n % 100) + 100) % 100, 2, 10, QLatin1Char('0')); }

int anoAtual() { return QDate::currentDate().year() % 100; }

// Modulo-11 digit with weights 2..9 from the right, written out here on its own.
int dvDrawback(const QString& oito)
{
    // For "24123456" the products are 18 + 32 + 7 + 12 + 15 + 16 + 15 + 12 = 127. The remainder by
    // 11 is 6, so the digit is 5. Remainders 0 and 1 would give 11 and 10, which are not single
    // digits, and become 0.
    const int pesos[] = {9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += oito.at(i).digitValue() * pesos[i];
    return soma % 11 < 2 ? 0 : 11 - soma % 11;
}

} // namespace

TEST(DFeUtil, CodigosSiglasEAnoMes)
{
    for (int c : {11, 35, 53, 90, 91})
        EXPECT_TRUE(ValidarCodigoUF(c)) << c;
    // The codes have gaps, so 20, 34 and 54 are refused although they lie near valid ones, and the
    // sign is not dropped from -35.
    for (int c : {0, 10, 20, 34, 54, 92, -35})
        EXPECT_FALSE(ValidarCodigoUF(c)) << c;
    for (const char* s : {"SP", "AC", "TO", "EX"})
        EXPECT_TRUE(ValidarSiglaUF(q(s))) << s;
    // The match is exact: lower case and a leading blank are refused, so callers must trim and
    // convert first.
    for (const char* s : {"sp", "XX", "S", "SPP", "", " SP"})
        EXPECT_FALSE(ValidarSiglaUF(q(s))) << s;
    for (const char* s : {"2401", "2412", "9907"})
        EXPECT_TRUE(ValidarAAMM(q(s))) << s;
    for (const char* s : {"2400", "2413", "24A1", "241", "24011", ""})
        EXPECT_FALSE(ValidarAAMM(q(s))) << s;
}

TEST(DFeUtil, CodigoPaisComTresResultados)
{
    // 1 means found in the table, 0 a well-formed code that is not in it, and -1 a malformed one.
    // Callers must compare with the value, because -1 used as a condition counts as true.
    EXPECT_EQ(ValidarCodigoPais(1058), 1);
    EXPECT_EQ(ValidarCodigoPais(639), 1);   // Argentina, written without the leading zero
    EXPECT_EQ(ValidarCodigoPais(1007), 0);  // not in the table, check digit right
    EXPECT_EQ(ValidarCodigoPais(1031), 0);
    EXPECT_EQ(ValidarCodigoPais(1000), -1); // check digit wrong
    EXPECT_EQ(ValidarCodigoPais(1059), -1);
    EXPECT_EQ(ValidarCodigoPais(-1), -1);
    EXPECT_EQ(ValidarCodigoPais(10580), -1);
}

TEST(DFeUtil, ListaServicosEModeloReferenciado)
{
    // Item and sub-item are packed as item * 100 + sub-item: 1401 is 14.01 and 703 is 7.03.
    for (int c : {101, 102, 1401, 4001, 703, 1105})
        EXPECT_TRUE(ValidarCodigoListaServico(c)) << c;
    // 714, 715 and 1301 are holes within the list, so a range check would not do. 100 would be
    // item 1 with sub-item 00.
    for (int c : {714, 715, 1301, 0, 100, 4002, 10101})
        EXPECT_FALSE(ValidarCodigoListaServico(c)) << c;

    // The answer depends on the layout version: model 2 is refused for 3.10 and accepted for 4.00.
    EXPECT_TRUE(ValidarModeloNFReferenciada(1, 3.10));
    EXPECT_FALSE(ValidarModeloNFReferenciada(2, 3.10));
    EXPECT_TRUE(ValidarModeloNFReferenciada(1, 4.00));
    EXPECT_TRUE(ValidarModeloNFReferenciada(2, 4.00));
    EXPECT_FALSE(ValidarModeloNFReferenciada(55, 4.00));
}

TEST(DFeUtil, RegistroDeExportacao)
{
    const int aa = anoAtual();
    EXPECT_TRUE(ValidarNumeroRE(u""));
    // Twelve zeros are an exception: by the ordinary rule the closing sequence 000 would be
    // refused, as it is further down.
    EXPECT_TRUE(ValidarNumeroRE(u"000000000000"));
    // The parts are a two-digit year, seven digits and a sequence of three, 12 in all. The year
    // may differ from the current one by one in either direction.
    EXPECT_TRUE(ValidarNumeroRE(doisDigitos(aa) + QStringLiteral("1234567001")));
    EXPECT_TRUE(ValidarNumeroRE(doisDigitos(aa - 1) + QStringLiteral("1234567999")));
    EXPECT_TRUE(ValidarNumeroRE(doisDigitos(aa + 1) + QStringLiteral("1234567500")));
    EXPECT_FALSE(ValidarNumeroRE(doisDigitos(aa - 2) + QStringLiteral("1234567001")));
    EXPECT_FALSE(ValidarNumeroRE(doisDigitos(aa) + QStringLiteral("1234567000")));   // sequence 000
    EXPECT_FALSE(ValidarNumeroRE(doisDigitos(aa) + QStringLiteral("123456700")));    // 11 digits
    EXPECT_FALSE(ValidarNumeroRE(doisDigitos(aa) + QStringLiteral("12345670A1")));
}

TEST(DFeUtil, AtoDeDrawback)
{
    const int aa = anoAtual();
    // Here the year may be up to two away from the current one, a wider window than for the export
    // registration.
    for (int delta : {0, -1, -2, 1, 2}) {
        const QString oito = doisDigitos(aa + delta) + QStringLiteral("123456");
        const QString nove = oito + QString::number(dvDrawback(oito));
        EXPECT_TRUE(ValidarNumeroDrawback(nove)) << nove.toStdString();
        // The 11-digit form writes the year in full, such as "2024" for "24"; the check digit is
        // still the one computed over the eight digits without the century.
        EXPECT_TRUE(ValidarNumeroDrawback(QStringLiteral("20") + nove)) << "11 digits";
        EXPECT_TRUE(ValidarNumeroDrawback(nove.left(4) + QLatin1Char('.') + nove.mid(4))) << "punctuation";
        QString errado = nove;
        // The remainder by 10 keeps the altered digit a single character: a 9 becomes 0, which
        // still differs from the right one.
        errado[8] = QChar('0' + (dvDrawback(oito) + 1) % 10);
        EXPECT_FALSE(ValidarNumeroDrawback(errado)) << errado.toStdString();
    }
    const QString longe = doisDigitos(aa - 3) + QStringLiteral("123456");
    // The check digit is right here, so only the year, three back, can cause the refusal.
    EXPECT_FALSE(ValidarNumeroDrawback(longe + QString::number(dvDrawback(longe))));
    EXPECT_FALSE(ValidarNumeroDrawback(u"1234567890"));  // 10 digits
    EXPECT_FALSE(ValidarNumeroDrawback(u""));
}

TEST(DFeUtil, RECOPI)
{
    // Builds the two check digits with weights 1..18 and 1..19 from the right.
    auto digito = [](const QString& base) {
        int soma = 0;
        for (int i = 0; i < base.size(); ++i)
            soma += base.at(i).digitValue() * (static_cast<int>(base.size()) - i);
        return soma % 11 < 2 ? 0 : 11 - soma % 11;
    };
    // The 18 digits give a weighted sum of 223, remainder 3 and first digit 8. The second digit is
    // computed over 19 digits including that 8: the sum is 255, the remainder 2 and the digit 9.
    // The two lines below must therefore run in this order.
    QString recopi = QStringLiteral("201301011230450001");
    recopi += QString::number(digito(recopi));
    recopi += QString::number(digito(recopi));
    EXPECT_TRUE(ValidarNumeroRECOPI(recopi)) << recopi.toStdString();
    // Covers three places in the body and then each check digit, at 18 and 19, so a validation
    // that looks at only one of the two is noticed.
    for (int pos : {0, 10, 17, 18, 19}) {
        QString alterado = recopi;
        alterado[pos] = QChar('0' + (alterado.at(pos).digitValue() + 1) % 10);
        EXPECT_FALSE(ValidarNumeroRECOPI(alterado)) << pos;
    }
    EXPECT_FALSE(ValidarNumeroRECOPI(recopi.left(19)));
    EXPECT_FALSE(ValidarNumeroRECOPI(recopi.left(19) + QLatin1Char('A')));
}

TEST(DFeUtil, NVEESuframa)
{
    EXPECT_TRUE(ValidarCodigoNVE(u"AA0001"));
    EXPECT_TRUE(ValidarCodigoNVE(u"ZZ9999"));
    // Each sample breaks the form of two capital letters and four digits in one way: case, too few
    // letters, too few or too many digits, too many letters.
    for (const char* s : {"aa0001", "A10001", "AA001", "AA00011", "AAA001", ""})
        EXPECT_FALSE(ValidarCodigoNVE(q(s))) << s;

    // Modulo 11 with weights 9 to 2: for 10158010 the sum is 89, the remainder 1 and the digit 0.
    // For 20000000 the sum is 18, the remainder 7 and the digit 4.
    EXPECT_TRUE(ValidarInscricaoSuframa(u"101580100"));
    EXPECT_TRUE(ValidarInscricaoSuframa(u"20.0000.004"));
    EXPECT_TRUE(ValidarInscricaoSuframa(u"2000000041")); // more than nine digits: the ninth is checked
    EXPECT_FALSE(ValidarInscricaoSuframa(u"101580101"));
    EXPECT_FALSE(ValidarInscricaoSuframa(u"10158010"));
}

TEST(DFeUtil, Assinatura)
{
    EXPECT_TRUE(XmlContemAssinatura(u"<NFe><Signature xmlns=\"x\"/></NFe>"));
    EXPECT_TRUE(XmlContemAssinatura(u"<NFe><SIGNATURE/></NFe>"));
    EXPECT_FALSE(XmlContemAssinatura(u"<NFe><infNFe/></NFe>"));

    // The earlier element with its own Id shows the difference between the two searches: given a
    // tag name, the attribute is taken from that element, and without one the first Id in the text
    // wins.
    const QString xml = QStringLiteral("<NFe><a Id=\"antes\"/><infNFe versao=\"4.00\" Id=\"NFe3524\"><ide/></infNFe></NFe>");
    EXPECT_EQ(ExtrairURI(xml, u"infNFe"), QStringLiteral("NFe3524"));
    EXPECT_EQ(ExtrairURI(xml), QStringLiteral("antes"));
    EXPECT_EQ(ExtrairURI(xml, u"infNFe", u"versao"), QStringLiteral("4.00"));
    // A missing element or attribute gives an empty string. Only an attribute that is present but
    // badly quoted throws, as the next two blocks check.
    EXPECT_EQ(ExtrairURI(xml, u"infEvento"), QString());
    EXPECT_EQ(ExtrairURI(u"<infNFe versao=\"4.00\">", u"infNFe"), QString());
    try {
        ExtrairURI(u"<infNFe Id=NFe3524>", u"infNFe");
        // Reached only if nothing was thrown; without it the test would pass in silence.
        FAIL() << "no exception";
    } catch (const ErroDFe& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    }
    try {
        ExtrairURI(u"<infNFe Id=\"NFe3524>", u"infNFe");
        FAIL() << "no exception";
    } catch (const ErroDFe& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não encontrei inicio do URI: aspas final"));
    }

    // The text is compared in full because order, spacing and attributes all count once a
    // signature is made over it. The second argument, true, adds the empty X509Data holder for the
    // certificate.
    EXPECT_EQ(MontarModeloAssinatura(u"NFe3524", true),
              QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
                             "<Reference URI=\"#NFe3524\"><Transforms>"
                             "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                             "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                             "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
                             "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
                             "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>"));
    // An empty reference stays URI="" with no "#". The attribute for Signature is passed without a
    // leading blank and gets one, while the one for SignatureValue brings its own.
    const QString sha256 = MontarModeloAssinatura(u"", false, u"Id=\"Sig1\"", TSSLDgst::dgstSHA256, u" Id=\"SV1\"");
    EXPECT_TRUE(sha256.startsWith(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Sig1\">")));
    EXPECT_TRUE(sha256.contains(QStringLiteral("<Reference URI=\"\">")));
    EXPECT_TRUE(sha256.contains(QStringLiteral("xmldsig-more#rsa-sha256\" />")));
    EXPECT_TRUE(sha256.contains(QStringLiteral("xmlenc#sha256\" />")));
    EXPECT_TRUE(sha256.contains(QStringLiteral("<SignatureValue Id=\"SV1\"></SignatureValue><KeyInfo></KeyInfo>")));
    EXPECT_TRUE(MontarModeloAssinatura(u"x", false, {}, TSSLDgst::dgstSHA512).contains(QStringLiteral("rsa-sha512")));
    // MD5 has no template of its own and falls back to the SHA-1 algorithm names.
    EXPECT_TRUE(MontarModeloAssinatura(u"x", false, {}, TSSLDgst::dgstMD5).contains(QStringLiteral("xmldsig#rsa-sha1")));
}

TEST(DFeUtil, ExtrairElementoComNamespace)
{
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // NFe repeats the namespace declaration, while protNFe only inherits it from nfeProc. Once cut
    // out, protNFe would lose its namespace, which is why the two are handled differently below.
    // The new start tag of protNFe carries only the namespace: its versao attribute is gone in the
    // expected text.
    const QString proc = declaracao + QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"") + ns
        + QStringLiteral("\"><NFe xmlns=\"") + ns + QStringLiteral("\"><infNFe Id=\"NFe1\"><ide/></infNFe></NFe>")
        + QStringLiteral("<protNFe versao=\"4.00\"><infProt/></protNFe></nfeProc>");
    EXPECT_EQ(ExtrairElementoComNamespace(proc, u"NFe", ns),
              declaracao + QStringLiteral("<NFe xmlns=\"") + ns
                  + QStringLiteral("\"><infNFe Id=\"NFe1\"><ide/></infNFe></NFe>"));
    // without its own declaration: found by name (case ignored) and wrapped with the namespace given
    EXPECT_EQ(ExtrairElementoComNamespace(proc, u"protnfe", ns),
              declaracao + QStringLiteral("<protNFe xmlns=\"") + ns + QStringLiteral("\"><infProt/></protNFe>"));
    // nested elements of the same name and an empty element
    EXPECT_EQ(ExtrairElementoComNamespace(u"<a><b><b>x</b><b/></b><b>y</b></a>", u"b", u"urn:x"),
              QStringLiteral("<b xmlns=\"urn:x\"><b>x</b><b/></b>"));
    // An empty element comes back as a start and end pair. As the source has no XML declaration,
    // the result has none either.
    EXPECT_EQ(ExtrairElementoComNamespace(u"<a><b/></a>", u"b", u"urn:x"), QStringLiteral("<b xmlns=\"urn:x\"></b>"));
    // a longer name that starts with the same letters is another element
    EXPECT_EQ(ExtrairElementoComNamespace(u"<a><bc>1</bc></a>", u"b", u"urn:x"), QString());
    EXPECT_EQ(ExtrairElementoComNamespace(proc, u"evento", ns), QString());
}

TEST(DFeUtil, HashCSRTEFormatos)
{
    // Example of the technical note on the technical-responsible identification.
    EXPECT_EQ(CalcularHashCSRT(u"G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", u"41180678393592000146558900000006041028190697"),
              QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));

    // Numbers are trimmed, filled with zeros to nine digits and grouped in threes.
    EXPECT_EQ(FormatarNumeroNotaFiscal(u"123"), QStringLiteral("000.000.123"));
    EXPECT_EQ(FormatarNumeroNotaFiscal(u" 123456789 "), QStringLiteral("123.456.789"));
    EXPECT_EQ(FormatarNumeroNotaFiscal(u""), QStringLiteral("000.000.000"));

    // Zeros are added up to three places, only when asked and only to numeric values, so "S/N"
    // stays as it is and 1234 is not shortened. Blanks around the value go in either mode, as " 7
    // " with false shows.
    const struct
    {
        bool ajustar;
        const char* numero;
        const char* esperado;
    } casos[] = {
        {true, "7", "007"}, {true, "12", "012"}, {true, "123", "123"}, {true, " 1234 ", "1234"},
        {true, "S/N", "S/N"}, {true, "", ""}, {false, "7", "7"}, {false, " 7 ", "7"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AjustarNumeroLogradouro(c.ajustar, q(c.numero)), q(c.esperado)) << c.numero;
}
