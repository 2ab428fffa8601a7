#pragma once
// Fonts of the printouts and the measuring of texts in them. The forms name Windows fonts; they
// are mapped here to metric-compatible free fonts, and every measure is taken from the font's
// outlines (no hinting), so a layout measures the same on every machine and on every output.
// Sizes are points; measures are millimetres.
#include <QString>
#include <QStringList>

class QFont;

namespace tolv::report {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kMmPerDesignPixel = 25.4 / 96.0;

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double size = 9.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    FontSpec withSize(double points) const { FontSpec f = *this; f.size = points; return f; }
};

FontSpec font(const QString& family, double size, bool bold = false, bool italic = false);

// The installed family drawn for a family a form names (Arial → Liberation Sans, ...).
QString substituteFamily(const QString& family);

// A QFont of the substituted family at `spec.size` points, without hinting.
QFont toQFont(const FontSpec& spec);

// Width of one line of text (line breaks are not interpreted).
double textWidth(const QString& text, const FontSpec& spec);
// Distance between two baselines, and the height above the baseline.
double lineHeight(const FontSpec& spec);
double ascent(const FontSpec& spec);

// The lines of `text` at `width`: explicit line breaks (CR LF, LF, CR) always break; with
// `wordWrap` a line breaks at blanks, and a word longer than the width is cut where it no longer
// fits.
QStringList breakLines(const QString& text, const FontSpec& spec, double width, bool wordWrap = true);
int lineCount(const QString& text, const FontSpec& spec, double width);
// Height of the wrapped text at `width`; the widest of its lines.
double textHeight(const QString& text, const FontSpec& spec, double width);
double widestLine(const QStringList& lines, const FontSpec& spec);

} // namespace tolv::report
