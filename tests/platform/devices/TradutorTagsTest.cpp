// The tag translation against byte tables checked by hand from the ESC/POS command reference.
#include "platform/core/Errors.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/devices/TradutorTags.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolv::devices;

namespace {

// Takes ints because values from 0x80 up would be a narrowing error in a braced list of signed
// chars.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray r;
    for (int v : b)
        r.append(static_cast<char>(v));
    return r;
}

// Makes a new translator for each call, so no font, alignment or QR setting carries over from one
// text to the next.
QByteArray traduzir(const QString& texto, TConfigTradutor c = {})
{
    QByteArray r;
    TTradutorTags(c).Traduzir(texto, r);
    return r;
}

// Comparing hex text makes a failed check show readable bytes instead of control characters.
QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ')); }

struct Golden
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* nome;
    QString texto;
    QByteArray esperado;
};

class TagGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(TagGolden, TranslatesToTheCommandBytes)
{
    TConfigTradutor c;
    // Seven lines between receipts is what puts ESC d 7 into the cut and feed rows of the table.
    c.linhasEntreCupons = 7;
    EXPECT_EQ(hex(traduzir(GetParam().texto, c)), hex(GetParam().esperado));
}

const QString kQrDados = QString(100, QLatin1Char('x'));

// Numbers of two bytes go low byte first: 270 is 0x010E and is sent as 0E 01. TagRegiao takes the
// height before the width, while the command sends the width first, so 250 and 270 appear swapped
// in the page mode row. Unknown tags and a value tag that is never closed stay as text, but a
// region with too few numbers is dropped whole.
INSTANTIATE_TEST_SUITE_P(
    EscPos, TagGolden,
    ::testing::Values(
        Golden{"ResetCentreBold", QStringLiteral("</zera></ce><n>TOTAL</n>"),
               bytes({0x1B, 0x40, 0x1B, 0x74, 0x10, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01, 'T', 'O', 'T', 'A', 'L',
                      0x1B, 0x45, 0x00})},
        Golden{"Condensed", QStringLiteral("<c>x</c>"), bytes({0x1B, 0x4D, 0x01, 'x', 0x1B, 0x4D, 0x00})},
        Golden{"Expanded", QStringLiteral("<e>AB</e>"), bytes({0x1D, 0x21, 0x10, 'A', 'B', 0x1D, 0x21, 0x00})},
        Golden{"NormalFontLeftAlignLineFeed", QStringLiteral("</fn></ae>a</lf>b"),
               bytes({0x1B, 0x21, 0x00, 0x1B, 0x61, 0x00, 'a', 0x0A, 'b'})},
        Golden{"StoredLogo", QStringLiteral("</logo>"), bytes({0x1C, 0x70, 0x01, 0x00})},
        Golden{"QrCode",
               QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error>"
                              "<qrcode_largura>4</qrcode_largura><qrcode>")
                   + kQrDados + QStringLiteral("</qrcode>"),
               bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00,   // model 2
                      0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x04,         // module 4
                      0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30,         // level L
                      0x1D, 0x28, 0x6B, 0x67, 0x00, 0x31, 0x50, 0x30})        // store 100 + 3
                   + kQrDados.toLatin1() + bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30})},
        Golden{"PageModeTwoRegions",
               QStringLiteral("<mp>") + TTradutorTags::TagRegiao(0, 0, 250, 270, 0) + QStringLiteral("A")
                   + TTradutorTags::TagRegiao(270, 0, 250, 325, 0) + QStringLiteral("B</mp>"),
               bytes({0x1B, 0x4C,                                                 // page mode
                      0x1B, 0x54, 0x00, 0x1B, 0x57, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x01, 0xFA, 0x00, 'A',
                      0x1B, 0x54, 0x00, 0x1B, 0x57, 0x0E, 0x01, 0x00, 0x00, 0x45, 0x01, 0xFA, 0x00, 'B',
                      0x0C})},                                                    // print, standard mode
        Golden{"CutWithFeed", QStringLiteral("</corte>"), bytes({0x1B, 0x64, 0x07, 0x1D, 0x56, 0x01})},
        Golden{"FullCut", QStringLiteral("</corte_total>"), bytes({0x1B, 0x64, 0x07, 0x1D, 0x56, 0x00})},
        Golden{"FeedLines", QStringLiteral("</pular_linhas>"), bytes({0x1B, 0x64, 0x07})},
        Golden{"UnknownTagIsText", QStringLiteral("<xyz>a<n"), QByteArray("<xyz>a<n")},
        Golden{"TagInsideBracketsText", QStringLiteral("<<n>>"), bytes({'<', 0x1B, 0x45, 0x01, '>'})},
        Golden{"OpenValueTagWithoutCloseIsText", QStringLiteral("<qrcode>abc"), QByteArray("<qrcode>abc")},
        Golden{"BadRegionPrintsNothing", QStringLiteral("<mp_regiao>1,2</mp_regiao>x"), QByteArray("x")}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(TradutorTags, CutFollowsTheCutSettingAndFeedsNothingWithoutLines)
{
    TConfigTradutor c;
    // Turning the cut off removes only the cut command; the seven lines are still fed.
    c.cortaPapel = false;
    c.linhasEntreCupons = 7;
    EXPECT_EQ(hex(traduzir(QStringLiteral("</corte>"), c)), hex(bytes({0x1B, 0x64, 0x07})));
    c.cortaPapel = true;
    // With zero lines no feed command is sent at all, neither before the cut nor for the feed tag,
    // so only the cut remains.
    c.linhasEntreCupons = 0;
    EXPECT_EQ(hex(traduzir(QStringLiteral("</corte></pular_linhas>"), c)), hex(bytes({0x1D, 0x56, 0x01})));
}

