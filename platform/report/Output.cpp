/*
 * Draws laid-out pages on a painter and builds images and PDFs from them. Every route goes through
 * renderPage, which scales millimetres to device pixels and hands each primitive to paintItem;
 * pageImage and pdfBytes differ only in the device and scale they set up. Both writePdf forms take
 * the finished bytes from pdfBytes, so nothing is written until the whole document has been
 * rendered. addInformation runs last, because it extends a PDF that is already complete.
 */
#include "platform/report/Output.h"

#include "platform/core/ArquivoInteiro.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/report/Document.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cmath>

namespace tolv::report {

namespace {

constexpr int kPdfResolution = 1200;

// The width is scaled from millimetres. Flat caps keep a line from reaching past its end points,
// and mitred joins keep the corners of a rectangle sharp.
QPen qpen(const Pen& pen, double s)
{
    QPen p(pen.color);
    p.setWidthF(pen.width * s);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    switch (pen.style) {
    case LineStyle::Solid: p.setStyle(Qt::SolidLine); break;
    case LineStyle::Dashed: p.setStyle(Qt::DashLine); break;
    case LineStyle::Dotted: p.setStyle(Qt::DotLine); break;
    }
    return p;
}

QRectF px(const QRectF& r, double s)
{
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

// A font whose point size draws at the physical size whatever the device's own resolution.
QFont deviceFont(const FontSpec& spec, const QPainter& painter, double s)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    QFont f = toQFont(spec);
    // s * 25.4 is the resolution being drawn at, and dividing by the device's own resolution
    // cancels what Qt multiplies in. A 9 point font drawn at 192 dpi on a device that reports 96
    // is set to 18 points; where both agree the size is unchanged.
    f.setPointSizeF(spec.size * (s * 25.4) / (dpi > 0 ? dpi : 96));
    return f;
}

void paint(QPainter& p, const draw::Text& t, double s)
{
    QStringList lines = t.lines;
    p.save();
    // The origin is moved before rotating, so the text turns around its own origin and the offsets
    // below run along the turned axes. Qt's positive angles are clockwise: a rotation of 90 reads
    // upwards, 270 downwards.
    p.translate(t.origin.x() * s, t.origin.y() * s);
    if (t.rotation == 90)
        p.rotate(-90);
    else if (t.rotation == 270)
        p.rotate(90);
    p.setFont(deviceFont(t.font, p, s));
    p.setPen(t.color);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // An empty line draws nothing but keeps its place, since each baseline is computed from
        // the line's index.
        if (line.isEmpty())
            continue;
        double x = 0.0;
        if (t.align & (Qt::AlignRight | Qt::AlignHCenter)) {
            // Uses the layout's own measure rather than the device's metrics, so alignment is the
            // same on every output. With a width of 50 and a line of 20, right alignment starts at
            // 30 and centring at 15. A line wider than the box gets a negative start.
            const double free = t.width - textWidth(line, t.font);
            x = (t.align & Qt::AlignRight) ? free : free / 2;
        }
        p.drawText(QPointF(x * s, (t.firstBaseline + i * t.lineHeight) * s), line);
    }
    p.restore();
}

void paintItem(QPainter& p, const Primitive& item, const Page& page, double s)
{
    if (const auto* t = std::get_if<draw::Text>(&item)) {
        if (t->pageText) {
            // Page-dependent text is produced only now, when number and count are known. It goes
            // into a copy because the document is const and may be drawn again.
            draw::Text copy = *t;
            copy.lines = QStringList{t->pageText(page.number, page.pageCount)};
            paint(p, copy, s);
        } else {
            paint(p, *t, s);
        }
    } else if (const auto* l = std::get_if<draw::Line>(&item)) {
        p.setPen(qpen(l->pen, s));
        p.drawLine(QLineF(l->line.p1() * s, l->line.p2() * s));
    } else if (const auto* r = std::get_if<draw::Rect>(&item)) {
        // A Qt pen of width 0 would still draw a one-pixel line, so a rectangle without border
        // needs NoPen.
        p.setPen(r->border.width > 0 ? qpen(r->border, s) : QPen(Qt::NoPen));
        p.setBrush(r->fill.alpha() > 0 ? QBrush(r->fill) : QBrush(Qt::NoBrush));
        p.drawRect(px(r->rect, s));
        p.setBrush(Qt::NoBrush);
    } else if (const auto* i = std::get_if<draw::Image>(&item)) {
        p.drawImage(px(i->rect, s), i->image);
    } else if (const auto* b = std::get_if<draw::Bars>(&item)) {
        p.setPen(Qt::NoPen);
        p.fillRect(px(b->background, s), Qt::white);
        // The bars are filled as one path. Its default odd-even rule would leave areas covered by
        // two bars white, so bars must not overlap.
        QPainterPath path;
        for (const QRectF& bar : b->bars)
            path.addRect(px(bar, s));
        p.fillPath(path, Qt::black);
    }
}

// QPageLayout expects the portrait size and swaps the sides itself, so a landscape page of 297 x
// 210 is turned back to 210 x 297 first. A size within 0.01 mm of that becomes the named A4;
// others keep their exact measures. Zero margins put the painter's origin at the paper's edge.
QPageLayout layoutOf(const Page& page)
{
    const QSizeF portrait = page.landscape ? page.size.transposed() : page.size;
    const QPageSize size = (std::abs(portrait.width() - 210.0) < 0.01 && std::abs(portrait.height() - 297.0) < 0.01)
                               ? QPageSize(QPageSize::A4)
                               : QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// "A" becomes <feff0041>. The hexadecimal form needs no escaping of parentheses or backslashes and
// is plain ASCII, so it survives the toLatin1 in addInformation.
QString pdfText(const QString& text)
{
    // UTF-16BE with its byte-order mark, as a hexadecimal string.
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return QLatin1Char('<') + QString::fromLatin1(bytes.toHex()) + QLatin1Char('>');
}

// Qt writes only title and creator; author and keywords go into a new document-information
// dictionary appended as an incremental update, which every reader honours.
void addInformation(QByteArray& pdf, const PdfInfo& info, const QString& title)
{
    if (info.author.isEmpty() && info.keywords.isEmpty())
        return;
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    // When the end of the file does not have the expected trailer, the PDF is left as it was,
    // valid but without the extra fields.
    if (trailerAt < 0 || startAt < trailerAt)
        return;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startAt - trailerAt));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const auto prev = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)"))
                          .match(QString::fromLatin1(pdf.mid(startAt)));
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return;
    // /Size is one above the highest object number, so it is the first free one. With /Size 42 the
    // dictionary becomes object 42 and the new trailer says 43.
    const int object = size.captured(1).toInt();

    if (!pdf.endsWith('\n'))
        pdf.append('\n');
    // Must be taken after the newline is added and before the object is appended, since the
    // cross-reference entry needs the exact byte offset.
    const qsizetype objectAt = pdf.size();
    QString dict = QStringLiteral("%1 0 obj\n<<").arg(object);
    // The new dictionary replaces the writer's entirely, so title and creator have to be repeated
    // here.
    if (!title.isEmpty())
        dict += QStringLiteral(" /Title ") + pdfText(title);
    if (!info.author.isEmpty())
        dict += QStringLiteral(" /Author ") + pdfText(info.author);
    if (!info.keywords.isEmpty())
        dict += QStringLiteral(" /Keywords ") + pdfText(info.keywords);
    if (!info.creator.isEmpty())
        dict += QStringLiteral(" /Creator ") + pdfText(info.creator);
    dict += QStringLiteral(" /CreationDate (D:%1Z) >>\nendobj\n")
                .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
    pdf.append(dict.toLatin1());
    const qsizetype xrefAt = pdf.size();
    // Each entry must be exactly 20 bytes, including the blank before the line feed; readers find
    // entries by multiplying.
    pdf.append(QStringLiteral("xref\n0 1\n0000000000 65535 f \n%1 1\n%2 00000 n \n")
                   .arg(object)
                   .arg(objectAt, 10, 10, QLatin1Char('0'))
                   .toLatin1());
    // /Prev points to the earlier cross-reference table, through which all the other objects are
    // still found.
    pdf.append(QStringLiteral("trailer\n<< /Size %1 /Root %2 /Info %3 0 R /Prev %4 >>\nstartxref\n%5\n%%EOF\n")
                   .arg(object + 1)
                   .arg(root.captured(1))
                   .arg(object)
                   .arg(prev.captured(1))
                   .arg(xrefAt)
                   .toLatin1());
}

} // namespace

