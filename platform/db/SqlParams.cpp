// The ":NAME" parameter parser of Query.
#include "platform/db/Query.h"

#include <QSet>

namespace tolv::db {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The matching closing delimiter of Q'<open>...<close>' strings.
QChar closingDelimiter(QChar open)
{
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

// Index of the quote that closes a run opened just before `from` (the text's end when none); a
// doubled quote inside the run is an escaped one.
int closingQuote(const QString& sql, int from, QChar quote)
{
    const int n = int(sql.size());
    int j = from;
    while (j < n) {
        if (sql[j] == quote) {
            if (j + 1 < n && sql[j + 1] == quote) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    return j;
}

} // namespace

ParsedSql parseSqlParams(const QString& sql)
{
    ParsedSql result;
    result.sql.reserve(sql.size());
    QSet<QString> seen;
    const int n = int(sql.size());
    int i = 0;
    auto copyUntil = [&](int end) {
        result.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        // String literal '...' and quoted identifier "..." (a doubled quote inside is an escaped one).
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            copyUntil(qMin(closingQuote(sql, i + 1, c) + 1, n));
            continue;
        }
        // Alternative string literal Q'{...}'.
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && sql[i + 1] == QLatin1Char('\'')
            && (i == 0 || !isNamePart(sql[i - 1]))) {
            const QChar close = closingDelimiter(sql[i + 2]);
            int j = i + 3;
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == QLatin1Char('\'')))
                ++j;
            copyUntil(qMin(j + 2, n));
            continue;
        }
        // Line comment.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            copyUntil(j < 0 ? n : j);
            continue;
        }
        // Block comment.
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            copyUntil(j < 0 ? n : j + 2);
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) { // "::" is not a parameter
                copyUntil(i + 2);
                continue;
            }
            if (i + 1 < n && isNameStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && isNamePart(sql[j]))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                const QString key = name.toUpper();
                result.positions.append(key);
                if (!seen.contains(key)) {
                    seen.insert(key);
                    result.names.append(name);
                }
                result.sql += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        result.sql += c;
        ++i;
    }
    return result;
}

} // namespace tolv::db
