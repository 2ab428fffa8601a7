// Pagination and band rules, checked on the laid-out document.
#include "support/PdfTools.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

namespace tolv::report {
namespace {

using test::texts;

// Lays out small reports with prepare() and checks the resulting Document directly, without
// writing a file: which texts each page holds, in drawing order, and where they stand in
// millimetres from the paper's corner. addRows supplies numbered detail rows, findText picks the
// first text on a page whose lines, joined by line breaks, equal the one sought, or null, and
// topOf gives its height on the page. Expected positions are written as sums of margin and band
// heights, so a changed default margin shows up here.
const draw::Text* findText(const Page& page, const QString& text)
{
    for (const Primitive& item : page.items)
        if (const auto* t = std::get_if<draw::Text>(&item); t && t->lines.join(QLatin1Char('\n')) == text)
            return t;
    return nullptr;
}

// Top of a text's frame on the page.
double topOf(const draw::Text& t)
{
    return t.origin.y();
}

// Both pointers refer to objects inside the Report given to addRows, so they must not be used
// after that report is gone.
struct Rows
{
    Band* band = nullptr;
    TextItem* cell = nullptr;
};

Rows addRows(Report& report, int count, double height)
{
    Rows rows;
    rows.band = &report.addDetail(height, count);
    rows.cell = &rows.band->addText(QRectF(0, 0, 50, height), QString());
    // The lambda copies this pointer rather than referring to rows, which is a local and ends with
    // the function while the callback runs later, in prepare().
    TextItem* cell = rows.cell;
    rows.band->beforePrint = [cell](Band&, BandContext& ctx) { cell->text = QStringLiteral("R%1").arg(ctx.record + 1); };
    return rows;
}

TEST(ReportLayoutTest, BandAskingForANewPageContinuesThereUnderTheRepeatedPageHeader)
{
    Report report;
    report.addBand(BandKind::PageHeader, 15).addText(QRectF(0, 0, 100, 10), QStringLiteral("Cabecalho"));
    report.addBand(BandKind::ColumnHeader, 6).addText(QRectF(0, 0, 100, 6), QStringLiteral("Colunas"));
    Rows rows = addRows(report, 6, 8);
    // Assigning beforePrint replaces the one addRows installed, so the label has to be set here
    // again. Records count from zero: record 3 is R4, and setting newPage before it prints moves
    // that same row, not the one after it, to the next page.
    rows.band->beforePrint = [cell = rows.cell](Band&, BandContext& ctx) {
        cell->text = QStringLiteral("R%1").arg(ctx.record + 1);
        ctx.newPage = ctx.record == 3;
    };

    const Document doc = report.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    // Six rows of 8 mm would fit on one page of the default paper, so the break comes from newPage
    // alone.
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"Cabecalho", "Colunas", "R1", "R2", "R3"}));
    EXPECT_EQ(texts(doc.pages[1]), (QStringList{"Cabecalho", "Colunas", "R4", "R5", "R6"}));
    const draw::Text* r4 = findText(doc.pages[1], QStringLiteral("R4"));
    ASSERT_NE(r4, nullptr);
    // Default top margin of 10 mm, then the page header of 15 and the column header of 6, both
    // printed again on page 2: R4 starts at 31 mm.
    EXPECT_DOUBLE_EQ(topOf(*r4), 10 + 15 + 6);
}

TEST(ReportLayoutTest, BandsThatDoNotFitMoveToTheNextPageAndFootersCloseEveryPage)
{
    Report report;
    report.paper = QSizeF(100, 100);
    report.margins = Margins{5, 5, 5, 5};
    report.addBand(BandKind::Title, 10).addText(QRectF(0, 0, 50, 10), QStringLiteral("Titulo"));
    addRows(report, 10, 20);
    Band& plain = report.addBand(BandKind::PageFooter, 5);
    plain.addText(QRectF(0, 0, 50, 5), QStringLiteral("Segue"));
    Band& bottom = report.addBand(BandKind::PageFooter, 5);
    bottom.alignToBottom = true;
    bottom.addText(QRectF(0, 0, 50, 5), QStringLiteral("Fundo"));
    // The overlay is as high as the whole printable area, yet it takes no room from the body and
    // its text comes after the footers in drawing order.
    report.addBand(BandKind::Overlay, 90).addText(QRectF(0, 40, 50, 5), QStringLiteral("Marca"));

    const Document doc = report.prepare();
    // body: 90 - 10 of footers = 80 mm; page 1 holds the title and 3 rows, the others 4 rows.
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"Titulo", "R1", "R2", "R3", "Segue", "Fundo", "Marca"}));
    EXPECT_EQ(texts(doc.pages[2]), (QStringList{"R8", "R9", "R10", "Segue", "Fundo", "Marca"}));
    // The plain footer follows the last row: 5 mm of margin and three rows of 20 put it at 65 mm.
    // The footer aligned to the bottom stands at 90 mm, however short the page's contents are.
    EXPECT_DOUBLE_EQ(topOf(*findText(doc.pages[2], QStringLiteral("Segue"))), 5 + 3 * 20);
    EXPECT_DOUBLE_EQ(topOf(*findText(doc.pages[2], QStringLiteral("Fundo"))), 100 - 5 - 5);
    EXPECT_EQ(doc.pages[2].number, 3);
    EXPECT_EQ(doc.pages[2].pageCount, 3);
}