TEST(TradutorTags, RuleSpansTheColumnsOfTheCurrentFont)
{
    TConfigTradutor c; // 48 normal, 64 condensed, 24 expanded
    EXPECT_EQ(traduzir(QStringLiteral("</linha_simples>"), c).size(), 48);
    // Counts dashes instead of taking the size, because the output now also holds the font
    // command.
    EXPECT_EQ(traduzir(QStringLiteral("<c></linha_simples>"), c).count('-'), 64);
    EXPECT_EQ(traduzir(QStringLiteral("<e></linha_simples>"), c).count('-'), 24);
    // The normal font tag ends the condensed font without a closing tag, so the rule is back to
    // 48.
    EXPECT_EQ(traduzir(QStringLiteral("<c></fn></linha_simples>"), c).count('-'), 48);
}

struct CodePageCase
{
    TPosPaginaCodigo pagina;
    QString texto;
    QByteArray esperado;
};

class CodePage : public ::testing::TestWithParam<CodePageCase> {};

// A character the page lacks becomes one question mark and the text around it is kept.
TEST_P(CodePage, EncodesTextAndMarksMissingCharacters)
{
    EXPECT_EQ(hex(codificarPagina(GetParam().texto, GetParam().pagina)), hex(GetParam().esperado));
}

// The same letter has a different byte in each page: Ç is 80 in 850 and C7 in 1252. The emoji
// takes two UTF-16 units in the string but must give a single question mark.
INSTANTIATE_TEST_SUITE_P(
    Tables, CodePage,
    ::testing::Values(
        CodePageCase{TPosPaginaCodigo::pc850, QStringLiteral("AÇÃO Ç"), bytes({0x41, 0x80, 0xC7, 0x4F, 0x20, 0x80})},
        CodePageCase{TPosPaginaCodigo::pc1252, QStringLiteral("AÇÃO Ç"), bytes({0x41, 0xC7, 0xC3, 0x4F, 0x20, 0xC7})},
        CodePageCase{TPosPaginaCodigo::pc437, QStringLiteral("é─Ã"), bytes({0x82, 0xC4, '?'})},
        CodePageCase{TPosPaginaCodigo::pc860, QStringLiteral("ãõÂ"), bytes({0x84, 0x94, 0x8F})},
        CodePageCase{TPosPaginaCodigo::pc852, QStringLiteral("ŁčÃ"), bytes({0x9D, 0x9F, '?'})},
        CodePageCase{TPosPaginaCodigo::pc1250, QStringLiteral("Šő€"), bytes({0x8A, 0xF5, 0x80})},
        CodePageCase{TPosPaginaCodigo::pc1252, QStringLiteral("€ 😀 ok"), bytes({0x80, ' ', '?', ' ', 'o', 'k'})},
        CodePageCase{TPosPaginaCodigo::pc850, QStringLiteral("€"), QByteArray("?")}));

