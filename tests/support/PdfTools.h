#pragma once
// Reading PDFs back with the poppler tools and decoding barcodes with zbar, so tests compare
// layout facts (texts, positions, pages, decoded symbols), never pixels.
#include "platform/report/Document.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tolv::report::test {

struct Word
{
    int page = 0; // from 1
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the page's top-left
};

struct PdfPage
{
    double width = 0, height = 0; // points
};

// Output of a program; fails the test (ADD_FAILURE) when it does not run or exits with an error.
QString run(const QString& program, const QStringList& arguments);

QMap<QString, QString> pdfInfo(const QString& pdf);
QList<Word> pdfWords(const QString& pdf, QList<PdfPage>* pages = nullptr);
// Words of page `page` joined by blanks, in reading order.
QString pageText(const QList<Word>& words, int page);
const Word* findWord(const QList<Word>& words, const QString& text, int page = 0);
// The symbols zbarimg decodes on the pages rendered at `dpi`, one text per symbol.
QStringList decodeBarcodes(const QString& pdf, int dpi = 300);

// Texts drawn on a laid-out page (page texts filled in), in drawing order.
QStringList texts(const Page& page);

constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace tolv::report::test
