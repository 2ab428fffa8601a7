/*
 * Describes the search comparisons and operators: their captions, their SQL and which ones suit a
 * field type. StoredComparisonTemplate is the one source for the comparison SQL;
 * ComparisonTemplate gives it with the wanted quote character, and BoundComparison takes it apart
 * for a query with parameters. The tests for empty have no stored template and go through
 * EmptyComparisonTemplate, whose placeholder stands for the column, not the value.
 * FormatWithColumn fills such templates in.
 */
#include "masterdata/pesquisa/EstSearchDialogConst.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "masterdata/pesquisa/EstSearchDialogTypes.h"

namespace tolv::masterdata {

namespace {

using C = TSearchComparison;

// An enum variable can hold a number that no enumerator has, for instance after a cast, so the
// value is checked as an integer against the count.
bool inRange(TSearchComparison c) { return int(c) >= 0 && int(c) < SearchComparisonCount; }
bool inRange(TSearchOperator o) { return int(o) >= 0 && int(o) < SearchOperatorCount; }

// Marked noreturn so that functions with a result may end in this call without a return after it.
[[noreturn]] void unknownComparison()
{
    throw EEstSearchDialogException(QStringLiteral("Unknown SearchComparison"));
}

} // namespace

// The plain and the String form of a comparison share one sign, so the caption alone does not tell
// scLess from scLessString. The worded captions come from the text table and may change with it.
QString ComparisonToStr(TSearchComparison comparison)
{
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    switch (comparison) {
    case C::scLess:
    case C::scLessString: return QStringLiteral("<");
    case C::scLessEqual:
    case C::scLessEqualString: return QStringLiteral("<=");
    case C::scEqual:
    case C::scEqualString: return QStringLiteral("=");
    case C::scGreater:
    case C::scGreaterString: return QStringLiteral(">");
    case C::scGreaterEqual:
    case C::scGreaterEqualString: return QStringLiteral(">=");
    case C::scNotEqual:
    case C::scNotEqualString: return QStringLiteral("<>");
    case C::scBeginsWith: return t.ComparisonBeginsWith;
    case C::scNotBeginsWith: return t.ComparisonNotBeginsWith;
    case C::scContains: return t.ComparisonContains;
    case C::scNotContains: return t.ComparisonNotContains;
    case C::scEndsWith: return t.ComparisonEndsWith;
    case C::scNotEndsWith: return t.ComparisonNotEndsWith;
    case C::scEmpty: return t.ComparisonEmpty;
    case C::scNotEmpty: return t.ComparisonNotEmpty;
    }
    // Reached only by a value outside the enumerators handled above. The switch has no default, so
    // a compiler can warn when a new one is left out.
    unknownComparison();
}

QString OperatorToStr(TSearchOperator op)
{
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    switch (op) {
    case TSearchOperator::soAnd: return t.OperatorAnd;
    case TSearchOperator::soOr: return t.OperatorOr;
    case TSearchOperator::soAndAll: return t.OperatorAndAll;
    case TSearchOperator::soOrAll: return t.OperatorOrAll;
    }
    throw EEstSearchDialogException(QStringLiteral("Unknown SearchOperator"));
}

QString OperatorSqlKeyword(TSearchOperator op)
{
    // Without this test an unknown operator would quietly come out as "OR", the other arm of the
    // choice below.
    if (!inRange(op))
        throw EEstSearchDialogException(QStringLiteral("Unknown SearchOperator"));
    return op == TSearchOperator::soAnd || op == TSearchOperator::soAndAll ? QStringLiteral("AND")
                                                                            : QStringLiteral("OR");
}

// True for the two "All" operators, which share their SQL keyword with the plain ones; this is
// what tells them apart once the keyword is taken.
bool OperatorEnclosesRest(TSearchOperator op)
{
    return op == TSearchOperator::soAndAll || op == TSearchOperator::soOrAll;
}

// Templates in format style: %s is the value, %% a literal percent sign, and the double quote
// stands for whatever quote character is wanted. So LIKE "%%%s%%" reads as a percent sign, the
// value and a percent sign, in quotes. BoundComparison relies on this form: at most one quoted
// part, with one %s inside it. The tests for empty take no value and give an empty string.
QString StoredComparisonTemplate(TSearchComparison comparison)
{
    switch (comparison) {
    case C::scLess: return QStringLiteral("< %s");
    case C::scLessEqual: return QStringLiteral("<= %s");
    case C::scEqual: return QStringLiteral("= %s");
    case C::scGreater: return QStringLiteral("> %s");
    case C::scGreaterEqual: return QStringLiteral(">= %s");
    case C::scNotEqual: return QStringLiteral("<> %s");
    case C::scBeginsWith: return QStringLiteral("LIKE \"%s%%\"");
    case C::scNotBeginsWith: return QStringLiteral("NOT LIKE \"%s%%\"");
    case C::scContains: return QStringLiteral("LIKE \"%%%s%%\"");
    case C::scNotContains: return QStringLiteral("NOT LIKE \"%%%s%%\"");
    case C::scEndsWith: return QStringLiteral("LIKE \"%%%s\"");
    case C::scNotEndsWith: return QStringLiteral("NOT LIKE \"%%%s\"");
    case C::scLessString: return QStringLiteral("< \"%s\"");
    case C::scLessEqualString: return QStringLiteral("<= \"%s\"");
    case C::scEqualString: return QStringLiteral("= \"%s\"");
    case C::scGreaterString: return QStringLiteral("> \"%s\"");
    case C::scGreaterEqualString: return QStringLiteral(">= \"%s\"");
    case C::scNotEqualString: return QStringLiteral("<> \"%s\"");
    case C::scEmpty:
    case C::scNotEmpty: return QString();
    }
    unknownComparison();
}

// With ' as the quote character, scBeginsWith gives LIKE '%s%%'. The percent signs are still
// doubled, so the result has to go through a formatting step before it is SQL.
QString ComparisonTemplate(TSearchComparison comparison, QChar quoteChar)
{
    QString t = StoredComparisonTemplate(comparison);
    t.replace(QLatin1Char('"'), quoteChar);
    return t;
}

// Here %s is the column, and it occurs twice for eoBoth, so every occurrence must be filled with
// the same name. The two halves of eoBoth have parentheses but the whole has none: a caller
// joining it to other conditions has to enclose it. Any comparison other than the two tests for
// empty gives an empty string.
QString EmptyComparisonTemplate(TSearchComparison comparison, TSearchEmptyOperation operation, QChar quoteChar)
{
    if (!IsEmptinessComparison(comparison))
        return QString();
    const bool empty = comparison == C::scEmpty;
    QString t;
    switch (operation) {
    case TSearchEmptyOperation::eoNull:
        t = empty ? QStringLiteral("%s IS NULL") : QStringLiteral("%s IS NOT NULL");
        break;
    case TSearchEmptyOperation::eoEmptyString:
        t = empty ? QStringLiteral("%s = \"\"") : QStringLiteral("%s <> \"\"");
        break;
    case TSearchEmptyOperation::eoBoth:
        // Not empty only when the column is neither NULL nor the empty text.
        t = empty ? QStringLiteral("(%s IS NULL) OR (%s = \"\")") : QStringLiteral("(%s IS NOT NULL) AND (%s <> \"\")");
        break;
    }
    // Two quote characters side by side make the empty text literal: with ' the test becomes %s =
    // ''.
    t.replace(QLatin1Char('"'), quoteChar);
    return t;
}

bool IsEmptinessComparison(TSearchComparison comparison)
{
    return comparison == C::scEmpty || comparison == C::scNotEmpty;
}

// Goes by position in the enum: everything from scBeginsWith to scNotEqualString counts as text,
// so a comparison added between them becomes one too, and moving either end changes the answer.
bool IsStringComparison(TSearchComparison comparison)
{
    return int(comparison) >= int(C::scBeginsWith) && int(comparison) <= int(C::scNotEqualString);
}

// Splits a comparison into the SQL operator and the text to put before and after the value, so
// that the value itself can be passed as a parameter. For scContains the result is LIKE with "%"
// on both sides; for scEndsWith only the prefix is "%"; for scLessString both are empty.
TBoundComparison BoundComparison(TSearchComparison comparison)
{
    // The tests for empty are refused along with unknown values: their template is blank and would
    // yield an empty operator.
    if (!inRange(comparison) || IsEmptinessComparison(comparison))
        unknownComparison();
    const QString t = StoredComparisonTemplate(comparison);
    const qsizetype quote = t.indexOf(QLatin1Char('"'));
    TBoundComparison out;
    // No quote means a plain comparison: "< %s" loses its placeholder and leaves "<", with prefix
    // and suffix empty.
    if (quote < 0) {
        out.SqlOperator = QString(t).remove(QLatin1String("%s")).trimmed();
        return out;
    }
    out.SqlOperator = t.left(quote).trimmed();
    // The text between the first and the last quote. In LIKE "%%%s%%" they stand at 5 and 12, so
    // 12 - 5 - 1 = 6 characters remain: %%%s%%.
    const QString inner = t.mid(quote + 1, t.lastIndexOf(QLatin1Char('"')) - quote - 1);
    // The value's own %s is the single "%s" not part of a "%%" pair.
    qsizetype value = -1;
    for (qsizetype i = 0; i + 1 < inner.size(); ++i) {
        if (inner[i] != QLatin1Char('%'))
            continue;
        if (inner[i + 1] == QLatin1Char('s')) {
            value = i;
            break;
        }
        ++i; // "%%"
    }
    // For %%%s%% the placeholder is found at 2, so the prefix is the first two characters and the
    // suffix starts at 4. Each doubled sign is cut to one because a parameter's value goes through
    // no formatting step, and LIKE expects a single %.
    out.ValuePrefix = inner.left(value).replace(QLatin1String("%%"), QLatin1String("%"));
    out.ValueSuffix = inner.mid(value + 2).replace(QLatin1String("%%"), QLatin1String("%"));
    return out;
}

QList<TSearchComparison> ComparisonsForFieldType(TFieldType type)
{
    using F = TFieldType;
    // Text types are taken out first; the switch below does not name them and would give them the
    // empty list.
    if (IsTextFieldType(type))
        return {C::scBeginsWith, C::scNotBeginsWith, C::scContains, C::scNotContains, C::scEndsWith,
                C::scNotEndsWith, C::scLessString, C::scLessEqualString, C::scEqualString,
                C::scGreaterString, C::scGreaterEqualString, C::scEmpty, C::scNotEmpty};
    switch (type) {
    case F::ftSmallint: case F::ftInteger: case F::ftWord: case F::ftFloat: case F::ftCurrency:
    case F::ftBCD: case F::ftDate: case F::ftTime: case F::ftDateTime: case F::ftAutoInc:
    case F::ftLargeint: case F::ftTimeStamp:
        return {C::scLess, C::scLessEqual, C::scEqual, C::scGreater, C::scGreaterEqual, C::scNotEqual,
                C::scEmpty, C::scNotEmpty};
    // Booleans have no useful order, so only equality and the tests for empty are offered.
    case F::ftBoolean:
        return {C::scEqual, C::scNotEqual, C::scEmpty, C::scNotEmpty};
    // An empty list means that the type offers no comparison at all.
    default:
        return {};
    }
}

// Gives scEqual for every type that is not text, including those for which ComparisonsForFieldType
// returns an empty list, so a caller has to look at that list first.
TSearchComparison DefaultComparisonForFieldType(TFieldType type)
{
    return IsTextFieldType(type) ? C::scBeginsWith : C::scEqual;
}

bool IsTextFieldType(TFieldType type)
{
    using F = TFieldType;
    return type == F::ftString || type == F::ftMemo || type == F::ftFmtMemo || type == F::ftFixedChar
        || type == F::ftWideString;
}

// No type belongs to more than one of the text, integer and decimal groups; dates, times and
// booleans belong to none of them.
bool IsIntegerFieldType(TFieldType type)
{
    using F = TFieldType;
    return type == F::ftSmallint || type == F::ftInteger || type == F::ftWord || type == F::ftAutoInc
        || type == F::ftLargeint;
}

bool IsDecimalFieldType(TFieldType type)
{
    using F = TFieldType;
    return type == F::ftFloat || type == F::ftCurrency || type == F::ftBCD;
}

// Puts the argument in place of every %s or %S and turns %% into %. Filling "(%s IS NULL) OR (%s =
// '')" with NOME gives "(NOME IS NULL) OR (NOME = '')". The argument is copied to the output and
// not scanned again, so a percent sign inside it stays as it is.
QString FormatWithColumn(const QString& format, const QString& argument)
{
    QString out;
    out.reserve(format.size() + argument.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // The length test keeps the look ahead inside the string; a percent sign at the very end
        // is copied as it stands.
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar n = format[i + 1];
            if (n == QLatin1Char('s') || n == QLatin1Char('S')) {
                out += argument;
                ++i;
                continue;
            }
            if (n == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        // Also takes a percent sign followed by any other character, so "%d" passes through
        // unchanged.
        out += c;
    }
    return out;
}

} // namespace tolv::masterdata