TEST(ReportLayoutTest, GroupsPrintHeadersAndFootersAroundTheirRecordsAndNothingWithoutRecords)
{
    Report report;
    // The summary is added first but prints last: the kind of a band, not the order of adding,
    // decides its place here.
    report.addBand(BandKind::Summary, 5).addText(QRectF(0, 0, 20, 5), QStringLiteral("Fim"));
    // With zero records the group prints nothing, not even its header, so Vazio must not appear.
    DetailGroup& empty = report.addGroup(0);
    empty.addHeader(5).addText(QRectF(0, 0, 20, 5), QStringLiteral("Vazio"));
    DetailGroup& items = report.addGroup(2);
    items.addHeader(5).addText(QRectF(0, 0, 20, 5), QStringLiteral("Itens"));
    TextItem& item = items.addDetail(5).addText(QRectF(0, 0, 20, 5), QString());
    // addText returned the item and not its band, so the band is fetched again as the group's
    // first detail. This must come before or after the second addDetail alike, since front() stays
    // the first.
    items.details().front()->beforePrint = [&item](Band&, BandContext& ctx) {
        item.text = QStringLiteral("%1 de %2").arg(ctx.record + 1).arg(ctx.recordCount);
    };
    Band& hidden = items.addDetail(5);
    hidden.addText(QRectF(0, 0, 20, 5), QStringLiteral("Oculta"));
    // Hiding the band in beforePrint takes effect for that same printing, and a hidden band uses
    // no height.
    hidden.beforePrint = [](Band& band, BandContext&) { band.visible = false; };
    items.addFooter(5).addText(QRectF(0, 0, 20, 5), QStringLiteral("Total"));

    const Document doc = report.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"Itens", "1 de 2", "2 de 2", "Total", "Fim"}));
    // Header, two rows and footer of 5 mm each come before the summary, so it starts at 10 + 20 =
    // 30 mm. A hidden row that still took space would push it lower.
    EXPECT_DOUBLE_EQ(topOf(*findText(doc.pages[0], QStringLiteral("Fim"))), 10 + 4 * 5);
}

TEST(ReportLayoutTest, GrowingBandTakesTheHeightOfItsWrappedTextInDesignPixels)
{
    Report report;
    report.unit = Unit::DesignPixel;
    report.margins = Margins{0, 0, 0, 0};
    Band& memo = report.addBand(BandKind::Title, 20);
    // The band and the text style each have their own flag for growing, and both are set here,
    // together with the word wrap that makes the text higher than one line.
    memo.grows = true;
    TextStyle wrap;
    wrap.wordWrap = true;
    wrap.grow = true;
    const QString text = QStringLiteral("um texto longo que ocupa várias linhas numa coluna estreita de papel");
    memo.addText(QRectF(0, 0, 100, 20), text, wrap);
    report.addBand(BandKind::Summary, 10).addText(QRectF(0, 0, 100, 10), QStringLiteral("Depois"));

    const Document doc = report.prepare();
    // The report is measured in design pixels, but textHeight and the laid-out positions are in
    // millimetres, so the width is converted first.
    const double width = 100 * kMmPerDesignPixel;
    const double expected = textHeight(text, wrap.font, width);
    // Makes sure the text really outgrows the 20 design pixels of the band. Otherwise the position
    // check below would say nothing about growing.
    ASSERT_GT(expected, 20 * kMmPerDesignPixel);
    EXPECT_NEAR(topOf(*findText(doc.pages[0], QStringLiteral("Depois"))), expected, 1e-9);
    EXPECT_DOUBLE_EQ(memo.printedHeight(kMmPerDesignPixel), expected);
}

TEST(ReportLayoutTest, DrawStepGetsMillimetresFromTheBandCorner)
{
    Report report;
    report.margins = Margins{7, 9, 7, 9};
    // This header has no contents and adds no primitive, but its 12 mm still push the title band
    // down to 9 + 12 = 21 mm.
    report.addBand(BandKind::PageHeader, 12);
    Band& block = report.addBand(BandKind::Title, 30);
    block.draw = [](Canvas& canvas, const BandContext& ctx) {
        canvas.line(QPointF(0, 0), QPointF(10, 0), Pen{0.3, Qt::black, LineStyle::Dashed});
        canvas.rect(QRectF(2, 3, 4, 5), Qt::gray);
        canvas.text(QRectF(0, 10, 40, 5), QStringLiteral("pagina %1").arg(ctx.page), {});
    };
    const Document doc = report.prepare();
    const auto& items = doc.pages[0].items;
    ASSERT_EQ(items.size(), 3u);
    const auto& line = std::get<draw::Line>(items[0]);
    // The band's corner is at (7, 21), so the line from (0, 0) to (10, 0) lands at (7, 21) to (17,
    // 21), and the rectangle at (2, 3) lands at (9, 24) with its size unchanged.
    EXPECT_EQ(line.line, QLineF(7, 21, 17, 21));
    EXPECT_EQ(line.pen.style, LineStyle::Dashed);
    EXPECT_EQ(std::get<draw::Rect>(items[1]).rect, QRectF(9, 24, 4, 5));
    EXPECT_EQ(std::get<draw::Text>(items[2]).lines, QStringList{"pagina 1"});
}

} // namespace
} // namespace tolv::report
