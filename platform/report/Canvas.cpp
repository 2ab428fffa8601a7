/*
 * Lays out text and turns drawing calls into page primitives in millimetres. Callers pass
 * coordinates relative to the canvas origin; place shifts them onto the page, and the primitives
 * are appended to page_.items. Text goes through layoutText, which settles font size, lines and
 * frame, then through frame for fill and borders, then textRun for origin and baseline. layoutText
 * needs no canvas, so a band can measure a text with it before drawing.
 */
#include "platform/report/Canvas.h"

#include "platform/report/Barcode.h"

#include <algorithm>
#include <cmath>

namespace tolv::report {

// Appended pages keep the number and pageCount of their own report, and this document keeps its
// title.
void Document::append(Document other)
{
    pages.reserve(pages.size() + other.pages.size());
    for (Page& p : other.pages)
        pages.push_back(std::move(p));
}

namespace {

bool rotated(const TextStyle& s) { return s.rotation == 90 || s.rotation == 270; }

const QString kEllipsis = QStringLiteral("\u2026");

// The line cut, at its end, to what fits the width with the mark of the cut after it.
QString elide(QString line, const FontSpec& f, double width)
{
    // Drops one character at a time; the 1e-6 absorbs rounding in the widths. When not even the
    // mark fits, the result is an empty line.
    while (!line.isEmpty() && textWidth(line + kEllipsis, f) > width + 1e-6)
        line.chop(1);
    line = line.trimmed();
    return textWidth(line + kEllipsis, f) <= width + 1e-6 ? line + kEllipsis : QString();
}

// A text that does not fit its frame even at the smallest size: wrapped when the frame has room
// for more than one line (from the largest size whose wrapped lines fit down to the smallest), else
// the lines that fit, the last of them cut with a mark. Nothing is drawn past the frame's edges.
void fitIntoFrame(const QString& text, const TextStyle& style, double innerW, double innerH, TextLayout& out)
{
    // layoutText has already shrunk out.font to its limit, so this size is the lower end of the
    // search.
    const double floor = out.font.size;
    // From 10 down to 8.5 the sizes tried are 10, 9 and 8.5. The clamp keeps size from going below
    // floor, so the break ends the search, not the loop condition.
    for (double size = style.font.size; size >= floor - 1e-9; size = std::max(floor, size - 1.0)) {
        const FontSpec f = style.font.withSize(size);
        const QStringList lines = breakLines(text, f, innerW, true);
        if (lines.size() * lineHeight(f) <= innerH + 1e-6 && widestLine(lines, f) <= innerW + 1e-6) {
            out.font = f;
            out.lines = lines;
            return;
        }
        if (size <= floor)
            break;
    }
    const double lh = lineHeight(out.font);
    // An inner height of 10 with lines of 4 has room for 2; a frame lower than one line still gets
    // one.
    const qsizetype room = std::max<qsizetype>(1, qsizetype(std::floor((innerH + 1e-6) / lh)));
    QStringList lines = breakLines(text, out.font, innerW, room > 1);
    const bool cut = lines.size() > room;
    if (cut)
        lines = lines.mid(0, room);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        if ((last && cut) || textWidth(lines[i], out.font) > innerW + 1e-6)
            lines[i] = elide(lines[i], out.font, innerW);
    }
    out.lines = lines;
}

} // namespace

