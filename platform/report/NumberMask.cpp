/*
 * Splits a display mask into prefix, digit pattern and suffix, then uses the parts to write
 * numbers or a spreadsheet format. parse fills the fields that the other methods read, and valid
 * decides whether they treat the mask as a pattern.
 */
#include "platform/report/NumberMask.h"

#include "platform/core/Formats.h"

#include <cmath>

namespace tolv::report {

namespace {

bool isPatternChar(QChar c)
{
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

QString quoted(const QString& literal)
{
    if (literal.isEmpty())
        return {};
    QString t = literal;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

// The pattern starts at the first '#' or '0', so a '.' or ',' before it stays in the prefix. "R$
// #,##0.00" gives prefix "R$ ", point at 5 of the 8 pattern characters and 8 - 5 - 1 = 2 decimals.
NumberMask NumberMask::parse(const QString& mask)
{
    NumberMask m;
    m.text = mask;
    int start = -1;
    for (int i = 0; i < mask.size(); ++i)
        if (mask[i] == u'#' || mask[i] == u'0') {
            start = i;
            break;
        }
    if (start < 0) {
        m.prefix = mask;
        return m;
    }
    int end = start;
    while (end < mask.size() && isPatternChar(mask[end]))
        ++end;
    const QString pattern = mask.mid(start, end - start);
    m.prefix = mask.left(start);
    m.suffix = mask.mid(end);
    const int point = int(pattern.indexOf(QLatin1Char('.')));
    m.thousands = pattern.left(point < 0 ? pattern.size() : point).contains(QLatin1Char(','));
    m.decimals = point < 0 ? 0 : int(pattern.size()) - point - 1;
    m.valid = true;
    return m;
}

QString NumberMask::format(double value) const
{
    // A NaN or infinity leaves only the literal texts.
    if (!valid || !std::isfinite(value))
        return prefix + suffix;
    return core::formatMask(value, text);
}

QString NumberMask::spreadsheetFormat() const
{
    if (!valid)
        return {};
    QString pattern = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return quoted(prefix) + pattern + quoted(suffix);
}

QString formatNumberMask(double value, const QString& mask)
{
    const NumberMask m = NumberMask::parse(mask);
    // Without this branch, format would return the mask's own text instead of the number.
    if (!m.valid)
        return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return m.format(value);
}

} // namespace tolv::report
