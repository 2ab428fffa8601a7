/*
 * Holds an INI file in memory as its list of lines and serves reads and edits from that list. The
 * constructor loads and classifies the lines; comments, blank lines and unrecognised text stay in
 * place and are written out again. Reads take the first section and the first key of a name,
 * ignoring case, and fall back to the caller's default. The write functions all end in
 * writeString, which changes or adds lines in memory. The file itself changes only through save()
 * or savePrivate(), which both write what Data::bytes() returns.
 */
#include "platform/core/IniFile.h"

#include "platform/core/ArquivoInteiro.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tolv::core {

namespace {

// Saving uses text alone, while lookups use name and value. An edit must therefore change text and
// value together, or the file and later reads would disagree.
struct Line
{
    enum class Kind { Other, Section, Value };
    Kind kind = Kind::Other;
    QString text;  // the line as read or written (without line end)
    QString name;  // section name or key name
    QString value; // raw value (trimmed, quotes kept) for Kind::Value
};

// Only the first '=' divides, so "a=b=c" is key "a" with value "b=c". A '[' without a ']' and a
// line starting with '=' stay Other: lookups pass over them, but their text is kept for saving.
Line parseLine(const QString& raw)
{
    Line line;
    line.text = raw;
    const QString t = raw.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Line::Kind::Section;
            line.name = t.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq > 0) {
        line.kind = Line::Kind::Value;
        line.name = t.left(eq).trimmed();
        line.value = t.mid(eq + 1).trimmed();
    }
    return line;
}

// Removes one pair of matching quotes at most. The size check keeps a lone quote from counting as
// both opening and closing.
QString unquote(const QString& v)
{
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reads the sign and the base prefix apart from the digits, so "-$10" gives -16. The magnitude is
// read as unsigned, which makes from_chars refuse a second sign such as "--5". Text after the
// number is refused too.
std::optional<qint64> toInteger(const QString& text)
{
    QString t = text;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    const QByteArray bytes = t.toLatin1();
    if (t.size() != bytes.size())
        return std::nullopt;
    unsigned long long mag = 0;
    const auto res = std::from_chars(bytes.data(), bytes.data() + bytes.size(), mag, base);
    if (res.ec != std::errc() || res.ptr != bytes.data() + bytes.size())
        return std::nullopt;
    // The negative side reaches one further than the positive, so limit + 1 is allowed only with a
    // '-'. It is returned as min() directly, because that magnitude does not fit in a qint64 to be
    // negated.
    constexpr unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    if (negative) {
        if (mag > limit + 1)
            return std::nullopt;
        return mag == limit + 1 ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(mag);
    }
    if (mag > limit)
        return std::nullopt;
    return static_cast<qint64>(mag);
}

// Comma and point both serve as the decimal separator, so there are no thousands separators here:
// "1.234,5" becomes "1.234.5", from_chars stops at the second point, and the result is nullopt.
std::optional<double> toDouble(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    const QByteArray bytes = t.toLatin1();
    if (bytes.isEmpty() || t.size() != bytes.size())
        return std::nullopt;
    for (char c : bytes)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E'))
            return std::nullopt; // no "inf", "nan" or hexadecimal floats
    double v = 0.0;
    const auto res = std::from_chars(bytes.data(), bytes.data() + bytes.size(), v);
    if (res.ec != std::errc() || res.ptr != bytes.data() + bytes.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A line end inside a name or value would be split on the next load, and its second half read as a
// line of its own, perhaps a key or a section.
void checkSingleLine(const QString& what, const QString& text)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw ArgumentError(QStringLiteral("%1 de INI não pode ter quebra de linha: \"%2\".").arg(what, text));
}

} // namespace

struct IniFile::Data
{
    QString path;
    std::vector<Line> lines;
    // One "\r\n" anywhere in the loaded file sets it, and saving then ends all lines that way. A
    // new file gets "\n".
    bool crlf = false;
    bool bom = false;

    // The file's content as save() writes it.
    QByteArray bytes() const;

    // Index of the header of the first section named `section`, or -1.
    qsizetype findSection(const QString& section) const
    {
        // With a section name repeated in the file, only the first block is found. findKey, keys()
        // and eraseKey() all start here, so they do not see the later blocks.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Kind::Section && sameName(lines[i].name, section))
                return qsizetype(i);
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < qsizetype(lines.size()) && lines[std::size_t(i)].kind != Line::Kind::Section)
            ++i;
        return i;
    }

    // Index of the first line of key in section, or -1.
    qsizetype findKey(const QString& section, const QString& key) const
    {
        // Keys standing before the first section header are out of reach, since the search starts
        // at a header.
        const qsizetype header = findSection(section);
        if (header < 0)
            return -1;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const Line& l = lines[std::size_t(i)];
            if (l.kind == Line::Kind::Value && sameName(l.name, key))
                return i;
        }
        return -1;
    }

    // The pointer goes straight into lines, so it must not be kept across an insertion or removal
    // of lines.
    const QString* rawValue(const QString& section, const QString& key) const
    {
        const qsizetype i = findKey(section, key);
        return i < 0 ? nullptr : &lines[std::size_t(i)].value;
    }
};