TextLayout layoutText(const QRectF& frame, const QString& text, const TextStyle& style)
{
    TextLayout out;
    out.frame = frame;
    out.font = style.font;
    const double pad = style.padding;
    const bool turn = rotated(style);
    // Turned text runs along the frame's height: a frame 30 wide and 100 high with padding 2 gives
    // innerW 96 and innerH 26.
    const double innerW = std::max(0.0, (turn ? frame.height() : frame.width()) - 2 * pad);
    const double innerH = std::max(0.0, (turn ? frame.width() : frame.height()) - 2 * pad);

    // Wrapped text is judged by height alone, unwrapped text by its widest line alone.
    auto fits = [&](const FontSpec& f, const QStringList& lines) {
        if (style.wordWrap)
            return lines.size() * lineHeight(f) <= innerH + 1e-6;
        return widestLine(lines, f) <= innerW + 1e-6;
    };

    out.lines = breakLines(text, out.font, innerW, style.wordWrap);
    if (style.shrinkToFit) {
        const double floor = std::max(style.minFontSize, 1.0);
        // Lines are broken again at each size because the widths change with the font. From 10
        // with a minimum of 5.5 the sizes go 9, 8, 7, 6, 5.5.
        while (out.font.size > floor && !fits(out.font, out.lines)) {
            out.font.size = std::max(floor, out.font.size - 1.0);
            out.lines = breakLines(text, out.font, innerW, style.wordWrap);
        }
        if (!fits(out.font, out.lines) && !style.autoSize && !style.grow)
            fitIntoFrame(text, style, innerW, innerH, out);
    }
    out.lineHeight = lineHeight(out.font);

    // Wrapped lines take their width from the frame, so only unwrapped text can set it. The
    // aligned edge stays put: in a frame from 10 to 60, a text 20 wide starts at 40 when
    // right-aligned and at 25 when centred.
    if (style.autoSize && !style.wordWrap) {
        const double w = widestLine(out.lines, out.font) + 2 * pad;
        const double old = turn ? out.frame.height() : out.frame.width();
        if (turn) {
            out.frame.setHeight(w);
        } else {
            const Qt::Alignment h = style.align & Qt::AlignHorizontal_Mask;
            double left = frame.left();
            if (h & Qt::AlignRight)
                left = frame.right() - w;
            else if (h & Qt::AlignHCenter)
                left = frame.left() + (old - w) / 2;
            out.frame = QRectF(left, frame.top(), w, frame.height());
        }
    }
    // Turned lines stack across the page, so growth widens the frame instead of lengthening it. A
    // frame larger than needed is left as it is.
    if (style.grow) {
        const double need = out.lines.size() * out.lineHeight + 2 * pad;
        if (turn) {
            if (need > out.frame.width())
                out.frame.setWidth(need);
        } else if (need > out.frame.height()) {
            out.frame.setHeight(need);
        }
    }
    return out;
}

// Expects page coordinates, already shifted by place. The fill is added first so that borders and
// text lie over it.
void Canvas::frame(const QRectF& r, const TextStyle& style)
{
    if (style.fill.alpha() > 0)
        page_.items.push_back(draw::Rect{r, style.fill, Pen{0.0}});
    if (style.borders == NoBorder || style.border.width <= 0)
        return;
    if (style.borders == BorderAll) {
        page_.items.push_back(draw::Rect{r, Qt::transparent, style.border});
        return;
    }
    if (style.borders & BorderLeft)
        page_.items.push_back(draw::Line{QLineF(r.topLeft(), r.bottomLeft()), style.border});
    if (style.borders & BorderTop)
        page_.items.push_back(draw::Line{QLineF(r.topLeft(), r.topRight()), style.border});
    if (style.borders & BorderRight)
        page_.items.push_back(draw::Line{QLineF(r.topRight(), r.bottomRight()), style.border});
    if (style.borders & BorderBottom)
        page_.items.push_back(draw::Line{QLineF(r.bottomLeft(), r.bottomRight()), style.border});
}

namespace {

// The origin is the corner where the first line starts: bottom-left for 90, top-right for 270. The
// font is passed apart from the style because layout may have shrunk it.
draw::Text textRun(const QRectF& r, const TextStyle& style, const FontSpec& font, int lineCount)
{
    draw::Text t;
    t.rotation = rotated(style) ? style.rotation : 0;
    const double pad = style.padding;
    double frameH;
    if (t.rotation == 90) {
        t.origin = QPointF(r.left() + pad, r.bottom() - pad);
        t.width = r.height() - 2 * pad;
        frameH = r.width() - 2 * pad;
    } else if (t.rotation == 270) {
        t.origin = QPointF(r.right() - pad, r.top() + pad);
        t.width = r.height() - 2 * pad;
        frameH = r.width() - 2 * pad;
    } else {
        t.origin = QPointF(r.left() + pad, r.top() + pad);
        t.width = r.width() - 2 * pad;
        frameH = r.height() - 2 * pad;
    }
    t.align = style.align & Qt::AlignHorizontal_Mask;
    t.font = font;
    t.color = style.color;
    t.lineHeight = lineHeight(font);
    // Three lines of 4 in a frame 20 high take 12, so top is 8 when aligned to the bottom and 4
    // when centred.
    const double total = lineCount * t.lineHeight;
    double top = 0.0;
    const Qt::Alignment v = style.align & Qt::AlignVertical_Mask;
    if (v & Qt::AlignBottom)
        top = frameH - total;
    else if (v & Qt::AlignVCenter)
        top = (frameH - total) / 2;
    t.firstBaseline = top + ascent(font);
    return t;
}

} // namespace