TEST(CodePage, NumbersNameThePages)
{
    // Goes from number to page and back, so a page wired to the wrong number in only one direction
    // is caught.
    for (int n : {437, 850, 852, 860, 1250, 1252})
        EXPECT_EQ(numeroPaginaCodigo(paginaCodigoDeNumero(n)), n);
    EXPECT_THROW(paginaCodigoDeNumero(866), tolv::core::ArgumentError);
}

TEST(TradutorTags, TextIsCodedInTheConfiguredPageOrLeftAsUtf8)
{
    TConfigTradutor c;
    c.pagina = TPosPaginaCodigo::pc850;
    EXPECT_EQ(hex(traduzir(QStringLiteral("<n>Ç</n>"), c)), hex(bytes({0x1B, 0x45, 0x01, 0x80, 0x1B, 0x45, 0x00})));
    // The reset tag sends ESC @ and then selects the code page again, as the reset puts the
    // printer back on its default page.
    EXPECT_EQ(hex(traduzir(QStringLiteral("</zera>"), c)), hex(bytes({0x1B, 0x40, 0x1B, 0x74, 0x02})));
    // With coding off the text stays UTF-8, and the reset no longer selects a page.
    c.codificarPagina = false;
    EXPECT_EQ(traduzir(QStringLiteral("Ç</zera>"), c), QByteArray("\xC3\x87\x1B\x40"));
}

// ---- the component ------------------------------------------------------------------------

TEST(FiscalPosPrinter, TextModelPrintsThePlainLines)
{
    TFiscalPosPrinter p;
    p.SetModelo(TPosPrinterModelo::ppTexto);
    // Gives the ten dashes of the rule; the two lines set next are the two line feeds the cut
    // leaves at the end.
    p.SetColunasFonteNormal(10);
    p.SetLinhasEntreCupons(2);
    // Tags with a value, such as the QR code and the picture, vanish together with that value,
    // while the unknown tag stays as text. The CR LF pair comes out as a single line feed.
    const QString texto = QStringLiteral(
        "</zera></ce><n>TOTAL</n>\n<c>Item 1</c>\r\n</linha_simples>\n<qrcode_largura>4</qrcode_largura>"
        "<qrcode>http://x</qrcode><bmp>/nada.png</bmp>Fim <xyz>\n<mp>") + p.ConfigurarRegiaoModoPagina(0, 0, 1, 1)
        + QStringLiteral("Ação</mp></corte>");
    EXPECT_EQ(p.MontarJob(texto), QByteArray("TOTAL\nItem 1\n----------\nFim <xyz>\nA\xE7\xE3o\n\n"));
    // The second argument turns tags on and the third turns page coding off, so the accents stay
    // in UTF-8.
    EXPECT_EQ(p.MontarJob(QStringLiteral("Ação"), true, false), QByteArray("A\xC3\xA7\xC3\xA3o"));
    // Read after MontarJob, which notes the tags this model cannot carry out.
    EXPECT_TRUE(p.TagsNaoSuportadas().contains(QStringLiteral("<mp>")));
}

TEST(FiscalPosPrinter, EscPosJobSelectsTheCodePageAndTheModelsCommandSet)
{
    TFiscalPosPrinter p;
    p.SetPaginaDeCodigo(TPosPaginaCodigo::pc850);
    // The page is selected at the start of the job even when the text has no reset tag.
    EXPECT_EQ(hex(p.MontarJob(QStringLiteral("Ç"))), hex(bytes({0x1B, 0x74, 0x02, 0x80})));
    // With both flags off the text passes untouched: the tag is printed as it is and no page is
    // selected.
    EXPECT_EQ(hex(p.MontarJob(QStringLiteral("<n>"), false, false)), hex(QByteArray("<n>")));
    p.SetModelo(TPosPrinterModelo::ppEscBematech);
    // The command set comes before the page selection.
    EXPECT_EQ(hex(p.MontarJob(QStringLiteral("x"))), hex(bytes({0x1D, 0xF9, 0x35, 0x01, 0x1B, 0x74, 0x02, 'x'})));
    EXPECT_TRUE(p.TagsNaoSuportadas().isEmpty());
}