void renderPage(QPainter& painter, const Page& page, double pixelsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Items are painted in list order, so a later one covers an earlier one.
    for (const Primitive& item : page.items)
        paintItem(painter, item, page, pixelsPerMm);
    painter.restore();
}

QImage pageImage(const Page& page, int dpi)
{
    const double s = dpi / 25.4;
    // Rounded up so that no fraction of a pixel is cut off: A4 at 96 dpi is 793.7 x 1122.5, giving
    // 794 x 1123.
    QImage image(QSize(int(std::ceil(page.size.width() * s)), int(std::ceil(page.size.height() * s))),
                 QImage::Format_RGB32);
    // Set before the painter starts, because deviceFont reads the resolution back from the image.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, page, s);
    painter.end();
    return image;
}

QList<QImage> pageImages(const Document& document, int dpi)
{
    QList<QImage> images;
    for (const Page& page : document.pages)
        images << pageImage(page, dpi);
    return images;
}

QByteArray pdfBytes(const Document& document, const PdfInfo& info)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        const QString title = info.title.isEmpty() ? document.title : info.title;
        writer.setTitle(title);
        writer.setCreator(info.creator);
        writer.setResolution(kPdfResolution);
        const double s = kPdfResolution / 25.4;
        // A document without pages still gives a readable PDF with one blank A4 page.
        if (document.pages.empty()) {
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&writer);
            painter.end();
        } else {
            writer.setPageLayout(layoutOf(document.pages.front()));
            QPainter painter(&writer);
            bool first = true;
            for (const Page& page : document.pages) {
                if (!first) {
                    // A layout takes effect with the next page, so it is set before newPage. The
                    // first page is opened by the painter itself; calling newPage for it would
                    // leave a blank sheet in front.
                    writer.setPageLayout(layoutOf(page));
                    writer.newPage();
                }
                first = false;
                renderPage(painter, page, s);
            }
            // Ending the painter writes the cross-reference table and trailer that addInformation
            // searches for.
            painter.end();
        }
        buffer.close();
        addInformation(bytes, info, title);
    }
    return bytes;
}

