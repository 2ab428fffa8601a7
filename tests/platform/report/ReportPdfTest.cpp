// The engine written to PDF and read back with the poppler tools and zbar.
#include "support/PdfTools.h"

#include "platform/core/Errors.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace tolv::report {
namespace {

using test::findWord;
using test::kPointsPerMm;

// Writes reports to PDF files in a temporary folder and checks what outside programs read back:
// page count and size, document information, word positions, barcodes and fonts. buildListing
// gives most of the tests the same listing, and folha words its footer from the page number and
// page count. Positions come back in points measured from the top of the page, so millimetres are
// multiplied by kPointsPerMm before comparing. The outside programs must be installed for these
// tests to pass.
QString folha(int page, int count)
{
    return QStringLiteral("Folha %1/%2").arg(page).arg(count);
}

// The small report that stands in for the real forms: title, one detail row per record, a
// summary and a page footer held to the page bottom.
void buildListing(Report& report, int rows, double rowHeight = 6.0)
{
    report.title = QStringLiteral("Listagem de teste");
    // The width is read here once, so paper, margins and landscape must be set on the report
    // before this function is called. Changing them later would leave the title and footer at the
    // old width.
    const double w = report.printableWidth();
    TextStyle bold;
    bold.font = font(QStringLiteral("Arial"), 14, true);
    // The hyphens keep the text one word, so findWord can look it up whole. The report's own
    // title, written with spaces, goes into the PDF information instead.
    report.addBand(BandKind::Title, 20).addText(QRectF(0, 0, w, 10), QStringLiteral("Listagem-de-teste"), bold);

    Band& row = report.addDetail(rowHeight, rows);
    TextItem& cell = row.addText(QRectF(0, 0, 60, rowHeight), QString());
    cell.style.borders = BorderAll;
    cell.style.padding = 0.5;
    // The callback keeps a reference to a cell inside the report, so the report must still exist
    // when prepare() runs.
    row.beforePrint = [&cell](Band&, BandContext& ctx) {
        // Three digits padded with zeros: record 0 becomes Linha-001 and record 119 becomes
        // Linha-120.
        cell.text = QStringLiteral("Linha-%1").arg(ctx.record + 1, 3, 10, QLatin1Char('0'));
    };

    report.addBand(BandKind::Summary, 8).addText(QRectF(0, 1, w, 6), QStringLiteral("Resumo-final"));

    Band& footer = report.addBand(BandKind::PageFooter, 10);
    footer.alignToBottom = true;
    TextStyle right;
    // With the band held to the page bottom and the text aligned to the band's bottom, the page
    // number ends at the bottom margin.
    right.align = Qt::AlignRight | Qt::AlignBottom;
    footer.addPageText(QRectF(0, 0, w, 10), folha, right);
}

// GoogleTest builds a new fixture for each test, so each has its own folder, deleted with its
// contents at the end. pdf() only composes a path inside it and creates nothing.
class ReportPdfTest : public ::testing::Test
{
protected:
    QString pdf(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(ReportPdfTest, ListingOnA4HasThreePagesNumberedAtTheBottomAndTheSummaryAfterTheLastRow)
{
    Report report;
    // A4 less margins and footer leaves 267 mm. Page 1 loses 20 to the title and holds 41 rows of
    // 6 mm, page 2 holds 44, and the remaining 35 rows and the summary fit on page 3.
    buildListing(report, 120);
    writePdf(report.prepare(), pdf(QStringLiteral("listagem.pdf")));

    const auto info = test::pdfInfo(pdf(QStringLiteral("listagem.pdf")));
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(info.value(QStringLiteral("Page size")).contains(QStringLiteral("(A4)")))
        << info.value(QStringLiteral("Page size")).toStdString();
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Listagem de teste"));

    QList<test::PdfPage> pages;
    const auto words = test::pdfWords(pdf(QStringLiteral("listagem.pdf")), &pages);
    ASSERT_EQ(pages.size(), 3);
    for (int p = 1; p <= 3; ++p) {
        // The footer reads as two words, Folha and 1/3, so only the second is looked up.
        const QString number = QStringLiteral("%1/3").arg(p);
        const auto* w = findWord(words, number, p);
        ASSERT_NE(w, nullptr) << number.toStdString();
        // Within the bottom margin's reach: the last 25 mm of the page.
        EXPECT_GT(w->yMax, pages[p - 1].height - 25 * kPointsPerMm);
        // The footer ends at the 10 mm bottom margin; the extra point allows for rounding.
        EXPECT_LT(w->yMax, pages[p - 1].height - 10 * kPointsPerMm + 1);
    }
    const auto* title = findWord(words, QStringLiteral("Listagem-de-teste"), 1);
    const auto* first = findWord(words, QStringLiteral("Linha-001"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->page, 1);
    EXPECT_GT(first->yMin, title->yMax);

    const auto* last = findWord(words, QStringLiteral("Linha-120"));
    const auto* summary = findWord(words, QStringLiteral("Resumo-final"));
    ASSERT_NE(last, nullptr);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(last->page, 3);
    EXPECT_EQ(summary->page, 3);
    EXPECT_GT(summary->yMin, last->yMax);
    // The summary comes straight after the last row, less than one row height away, and is not
    // pushed to the page bottom like the footer.
    EXPECT_LT(summary->yMin - last->yMax, 6 * kPointsPerMm);

    // Rows follow each other in order across the pages.
    int previousPage = 1;
    // A row is in order if it is on a later page, or lower on the same page. The height starts
    // over on each new page, as at Linha-042, so comparing heights alone would fail there.
    double previousY = 0;
    for (int i = 1; i <= 120; ++i) {
        const auto* w = findWord(words, QStringLiteral("Linha-%1").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_NE(w, nullptr) << i;
        EXPECT_TRUE(w->page > previousPage || (w->page == previousPage && w->yMin > previousY)) << i;
        previousPage = w->page;
        previousY = w->yMin;
    }
}

TEST_F(ReportPdfTest, RollOfUnlimitedHeightIsOnePageAsLongAsItsContents)
{
    Report report;
    report.paper = QSizeF(80, 400);
    report.margins = Margins{1, 2, 1, 3};
    // With this set, the paper height of 400 no longer limits the page: the contents add up to 843
    // mm and still make one page.
    report.unlimitedHeight = true;
    buildListing(report, 200, 4.0);
    writePdf(report.prepare(), pdf(QStringLiteral("bobina.pdf")));

    QList<test::PdfPage> pages;
    test::pdfWords(pdf(QStringLiteral("bobina.pdf")), &pages);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(pages[0].width, 80 * kPointsPerMm, 0.5);
    // margins + title + rows + summary + footer
    EXPECT_NEAR(pages[0].height, (2 + 20 + 200 * 4.0 + 8 + 10 + 3) * kPointsPerMm, 0.5);

    // The same report is prepared a second time with only this flag changed, so prepare() must not
    // leave anything behind from the first run. Now 385 mm per page remain: 91 rows after the
    // title, then 96, then the last 13 on page 3.
    report.unlimitedHeight = false;
    writePdf(report.prepare(), pdf(QStringLiteral("folhas.pdf")));
    QList<test::PdfPage> fixed;
    const auto words = test::pdfWords(pdf(QStringLiteral("folhas.pdf")), &fixed);
    ASSERT_EQ(fixed.size(), 3);
    for (const auto& p : fixed) {
        EXPECT_NEAR(p.width, 80 * kPointsPerMm, 0.5);
        EXPECT_NEAR(p.height, 400 * kPointsPerMm, 0.5);
    }
    EXPECT_NE(findWord(words, QStringLiteral("Linha-200"), 3), nullptr);
}

TEST_F(ReportPdfTest, LandscapeA4LiesWiderThanHigh)
{
    Report report;
    // Set before buildListing, which takes its width from the report. The paper's sides change
    // places: 297 mm less two margins of 10 leaves 277.
    report.landscape = true;
    EXPECT_DOUBLE_EQ(report.printableWidth(), 297 - 20);
    buildListing(report, 40);
    writePdf(report.prepare(), pdf(QStringLiteral("paisagem.pdf")));
    QList<test::PdfPage> pages;
    const auto words = test::pdfWords(pdf(QStringLiteral("paisagem.pdf")), &pages);
    // The height is now 210 mm, leaving 180 for the body: 26 rows after the title on page 1 and
    // the other 14 on page 2.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_NEAR(pages[0].width, 297 * kPointsPerMm, 0.5);
    EXPECT_NEAR(pages[0].height, 210 * kPointsPerMm, 0.5);
    const auto* number = findWord(words, QStringLiteral("1/2"), 1);
    ASSERT_NE(number, nullptr);
    EXPECT_NEAR(number->xMax, (297 - 10) * kPointsPerMm, 1.0); // right-aligned at the margin
}

TEST_F(ReportPdfTest, CompositeJobRestartsPageNumbersPerReport)
{
    Report two, one;
    // Sixty rows take two pages, 41 and 19, and five rows take one.
    buildListing(two, 60);
    buildListing(one, 5);
    CompositeReport job;
    job.add(two);
    job.add(one);
    writePdf(job.prepare(), pdf(QStringLiteral("lote.pdf")));

    EXPECT_EQ(test::pdfInfo(pdf(QStringLiteral("lote.pdf"))).value(QStringLiteral("Pages")), QStringLiteral("3"));
    const auto words = test::pdfWords(pdf(QStringLiteral("lote.pdf")));
    // The index is the page in the file, the text is the number printed on it. Page 3 of the file
    // reads 1/1 because both the number and the count belong to the second report alone.
    const QStringList expected{QStringLiteral("1/2"), QStringLiteral("2/2"), QStringLiteral("1/1")};
    for (int p = 1; p <= 3; ++p)
        EXPECT_NE(findWord(words, expected[p - 1], p), nullptr) << p;
}

TEST_F(ReportPdfTest, QrCodeCode128AndEan13DecodeToTheirTexts)
{
    const QString qr = QStringLiteral(
        "https://www.nfce.fazenda.sp.gov.br/qrcode?p=35240311222333000181650010000001231123456788|2|1|1|"
        "3C4B1D0F62A1B9E1A0F5B4C3D2E1F00A1B2C3D4E");
    const QString key = QStringLiteral("35240311222333000181550010000001231123456788");

    Report report;
    Band& band = report.addBand(BandKind::Title, 150);
    band.addBarcode(QRectF(20, 0, 40, 40), BarcodeKind::QrCode, qr);
    band.addBarcode(QRectF(10, 60, 110, 15), BarcodeKind::Code128C, key);
    // Twelve digits are given and the thirteenth, the check digit, is worked out. The digits in
    // odd places add up to 36 and those in even places to 33, so 36 + 3 * 33 = 135 and 5 more
    // reach the next ten: 7891234567895.
    band.addBarcode(QRectF(20, 100, 40, 20), BarcodeKind::Ean13, QStringLiteral("789123456789"));
    writePdf(report.prepare(), pdf(QStringLiteral("codigos.pdf")));

    QStringList decoded = test::decodeBarcodes(pdf(QStringLiteral("codigos.pdf")));
    // The order in which the codes are found on the page does not matter, so both lists are
    // sorted. Comparing whole lists also catches a code read twice or one too many.
    decoded.sort();
    QStringList expected{qr, key, QStringLiteral("7891234567895")};
    expected.sort();
    EXPECT_EQ(decoded, expected);
}

TEST_F(ReportPdfTest, PdfIntoABufferIsOneValidPdfWithItsInformationAndEmbeddedFonts)
{
    Report report;
    buildListing(report, 10);
    TextStyle mono;
    mono.font = font(QStringLiteral("Courier New"), 9);
    report.addBand(BandKind::Summary, 6).addText(QRectF(0, 0, 80, 6), QStringLiteral("Courier"), mono);

    // The buffer is handed over unopened, so writePdf has to open it for writing itself.
    QBuffer buffer;
    PdfInfo info;
    info.author = QStringLiteral("Loja Exemplo Ltda");
    info.keywords = QStringLiteral("NF-e, DANFE");
    info.creator = QStringLiteral("Tolv ERP Fiscal");
    writePdf(report.prepare(), buffer, info);
    ASSERT_TRUE(buffer.data().startsWith("%PDF-"));

    // The outside tools need a file name, so the bytes are copied to disk, and the file is closed
    // before they read it.
    QFile file(pdf(QStringLiteral("buffer.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(buffer.data());
    file.close();
    const auto meta = test::pdfInfo(file.fileName());
    EXPECT_EQ(meta.value(QStringLiteral("Pages")), QStringLiteral("1"));
    // info carries no title here, so the one in the PDF comes from the report.
    EXPECT_EQ(meta.value(QStringLiteral("Title")), QStringLiteral("Listagem de teste"));
    EXPECT_EQ(meta.value(QStringLiteral("Author")), info.author);
    EXPECT_EQ(meta.value(QStringLiteral("Keywords")), info.keywords);
    EXPECT_EQ(meta.value(QStringLiteral("Creator")), info.creator);

    const QString fonts = test::run(QStringLiteral("pdffonts"), {file.fileName()});
    // The report asks for Arial and Courier New, and the test expects the Liberation fonts in
    // their place, so the result depends on the fonts of the computer it runs on.
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationMono"))) << fonts.toStdString();
    // pdffonts prints a heading and a line of dashes first, so mid(2) begins at the first font.
    // The empty piece after the last line break is skipped.
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2, -1)) {
        if (line.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "font not embedded: " << line.toStdString();
    }
}

TEST_F(ReportPdfTest, FolderIsCreatedAndAFolderThatCannotBeCreatedIsAPortugueseError)
{
    Report report;
    buildListing(report, 3);
    const Document doc = report.prepare();

    // Neither novo nor sub exists yet, so both levels have to be created on the way.
    writePdf(doc, pdf(QStringLiteral("novo/sub/arquivo.pdf")));
    EXPECT_TRUE(QFile::exists(pdf(QStringLiteral("novo/sub/arquivo.pdf"))));

    // A plain file where a folder should be: no one can create a folder under it.
    QFile blocker(pdf(QStringLiteral("arquivo-comum")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        writePdf(doc, pdf(QStringLiteral("arquivo-comum/pdf/x.pdf")));
        FAIL() << "no error";
    } catch (const core::FileError& e) {
        // Only the start and the end of the message are compared, which leaves the folder's path
        // in between open.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao gerar PDF. Diretório: ")));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" não pode ser criado")));
    }
    // A file name of blanks alone is refused with the same kind of error.
    EXPECT_THROW(writePdf(doc, QStringLiteral("  ")), core::FileError);
}

TEST_F(ReportPdfTest, FolderUnderAReadOnlyFolderIsAPortugueseError)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    Report report;
    buildListing(report, 3);
    const QString ro = pdf(QStringLiteral("somente-leitura"));
    ASSERT_TRUE(QDir().mkpath(ro));
    // Without write permission the folder can be entered and listed, but nothing can be created in
    // it.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    try {
        writePdf(report.prepare(), ro + QStringLiteral("/pdf/x.pdf"));
        // ADD_FAILURE goes on with the test, whereas FAIL would return at once and skip giving the
        // write permission back below.
        ADD_FAILURE() << "no error";
    } catch (const core::FileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao gerar PDF. Diretório: %1/pdf não pode ser criado").arg(ro));
    }
    // Gives the write permission back before the fixture removes its folder, since files inside a
    // folder without it could not be deleted.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace tolv::report
