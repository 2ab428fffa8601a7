#pragma once
// Outputs of a laid-out document: PDF (file or device), page images, and the drawing of one page
// on any painter.
#include <QImage>
#include <QList>
#include <QString>

class QIODevice;
class QPainter;

namespace tolv::report {

struct Document;
struct Page;

struct PdfInfo
{
    QString title;    // empty: the document's title
    QString author;
    QString keywords;
    QString creator;
};

// Draws the page from the painter's origin, `pixelsPerMm` device pixels per millimetre.
void renderPage(QPainter& painter, const Page& page, double pixelsPerMm);

// The page as an image at `dpi`, white background.
QImage pageImage(const Page& page, int dpi = 96);
QList<QImage> pageImages(const Document& document, int dpi = 96);

// Writes the document as one PDF with its fonts embedded. The file's folder is created when
// missing; core::FileError when it cannot be created or the file cannot be written.
void writePdf(const Document& document, const QString& fileName, const PdfInfo& info = {});
void writePdf(const Document& document, QIODevice& device, const PdfInfo& info = {});
QByteArray pdfBytes(const Document& document, const PdfInfo& info = {});

} // namespace tolv::report
