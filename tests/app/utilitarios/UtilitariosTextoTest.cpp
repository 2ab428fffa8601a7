// The toolbox's text, number, date and system helpers.
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QVariant>
#include <gtest/gtest.h>

using tolv::app::TUtilitarios;
using tolv::core::Currency;

namespace {

// Amounts are given as text with a decimal comma, so "0,0001" reaches the test as exactly one
// ten-thousandth. A double literal would carry its binary error into the rounding cases below.
Currency dinheiro(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

// One row checks both directions, which shows the side that is cut: "abcdef" at width 3 keeps
// "abc" aligned left and "def" aligned right. The width counts characters, not UTF-8 bytes: "ação"
// has 4 characters and gets two blanks at width 6, while its 6 bytes would get none. A width of
// zero or below gives empty text.
TEST(UtilitariosTexto, AlignmentPadsAndCuts)
{
    const struct
    {
        QString texto;
        int tamanho;
        QString esquerda;
        QString direita;
    } casos[] = {
        {"ab", 4, "ab  ", "  ab"},
        {"abcdef", 3, "abc", "def"},
        {"abc", 3, "abc", "abc"},
        {"", 2, "  ", "  "},
        {"ação", 6, "ação  ", "  ação"},
        {"abc", 0, "", ""},
        {"abc", -1, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString() + " / " + std::to_string(c.tamanho));
        EXPECT_EQ(TUtilitarios::AlinhaEsquerda(c.texto, c.tamanho), c.esquerda);
        EXPECT_EQ(TUtilitarios::AlinhaDireita(c.texto, c.tamanho), c.direita);
    }
}

// Unlike the alignment helpers, a text longer than the width comes back whole, so "1234567" at
// width 6 still has 7 characters. Code that fills a fixed-width field has to check the length
// itself.
TEST(UtilitariosTexto, ZeroFillingNeverCuts)
{
    EXPECT_EQ(TUtilitarios::ZeroEsquerda("42", 6), "000042");
    EXPECT_EQ(TUtilitarios::ZeroEsquerda("123456", 6), "123456");
    EXPECT_EQ(TUtilitarios::ZeroEsquerda("1234567", 6), "1234567");
    // Empty text is filled like any other, so a missing number becomes "000" and can no longer be
    // told from a zero.
    EXPECT_EQ(TUtilitarios::ZeroEsquerda("", 3), "000");
    EXPECT_EQ(TUtilitarios::ZeroEsquerda("7", 0), "7");
}

TEST(UtilitariosTexto, DigitsOnly)
{
    // Empty text counts as digits only, so a caller that goes on to convert it must test for empty
    // first. Signs, blanks and decimal points are refused, so this is no test for amounts.
    const struct
    {
        QString texto;
        bool numero;
    } casos[] = {
        {"0123456789", true}, {"", true}, {"12a", false}, {" 12", false},
        {"1.2", false}, {"-1", false}, {"١٢", false}, // Arabic-Indic digits are not 0..9
    };
    for (const auto& c : casos)
        EXPECT_EQ(TUtilitarios::EhNumero(c.texto), c.numero) << c.texto.toStdString();
}

// The search goes on after the inserted text. In "aaaa" the pair "aa" is found at 0 and at 2,
// giving "aa"; rescanning would shrink it to "a". Replacing "a" with "aa" would not end at all if
// the result were searched again.
TEST(UtilitariosTexto, ReplacementDoesNotRescanWhatItInserted)
{
    EXPECT_EQ(TUtilitarios::SubstituirCampoTexto("aaaa", "aa", "a"), "aa");
    EXPECT_EQ(TUtilitarios::SubstituirCampoTexto("a-a", "a", "aa"), "aa-aa");
    EXPECT_EQ(TUtilitarios::SubstituirCampoTexto("Abc abc", "abc", "x"), "Abc x");
    // An empty search text matches at no position here and leaves the text as it was.
    EXPECT_EQ(TUtilitarios::SubstituirCampoTexto("abc", "", "x"), "abc");
    EXPECT_EQ(TUtilitarios::SubstituirCampoTexto("abc", "b", ""), "ac");
}

// The length is counted after the punctuation is dropped, so a document that is already formatted
// passes through unchanged. A wrong length gives empty text up to 15 digits but "0" at 16, so a
// caller that tests just for empty would take "0" as a document.
TEST(UtilitariosTexto, DocumentFormatByDigitCount)
{
    const struct
    {
        QString texto;
        QString formatado;
    } casos[] = {
        {"12345678909", "123.456.789-09"},
        {"123.456.789-09", "123.456.789-09"},
        {"11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"1122233300018", ""},     // 13 digits
        {"112223330001811", ""},   // 15 digits
        {"1122233300018112", "0"}, // more than 15
        {"", ""},
        {"abc", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TUtilitarios::Formata_CNPJ_CPF(c.texto), c.formatado) << c.texto.toStdString();
}

// Dots are dropped first, then the comma becomes the decimal mark: "1.234,56" is read as 1234.56.
// Text that is not wholly a number gives 0, so the result alone does not tell a typed zero from a
// typing error. The "inf" and "nan" rows are there because common text conversions accept those
// words as numbers.
TEST(UtilitariosTexto, TypedAmountsWithDecimalComma)
{
    const struct
    {
        QString texto;
        double valor;
    } casos[] = {
        {"1.234,56", 1234.56}, {"1234,56", 1234.56}, {"1.234.567", 1234567.0}, {"12", 12.0},
        {"-0,5", -0.5},        {"0,001", 0.001},     {"", 0.0},               {"abc", 0.0},
        {"R$ 10,00", 0.0},     {"1,2,3", 0.0},       {"1.5", 15.0}, // the dot is always a thousands mark
        {"inf", 0.0},          {"nan", 0.0},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TUtilitarios::StringParaFloat(c.texto), c.valor) << c.texto.toStdString();
}

// What counts as empty depends on the type held: zero for numbers, blanks for text and bytes, and
// 1899-12-30 for dates, the day zero of date values kept as a count of days. There is no
// tolerance, so 0,0001 is a value. A false boolean is an answer and not an empty value.
TEST(UtilitariosTexto, EmptyValues)
{
    const struct
    {
        const char* caso;
        QVariant valor;
        bool vazio;
    } casos[] = {
        {"no value", QVariant(), true},
        {"null", QVariant::fromValue(nullptr), true},
        {"int 0", QVariant(0), true},
        {"int 5", QVariant(5), false},
        {"short 0", QVariant::fromValue<short>(0), true},
        {"double 0", QVariant(0.0), true},
        {"double -0.01", QVariant(-0.01), false},
        {"float 0", QVariant::fromValue(0.0f), true},
        {"currency 0", QVariant::fromValue(Currency()), true},
        {"currency 0,0001", QVariant::fromValue(Currency::fromRaw(1)), false},
        {"zero date", QVariant(QDate(1899, 12, 30)), true},
        {"today", QVariant(QDate::currentDate()), false},
        {"zero date-time", QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), true},
        {"now", QVariant(QDateTime::currentDateTime()), false},
        {"blanks", QVariant(QStringLiteral("   ")), true},
        {"empty text", QVariant(QString()), true},
        {"text", QVariant(QStringLiteral(" a ")), false},
        {"byte blanks", QVariant(QByteArray("  ")), true},
        {"bytes", QVariant(QByteArray(" x")), false},
        {"bool false", QVariant(false), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TUtilitarios::Empty(c.valor), c.vazio) << c.caso;
}

// Money rates: four decimals, one rounding by ABNT NBR 5891 (a 5 followed only by zeros goes to
// the even neighbour; followed by anything else, up).
TEST(UtilitariosTexto, PercentagesRoundOnceByAbnt)
{
    // A negative value or rate gives 0 and not a negative amount, and a rate above 100 stops at
    // the value. The last row is 411,52218... before rounding and ends as 411,5222.
    const struct
    {
        const char* valor;
        const char* percentual;
        const char* resultado;
    } percentuais[] = {
        {"200", "10", "20"},
        {"200", "150", "200"},       // above 100 %: the value itself
        {"200", "100", "200"},
        {"200", "0", "0"},
        {"0", "10", "0"},
        {"-200", "10", "0"},
        {"200", "-10", "0"},
        {"0,0001", "50", "0"},       // 0,00005: 5 then zeros after an even digit stays
        {"0,0003", "50", "0,0002"},  // 0,00015: 5 then zeros after an odd digit goes up
        {"0,0005", "50", "0,0002"},  // 0,00025
        {"0,0251", "1", "0,0003"},   // 0,000251: 5 followed by a 1 goes up
        {"0,0249", "1", "0,0002"},   // 0,000249
        {"0,0505", "0,1", "0,0001"}, // 0,0000505: one rounding (rounding 0,00505 first would give 0)
        {"1234,5678", "33,3333", "411,5222"},
    };
    for (const auto& c : percentuais) {
        SCOPED_TRACE(std::string(c.valor) + " x " + c.percentual + " %");
        EXPECT_EQ(TUtilitarios::GetValorPercentual(dinheiro(c.valor), dinheiro(c.percentual)), dinheiro(c.resultado));
    }

    // The row with 0,0001 at 50 % shows that the final amount is rounded, not the percentage.
    // Rounding 0,00005 to 0 first would leave 0,0001 in both columns, where 0 and 0,0002 are
    // expected. A negative rate keeps the value, so a discount of -5 does not turn into a
    // surcharge.
    const struct
    {
        const char* valor;
        const char* taxa;
        const char* desconto;
        const char* acrescimo;
    } taxas[] = {
        {"100", "10", "90", "110"},
        {"100", "0", "100", "100"},   // a rate of 0 keeps the value
        {"100", "-5", "100", "100"},
        {"19,99", "12,5", "17,4912", "22,4888"}, // 17,49125 and 22,48875: half to even
        {"0,0001", "50", "0", "0,0002"},          // 0,00005 and 0,00015
        {"10", "100", "0", "20"},
    };
    for (const auto& c : taxas) {
        SCOPED_TRACE(std::string(c.valor) + " / " + c.taxa + " %");
        EXPECT_EQ(TUtilitarios::ValorComDesconto(dinheiro(c.valor), dinheiro(c.taxa)), dinheiro(c.desconto));
        EXPECT_EQ(TUtilitarios::ValorComAcrescimo(dinheiro(c.valor), dinheiro(c.taxa)), dinheiro(c.acrescimo));
    }
}

// The three parts of this date differ from one another, so two swapped parts would fail.
TEST(UtilitariosTexto, DateParts)
{
    const QDate data(2026, 2, 28);
    EXPECT_EQ(TUtilitarios::Dia(data), 28);
    EXPECT_EQ(TUtilitarios::Mes(data), 2);
    EXPECT_EQ(TUtilitarios::Ano(data), 2026);
}

TEST(UtilitariosSistema, MachineIdentifierStandsForTheSystemDriveOnly)
{
    // The identifier differs from machine to machine, so the test checks its form and then uses
    // this first result as the reference for the other spellings of the drive.
    const QString sistema = TUtilitarios::HDDSerie("C");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(sistema).hasMatch()) << sistema.toStdString();
    for (const char* drive : {"c", "C:", "c:\\", " C:/ "})
        EXPECT_EQ(TUtilitarios::HDDSerie(drive), sistema) << drive;
    // "CC" is refused although it begins with C: the whole text has to name the drive. The zeros
    // have the same form as a real identifier, so callers must compare with them to notice a
    // refusal.
    for (const char* drive : {"Z", "D:\\", "", "CC"})
        EXPECT_EQ(TUtilitarios::HDDSerie(drive), "00000000") << drive;
}

TEST(UtilitariosSistema, VersionOfTheProgramOnly)
{
    // The running test executable is itself the program here, so it has to carry a version of four
    // numeric parts.
    const QString versao = TUtilitarios::GetVersao(QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(versao).hasMatch()) << versao.toStdString();
    // An existing file that is not the program and a path that does not exist get the same empty
    // answer, without an exception.
    EXPECT_EQ(TUtilitarios::GetVersao(QStringLiteral("/bin/sh")), "");
    EXPECT_EQ(TUtilitarios::GetVersao(QStringLiteral("/nao/existe")), "");
    EXPECT_EQ(TUtilitarios::GetVersao(QString()), "");
}

} // namespace
