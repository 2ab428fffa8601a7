// The fixed-width text helpers of the receipts.
#include "app/impressao/ImpressaoHelper.h"
#include "platform/core/Currency.h"

#include <gtest/gtest.h>

using tolv::app::TImpressaoHelper;
using tolv::core::Currency;

namespace {

TEST(ImpressaoHelper, PaddingAndCentring)
{
    // Too long a text loses its end in PadRight but its beginning in PadLeft. Centring adds blanks
    // on the left only and rounds down: "ABC" in 10 gets (10 - 3) / 2 = 3. "Preço" in 9 gets 2,
    // which shows that characters are counted and not UTF-8 bytes.
    const struct
    {
        QString obtido;
        QString esperado;
    } casos[] = {
        {TImpressaoHelper::PadRight("ABC", 6), "ABC   "},
        {TImpressaoHelper::PadRight("ABCDEFGH", 5), "ABCDE"},
        {TImpressaoHelper::PadLeft("ABC", 6), "   ABC"},
        {TImpressaoHelper::PadLeft("ABCDEFGH", 5), "DEFGH"},
        {TImpressaoHelper::CentralizarTexto("ABC", 10), "   ABC"},
        {TImpressaoHelper::CentralizarTexto("ABCD", 9), "  ABCD"},
        {TImpressaoHelper::CentralizarTexto("ABCDEFGHIJK", 10), "ABCDEFGHIJ"},
        {TImpressaoHelper::CentralizarTexto("ABCDEFGHIJ", 10), "ABCDEFGHIJ"},
        {TImpressaoHelper::CentralizarTexto("Preço", 9), "  Preço"},
        {TImpressaoHelper::LinhaSeparadora(5, QLatin1Char('=')), "====="},
        {TImpressaoHelper::LinhaSeparadora(0, QLatin1Char('=')), ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
}

TEST(ImpressaoHelper, TwoColumnLines)
{
    const QString linha = TImpressaoHelper::FormatarLinhaDupla("Nº Operacao:", "12345", 48);
    EXPECT_EQ(linha.size(), 48);
    // 12 characters on the left and 5 on the right leave 48 - 17 = 31 blanks between them.
    EXPECT_EQ(linha, "Nº Operacao:" + QString(31, ' ') + "12345");

    // Lengths adding up to 48 or more keep one blank and are cut to 48.
    const QString esquerda(30, 'E'), direita(25, 'D');
    // 30 + 1 + 25 is too long, so the right text keeps 48 - 31 = 17 characters; the left one is
    // never shortened in these cases.
    EXPECT_EQ(TImpressaoHelper::FormatarLinhaDupla(esquerda, direita, 48), esquerda + " " + QString(17, 'D'));
    // 24 + 24 would fill the line exactly, but the blank is kept and costs the last character on
    // the right.
    EXPECT_EQ(TImpressaoHelper::FormatarLinhaDupla(QString(24, 'E'), QString(24, 'D'), 48),
              QString(24, 'E') + " " + QString(23, 'D'));
    // The largest pair that fits whole: 23 + 1 + 24 = 48.
    EXPECT_EQ(TImpressaoHelper::FormatarLinhaDupla(QString(23, 'E'), QString(24, 'D'), 48),
              QString(23, 'E') + " " + QString(24, 'D'));
}

TEST(ImpressaoHelper, Money)
{
    // The comma is the decimal sign on input and output, the point separates thousands, and two
    // decimals are printed whatever was given: 1234,5 gives 1.234,50.
    EXPECT_EQ(TImpressaoHelper::FormatarMoeda(Currency::parse("1234,5")), "R$ 1.234,50");
    EXPECT_EQ(TImpressaoHelper::FormatarMoeda(Currency(0)), "R$ 0,00");
    EXPECT_EQ(TImpressaoHelper::FormatarMoeda(Currency::parse("1234567,891")), "R$ 1.234.567,89");
}

TEST(ImpressaoHelper, WordWrapping)
{
    // A line may be exactly as wide as the limit: "um dois" has 7 characters, and "tres" goes to
    // the next line. A longer word is not split but gets a line of its own, wider than the limit.
    // Runs of blanks shrink to one, and an empty text gives no line at all, not an empty one.
    const struct
    {
        QString texto;
        int largura;
        QStringList linhas;
    } casos[] = {
        {"um dois tres", 7, {"um dois", "tres"}},
        {"abcdefghi", 7, {"abcdefghi"}},
        {"um abcdefghi dois", 7, {"um", "abcdefghi", "dois"}},
        {"  um   dois  ", 20, {"um dois"}},
        {"", 7, {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TImpressaoHelper::QuebrarTexto(c.texto, c.largura), c.linhas) << c.texto.toStdString();
}

} // namespace
