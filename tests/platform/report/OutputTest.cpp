// Preview, printing hook, page images and pictures.
#include "support/PdfTools.h"

#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/ui/AutoPresenter.h"

#include <QBuffer>
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tolv::report {
namespace {

// Takes laid-out documents through the steps that follow layout: preview, printing, saving as PDF,
// page images, and drawing pictures and barcodes. threePages supplies a document whose 60 mm paper
// less two 5 mm margins leaves 50 mm, so each 45 mm record fills a page of its own and three
// records give three pages. An AutoPresenter answers dialogs in place of a user, and a
// ScopedPrinterHook receives print jobs in place of a printer. Both act through scoped objects, so
// they must be in place before the call under test.
Document threePages()
{
    Report report;
    report.title = QStringLiteral("Três folhas");
    report.paper = QSizeF(100, 60);
    report.margins = Margins{5, 5, 5, 5};
    Band& band = report.addDetail(45, 3);
    TextItem& cell = band.addText(QRectF(0, 0, 80, 10), QString());
    band.beforePrint = [&cell](Band&, BandContext& ctx) { cell.text = QStringLiteral("Folha-%1").arg(ctx.record + 1); };
    return report.prepare();
}

TEST(PreviewTest, PreviewThroughThePresenterReceivesThePagesAndPrintsThroughTheHook)
{
    const Document doc = threePages();
    std::vector<int> printed;
    PrintOptions seen;
    // The hook writes into printed and seen by reference. Both are declared before it, so they are
    // destroyed after it and stay valid for as long as the hook can be called.
    ScopedPrinterHook hook([&](const Document& d, const PrintOptions& o) {
        printed.push_back(d.pageCount());
        seen = o;
    });

    ui::AutoPresenter presenter;
    ui::ScopedPresenter scoped(presenter);
    int pages = 0;
    int lastShown = -1;
    // The handler runs in place of a user while the dialog is up, and leaves its findings in the
    // captured variables. If the dialog were not a PreviewDialog, it would reject it and pages
    // would stay 0, which fails the checks below.
    presenter.answerDialog([&](QDialog& dialog) {
        auto* preview = qobject_cast<PreviewDialog*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        pages = preview->pageCount();
        preview->lastPage();
        preview->nextPage(); // stays on the last
        lastShown = preview->currentPage();
        preview->setZoom(2.0);
        preview->printDocument();
        return int(QDialog::Accepted);
    });
    preview(doc, PrintOptions{QStringLiteral("Balcao"), 2, QString()});

    EXPECT_EQ(pages, 3);
    // Pages count from zero here: of three pages the last is 2, and nextPage from there leaves it
    // at 2.
    EXPECT_EQ(lastShown, 2);
    // One entry of 3 means the hook was called exactly once, with the whole document. The printer
    // and copies checked next show that the options given to preview reach the print job
    // unchanged.
    EXPECT_EQ(printed, std::vector<int>{3});
    EXPECT_EQ(seen.printer, QStringLiteral("Balcao"));
    EXPECT_EQ(seen.copies, 2);
    ASSERT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 1);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).front().title, QStringLiteral("Três folhas"));
}

TEST(PreviewTest, SaveAsPdfAsksForTheFileThroughThePresenter)
{
    const Document doc = threePages();
    QTemporaryDir dir;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter scoped(presenter);
    PreviewDialog dialog(doc, {});

    // One path is one answer. The first saveAsPdf uses it up, and the second finds none and
    // returns false as if the user had cancelled. The path has no suffix, yet the file is looked
    // for as copia.pdf, so saving must add the suffix.
    presenter.answerPath(dir.filePath(QStringLiteral("copia")));
    EXPECT_TRUE(dialog.saveAsPdf());
    EXPECT_EQ(test::pdfInfo(dir.filePath(QStringLiteral("copia.pdf"))).value(QStringLiteral("Pages")),
              QStringLiteral("3"));
    EXPECT_FALSE(dialog.saveAsPdf()); // cancelled
}

TEST(PrintingTest, UnknownPrinterFallsBackToTheDefault)
{
    // On a computer without a default printer both sides are empty, so these checks hold there
    // too.
    EXPECT_EQ(resolvePrinterName(QStringLiteral("impressora-que-nao-existe")), QPrinterInfo::defaultPrinterName());
    EXPECT_EQ(resolvePrinterName(QString()), QPrinterInfo::defaultPrinterName());
}

// With no printer on the computer, printing says so in words the user acts on (shown as it stands),
// not as a generic invalid operation.
TEST(PrintingTest, NoPrinterIsToldInWords)
{
    // No hook is installed here, so print takes the real route. With a default printer present
    // there would be no error to catch, hence the skip.
    if (!QPrinterInfo::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "this computer has a printer";
    try {
        print(threePages(), PrintOptions{});
        FAIL() << "printing with no printer must fail";
    } catch (const core::UserMessageError& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Não há impressora instalada neste computador: instale uma impressora (ou "
                                                 "defina uma como padrão) e imprima de novo."));
    }
}