QRectF Canvas::text(const QRectF& frameRect, const QString& text, const TextStyle& style)
{
    const TextLayout layout = layoutText(place(frameRect), text, style);
    frame(layout.frame, style);
    draw::Text t = textRun(layout.frame, style, layout.font, int(layout.lines.size()));
    t.lines = layout.lines;
    page_.items.push_back(std::move(t));
    // Converted back to the caller's coordinates, so the next block can be placed from the result.
    return layout.frame.translated(-origin_);
}

void Canvas::pageText(const QRectF& frameRect, PageText text, const TextStyle& style)
{
    const QRectF r = place(frameRect);
    frame(r, style);
    // The final text is not known until output, so it is placed as one line at the style's own
    // size, without shrinking or resizing.
    draw::Text t = textRun(r, style, style.font, 1);
    t.pageText = std::move(text);
    page_.items.push_back(std::move(t));
}

void Canvas::line(QPointF from, QPointF to, const Pen& pen)
{
    if (pen.width <= 0)
        return;
    page_.items.push_back(draw::Line{QLineF(from + origin_, to + origin_), pen});
}

void Canvas::rect(const QRectF& r, const QColor& fill, const Pen& border)
{
    page_.items.push_back(draw::Rect{place(r), fill, border});
}

void Canvas::image(const QRectF& boxRect, const QImage& img, const ImageFit& fit)
{
    if (img.isNull())
        return;
    const QRectF box = place(boxRect);
    QSizeF size;
    if (fit.stretch) {
        size = box.size();
    } else if (fit.proportional) {
        // Small pictures are enlarged as well. A picture of 200 by 100 in a 40 by 40 box becomes
        // 40 by 20, placed 10 down when centred.
        size = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
    } else {
        size = QSizeF(img.width() * kMmPerDesignPixel, img.height() * kMmPerDesignPixel);
    }
    QPointF at = box.topLeft();
    if (fit.center && !fit.stretch)
        at += QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
    page_.items.push_back(draw::Image{QRectF(at, size), img});
}

void Canvas::barcode(const QRectF& boxRect, BarcodeKind kind, const QString& data)
{
    // Encoded before anything is added, so refused data leaves the page unchanged.
    const BarcodeSymbol symbol = encodeBarcode(kind, data);
    const QRectF box = place(boxRect);
    draw::Bars bars;
    if (symbol.matrix) {
        // Square modules with a quiet zone of one module, centred in the box.
        const double side = std::min(box.width(), box.height());
        // In a box 46 wide and 50 high, 21 modules plus 2 of margin give modules of 2 mm, and the
        // square starts 2 mm below the box top.
        const double module = side / (symbol.width + 2);
        const QPointF at(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2);
        bars.background = QRectF(at, QSizeF(side, side));
        const QPointF first = at + QPointF(module, module);
        for (const QRectF& m : symbol.dark)
            bars.bars << QRectF(first.x() + m.x() * module, first.y() + m.y() * module, m.width() * module,
                                m.height() * module);
    } else {
        // Bars fill the whole width: 95 modules in 38 mm are 0.4 mm each. No quiet zone is added,
        // so the white beside the bars has to come from where the box is placed.
        const double module = box.width() / symbol.width;
        bars.background = box;
        for (const QRectF& m : symbol.dark)
            bars.bars << QRectF(box.left() + m.x() * module, box.top(), m.width() * module, box.height());
    }
    page_.items.push_back(std::move(bars));
}

} // namespace tolv::report
