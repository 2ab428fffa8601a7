/*
 * Holds the contents of a report band, measures them and draws them. The add methods store items
 * in the band's own unit; paint and bottom multiply by the millimetres per unit when called, so
 * stored coordinates stay unscaled. printedHeight asks the visible items for their lowest edge,
 * and paint sends them to the canvas. Neither runs beforePrint, so the changes that callback makes
 * must come before both.
 */
#include "platform/report/Band.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace tolv::report {

namespace {

QRectF scaled(const QRectF& r, double u)
{
    return QRectF(r.x() * u, r.y() * u, r.width() * u, r.height() * u);
}

// Clears the image on failure, so a picture loaded earlier does not remain after a false result.
bool readImage(QImageReader& reader, QImage& image, QString* error)
{
    QImage read = reader.read();
    if (read.isNull()) {
        image = QImage();
        if (error)
            *error = reader.errorString();
        return false;
    }
    image = read;
    return true;
}

} // namespace

BandItem::~BandItem() = default;

void TextItem::paint(Canvas& canvas, double unit) const
{
    if (pageText)
        canvas.pageText(scaled(rect, unit), pageText, style);
    else
        canvas.text(scaled(rect, unit), text, style);
}

// Uses the same layout as Canvas::text, so the measured edge matches the drawn one. A page text is
// drawn as one line in a fixed frame and does not grow.
double TextItem::bottom(double unit) const
{
    const QRectF r = scaled(rect, unit);
    if (!style.grow || pageText)
        return r.bottom();
    return layoutText(r, text, style).frame.bottom();
}

void LineItem::paint(Canvas& canvas, double unit) const
{
    canvas.line(from * unit, to * unit, pen);
}

double LineItem::bottom(double unit) const
{
    return std::max(from.y(), to.y()) * unit;
}

void RectItem::paint(Canvas& canvas, double unit) const
{
    canvas.rect(scaled(rect, unit), fill, border);
}

double RectItem::bottom(double unit) const
{
    return scaled(rect, unit).bottom();
}

bool ImageItem::loadFile(const QString& fileName, QString* error)
{
    if (!QFileInfo(fileName).isFile()) {
        image = QImage();
        if (error)
            *error = QStringLiteral("Arquivo de imagem não encontrado: %1").arg(fileName);
        return false;
    }
    QImageReader reader(fileName);
    return readImage(reader, image, error);
}

bool ImageItem::loadData(const QByteArray& data, QString* error)
{
    // QBuffer needs a non-const array; the copy shares the bytes. The reader is declared last, so
    // it is destroyed before the buffer it reads.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readImage(reader, image, error);
}

void ImageItem::paint(Canvas& canvas, double unit) const
{
    canvas.image(scaled(rect, unit), image, fit);
}

// Counts the box even when no image is loaded, so a failed load does not change the band's height.
double ImageItem::bottom(double unit) const
{
    return scaled(rect, unit).bottom();
}

// Data is encoded only at this point, so content the symbology refuses raises core::ArgumentError
// while painting, not in addBarcode or printedHeight.
void BarcodeItem::paint(Canvas& canvas, double unit) const
{
    canvas.barcode(scaled(rect, unit), kind, data);
}

double BarcodeItem::bottom(double unit) const
{
    return scaled(rect, unit).bottom();
}

Band::Band(BandKind kind, double h) : height(h), kind_(kind) {}

Band::~Band() = default;

template <class T> T& Band::add()
{
    auto item = std::make_unique<T>();
    // Taken before the move empties item. The object stays on the heap, so the reference remains
    // valid when items_ reallocates.
    T& ref = *item;
    items_.push_back(std::move(item));
    return ref;
}

TextItem& Band::addText(const QRectF& rect, const QString& text, const TextStyle& style)
{
    TextItem& t = add<TextItem>();
    t.rect = rect;
    t.text = text;
    t.style = style;
    return t;
}

TextItem& Band::addPageText(const QRectF& rect, PageText text, const TextStyle& style)
{
    TextItem& t = add<TextItem>();
    t.rect = rect;
    t.pageText = std::move(text);
    t.style = style;
    return t;
}

LineItem& Band::addLine(QPointF from, QPointF to, const Pen& pen)
{
    LineItem& l = add<LineItem>();
    l.from = from;
    l.to = to;
    l.pen = pen;
    return l;
}

RectItem& Band::addRect(const QRectF& rect, const QColor& fill, const Pen& border)
{
    RectItem& r = add<RectItem>();
    r.rect = rect;
    r.fill = fill;
    r.border = border;
    return r;
}

ImageItem& Band::addImage(const QRectF& rect, const ImageFit& fit)
{
    ImageItem& i = add<ImageItem>();
    i.rect = rect;
    i.fit = fit;
    return i;
}

BarcodeItem& Band::addBarcode(const QRectF& rect, BarcodeKind kind, const QString& data)
{
    BarcodeItem& b = add<BarcodeItem>();
    b.rect = rect;
    b.kind = kind;
    b.data = data;
    return b;
}

// A growing band does not go below its set height: 20 at unit 0.5 gives 10 mm, and an item ending
// at 12.5 mm raises it to 12.5. What the draw callback paints is not measured.
double Band::printedHeight(double unit) const
{
    double h = height * unit;
    if (grows)
        for (const auto& item : items_)
            if (item->visible)
                h = std::max(h, item->bottom(unit));
    return h;
}

void Band::paint(Canvas& canvas, double unit, const BandContext& context) const
{
    for (const auto& item : items_)
        if (item->visible)
            item->paint(canvas, unit);
    if (draw)
        draw(canvas, context);
}

} // namespace tolv::report
