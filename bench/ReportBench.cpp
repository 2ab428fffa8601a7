// Report engine to PDF: a long A4 listing (stock reports, long DANFEs) and an 80 mm receipt.
#include "platform/report/Output.h"
#include "platform/report/Report.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace tolv::report;

namespace {

void ensureApplication()
{
    // Qt allows one application object per process, so the second benchmark to run reuses the one
    // the first created.
    if (QCoreApplication::instance())
        return;
    // Qt picks its platform plugin while the application is constructed, so the variable has to be
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps referring to argc and argv for as long as the application lives, so they are static
    // and not locals of this call.
    static int argc = 1;
    static char name[] = "tolv_bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives until the process ends
}

void addPageFooter(Report& report)
{
    Band& footer = report.addBand(BandKind::PageFooter, 6);
    footer.alignToBottom = true;
    TextStyle right;
    right.align = Qt::AlignRight | Qt::AlignBottom;
    right.font = font(QStringLiteral("Arial"), 7);
    // The text is a function of the page and the page count because neither is known while the
    // report is being built.
    footer.addPageText(QRectF(0, 0, report.printableWidth(), 6),
                       [](int p, int n) { return QStringLiteral("Folha %1/%2").arg(p).arg(n); }, right);
}

void buildStockListing(Report& report, int rows)
{
    report.title = QStringLiteral("Posição de estoque");
    const double w = report.printableWidth();
    TextStyle title;
    title.font = font(QStringLiteral("Arial"), 14, true);
    report.addBand(BandKind::PageHeader, 12).addText(QRectF(0, 0, w, 10), report.title, title);

    // Six edges make five columns: column c runs from cols[c] to cols[c + 1], so the description
    // starts at 25 and is 90 wide. The last edge is the printable width, which must stay above 165
    // or the total column has no room.
    const double cols[] = {0, 25, 115, 140, 165, w};
    const char* heads[] = {"Código", "Descrição", "Quantidade", "Unitário", "Total"};
    TextStyle head;
    head.font = font(QStringLiteral("Arial"), 8, true);
    head.borders = BorderAll;
    head.fill = QColor(220, 220, 220);
    head.padding = 0.5;
    Band& columns = report.addBand(BandKind::ColumnHeader, 5);
    for (int c = 0; c < 5; ++c)
        columns.addText(QRectF(cols[c], 0, cols[c + 1] - cols[c], 5), QString::fromUtf8(heads[c]), head);

    Band& row = report.addDetail(5.0, rows);
    TextStyle cell;
    cell.font = font(QStringLiteral("Arial"), 8);
    cell.borders = BorderBottom;
    cell.border.width = 0.1;
    cell.padding = 0.5;
    // Pointers to the texts of the one detail band, which is reused for every row. They are taken
    // while the band is still being filled, so its items must keep their addresses as others are
    // added.
    std::vector<TextItem*> cells;
    for (int c = 0; c < 5; ++c) {
        TextStyle s = cell;
        if (c >= 2)
            s.align = Qt::AlignRight | Qt::AlignVCenter;
        else
            s.align = Qt::AlignLeft | Qt::AlignVCenter;
        cells.push_back(&row.addText(QRectF(cols[c], 0, cols[c + 1] - cols[c], 5.0), QString(), s));
    }
    // Runs before each row is printed and rewrites the five texts. The vector is captured by value
    // because the local one is gone by the time the report is prepared. Record 99 gives i = 100:
    // code 100100, quantity 3,000 (100 % 97) and unit price 48,90 (100 % 53 + 1). The values
    // depend only on the record, so every round lays out the same text.
    row.beforePrint = [cells](Band&, BandContext& ctx) {
        const int i = ctx.record + 1;
        cells[0]->text = QString::number(100000 + i);
        cells[1]->text = QStringLiteral("PRODUTO DE TESTE NÚMERO %1 EMBALAGEM COM 12 UNIDADES").arg(i);
        cells[2]->text = QStringLiteral("%1,000").arg(i % 97);
        cells[3]->text = QStringLiteral("%1,90").arg(i % 53 + 1);
        cells[4]->text = QStringLiteral("%1,30").arg((i % 97) * (i % 53 + 1));
    };
    addPageFooter(report);
}

void buildReceipt(Report& report, int lines)
{
    report.title = QStringLiteral("Cupom");
    // Paper and margins come before printableWidth() is read, since every rectangle below is
    // computed from that width.
    report.paper = QSizeF(80, 400);
    report.margins = Margins{1, 1, 1, 1};
    report.unlimitedHeight = true;
    const double w = report.printableWidth();
    TextStyle centred;
    centred.font = font(QStringLiteral("Arial"), 9, true);
    centred.align = Qt::AlignHCenter;
    centred.wordWrap = true;
    centred.grow = true;
    Band& header = report.addBand(BandKind::Title, 10);
    // Both the band and its text are allowed to grow, as the three lines, wrapped where needed,
    // may take more than the 10 given.
    header.grows = true;
    header.addText(QRectF(0, 0, w, 10), QStringLiteral("LOJA EXEMPLO LTDA\nCNPJ: 11.222.333/0001-81\nRua das Flores, 100"),
                   centred);

    Band& item = report.addDetail(3.5, lines);
    TextStyle mono;
    mono.font = font(QStringLiteral("Lucida Console"), 7);
    TextItem& text = item.addText(QRectF(0, 0, w - 15, 3.5), QString(), mono);
    mono.align = Qt::AlignRight;
    TextItem& total = item.addText(QRectF(w - 15, 0, 15, 3.5), QString(), mono);
    // The captured references name items held by the report, not locals, so they remain valid
    // after this function returns, for as long as the report lives. Record 0 prints "001 ..." with
    // the total 10,90; the number is padded with zeros to three digits.
    item.beforePrint = [&text, &total](Band&, BandContext& ctx) {
        text.text = QStringLiteral("%1 7891234567895 ARROZ TIPO 1 5KG").arg(ctx.record + 1, 3, 10, QLatin1Char('0'));
        total.text = QStringLiteral("%1,90").arg(ctx.record + 10);
    };
    Band& qr = report.addBand(BandKind::Summary, 40);
    // Centred by splitting what is left of the width. It starts 2 down and is 35 high, ending at
    // 37 inside the band's 40.
    qr.addBarcode(QRectF((w - 35) / 2, 2, 35, 35), BarcodeKind::QrCode,
                  QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=35240311222333000181650010000001231123456788|2|1|1|"
                                 "3C4B1D0F62A1B9E1A0F5B4C3D2E1F00A1B2C3D4E"));
}

void BM_RelatorioA4ParaPdf(benchmark::State& state)
{
    ensureApplication();
    Report report;
    // Built once, outside the timing. Each round prepares the same report again, so only the
    // layout and the PDF are measured.
    buildStockListing(report, 1500);
    int pages = 0;
    for (auto _ : state) {
        const Document doc = report.prepare();
        pages = doc.pageCount();
        benchmark::DoNotOptimize(pdfBytes(doc));
    }
    state.counters["paginas"] = pages;
}
BENCHMARK(BM_RelatorioA4ParaPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CupomBobinaParaPdf(benchmark::State& state)
{
    // Needed before the report is built, because buildReceipt already creates fonts.
    ensureApplication();
    Report report;
    buildReceipt(report, 50);
    for (auto _ : state) {
        const Document doc = report.prepare();
        benchmark::DoNotOptimize(pdfBytes(doc));
    }
}
BENCHMARK(BM_CupomBobinaParaPdf)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