void writePdf(const Document& document, QIODevice& device, const PdfInfo& info)
{
    const QByteArray bytes = pdfBytes(document, info);
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly))
        throw core::FileError(QStringLiteral("Erro ao gerar PDF: %1").arg(device.errorString()));
    // A short write counts as a failure too. The device is left open, even when it was opened
    // here.
    if (device.write(bytes) != bytes.size())
        throw core::FileError(QStringLiteral("Erro ao gerar PDF: %1").arg(device.errorString()));
}

void writePdf(const Document& document, const QString& fileName, const PdfInfo& info)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        throw core::FileError(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    const QFileInfo fi(name);
    const QString folder = fi.absolutePath();
    try {
        core::ensureDataFolder(folder);
    } catch (const core::FileError&) {
        throw core::FileError(QStringLiteral("Erro ao gerar PDF. Diretório: %1 não pode ser criado")
                                  .arg(QDir::toNativeSeparators(folder)));
    }
    // Rendered before the target file is touched, so an exception while drawing leaves an existing
    // file as it was.
    const QByteArray bytes = pdfBytes(document, info);
    // A DANFE or a report names customers: the file is the user's alone, written whole.
    try {
        core::GravarArquivoPrivado(fi.absoluteFilePath(), bytes);
    } catch (const core::FileError& e) {
        throw core::FileError(QStringLiteral("Erro ao gerar PDF. Arquivo: %1 não pode ser gravado (%2)")
                                  .arg(QDir::toNativeSeparators(fi.absoluteFilePath()), e.message()));
    }
}

} // namespace tolv::report
