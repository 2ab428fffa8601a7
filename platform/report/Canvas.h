#pragma once
// Drawing in millimetres on one page of a document. The bands of a report draw through it, and
// so does code that lays out its blocks by coordinates: both give the same primitives.
#include "platform/report/Document.h"

namespace tolv::report {

enum class BarcodeKind { Code128C, Ean13, QrCode };

// Which sides of a text's frame are drawn.
enum Border { NoBorder = 0, BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

struct TextStyle
{
    FontSpec font;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool autoSize = false;      // the frame takes the width of the text
    bool grow = false;          // the frame grows downwards to hold every line
    bool shrinkToFit = false;   // the font shrinks by whole points until the text fits
    double minFontSize = 5.0;   // points; shrinking stops here
    int rotation = 0;           // 0, 90 or 270
    int borders = NoBorder;
    Pen border;
    QColor fill = Qt::transparent;
    double padding = 0.0;       // millimetres inside the frame
};

// How a picture fills its box: `stretch` to the box; `proportional` scaled to fit keeping its
// proportions; otherwise at its own size (96 pixels per inch). `center` centres it in the box.
struct ImageFit
{
    bool stretch = false;
    bool proportional = true;
    bool center = true;
};

// The result of laying out a text in a frame (what `Canvas::text` draws).
struct TextLayout
{
    QRectF frame;       // millimetres, after auto-size and growth (unrotated, on the page)
    FontSpec font;      // after shrinking
    QStringList lines;
    double lineHeight = 0;
};
TextLayout layoutText(const QRectF& frame, const QString& text, const TextStyle& style);

class Canvas
{
public:
    Canvas(Page& page, QPointF origin) : page_(page), origin_(origin) {}

    QPointF origin() const { return origin_; }
    Page& page() { return page_; }

    // Draws the text in its frame and returns the frame it took.
    QRectF text(const QRectF& frame, const QString& text, const TextStyle& style);
    // A text filled in when the page is drawn (page number, page count); one line, not wrapped.
    void pageText(const QRectF& frame, PageText text, const TextStyle& style);

    void line(QPointF from, QPointF to, const Pen& pen = {});
    void rect(const QRectF& rect, const QColor& fill, const Pen& border = Pen{0.0});
    // Draws nothing for a null image.
    void image(const QRectF& box, const QImage& image, const ImageFit& fit = {});
    // Raises core::ArgumentError when the data cannot be encoded in that symbology.
    void barcode(const QRectF& box, BarcodeKind kind, const QString& data);

private:
    QRectF place(const QRectF& r) const { return r.translated(origin_); }
    void frame(const QRectF& onPage, const TextStyle& style);

    Page& page_;
    QPointF origin_;
};

} // namespace tolv::report
