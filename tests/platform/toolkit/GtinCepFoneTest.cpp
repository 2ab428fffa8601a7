/*
 * Checks the validation and display formatting of product barcodes, postal codes and phone numbers
 * through tables of inputs and expected results. The validators return a message that is empty
 * when the value is accepted, and their boolean forms are held to the same answer on each row. The
 * formatters never fail: a text they cannot recognise comes back without a mask.
 */
#include "platform/toolkit/Cep.h"
#include "platform/toolkit/Gtin.h"
#include "platform/toolkit/Telefone.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

using namespace tolv::toolkit;

namespace {
QString q(const char* s) { return QString::fromUtf8(s); }
} // namespace

// The check digit and the prefix are judged apart: 7891000315508 has a wrong digit and a good
// prefix, and 2000000000015 the reverse. A bad length or a letter fails both.
TEST(Gtin, DigitoVerificadorEPrefixo)
{
    const struct
    {
        const char* gtin;
        bool valido;
        bool prefixoValido;
    } casos[] = {
        {"7891000315507", true, true},    // GTIN-13, Brazil (789)
        {"7891000315508", false, true},   // wrong check digit; the prefix alone is fine
        {"96385074", true, true},         // GTIN-8, GS1 Global Office range
        {"020000011", false, false},      // 9 digits: no GTIN length
        {"036000291452", true, true},     // GTIN-12 (UPC-A), GS1 US
        {"04000000008", false, false},    // 11 digits
        {"17891234567892", true, true},   // GTIN-14: indicator 1, prefix 789
        {"17891234567893", false, true},
        {"9788535902778", true, true},    // ISBN
        {"9770000000003", true, true},    // ISSN
        {"2000000000015", true, false},   // in-store number (restricted circulation)
        {"9800000000007", true, false},   // refund receipt
        {"20000004", true, false},        // GTIN-8 in-store
        {"", false, false},
        {"78910003155A7", false, false},
        {" 7891000315507 ", true, true},  // surrounding blanks ignored
    };
    // Three calls per row, so that GTINValido and the message of ValidarGTIN cannot drift apart.
    for (const auto& c : casos) {
        EXPECT_EQ(GTINValido(q(c.gtin)), c.valido) << c.gtin;
        EXPECT_EQ(ValidarGTIN(q(c.gtin)).isEmpty(), c.valido) << c.gtin;
        EXPECT_EQ(PrefixoGTINValido(q(c.gtin)), c.prefixoValido) << c.gtin;
    }
    // a UPC-A whose GTIN-13 form starts with 04 is a company-internal number
    EXPECT_FALSE(PrefixoGTINValido(u"400000000001"));
    EXPECT_EQ(ValidarGTIN(u"123"), QStringLiteral("GTIN deve ter 8, 12, 13 ou 14 dígitos."));
    EXPECT_EQ(ValidarPrefixoGTIN(u"2000000000015"), QStringLiteral("GTIN com prefixo inválido."));
    // Takes the number without its check digit. With weights 3 and 1 alternating from the right,
    // 789100031550 sums to 73, and 7 more reach 80. A character that is not a digit gives -1,
    // which cannot be mistaken for a check digit.
    EXPECT_EQ(CalcularDigitoGTIN(u"789100031550"), 7);
    EXPECT_EQ(CalcularDigitoGTIN(u"78x"), -1);
}

TEST(Cep, LimpezaValidacaoEFormato)
{
    // Formatting only asks for eight digits, not for a valid code: "00000000" is refused by the
    // validator and still gets its hyphen, while seven or nine digits come back as they were.
    const struct
    {
        const char* cep;
        const char* mensagem;
        const char* formatado;
    } casos[] = {
        {"01310-100", "", "01310-100"},
        {"01310100", "", "01310-100"},
        {"01.310-100", "", "01310-100"},
        {"0131010", "CEP deve ter 8 dígitos.", "0131010"},
        {"013101000", "CEP deve ter 8 dígitos.", "013101000"},
        {"00000000", "CEP inválido.", "00000-000"},
        {"", "CEP não informado.", ""},
        {"0131A100", "CEP deve conter apenas números.", "0131A100"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ValidarCEP(q(c.cep)), q(c.mensagem)) << c.cep;
        EXPECT_EQ(CEPValido(q(c.cep)), q(c.mensagem).isEmpty()) << c.cep;
        EXPECT_EQ(FormatarCEP(q(c.cep)), q(c.formatado)) << c.cep;
    }
    EXPECT_EQ(LimparCEP(u"01.310-100"), QStringLiteral("01310100"));
    // As a number the code loses its leading zero, so 1310100 has to be padded to eight digits
    // before the hyphen goes in.
    EXPECT_EQ(FormatarCEP(1310100), QStringLiteral("01310-100"));
    // The number zero means no code and gives an empty text, unlike the text "00000000" above.
    EXPECT_EQ(FormatarCEP(0), QString());
}

TEST(Telefone, Formatos)
{
    // The digits are counted after the punctuation is dropped. A leading zero before the area code
    // is removed, so "011 3333 4444" is a ten-digit number and not an eleven-digit mobile one.
    // "08001234567" also has eleven digits and a leading zero, but keeps it because of its 0800
    // prefix.
    const struct
    {
        const char* fone;
        const char* esperado;
    } casos[] = {
        {"1133334444", "(11) 3333-4444"},
        {"11999998888", "(11) 99999-8888"},
        {"(11) 3333-4444", "(11) 3333-4444"},
        {"011 3333 4444", "(11) 3333-4444"},
        {"011999998888", "(11) 99999-8888"},
        {"33334444", "3333-4444"},
        {"999998888", "99999-8888"},
        {"08001234567", "0800 123 4567"},
        {"123", "123"},
        {" ", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarFone(q(c.fone)), q(c.esperado)) << c.fone;
}