// A file that does not exist is no error: the object starts empty, and a later save() creates the
// file.
IniFile::IniFile(const QString& path) : d(std::make_unique<Data>())
{
    d->path = path;
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so without this check a partial read would
    // pass for the whole file, and the next save would drop the rest.
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(path, file.errorString()));
    // Taken off before parsing, or a header on the first line would not start with '[' and would
    // be missed. The flag puts it back on saving.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        d->bom = true;
        bytes.remove(0, 3);
    }
    d->crlf = bytes.contains("\r\n");
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Bytes that are not valid UTF-8 are read again as Latin-1. Saving writes UTF-8 in either
    // case.
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    // The pairs must go first: replacing lone '\r' before them would turn each "\r\n" into two
    // line ends and add blank lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList raw = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "". Only that last empty piece goes, so real blank lines
    // at the end are kept.
    if (!raw.isEmpty() && raw.back().isEmpty())
        raw.removeLast(); // the line end of the last line
    d->lines.reserve(std::size_t(raw.size()));
    for (const QString& r : raw)
        d->lines.push_back(parseLine(r));
}

// Defined here, where Data is complete, because deleting it requires the full type. A moved-from
// object no longer has its Data and may only be assigned to or destroyed.
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

const QString& IniFile::path() const { return d->path; }

bool IniFile::sectionExists(const QString& section) const
{
    return d->findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return d->findKey(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    // A set of the names seen keeps this linear in the file's lines.
    QStringList out;
    QSet<QString> seen;
    for (const Line& l : d->lines)
        if (l.kind == Line::Kind::Section) {
            // Lower case serves only for the comparison; the result keeps the spelling of the
            // first occurrence.
            const QString name = l.name.toLower();
            if (!seen.contains(name)) {
                seen.insert(name);
                out << l.name;
            }
        }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const qsizetype header = d->findSection(section);
    if (header < 0)
        return out;
    const qsizetype end = d->sectionEnd(header);
    QSet<QString> seen;
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& l = d->lines[std::size_t(i)];
        if (l.kind != Line::Kind::Value)
            continue;
        const QString name = l.name.toLower();
        if (!seen.contains(name)) {
            seen.insert(name);
            out << l.name;
        }
    }
    return out;
}

// The default stands in for a missing key only: "key=" is present and gives an empty text.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString* v = d->rawValue(section, key);
    return v ? unquote(*v) : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString* v = d->rawValue(section, key);
    if (!v)
        return defaultValue;
    const auto n = toInteger(unquote(*v));
    // Range-checked before the cast: 3000000000 fits a qint64 but not an int, and gives the
    // default instead of a wrapped value.
    if (!n || *n > std::numeric_limits<int>::max() || *n < std::numeric_limits<int>::min())
        return defaultValue;
    return int(*n);
}

qint64 IniFile::readInt64(const QString& section, const QString& key, qint64 defaultValue) const
{
    const QString* v = d->rawValue(section, key);
    if (!v)
        return defaultValue;
    return toInteger(unquote(*v)).value_or(defaultValue);
}

double IniFile::readDouble(const QString& section, const QString& key, double defaultValue) const
{
    const QString* v = d->rawValue(section, key);
    if (!v)
        return defaultValue;
    return toDouble(unquote(*v)).value_or(defaultValue);
}

