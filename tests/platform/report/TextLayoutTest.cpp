// Fonts, measuring and the fitting of texts into frames.
#include "platform/report/Canvas.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace tolv::report {
namespace {

// Pairs each form font name with the free family that must stand in for it, and checks both the
// mapping and the machine that runs the test.
TEST(FontsTest, FormFontsMapToMetricCompatibleFreeFonts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},   {"Lucida Console", "Liberation Mono"},
        {"Segoe UI", "DejaVu Sans"},          {"DejaVu Serif", "DejaVu Serif"},
    };
    for (const auto& [form, free] : cases) {
        EXPECT_EQ(substituteFamily(QString::fromLatin1(form)), QString::fromLatin1(free)) << form;
        // QFontInfo reports the family the font system resolved, where a QFont would only echo the
        // requested name, so this fails on a machine without the free font. The measuring tests
        // below depend on those fonts too.
        EXPECT_EQ(QFontInfo(toQFont(font(QString::fromLatin1(form), 10))).family(), QString::fromLatin1(free))
            << form << " is not installed";
    }
}

TEST(FontsTest, MeasuresScaleWithTheSizeAndFollowTheFont)
{
    const QString text = QStringLiteral("DOCUMENTO AUXILIAR");
    const double at10 = textWidth(text, font(QStringLiteral("Arial"), 10));
    // The tolerance of 1e-9 means widths must scale linearly with the size; measuring that rounds
    // to whole pixels or hinted advances would break it.
    EXPECT_NEAR(textWidth(text, font(QStringLiteral("Arial"), 20)), 2 * at10, 1e-9);
    EXPECT_GT(textWidth(text, font(QStringLiteral("Arial"), 10, true)), at10);
    // Liberation Mono: every character 0.6 em wide.
    EXPECT_NEAR(textWidth(QStringLiteral("0123456789"), font(QStringLiteral("Courier New"), 10)),
                10 * 0.6 * 10 * kMmPerPoint, 0.01);
    EXPECT_NEAR(lineHeight(font(QStringLiteral("Arial"), 20)), 2 * lineHeight(font(QStringLiteral("Arial"), 10)),
                1e-9);
}

