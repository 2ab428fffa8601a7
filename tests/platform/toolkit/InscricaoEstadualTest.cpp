#include "platform/toolkit/InscricaoEstadual.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

using namespace tolv::toolkit;

namespace {

struct CasoUF
{
    const char* uf;
    const char* valido1;
    const char* valido2;
    const char* invalido;
};

// Two valid and one invalid registration per UF (the published examples of each state's rule).
const CasoUF kCasos[] = {
    {"AC", "0100482300112", "0102190200165", "0100482300113"},
    {"AL", "240000048", "241065550", "240000049"},
    {"AP", "030123459", "030380340", "030123450"},
    {"AM", "042933684", "041330188", "042933685"},
    {"BA", "12345663", "61234557", "12345664"},
    {"CE", "060000015", "063873770", "060000016"},
    {"DF", "0730000100109", "0824761500136", "0730000100100"},
    {"ES", "082376123", "082106029", "082376124"},
    {"GO", "109876547", "200214624", "109876548"},
    {"MA", "120000385", "121498298", "120000386"},
    {"MT", "00130000019", "00133337413", "00130000010"},
    {"MS", "283370645", "283238933", "283370646"},
    {"MG", "0623079040081", "7029855470002", "0623079040082"},
    {"PA", "159999995", "751234567", "159999996"},
    {"PB", "060000015", "161435947", "060000016"},
    {"PR", "1234567850", "4100161414", "1234567851"},
    {"PE", "032141840", "18100100000049", "032141841"},
    {"PI", "012345679", "169609154", "012345670"},
    {"RJ", "99999993", "78890169", "99999994"},
    {"RN", "200400401", "2000400400", "200400402"},
    {"RS", "2243658792", "0240130111", "2243658793"},
    {"RO", "101625213", "00000000625213", "101625214"},
    {"RR", "240066281", "240151303", "240066282"},
    {"SC", "251040852", "255830696", "251040853"},
    {"SP", "110042490114", "P011004243002", "110042490115"},
    {"SE", "271234563", "271126973", "271234564"},
    {"TO", "290021014", "29010227836", "290021015"},
};

QString q(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(InscricaoEstadual, ExemplosDeCadaUF)
{
    ASSERT_EQ(std::size(kCasos), 27u);
    for (const CasoUF& c : kCasos) {
        EXPECT_TRUE(ValidarIE(q(c.valido1), q(c.uf))) << c.uf << " " << c.valido1 << ": "
                                                      << ValidarInscricaoEstadual(q(c.valido1), q(c.uf)).toStdString();
        EXPECT_TRUE(ValidarIE(q(c.valido2), q(c.uf))) << c.uf << " " << c.valido2 << ": "
                                                      << ValidarInscricaoEstadual(q(c.valido2), q(c.uf)).toStdString();
        EXPECT_FALSE(ValidarIE(q(c.invalido), q(c.uf))) << c.uf << " " << c.invalido;
        EXPECT_EQ(ValidarInscricaoEstadual(q(c.invalido), q(c.uf)),
                  QStringLiteral("Inscrição Estadual inválida para %1.").arg(q(c.uf)))
            << c.uf;
    }
}

TEST(InscricaoEstadual, QualquerAlteracaoDoUltimoDigitoInvalida)
{
    // Every rule checks the last digit, except the SP rural form (its last three are free).
    for (const CasoUF& c : kCasos) {
        for (const char* base : {c.valido1, c.valido2}) {
            const QString valido = q(base);
            if (valido.startsWith(QLatin1Char('P')))
                continue;
            for (int d = 0; d <= 9; ++d) {
                QString outro = valido;
                outro[outro.size() - 1] = QChar('0' + d);
                if (outro == valido)
                    continue;
                // GO accepts both 0 and 1 for one base number; not among these examples.
                EXPECT_FALSE(ValidarIE(outro, q(c.uf))) << c.uf << " " << outro.toStdString();
            }
        }
    }
}

TEST(InscricaoEstadual, RegrasEspeciais)
{
    struct Caso
    {
        const char* ie;
        const char* uf;
        bool valido;
    };
    const Caso casos[] = {
        // masks and blanks are ignored; the UF in lower case is accepted
        {"01.004.823/001-12", "AC", true},
        {" 110.042.490.114 ", "sp", true},
        // BA: nine digits with the second digit choosing modulus 10 or 11
        {"100000306", "BA", true},
        {"100000307", "BA", false},
        // GO: the base 11094402 takes 0 or 1; other prefixes refused
        {"110944020", "GO", true},
        {"110944021", "GO", true},
        {"309876547", "GO", false},
        // AP: p/d constants by range; when t = 11 the digit is d (1 in the middle range, else 0)
        {"030170071", "AP", true},
        {"030170070", "AP", false},
        {"030190290", "AP", true},
        {"030190291", "AP", false},
        // MT: shorter numbers are the same registration without leading zeros
        {"130000019", "MT", true},
        // SP rural: P, then 0, DV at the 9th digit after P
        {"P-01100424.3/002", "SP", true},
        {"P011004244002", "SP", false},
        {"P111004243002", "SP", false},
        // P is only for SP, and only in front
        {"P011004243002", "RJ", false},
        {"11004249P0114", "SP", false},
        // prefix checks
        {"250000048", "AL", false},
        {"140000048", "RR", false},
        {"1730000100109", "DF", false},
        // lengths
        {"24000004", "AL", false},
        {"2400000488", "AL", false},
        {"123456789012345", "SP", false},
        // ISENTO is accepted for any UF; lower case is not the exempt marker
        {"ISENTO", "SP", true},
        {" ISENTO ", "RS", true},
        {"isento", "SP", false},
        // letters, empty, unknown UF
        {"24000004A", "AL", false},
        {"", "SP", false},
        {"110042490114", "XX", false},
        {"110042490114", "", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidarIE(q(c.ie), q(c.uf)), c.valido) << c.uf << " " << c.ie;
}

TEST(InscricaoEstadual, Mensagens)
{
    EXPECT_EQ(ValidarInscricaoEstadual(u"", u"SP"), QStringLiteral("Inscrição Estadual não informada."));
    EXPECT_EQ(ValidarInscricaoEstadual(u"24000004", u"AL"),
              QStringLiteral("Inscrição Estadual de AL deve ter 9 dígitos."));
    EXPECT_EQ(ValidarInscricaoEstadual(u"1234567", u"BA"),
              QStringLiteral("Inscrição Estadual de BA deve ter 8 ou 9 dígitos."));
    EXPECT_EQ(ValidarInscricaoEstadual(u"250000048", u"AL"),
              QStringLiteral("Inscrição Estadual de AL deve começar com 24."));
    EXPECT_EQ(ValidarInscricaoEstadual(u"24A", u"AL"), QStringLiteral("Inscrição Estadual deve conter apenas números."));
    EXPECT_EQ(ValidarInscricaoEstadual(u"123", u"XX"),
              QStringLiteral("UF inválida para a Inscrição Estadual: \"XX\"."));
    EXPECT_TRUE(ValidarInscricaoEstadual(u"ISENTO", u"MG").isEmpty());
}

TEST(InscricaoEstadual, Mascaras)
{
    const struct
    {
        const char* ie;
        const char* uf;
        const char* esperado;
    } casos[] = {
        {"0100482300112", "AC", "01.004.823/001-12"},
        {"110042490114", "SP", "110.042.490.114"},
        {"P011004243002", "SP", "P-01100424.3/002"},
        {"0623079040081", "MG", "062.307.904/0081"},
        {"12345663", "BA", "123456-63"},
        {"100000306", "BA", "1000003-06"},
        {"2243658792", "RS", "224/3658792"},
        {"99999993", "RJ", "99.999.99-3"},
        {"ISENTO", "SP", "ISENTO"},
        {" 12345 ", "SP", "12345"},        // unknown length: unchanged, trimmed
        {"110.042.490.114", "XX", "110.042.490.114"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarIE(q(c.ie), q(c.uf)), q(c.esperado)) << c.uf << " " << c.ie;
}
