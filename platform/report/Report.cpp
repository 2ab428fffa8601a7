/*
 * Builds banded reports and lays them out into pages. A report owns its bands and groups, and each
 * preparation runs a fresh layout object that walks the groups, lets each body band's callback
 * decide whether it prints, and paints it at a running height in millimetres. Opening a page
 * measures the page footers first, because their height decides where body bands must stop;
 * closing the page paints them. Every opened page must therefore be closed before the next one is
 * opened, and the page totals are filled in after the last one.
 */
#include "platform/report/Report.h"

#include <limits>

namespace tolv::report {

Band& DetailGroup::addHeader(double height)
{
    // Bands are held by pointer, so the returned reference stays valid when later bands make the
    // vector grow.
    headers_.push_back(std::make_unique<Band>(BandKind::GroupHeader, height));
    return *headers_.back();
}

Band& DetailGroup::addDetail(double height)
{
    details_.push_back(std::make_unique<Band>(BandKind::Detail, height));
    return *details_.back();
}

Band& DetailGroup::addFooter(double height)
{
    footers_.push_back(std::make_unique<Band>(BandKind::GroupFooter, height));
    return *footers_.back();
}

Report::Report() = default;
Report::~Report() = default;

Band& Report::addBand(BandKind kind, double height)
{
    // The layout takes detail bands from groups alone, so this one gets a group of its own with a
    // single record.
    if (kind == BandKind::Detail)
        return addDetail(height, 1);
    bands_.push_back(std::make_unique<Band>(kind, height));
    return *bands_.back();
}

DetailGroup& Report::addGroup(int records)
{
    groups_.push_back(std::make_unique<DetailGroup>(records));
    return *groups_.back();
}

Band& Report::addDetail(double height, int records)
{
    return addGroup(records).addDetail(height);
}

double Report::printableWidth() const
{
    // A4 landscape with 10 mm margins gives 297 - 10 - 10 = 277 mm, which is then divided by the
    // unit size.
    const double w = landscape ? paper.height() : paper.width();
    return (w - margins.left - margins.right) / unitSize();
}

class ReportLayout
{
public:
    explicit ReportLayout(Report& report) : r_(report), u_(report.unitSize())
    {
        const QSizeF paper = r_.landscape ? r_.paper.transposed() : r_.paper;
        width_ = paper.width();
        height_ = paper.height();
    }

    Document run()
    {
        if (r_.beforePrint)
            r_.beforePrint(r_);
        startPage();
        for (const auto& group : r_.groups_) {
            const int n = group->records;
            if (n <= 0)
                continue;
            // With 3 records the headers get index 0 of 3, the details 0, 1 and 2, and the footers
            // 2, the last record.
            for (const auto& band : group->headers())
                body(*band, BandContext{0, n});
            for (int i = 0; i < n; ++i)
                for (const auto& band : group->details())
                    body(*band, BandContext{i, n});
            for (const auto& band : group->footers())
                body(*band, BandContext{n - 1, n});
        }
        for (Band* band : of(BandKind::Summary))
            body(*band, BandContext{});
        finishPage();

        const int count = int(doc_.pages.size());
        for (int i = 0; i < count; ++i) {
            doc_.pages[size_t(i)].number = i + 1;
            doc_.pages[size_t(i)].pageCount = count;
        }
        doc_.title = r_.title;
        // A member is not moved implicitly on return. The move empties doc_, so a layout object
        // serves for one run.
        return std::move(doc_);
    }

private:
    // A page footer as settled when its page opened. Height and context are kept until the page
    // closes, so the space used matches the space reserved.
    struct Prepared
    {
        Band* band;
        BandContext context;
        double height;
    };

    std::vector<Band*> of(BandKind kind) const
    {
        std::vector<Band*> out;
        for (const auto& b : r_.bands_)
            if (b->kind() == kind)
                out.push_back(b.get());
        return out;
    }

    Page& page() { return doc_.pages.back(); }
    // The open page is already in the document, so the page count is also its 1-based number.
    int pageNumber() const { return int(doc_.pages.size()); }

    // Runs the band's callback; false when it is not to print.
    bool prepare(Band& band, BandContext& ctx)
    {
        ctx.page = pageNumber();
        if (band.beforePrint)
            band.beforePrint(band, ctx);
        // Read after the callback, which may have just shown or hidden the band.
        return band.visible;
    }