TEST(FontsTest, LinesBreakAtBlanksAndCutWordsLongerThanTheWidth)
{
    const FontSpec mono = font(QStringLiteral("Courier New"), 10); // 2.1167 mm per character
    // Ten characters take 10 * 0.6 * 10 pt = 60 pt, about 21.17 mm. The extra 0.01 keeps rounding
    // from pushing the tenth character out, and is far too little to admit an eleventh.
    const double tenChars = 10 * 0.6 * 10 * kMmPerPoint + 0.01;
    struct Case
    {
        const char* text;
        QStringList lines;
    };
    // With ten characters per line, "abc defg hij" would need twelve, so the break falls after
    // "defg". The 26 letters are cut into 10, 10 and 6, and the rest "uvwxyz" plus " fim" fills a
    // line of exactly ten. "\r\n" counts as one break and a lone "\r" also breaks. An empty text
    // still gives one empty line, not an empty list.
    const Case cases[] = {
        {"curto", {"curto"}},
        {"abc defg hij klmno", {"abc defg", "hij klmno"}},
        {"abcdefghijklmnopqrstuvwxyz fim", {"abcdefghij", "klmnopqrst", "uvwxyz fim"}},
        {"linha um\r\nlinha dois\rtres", {"linha um", "linha dois", "tres"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breakLines(QString::fromUtf8(c.text), mono, tenChars), c.lines) << c.text;
    EXPECT_EQ(lineCount(QStringLiteral("abc defg hij klmno"), mono, tenChars), 2);
    // With the last argument false the 18 characters stay on one line although only ten fit: the
    // width is then ignored.
    EXPECT_EQ(breakLines(QStringLiteral("abc defg hij klmno"), mono, tenChars, false),
              QStringList{"abc defg hij klmno"});
}

TEST(TextLayoutTest, ShrinkToFitEndsSmallerButNeverBelowTheMinimum)
{
    TextStyle style;
    style.font = font(QStringLiteral("Arial"), 12);
    style.shrinkToFit = true;
    style.minFontSize = 6;
    const QString text = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");

    const double natural = textWidth(text, style.font);
    // The frame is 70% of the width at 12 pt, and width is proportional to size, so the result
    // must lie near 0.7 * 12 = 8.4 pt.
    const TextLayout fits = layoutText(QRectF(0, 0, natural * 0.7, 6), text, style);
    EXPECT_LT(fits.font.size, 12);
    EXPECT_GE(fits.font.size, 6);
    EXPECT_LE(textWidth(text, fits.font), natural * 0.7);
    // One point more must already be too wide. This keeps the search from passing by simply
    // dropping to the minimum: it has to end within a point of the largest size that fits.
    EXPECT_GT(textWidth(text, fits.font.withSize(fits.font.size + 1)), natural * 0.7);

    // At 6 pt the text still needs half its natural width, far more than 5 mm, so the size stops
    // at the minimum.
    const TextLayout floor = layoutText(QRectF(0, 0, 5, 6), text, style);
    EXPECT_EQ(floor.font.size, 6);

    style.wordWrap = true; // wrapped: shrinks until the lines fit the height
    const TextLayout wrapped = layoutText(QRectF(0, 0, 30, 8), QStringLiteral("um dois tres quatro cinco seis sete oito"),
                                          style);
    EXPECT_LE(wrapped.lines.size() * wrapped.lineHeight, 8 + 1e-6);
    EXPECT_LT(wrapped.font.size, 12);
}

// A value wider than its box even at the smallest size: wrapped when the box has room for more
// lines, else cut with a mark; never drawn past the box.
TEST(TextLayoutTest, ATextThatDoesNotFitAtTheSmallestSizeStaysInsideItsBox)
{
    const QString bairro = QStringLiteral("JARDIM DAS FLORES DO ALTO DA SERRA DO MAR E DA MANTIQUEIRA NORTE");
    const QString longa = QString(bairro + QLatin1Char(' ')).repeated(6).trimmed();
    // Sixty letters without a blank offer no place to wrap, so the text can only be cut.
    const QString semBrancos = QString(60, QLatin1Char('W'));
    // The mark is a single character; the chopped(1) further down relies on that.
    const QString marca = QStringLiteral("\u2026");
    TextStyle base;
    base.font = font(QStringLiteral("Arial"), 10);
    base.shrinkToFit = true;
    base.minFontSize = 5;
    // Frame heights are given in lines of the smallest size, so the number of lines that fit is
    // known whatever the font's metrics: 1.5 leaves room for one, 2.2 for two and 3.5 for three.
    const double linha5 = lineHeight(base.font.withSize(5));
    struct Case
    {
        const char* caso;
        QString text;
        QRectF frame;
        bool wordWrap;
        int lines;       // lines drawn
        bool cut;        // the last line ends with the mark
        double fontSize; // 0: any
    };
    // A line count of -1 means "more than one". The third and fourth cases have wordWrap off and
    // still expect several lines: wrapping is the fallback once the smallest size is too wide for
    // one line.
    const Case cases[] = {
        {"one line of room: cut with a mark", bairro, QRectF(0, 0, 30, linha5 * 1.5), false, 1, true, 5},
        {"one word longer than the box", semBrancos, QRectF(0, 0, 20, linha5 * 1.2), false, 1, true, 5},
        {"room for lines: wrapped whole", bairro, QRectF(0, 0, 30, 12), false, -1, false, 0},
        {"room for two lines, more text: the second cut", longa, QRectF(0, 0, 30, linha5 * 2.2), false, 2, true, 5},
        {"wrapped memo taller than its box: the last line cut", longa, QRectF(0, 0, 25, linha5 * 3.5), true, 3, true, 5},
        {"fits by shrinking: untouched", QStringLiteral("CENTRO"), QRectF(0, 0, 30, 4), false, 1, false, 0},
    };
    for (const Case& c : cases) {
        TextStyle style = base;
        style.wordWrap = c.wordWrap;
        const TextLayout l = layoutText(c.frame, c.text, style);
        SCOPED_TRACE(c.caso);
        EXPECT_LE(widestLine(l.lines, l.font), c.frame.width() + 1e-6);
        // The larger of the two heights is allowed because one line is drawn even when the box is
        // lower than a line.
        EXPECT_LE(l.lines.size() * l.lineHeight, std::max(c.frame.height(), l.lineHeight) + 1e-6);
        EXPECT_GE(l.font.size, 5);
        EXPECT_EQ(l.frame, c.frame);
        if (c.lines > 0)
            EXPECT_EQ(l.lines.size(), c.lines);
        else
            EXPECT_GT(l.lines.size(), 1);
        if (c.fontSize > 0)
            EXPECT_EQ(l.font.size, c.fontSize);
        EXPECT_EQ(l.lines.last().endsWith(marca), c.cut) << l.lines.join(QLatin1Char('|')).toStdString();
        // Joining the lines with blanks restores the text, since a wrap consumes the blank it
        // breaks at. For a cut text the mark is removed first, and ten characters are enough to
        // show that the beginning was kept.
        if (!c.cut) // nothing is lost: the lines hold every word
            EXPECT_EQ(l.lines.join(QLatin1Char(' ')).simplified(), c.text.simplified());
        else // what is drawn is the text's beginning
            EXPECT_TRUE(c.text.simplified().startsWith(
                l.lines.join(QLatin1Char(' ')).chopped(1).simplified().left(10)));
    }

    // Growing and sized frames are not cut: they take what the text needs.
    TextStyle cresce = base;
    cresce.wordWrap = true;
    cresce.grow = true;
    // This is the text that was cut above; with grow set, the 3 mm of height is only a starting
    // value.
    const TextLayout crescido = layoutText(QRectF(0, 0, 25, 3), longa, cresce);
    EXPECT_FALSE(crescido.lines.last().endsWith(marca));
    EXPECT_GT(crescido.frame.height(), 3);
}

TEST(TextLayoutTest, AutoSizeGrowthAndRotation)
{
    TextStyle style;
    style.autoSize = true;
    style.align = Qt::AlignRight;
    const QString text = QStringLiteral("Nº 000.000.123");
    // The frame spans 10 to 90. Right alignment keeps the edge at 90 and moves the left one until
    // the width equals that of the text.
    const TextLayout sized = layoutText(QRectF(10, 0, 80, 5), text, style);
    EXPECT_NEAR(sized.frame.width(), textWidth(text, style.font), 1e-9);
    EXPECT_NEAR(sized.frame.right(), 90, 1e-9);

    TextStyle grow;
    grow.wordWrap = true;
    grow.grow = true;
    const TextLayout grown = layoutText(QRectF(0, 0, 20, 3), QStringLiteral("a b c d e f g h i j k l m n o p"), grow);
    EXPECT_NEAR(grown.frame.height(), grown.lines.size() * grown.lineHeight, 1e-9);
    EXPECT_GT(grown.lines.size(), 1);

    Page page;
    // The canvas origin is added to what is drawn: a rectangle at (0, 0) lands on the page at (5,
    // 5).
    Canvas canvas(page, QPointF(5, 5));
    TextStyle up;
    up.rotation = 90;
    up.borders = BorderAll;
    canvas.text(QRectF(0, 0, 6, 40), QStringLiteral("RECEBEMOS DE"), up);
    // An ASSERT, because the lines below index both items. The border comes first in the list and
    // the text after it.
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(std::get<draw::Rect>(page.items[0]).rect, QRectF(5, 5, 6, 40));
    const auto& t = std::get<draw::Text>(page.items[1]);
    EXPECT_EQ(t.rotation, 90);
    // The y of 45 is the origin's 5 plus the frame's height of 40. Turned by 90 degrees, the line
    // runs along the height, so its available width is 40 and not 6.
    EXPECT_EQ(t.origin, QPointF(5, 45)); // reads upwards from the bottom-left corner
    EXPECT_DOUBLE_EQ(t.width, 40);
}

} // namespace
} // namespace tolv::report