// Any non-zero integer counts as true. Words such as "true" are not numbers and give the default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QDateTime IniFile::readDateTime(const QString& section, const QString& key, const QDateTime& defaultValue) const
{
    const QString* v = d->rawValue(section, key);
    if (!v)
        return defaultValue;
    return tryParseDateTime(unquote(*v)).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // The checks take the untrimmed texts, so a line end at the edge of a name is refused rather
    // than quietly trimmed away.
    checkSingleLine(QStringLiteral("Seção"), section);
    checkSingleLine(QStringLiteral("Chave"), key);
    checkSingleLine(QStringLiteral("Valor"), value);
    if (s.isEmpty() || s.contains(QLatin1Char(']')))
        throw ArgumentError(QStringLiteral("Nome de seção de INI inválido: \"%1\".").arg(section));
    // Such a key would not come back from parseLine: an '=' would cut it short, and a leading '[',
    // ';' or '#' would make the line a header or a comment.
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
        || k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('#')))
        throw ArgumentError(QStringLiteral("Nome de chave de INI inválido: \"%1\".").arg(key));

    // Quote when the reader would otherwise change the value (blanks at the ends, or a value that
    // is itself enclosed in matching quotes).
    QString stored = value;
    if (value != value.trimmed() || unquote(value) != value)
        stored = QLatin1Char('"') + value + QLatin1Char('"');

    const qsizetype existing = d->findKey(s, k);
    if (existing >= 0) {
        Line& l = d->lines[std::size_t(existing)];
        l.value = stored;
        // Keeps the spelling the key has in the file, but not the blanks around '=': "Name = 1"
        // becomes "Name=2".
        l.text = l.name + QLatin1Char('=') + stored;
        return;
    }
    Line line;
    line.kind = Line::Kind::Value;
    line.name = k;
    line.value = stored;
    line.text = k + QLatin1Char('=') + stored;

    const qsizetype header = d->findSection(s);
    if (header < 0) {
        // Sets the new section off with a blank line, unless the list is empty or already ends in
        // one.
        if (!d->lines.empty() && !d->lines.back().text.trimmed().isEmpty())
            d->lines.push_back(parseLine(QString()));
        d->lines.push_back(parseLine(QLatin1Char('[') + s + QLatin1Char(']')));
        d->lines.push_back(line);
        return;
    }
    // After the last key of the section (trailing blank lines and comments stay after it).
    qsizetype pos = header + 1;
    const qsizetype end = d->sectionEnd(header);
    // With the header at 4, keys at 5 and 6 and a blank line at 7, pos ends at 7 and the new key
    // goes before the blank. In a section without keys it goes right under the header.
    for (qsizetype i = header + 1; i < end; ++i)
        if (d->lines[std::size_t(i)].kind != Line::Kind::Other)
            pos = i + 1;
    d->lines.insert(d->lines.begin() + pos, line);
}

// Takes the full qint64 range; a value beyond int must be read with readInt64, as readInteger
// would give its default.
void IniFile::writeInteger(const QString& section, const QString& key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeDouble(const QString& section, const QString& key, double value)
{
    if (!std::isfinite(value))
        throw ArgumentError(QStringLiteral("Valor real inválido para a chave \"%1\".").arg(key));
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    writeString(section, key, text);
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Fractions of a second are not stored. An invalid value is stored as an empty text, for which
// readDateTime gives its default.
void IniFile::writeDateTime(const QString& section, const QString& key, const QDateTime& value)
{
    writeString(section, key, formatDateTime(value));
}

void IniFile::eraseKey(const QString& section, const QString& key)
{
    // Every occurrence, so that a duplicate further down does not take its place.
    const qsizetype header = d->findSection(section);
    if (header < 0)
        return;
    qsizetype end = d->sectionEnd(header);
    // i moves on only when nothing was removed, since erase brings the next line to the same
    // index; end shrinks along with the list.
    for (qsizetype i = header + 1; i < end;) {
        const Line& l = d->lines[std::size_t(i)];
        if (l.kind == Line::Kind::Value && sameName(l.name, key)) {
            d->lines.erase(d->lines.begin() + i);
            --end;
        } else {
            ++i;
        }
    }
}

QByteArray IniFile::Data::bytes() const
{
    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line& l : lines) {
        // Each line gets a line end, so the saved file ends with one even if the loaded file did
        // not.
        text += l.text;
        text += eol;
    }
    QByteArray saida;
    if (bom)
        saida = "\xEF\xBB\xBF";
    saida += text.toUtf8();
    return saida;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed save
// leaves the previous file as it was.
void IniFile::save()
{
    const QByteArray bytes = d->bytes();
    QSaveFile file(d->path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(d->path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(d->path, file.errorString()));
}

// Same content as save(), but the writing and its error handling are left to GravarArquivoPrivado.
void IniFile::savePrivate()
{
    GravarArquivoPrivado(d->path, d->bytes());
}

} // namespace tolv::core
