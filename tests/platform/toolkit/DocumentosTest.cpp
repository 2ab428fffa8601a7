/*
 * Checks the validation, check digits, formatting and cleaning of the Brazilian taxpayer numbers
 * CNPJ and CPF. The two main tests run tables of values through the yes-or-no function and the one
 * that returns a message, which must agree: an empty message means a valid number. The combined
 * functions choose between the two kinds by length, and the remaining tests cover the calculation
 * of check digits and the text helpers directly.
 */
#include "platform/toolkit/Documentos.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

using namespace tolv::toolkit;

namespace {

struct Caso
{
    const char* valor;
    bool valido;
    const char* mensagem; // expected message, nullptr when only the verdict matters
};

} // namespace

TEST(Documentos, CNPJ)
{
    // 182 has a wrong second check digit and 191 a wrong first one, so both are known to be
    // compared. Fourteen zeros would satisfy the modulo-11 arithmetic and need a refusal of their
    // own. "./-" counts as not informed because separators are removed before the length is
    // judged.
    const Caso casos[] = {
        {"11222333000181", true, ""},
        {"11.222.333/0001-81", true, ""},
        {" 11.222.333/0001-81 ", true, ""},
        {"60.701.190/0001-04", true, ""},
        {"11222333000182", false, "CNPJ inválido."},
        {"11222333000191", false, "CNPJ inválido."},
        {"00000000000000", false, "CNPJ inválido."},
        {"11111111111111", false, "CNPJ inválido."},
        {"1122233300018", false, "CNPJ deve ter 14 caracteres."},
        {"112223330001811", false, "CNPJ deve ter 14 caracteres."},
        {"", false, "CNPJ não informado."},
        {"./-", false, "CNPJ não informado."},
        // alphanumeric form: letters valued as ASCII - 48
        {"12ABC34501DE35", true, ""},
        {"12.ABC.345/01DE-35", true, ""},
        {"12ABC34501DE36", false, "CNPJ inválido."},
        {"12abc34501de35", false, nullptr},   // lower case is not part of the form
        {"12ABC34501DEA5", false, nullptr},   // check digits are always numeric
        {"11222333#00181", false, nullptr},
    };
    for (const Caso& c : casos) {
        const QString valor = QString::fromUtf8(c.valor);
        EXPECT_EQ(CNPJValido(valor), c.valido) << c.valor;
        EXPECT_EQ(ValidarCNPJ(valor).isEmpty(), c.valido) << c.valor;
        if (c.mensagem) {
            // Runs for valid values too, where the expected message is empty.
            EXPECT_EQ(ValidarCNPJ(valor), QString::fromUtf8(c.mensagem)) << c.valor;
        }
    }
}

TEST(Documentos, CPF)
{
    // Eleven equal digits, such as 99999999999, satisfy both check digits and are refused
    // separately. 00000000191 is valid, so leading zeros belong to the number, yet a value of ten
    // digits is reported and not filled up.
    const Caso casos[] = {
        {"52998224725", true, ""},
        {"529.982.247-25", true, ""},
        {"111.444.777-35", true, ""},
        {"00000000191", true, ""},
        {"52998224726", false, "CPF inválido."},
        {"52998224715", false, "CPF inválido."},
        {"00000000000", false, "CPF inválido."},
        {"99999999999", false, "CPF inválido."},
        {"5299822472", false, "CPF deve ter 11 dígitos."},
        {"529982247250", false, "CPF deve ter 11 dígitos."},
        {"5299822472A", false, "CPF deve conter apenas números."},
        {"", false, "CPF não informado."},
    };
    for (const Caso& c : casos) {
        const QString valor = QString::fromUtf8(c.valor);
        EXPECT_EQ(CPFValido(valor), c.valido) << c.valor;
        if (c.mensagem) {
            EXPECT_EQ(ValidarCPF(valor), QString::fromUtf8(c.mensagem)) << c.valor;
        }
    }
}

TEST(Documentos, CNPJouCPFPeloTamanho)
{
    EXPECT_TRUE(CNPJouCPFValido(u"529.982.247-25"));
    EXPECT_TRUE(CNPJouCPFValido(u"11.222.333/0001-81"));
    EXPECT_TRUE(CNPJouCPFValido(u"12ABC34501DE35"));
    EXPECT_FALSE(CNPJouCPFValido(u"52998224726"));
    EXPECT_FALSE(CNPJouCPFValido(u""));
    EXPECT_EQ(ValidarCNPJouCPF(u"52998224726"), QStringLiteral("CPF inválido."));
    // Only a length of 11 selects the CPF rules; other lengths are treated as a CNPJ, so a short
    // value gets the CNPJ message.
    EXPECT_EQ(ValidarCNPJouCPF(u"123"), QStringLiteral("CNPJ deve ter 14 caracteres."));
}

TEST(Documentos, DigitosCalculados)
{
    // The first sum is 102 with remainder 3, giving 8; the second, which includes that 8, is 120
    // with remainder 10, giving 1.
    EXPECT_EQ(CalcularDigitosCNPJ(u"112223330001"), QStringLiteral("81"));
    EXPECT_EQ(CalcularDigitosCNPJ(u"12ABC34501DE"), QStringLiteral("35"));
    EXPECT_EQ(CalcularDigitosCNPJ(u"12abc34501de"), QString());
    // The sums are 295 and 347, with remainders 9 and 6, giving 2 and 5. A base of the wrong
    // length gives an empty string, not a partial result.
    EXPECT_EQ(CalcularDigitosCPF(u"529982247"), QStringLiteral("25"));
    EXPECT_EQ(CalcularDigitosCPF(u"52998224"), QString());
}

TEST(Documentos, FormatosELimpeza)
{
    EXPECT_EQ(FormatarCNPJ(u"11222333000181"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(FormatarCNPJ(u"11.222.333/0001-81"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(FormatarCNPJ(u"12ABC34501DE35"), QStringLiteral("12.ABC.345/01DE-35"));
    // A value that is not a complete number is returned trimmed but otherwise unformatted, so
    // formatting cannot be used as a check.
    EXPECT_EQ(FormatarCNPJ(u" 123 "), QStringLiteral("123"));
    EXPECT_EQ(FormatarCPF(u"52998224725"), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(FormatarCPF(u"5299822472"), QStringLiteral("5299822472"));
    EXPECT_EQ(FormatarCNPJouCPF(u"52998224725"), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(FormatarCNPJouCPF(u"11222333000181"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(SomenteNumeros(u"12.ABC-3 4"), QStringLiteral("1234"));
    // Only ASCII letters and digits are kept, so the accented letter is dropped, and the case is
    // left as it was.
    EXPECT_EQ(SomenteAlfanumericos(u"12.abC-3/4 é"), QStringLiteral("12abC34"));
    EXPECT_EQ(LimparCNPJCPF(u"12.AB/C-3 4"), QStringLiteral("12ABC34"));
}