// A print that fails from the preview is told in a box headed by the preview, in the words of the
// failure.
TEST(PreviewTest, APrintThatFailsIsToldUnderThePreviewsTitle)
{
    const Document doc = threePages();
    // The hook throws from inside printDocument. The call below has no try around it, so the
    // dialog has to catch the error itself and turn it into one message box, or the test fails on
    // the escaped exception.
    ScopedPrinterHook hook([](const Document&, const PrintOptions&) {
        throw core::UserMessageError(QStringLiteral("Não há impressora instalada neste computador."));
    });
    ui::AutoPresenter presenter;
    ui::ScopedPresenter scoped(presenter);
    PreviewDialog dialog(doc, {});
    dialog.printDocument();
    const auto caixas = presenter.shown(ui::AutoPresenter::Kind::Message);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].title, QStringLiteral("Três folhas"));
    EXPECT_EQ(caixas[0].text, QStringLiteral("Não há impressora instalada neste computador."));
}

TEST(OutputTest, PageImagesHaveThePageSizeAtTheResolution)
{
    const Document doc = threePages();
    const QList<QImage> images = pageImages(doc, 254); // 10 pixels per millimetre
    ASSERT_EQ(images.size(), 3);
    // 254 dots per inch over 25.4 mm gives 10 pixels per millimetre, so the 100 by 60 mm paper
    // becomes 1000 by 600 pixels. The image covers the whole paper, margins included.
    EXPECT_EQ(images[0].size(), QSize(1000, 600));
    // The cell's text left some ink near the top-left corner, and nothing at the far corner.
    bool ink = false;
    // The 5 mm margin puts the cell's corner at pixel 50, and its 10 mm height ends at 150. The
    // scan covers that height over the first 35 mm of the cell and stops at the first dark pixel.
    for (int y = 50; y < 150 && !ink; ++y)
        for (int x = 50; x < 400 && !ink; ++x)
            ink = qGray(images[0].pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
    EXPECT_EQ(images[0].pixel(990, 590), qRgb(255, 255, 255));
}

TEST(OutputTest, PicturesAreFittedAndAnUnreadablePictureIsReportedNotDrawn)
{
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");

    Report report;
    // Without margins, item positions in the title band are also page positions, so the rectangles
    // checked below need no offset.
    report.margins = Margins{0, 0, 0, 0};
    Band& band = report.addBand(BandKind::Title, 100);
    ImageItem& centred = band.addImage(QRectF(0, 0, 40, 40));
    EXPECT_TRUE(centred.loadData(png));
    ImageItem& stretched = band.addImage(QRectF(50, 0, 40, 40), ImageFit{true, false, false});
    EXPECT_TRUE(stretched.loadData(png));
    ImageItem& natural = band.addImage(QRectF(0, 50, 100, 40), ImageFit{false, false, false});
    EXPECT_TRUE(natural.loadData(png));
    ImageItem& broken = band.addImage(QRectF(0, 0, 10, 10));
    QString error;
    EXPECT_FALSE(broken.loadData(QByteArray("isto não é uma imagem"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(broken.loadFile(QStringLiteral("/nao/existe/logo.png"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nao/existe/logo.png")));

    const Document doc = report.prepare();
    const auto& items = doc.pages[0].items;
    // Four pictures were added but three are drawn: the one whose loads both failed leaves nothing
    // on the page.
    ASSERT_EQ(items.size(), 3u);
    // The 2:1 picture in a 40 by 40 mm frame keeps its shape: 40 wide, 20 high, and (40 - 20) / 2
    // = 10 mm down to centre it. The stretched one fills its frame instead, and the natural one
    // stays at the frame's corner at 200 design pixels wide.
    EXPECT_EQ(std::get<draw::Image>(items[0]).rect, QRectF(0, 10, 40, 20));
    EXPECT_EQ(std::get<draw::Image>(items[1]).rect, QRectF(50, 0, 40, 40));
    const QRectF own = std::get<draw::Image>(items[2]).rect;
    EXPECT_NEAR(own.width(), 200 * kMmPerDesignPixel, 1e-9);
    EXPECT_EQ(own.topLeft(), QPointF(0, 50));
}

TEST(OutputTest, DataABarcodeCannotHoldIsAnError)
{
    Page page;
    Canvas canvas(page, {});
    // Code 128 set C encodes digits in pairs, so an odd count or a letter cannot be held. EAN-13
    // needs far more than five digits.
    EXPECT_THROW(canvas.barcode(QRectF(0, 0, 50, 10), BarcodeKind::Code128C, QStringLiteral("123")), core::ArgumentError);
    EXPECT_THROW(canvas.barcode(QRectF(0, 0, 50, 10), BarcodeKind::Code128C, QStringLiteral("12AB")),
                 core::ArgumentError);
    EXPECT_THROW(canvas.barcode(QRectF(0, 0, 50, 10), BarcodeKind::Ean13, QStringLiteral("12345")), core::ArgumentError);
    // A refused barcode must leave the page untouched, with no half-drawn bars.
    EXPECT_TRUE(page.items.empty());

    // The 30 by 20 mm frame gives a square of side 20, moved (30 - 20) / 2 = 5 mm to the right.
    canvas.barcode(QRectF(0, 0, 30, 20), BarcodeKind::QrCode, QStringLiteral("Olá"));
    ASSERT_EQ(page.items.size(), 1u);
    const auto& qr = std::get<draw::Bars>(page.items[0]);
    EXPECT_EQ(qr.background, QRectF(5, 0, 20, 20)); // square, centred
    // A quiet zone of one module: no dark module touches the edge.
    for (const QRectF& m : qr.bars)
        EXPECT_TRUE(qr.background.adjusted(0.5, 0.5, -0.5, -0.5).contains(m)) << m.x() << "," << m.y();
}

} // namespace
} // namespace tolv::report
