#pragma once
// A laid-out document: pages of drawing primitives in millimetres, ready for any output (PDF,
// printer, preview, page images). Reports and composite jobs produce it; outputs only replay it.
#include "platform/report/Fonts.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <variant>
#include <vector>

namespace tolv::report {

enum class LineStyle { Solid, Dashed, Dotted };

struct Pen
{
    double width = 0.2; // millimetres; 0 = no line
    QColor color = Qt::black;
    LineStyle style = LineStyle::Solid;
};

// A text of the page number and page count, filled in when the page is drawn.
using PageText = std::function<QString(int page, int pageCount)>;

namespace draw {

struct Text
{
    QPointF origin;          // top-left of the text frame on the page (before rotation)
    int rotation = 0;        // 0, 90 (reads upwards) or 270 (reads downwards)
    double width = 0;        // frame width, in the frame's own direction
    Qt::Alignment align = Qt::AlignLeft;
    FontSpec font;
    QColor color = Qt::black;
    QStringList lines;
    double firstBaseline = 0; // from the frame top
    double lineHeight = 0;
    PageText pageText;       // when set, replaces `lines` by its one line
};

struct Line { QLineF line; Pen pen; };
struct Rect { QRectF rect; QColor fill; Pen border; }; // fill alpha 0 = not filled; border width 0 = none
struct Image { QRectF rect; QImage image; };
struct Bars { QRectF background; QList<QRectF> bars; }; // black bars on a white background

} // namespace draw

using Primitive = std::variant<draw::Text, draw::Line, draw::Rect, draw::Image, draw::Bars>;

struct Page
{
    QSizeF size;             // millimetres, as the page lies (landscape: wider than high)
    bool landscape = false;
    int number = 1;          // within its report
    int pageCount = 1;       // of its report
    std::vector<Primitive> items;
};

struct Document
{
    QString title;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    void append(Document other);
};

} // namespace tolv::report
