/*
 * Checks the helpers that fit receipt text into a fixed number of columns: word breaking, address
 * breaking, justifying at '|' marks and padding. The table tests send rows of input, width and
 * expected text through one function, and a failing row prints its input. Widths count characters,
 * and broken lines are parted by CRLF, which the address test splits on.
 */
#include "fiscal/printing/escpos/TextoColunas.h"

#include <gtest/gtest.h>

namespace tolv::fiscal::colunas {
namespace {

TEST(TextoColunas, Quebrar)
{
    struct Caso
    {
        const char* texto;
        int w;
        const char* esperado;
    };
    // The text "abc def" is exactly 7 columns and stays whole, so a line may fill w completely.
    // The blank at which a line breaks is dropped, and width 0 returns the text unbroken.
    const Caso casos[] = {
        {"abc def ghi", 7, "abc def\r\nghi"},
        {"abc def ghi", 3, "abc\r\ndef\r\nghi"},
        {"abcdefghij", 4, "abcd\r\nefgh\r\nij"},           // a long word is cut at w
        {"um\r\ndois tres", 20, "um\r\ndois tres"},         // line breaks stay
        {"a  b", 10, "a  b"},                               // inner blanks stay
        {"", 5, ""},
        {"sem largura", 0, "sem largura"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Quebrar(QString::fromUtf8(c.texto), c.w), QString::fromUtf8(c.esperado)) << c.texto << " " << c.w;
}

// A consultation address is broken after its separators, never inside a name.
TEST(TextoColunas, QuebrarEnderecoBreaksAfterItsSeparators)
{
    const QString url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                                       "ConsultaPublica.aspx");
    const QStringList linhas = QuebrarEndereco(url, 48).split(QStringLiteral("\r\n"));
    // The first line has 47 characters and the second exactly 48, so the limit is inclusive.
    EXPECT_EQ(linhas, (QStringList{"https://www.homologacao.nfce.fazenda.sp.gov.br/",
                                   "NFCeConsultaPublica/Paginas/ConsultaPublica.aspx"}));
    // Joining without a separator must give the address back, so breaking neither drops nor adds a
    // character.
    EXPECT_EQ(linhas.join(QString()), url);
    for (const QString& l : linhas)
        EXPECT_LE(l.size(), 48);
    // These 50 characters pass the limit by 2. The dot before jsp ends at 47 and would fit, yet
    // the break falls after the slash at 33.
    EXPECT_EQ(QuebrarEndereco(QStringLiteral("http://www.nfce.se.gov.br/portal/consultarNFCe.jsp"), 48),
              QStringLiteral("http://www.nfce.se.gov.br/portal/\r\nconsultarNFCe.jsp"));
    EXPECT_EQ(QuebrarEndereco(QStringLiteral("abcdefghij"), 4), QStringLiteral("abcd\r\nefgh\r\nij"));
    EXPECT_EQ(QuebrarEndereco(url, 0), url);
}

TEST(TextoColunas, Justificar)
{
    struct Caso
    {
        const char* texto;
        int w;
        const char* esperado;
    };
    const Caso casos[] = {
        {"a|b", 6, "a    b"},
        {"a|b|c", 8, "a  b   c"},   // 5 free columns over 2 gaps: the surplus goes right
        {"a|b|c|d", 9, "a b  c  d"}, // 5 over 3: one each, the two rightmost one more
        {"texto", 8, "texto   "},   // without marks padded at the right
        {" x|y ", 5, "x   y"},      // trimmed first
        {"Valor total R$|12,00", 10, "Valor tota"}, // cut first: no mark left
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Justificar(QString::fromUtf8(c.texto), c.w), QString::fromUtf8(c.esperado)) << c.texto;
}

TEST(TextoColunas, PadsEZeros)
{
    EXPECT_EQ(PadR(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
    EXPECT_EQ(PadR(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(PadL(QStringLiteral("1,00"), 6), QStringLiteral("  1,00"));
    // Five free columns are split 2 and 3, the odd one going right.
    EXPECT_EQ(PadC(QStringLiteral("ab"), 7, QLatin1Char('=')), QStringLiteral("==ab==="));
    EXPECT_EQ(PadC(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(Zeros(7, 3), QStringLiteral("007"));
    // A number wider than asked keeps its digits, unlike PadR and PadC, which cut.
    EXPECT_EQ(Zeros(1234, 3), QStringLiteral("1234"));
    EXPECT_EQ(ContarLinhas(QStringLiteral("a\r\nb\r\nc")), 3);
}

} // namespace
} // namespace tolv::fiscal::colunas