TEST(FiscalPosPrinter, QrSettingsOfTheComponentApplyUntilTagsChangeThem)
{
    TFiscalPosPrinter p;
    p.ConfigQRCode().LarguraModulo = 6;
    p.ConfigQRCode().ErrorLevel = 1;
    const QByteArray job = p.MontarJob(QStringLiteral("<qrcode>a</qrcode>"), true, false);
    // Module width 6 is sent as the plain value 06, but level 1 in the next check goes out as the
    // digit character 0x31.
    EXPECT_TRUE(job.contains(bytes({0x31, 0x43, 0x06})));
    EXPECT_TRUE(job.contains(bytes({0x31, 0x45, 0x31})));
}

TEST(FiscalPosPrinter, ColumnsFollowTheNormalFont)
{
    TFiscalPosPrinter p;
    // The other widths follow in the default proportions of 48, 64 and 24: 42 × 64 / 48 = 56, and
    // 42 / 2 = 21.
    p.SetColunasFonteNormal(42);
    EXPECT_EQ(p.Colunas(), 42);
    EXPECT_EQ(p.ColunasFonteCondensada(), 56);
    EXPECT_EQ(p.ColunasFonteExpandida(), 21);
}

TEST(FiscalPosPrinter, PageModeHeights)
{
    TFiscalPosPrinter p;
    // The height of one line is left open; what is fixed is that it is positive and that the total
    // grows in step with the number of lines.
    EXPECT_GT(p.CalcularAlturaTexto(1), 0);
    EXPECT_EQ(p.CalcularAlturaTexto(5), 5 * p.CalcularAlturaTexto(1));
    EXPECT_EQ(p.CalcularAlturaTexto(0), 0);

    // Version 1 at level M holds 14 bytes (21 modules), version 2 takes the 15th (25 modules).
    p.ConfigQRCode().LarguraModulo = 4;
    // The height is modules per side times module width: 21 × 4 = 84 dots, and one more character
    // moves up to 25 × 4 = 100.
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(QString(14, QLatin1Char('a'))), 21 * 4);
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(QString(15, QLatin1Char('a'))), 25 * 4);
    // The width is read at each call, so changing it later changes the next result.
    p.ConfigQRCode().LarguraModulo = 3;
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(QString(15, QLatin1Char('a'))), 25 * 3);
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(QString()), 0);
}

TEST(FiscalPosPrinter, PictureBecomesARasterImage)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    // Ten dots need two bytes a row, and the last six bits of the second byte are padding that
    // stays zero.
    QImage img(10, 3, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(0, 0, 0));  // first dot of the first row
    img.setPixel(9, 1, qRgb(0, 0, 0));  // tenth dot of the second row: second byte, bit 6
    // Dark grey has to print as black: the fifth dot of the third row is bit 0x08 of its first
    // byte.
    img.setPixel(4, 2, qRgb(60, 60, 60));
    ASSERT_TRUE(img.save(png));

    TFiscalPosPrinter p;
    EXPECT_TRUE(p.ValidaLogoBmp(png));
    const QByteArray job = p.MontarJob(QStringLiteral("<bmp>") + png + QStringLiteral("</bmp>"), true, false);
    // Width in bytes and height in rows go low byte first, then the rows follow: 80 00, 00 40 and
    // 08 00.
    EXPECT_EQ(hex(job), hex(bytes({0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x03, 0x00, // 2 bytes a row, 3 rows
                                   0x80, 0x00, 0x00, 0x40, 0x08, 0x00})));

    // A picture that cannot be read prints nothing.
    EXPECT_TRUE(p.MontarJob(QStringLiteral("<bmp>/nao/existe.png</bmp>"), true, false).isEmpty());
}

TEST(FiscalPosPrinter, OnlyReadablePicturesAreValidLogos)
{
    QTemporaryDir dir;
    // Has a picture's extension but plain text inside, so the check must read the content and not
    // go by the name.
    const QString txt = dir.filePath(QStringLiteral("logo.bmp"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é uma imagem\n");
    // Closed before the check so that the text is on disk, not still in the write buffer.
    f.close();
    TFiscalPosPrinter p;
    EXPECT_FALSE(p.ValidaLogoBmp(txt));
    EXPECT_FALSE(p.ValidaLogoBmp(dir.filePath(QStringLiteral("faltando.bmp"))));
    EXPECT_FALSE(p.ValidaLogoBmp(QString()));
    // A folder exists and has a path, but is no picture either.
    EXPECT_FALSE(p.ValidaLogoBmp(dir.path()));
}

} // namespace
