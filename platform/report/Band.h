#pragma once
// A band of a report: a strip across the page with its contents placed in band units (the
// report's unit: millimetres or 96-dpi design pixels). Line widths and paddings are always
// millimetres. Contents are drawn in the order they were added.
#include "platform/report/Canvas.h"

#include <functional>
#include <memory>
#include <vector>

class QByteArray;

namespace tolv::report {

enum class BandKind {
    PageHeader,   // top of every page
    Title,        // once, under the page header of the first page
    ColumnHeader, // every page, under the page header (and the title)
    Detail,       // once per record of its group
    GroupHeader,  // once before the first record of its group
    GroupFooter,  // once after the last record of its group
    Summary,      // once, after the last group
    PageFooter,   // every page, after the contents or held to the page bottom
    Overlay       // every page, drawn over everything from the top-left of the margins
};

// What a band's callbacks know about the moment it prints.
struct BandContext
{
    int record = 0;      // detail bands: the record, from 0
    int recordCount = 0; // detail bands: records of the group
    int page = 1;        // page of the report now being filled
    bool newPage = false; // a before-print callback sets it to print the band on a new page
};

class BandItem
{
public:
    virtual ~BandItem();
    bool visible = true;
    // Draws the item at the canvas origin; `unit` converts band units to millimetres.
    virtual void paint(Canvas& canvas, double unit) const = 0;
    // Lowest edge in millimetres, for a growing band.
    virtual double bottom(double unit) const = 0;
};

class TextItem : public BandItem
{
public:
    QRectF rect;
    QString text;
    TextStyle style;
    PageText pageText; // when set: a text of the page number and count, filled in at output
    void paint(Canvas& canvas, double unit) const override;
    double bottom(double unit) const override;
};

class LineItem : public BandItem
{
public:
    QPointF from, to;
    Pen pen;
    void paint(Canvas& canvas, double unit) const override;
    double bottom(double unit) const override;
};

class RectItem : public BandItem
{
public:
    QRectF rect;
    QColor fill;
    Pen border{0.0};
    void paint(Canvas& canvas, double unit) const override;
    double bottom(double unit) const override;
};

class ImageItem : public BandItem
{
public:
    QRectF rect;
    QImage image;
    ImageFit fit;
    // Load a picture; on failure the item stays empty (draws nothing), the reason goes to
    // `error` and false is returned.
    bool loadFile(const QString& fileName, QString* error = nullptr);
    bool loadData(const QByteArray& data, QString* error = nullptr);
    void paint(Canvas& canvas, double unit) const override;
    double bottom(double unit) const override;
};

class BarcodeItem : public BandItem
{
public:
    QRectF rect;
    BarcodeKind kind = BarcodeKind::Code128C;
    QString data;
    void paint(Canvas& canvas, double unit) const override;
    double bottom(double unit) const override;
};

class Band
{
public:
    Band(BandKind kind, double height);
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }

    double height = 0;          // band units
    bool grows = false;         // the band grows to hold its lowest content
    bool visible = true;
    bool alignToBottom = false; // page footers: held to the page bottom
    bool newPageBefore = false; // body bands: always start a new page

    // Runs before the band is measured and drawn: visibility, texts, heights.
    std::function<void(Band&, BandContext&)> beforePrint;
    // Draws after the contents, in millimetres from the band's top-left corner.
    std::function<void(Canvas&, const BandContext&)> draw;

    TextItem& addText(const QRectF& rect, const QString& text, const TextStyle& style = {});
    TextItem& addPageText(const QRectF& rect, PageText text, const TextStyle& style = {});
    LineItem& addLine(QPointF from, QPointF to, const Pen& pen = {});
    RectItem& addRect(const QRectF& rect, const QColor& fill, const Pen& border = Pen{0.0});
    ImageItem& addImage(const QRectF& rect, const ImageFit& fit = {});
    BarcodeItem& addBarcode(const QRectF& rect, BarcodeKind kind, const QString& data);

    // Height in millimetres as the band would print now.
    double printedHeight(double unit) const;
    void paint(Canvas& canvas, double unit, const BandContext& context) const;

private:
    template <class T> T& add();

    BandKind kind_;
    std::vector<std::unique_ptr<BandItem>> items_;
};

} // namespace tolv::report