    void paintAt(Band& band, const BandContext& ctx, double y)
    {
        Canvas canvas(page(), QPointF(r_.margins.left, y));
        band.paint(canvas, u_, ctx);
    }

    void startPage()
    {
        Page p;
        p.size = QSizeF(width_, height_);
        p.landscape = r_.landscape;
        doc_.pages.push_back(std::move(p));
        y_ = r_.margins.top;
        bodyPrinted_ = false;

        footers_.clear();
        double reserve = 0.0;
        for (Band* band : of(BandKind::PageFooter)) {
            BandContext ctx;
            if (!prepare(*band, ctx))
                continue;
            const double h = band->printedHeight(u_);
            footers_.push_back(Prepared{band, ctx, h});
            reserve += h;
        }
        // A4 with a 10 mm bottom margin and 15 mm of footers stops the body at 297 - 10 - 15 =
        // 272. A roll has no limit, so no band overflows it.
        bodyBottom_ = r_.unlimitedHeight ? std::numeric_limits<double>::max()
                                         : height_ - r_.margins.bottom - reserve;

        std::vector<Band*> top = of(BandKind::PageHeader);
        if (pageNumber() == 1)
            for (Band* b : of(BandKind::Title))
                top.push_back(b);
        for (Band* b : of(BandKind::ColumnHeader))
            top.push_back(b);
        for (Band* band : top) {
            BandContext ctx;
            if (!prepare(*band, ctx))
                continue;
            paintAt(*band, ctx, y_);
            y_ += band->printedHeight(u_);
        }
    }

    void finishPage()
    {
        if (r_.unlimitedHeight) {
            for (Prepared& f : footers_) {
                paintAt(*f.band, f.context, y_);
                y_ += f.height;
            }
            // The roll's length is known only once the footers are down: contents ending at 130
            // with a 10 mm margin make a 140 mm page.
            height_ = y_ + r_.margins.bottom;
            page().size.setHeight(height_);
        } else {
            // Bottom-aligned footers are stacked as one block ending at the margin. Heights 5 and
            // 8 on A4 with a 10 mm margin start at 297 - 10 - 13 = 274, so they go to 274 and 279.
            double bottomStack = 0.0;
            for (const Prepared& f : footers_)
                if (f.band->alignToBottom)
                    bottomStack += f.height;
            double atBottom = height_ - r_.margins.bottom - bottomStack;
            for (Prepared& f : footers_) {
                if (f.band->alignToBottom) {
                    paintAt(*f.band, f.context, atBottom);
                    atBottom += f.height;
                } else {
                    paintAt(*f.band, f.context, y_);
                    y_ += f.height;
                }
            }
        }
        for (Band* band : of(BandKind::Overlay)) {
            BandContext ctx;
            if (prepare(*band, ctx))
                paintAt(*band, ctx, r_.margins.top);
        }
    }

    void body(Band& band, BandContext ctx)
    {
        if (!prepare(band, ctx))
            return;
        const double h = band.printedHeight(u_);
        // A break needs a body band already on the page. Without that test a band taller than a
        // whole page would open new pages without end; instead it prints on a fresh page and runs
        // over. The tiny tolerance keeps rounding in the summed heights from pushing out a band
        // that fits exactly.
        if (!r_.unlimitedHeight && bodyPrinted_
            && (ctx.newPage || band.newPageBefore || y_ + h > bodyBottom_ + 1e-9)) {
            finishPage();
            startPage();
            // The band's callback has already run and is not repeated; this only lets the painting
            // see the new page number.
            ctx.page = pageNumber();
        }
        paintAt(band, ctx, y_);
        y_ += h;
        bodyPrinted_ = true;
    }

    Report& r_;
    double u_;
    double width_ = 0, height_ = 0;
    double y_ = 0, bodyBottom_ = 0;
    bool bodyPrinted_ = false;
    std::vector<Prepared> footers_;
    Document doc_;
};

Document Report::prepare()
{
    return ReportLayout(*this).run();
}

Document CompositeReport::prepare()
{
    Document doc;
    // The reports are borrowed pointers, so each must still exist when the composite is prepared.
    for (Report* r : reports_) {
        Document part = r->prepare();
        // The first part with a title names the job unless the composite has its own. The title is
        // read before the part is moved away.
        if (doc.title.isEmpty())
            doc.title = part.title;
        doc.append(std::move(part));
    }
    if (!title.isEmpty())
        doc.title = title;
    return doc;
}

} // namespace tolv::report
