/*
 * Measures and wraps text in millimetres. textWidth, lineHeight and ascent read font metrics from
 * a cache held per thread at one fixed pixel size, then scale them to the point size asked for.
 * breakLines splits a text at its line breaks and passes each paragraph to wrapParagraph, which
 * measures through textWidth. lineCount and textHeight build on breakLines, so they count the same
 * lines it returns for a wrapped text.
 */
#include "platform/report/Fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <memory>

namespace tolv::report {

namespace {

// Metrics are taken at a large pixel size and scaled, so they do not depend on any device.
constexpr int kReferencePixels = 1000;

struct Metrics
{
    QFontMetricsF metrics;
    QHash<QString, double> widths; // cache of measured texts, in reference pixels
};

// The size is left out because metricsOf overrides it, so all sizes of a face share one entry. The
// style is a digit of summed flags: Arial bold and underlined is 1 + 4, giving "Arial|5".
QString key(const FontSpec& spec)
{
    return spec.family + QLatin1Char('|') + QChar(u'0' + (spec.bold ? 1 : 0) + (spec.italic ? 2 : 0)
                                                   + (spec.underline ? 4 : 0));
}

Metrics& metricsOf(const FontSpec& spec)
{
    // A cache per thread needs no lock. The entries sit behind shared_ptr so that a returned
    // reference stays valid when the hash grows and moves its contents.
    thread_local QHash<QString, std::shared_ptr<Metrics>> cache;
    const QString k = key(spec);
    auto it = cache.find(k);
    if (it == cache.end()) {
        QFont f = toQFont(spec);
        f.setPixelSize(kReferencePixels);
        it = cache.insert(k, std::make_shared<Metrics>(Metrics{QFontMetricsF(f), {}}));
    }
    return **it;
}

// Millimetres per reference pixel: 9 points are 9 * 25.4 / 72 = 3.175 mm, so one of the 1000
// pixels is 0.003175 mm.
double scale(const FontSpec& spec)
{
    return spec.size * kMmPerPoint / kReferencePixels;
}

QString normalizedBreaks(const QString& text)
{
    QString t = text;
    // The pair must go first; otherwise its CR would turn into a second break and add an empty
    // line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Longest prefix of `word` (at least one character) that fits in `width`.
int fittingPrefix(const QString& word, const FontSpec& spec, double width)
{
    // Binary search, relying on a longer prefix not being narrower. Rounding mid up lets lo
    // advance when hi is lo + 1; rounding down would loop forever. If 3 of 5 characters fit, mid 3
    // fits, mid 4 does not, and 3 is returned.
    int lo = 1, hi = int(word.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (textWidth(word.left(mid), spec) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void wrapParagraph(const QString& paragraph, const FontSpec& spec, double width, QStringList& out)
{
    const QStringList words = paragraph.split(QLatin1Char(' '));
    QString current;
    bool hasCurrent = false;
    for (QString word : words) {
        const QString candidate = hasCurrent ? current + QLatin1Char(' ') + word : word;
        if (textWidth(candidate, spec) <= width) {
            current = candidate;
            hasCurrent = true;
            continue;
        }
        if (hasCurrent)
            out << current;
        // The remainder of a cut word becomes the current line, so the next words can still join
        // it. The size test ends the loop when even a single character is wider than the width.
        while (word.size() > 1 && textWidth(word, spec) > width) {
            const int n = fittingPrefix(word, spec, width);
            out << word.left(n);
            word = word.mid(n);
        }
        current = word;
        hasCurrent = true;
    }
    out << current;
}

} // namespace

FontSpec font(const QString& family, double size, bool bold, bool italic)
{
    FontSpec f;
    f.family = family;
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

QString substituteFamily(const QString& family)
{
    const QString f = family.trimmed().toLower();
    if (f == u"arial" || f == u"helvetica" || f == u"ms sans serif" || f == u"tahoma" || f == u"verdana")
        return QStringLiteral("Liberation Sans");
    if (f == u"times new roman" || f == u"times")
        return QStringLiteral("Liberation Serif");
    if (f == u"courier new" || f == u"courier" || f == u"lucida console")
        return QStringLiteral("Liberation Mono");
    if (f == u"segoe ui")
        return QStringLiteral("DejaVu Sans");
    return family.trimmed().isEmpty() ? QStringLiteral("Liberation Sans") : family.trimmed();
}

QFont toQFont(const FontSpec& spec)
{
    QFont f(substituteFamily(spec.family));
    f.setPointSizeF(spec.size > 0 ? spec.size : 1.0);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    return f;
}

double textWidth(const QString& text, const FontSpec& spec)
{
    if (text.isEmpty())
        return 0.0;
    Metrics& m = metricsOf(spec);
    auto it = m.widths.constFind(text);
    double w;
    if (it != m.widths.constEnd()) {
        w = *it;
    } else {
        w = m.metrics.horizontalAdvance(text);
        // Bounds the memory: past 20000 texts the whole cache is dropped and fills up again.
        if (m.widths.size() > 20000)
            m.widths.clear();
        m.widths.insert(text, w);
    }
    return w * scale(spec);
}

double lineHeight(const FontSpec& spec)
{
    const QFontMetricsF& m = metricsOf(spec).metrics;
    return (m.ascent() + m.descent()) * scale(spec);
}

double ascent(const FontSpec& spec)
{
    return metricsOf(spec).metrics.ascent() * scale(spec);
}

// An empty text still gives one empty line, so its lineCount is 1. A width of zero or less turns
// wrapping off.
QStringList breakLines(const QString& text, const FontSpec& spec, double width, bool wordWrap)
{
    QStringList lines;
    const QStringList paragraphs = normalizedBreaks(text).split(QLatin1Char('\n'));
    for (const QString& p : paragraphs) {
        if (wordWrap && width > 0)
            wrapParagraph(p, spec, width, lines);
        else
            lines << p;
    }
    return lines;
}

int lineCount(const QString& text, const FontSpec& spec, double width)
{
    return int(breakLines(text, spec, width).size());
}

double textHeight(const QString& text, const FontSpec& spec, double width)
{
    return lineCount(text, spec, width) * lineHeight(spec);
}

double widestLine(const QStringList& lines, const FontSpec& spec)
{
    double w = 0.0;
    for (const QString& l : lines)
        w = std::max(w, textWidth(l, spec));
    return w;
}

} // namespace tolv::report
