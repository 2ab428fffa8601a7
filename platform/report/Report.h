#pragma once
// A banded report: page setup, bands and detail groups, laid out into a Document.
//
// Order on the page: page headers, then (first page) title bands, then column headers; the detail
// groups in the order they were added (each: its headers once, its detail bands once per record,
// its footers once); the summary after the last group. Page footers close every page, either
// right after the contents or held to the page bottom; overlays are drawn over every page. A body
// band that does not fit in what is left of a page moves to a new page; one that asks for a new
// page (BandContext::newPage or Band::newPageBefore) gets one. With unlimited height the report
// is one page exactly as long as its contents (a continuous roll).
#include "platform/report/Band.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tolv::report {

enum class Unit { Millimetre, DesignPixel };

struct Margins
{
    double left = 10, top = 10, right = 10, bottom = 10; // millimetres
};

class DetailGroup
{
public:
    explicit DetailGroup(int records) : records(records) {}
    DetailGroup(const DetailGroup&) = delete;
    DetailGroup& operator=(const DetailGroup&) = delete;

    int records = 0; // a group without records prints nothing, not even its header and footer

    Band& addHeader(double height);
    Band& addDetail(double height);
    Band& addFooter(double height);

    const std::vector<std::unique_ptr<Band>>& headers() const { return headers_; }
    const std::vector<std::unique_ptr<Band>>& details() const { return details_; }
    const std::vector<std::unique_ptr<Band>>& footers() const { return footers_; }

private:
    std::vector<std::unique_ptr<Band>> headers_, details_, footers_;
};

class Report
{
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    static QSizeF a4() { return QSizeF(210.0, 297.0); }

    QString title;
    QSizeF paper = a4(); // millimetres, portrait (width x height)
    bool landscape = false;
    Margins margins;
    bool unlimitedHeight = false;
    Unit unit = Unit::Millimetre;

    // Runs once at the start of every preparation, before any band.
    std::function<void(Report&)> beforePrint;

    // Page header, title, column header, summary, page footer or overlay.
    Band& addBand(BandKind kind, double height);
    // A detail group over `records` records; add its bands to it.
    DetailGroup& addGroup(int records);
    // Shorthand: a group of one detail band over `records` records.
    Band& addDetail(double height, int records);

    // Millimetres per band unit, and the width between the margins in band units.
    double unitSize() const { return unit == Unit::Millimetre ? 1.0 : kMmPerDesignPixel; }
    double printableWidth() const;

    // Lays out the report. Pages are numbered 1..n within the report.
    Document prepare();

private:
    friend class ReportLayout;
    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<std::unique_ptr<DetailGroup>> groups_;
};

// Several reports in one job; each keeps its own page numbering.
class CompositeReport
{
public:
    QString title;
    void add(Report& report) { reports_.push_back(&report); }
    Document prepare();

private:
    std::vector<Report*> reports_;
};

} // namespace tolv::report
