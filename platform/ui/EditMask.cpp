/*
 * Puts the literals of an edit mask back into a value stored without them. The mask is first split
 * into its sections, its pattern is then turned into a list of input and literal positions, and
 * the value's characters are dealt out to the input positions in order. Whenever the value does
 * not match the pattern, it is returned untouched.
 */
#include "platform/ui/EditMask.h"

#include <QList>

namespace tolv::ui {

namespace {

struct MaskPosition
{
    QChar kind;       // the mask character of an input position; null for a literal
    QChar literal;
};

// The sections of the mask split at the ";" that are not escaped.
QStringList sections(const QString& mask)
{
    QStringList parts{QString()};
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            // The backslash is kept with its character, because positions() still has to see the
            // escape in the first section.
            parts.last() += c;
            parts.last() += mask.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts.append(QString());
        } else {
            parts.last() += c;
        }
    }
    return parts;
}

QList<MaskPosition> positions(const QString& pattern)
{
    static const QString inputs = QStringLiteral("09#LlAaCc");
    QList<MaskPosition> result;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            // An escaped character is a literal even if it is a mask character; a backslash at the
            // very end adds no position.
            if (i + 1 < pattern.size())
                result.append({QChar(), pattern.at(++i)});
        } else if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) {
            continue;
        } else if (inputs.contains(c)) {
            result.append({c, QChar()});
        } else {
            result.append({QChar(), c});
        }
    }
    return result;
}

bool fits(QChar kind, QChar c)
{
    switch (kind.toLatin1()) {
    case '0':
    case '9': return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case '#': return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'L':
    // Letters are judged by Unicode, so accented ones fit, whereas the digit positions take only 0
    // to 9.
    case 'l': return c.isLetter();
    case 'A':
    case 'a': return c.isLetterOrNumber();
    default: return true; // C, c: any character
    }
}

} // namespace

QString maskedText(const QString& mask, const QString& value)
{
    const QStringList parts = sections(mask);
    const bool literalsStored = parts.size() < 2 || !parts.at(1).startsWith(QLatin1Char('0'));
    if (literalsStored)
        return value;

    const QList<MaskPosition> layout = positions(parts.at(0));
    const QString typed = value.trimmed();
    qsizetype inputCount = 0;
    for (const MaskPosition& p : layout)
        inputCount += p.kind.isNull() ? 0 : 1;
    // With "00000\-000;0;_" there are 8 inputs, so "12345678" goes on and becomes "12345-678";
    // "12345-678" has 9 characters and is returned as it is.
    if (inputCount == 0 || typed.size() != inputCount)
        return value;

    QString text;
    text.reserve(layout.size());
    qsizetype next = 0;
    for (const MaskPosition& p : layout) {
        if (p.kind.isNull()) {
            text += p.literal;
            continue;
        }
        // Cannot run past the end, since the length was checked against the number of input
        // positions.
        const QChar c = typed.at(next++);
        if (!fits(p.kind, c))
            return value;
        text += c;
    }
    return text;
}

} // namespace tolv::ui
