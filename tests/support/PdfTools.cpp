/*
 * Runs the poppler and zbar command-line programs on a PDF and turns their text output into values
 * tests can compare. One function starts the programs and decides which exit codes count as
 * success. The word list read from a PDF is the input of the page text and word lookups, while the
 * last function works on a laid-out page and needs no PDF.
 */
#include "support/PdfTools.h"

#include "support/ExportedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tolv::report::test {

QString run(const QString& program, const QStringList& arguments)
{
    // zbarimg ends with 4 when a page holds no symbol.
    return tolv::test::toolOutput(program, arguments, program == u"zbarimg" ? QList<int>{0, 4} : QList<int>{0});
}

// Each line is cut at its first colon only, so a value such as 10:30:00 keeps its own colons.
// Lines without a colon, or starting with one, are skipped.
QMap<QString, QString> pdfInfo(const QString& pdf)
{
    QMap<QString, QString> info;
    const QStringList lines = run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon > 0)
            info.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return info;
}

// Each page line raises the counter given to the words after it, so the first page is 1. Sizes are
// appended to `pages` without clearing it first.
QList<Word> pdfWords(const QString& pdf, QList<PdfPage>* pages)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        const auto pm = pageRe.match(line);
        if (pm.hasMatch()) {
            ++page;
            if (pages)
                pages->append(PdfPage{pm.captured(1).toDouble(), pm.captured(2).toDouble()});
            continue;
        }
        const auto wm = wordRe.match(line);
        if (wm.hasMatch()) {
            QString text = wm.captured(5);
            text.replace(QLatin1String("&amp;"), QLatin1String("&"))
                .replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""));
            words.append(Word{page, text, wm.captured(1).toDouble(), wm.captured(2).toDouble(),
                              wm.captured(3).toDouble(), wm.captured(4).toDouble()});
        }
    }
    return words;
}

QString pageText(const QList<Word>& words, int page)
{
    QStringList out;
    for (const Word& w : words)
        if (w.page == page)
            out << w.text;
    return out.join(QLatin1Char(' '));
}

// The first exact match wins, and page 0 searches all pages. The pointer leads into `words`, so
// that list must stay alive and unchanged while it is used.
const Word* findWord(const QList<Word>& words, const QString& text, int page)
{
    for (const Word& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

QStringList decodeBarcodes(const QString& pdf, int dpi)
{
    // The folder and the rendered pages in it are deleted when this object goes out of scope.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("pagina"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
    QStringList found;
    // pdftoppm pads page numbers with zeros to one width, so name order is page order: 02 comes
    // before 10.
    const QStringList images = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& image : images) {
        const QString out = run(QStringLiteral("zbarimg"),
                                {QStringLiteral("--raw"), QStringLiteral("-q"), dir.filePath(image)});
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            found << line;
    }
    return found;
}

QStringList texts(const Page& page)
{
    QStringList out;
    for (const Primitive& item : page.items) {
        if (const auto* t = std::get_if<draw::Text>(&item)) {
            // A `pageText` callback depends on the page number and count, so its text is only
            // worked out here.
            if (t->pageText)
                out << t->pageText(page.number, page.pageCount);
            else
                out << t->lines.join(QLatin1Char('\n'));
        }
    }
    return out;
}

} // namespace tolv::report::test
