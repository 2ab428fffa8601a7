#pragma once
// Vocabulary of the criteria search: comparisons with their SQL templates, operators, emptiness
// rules, case handling, the dialog's display styles, what of a search is stored, and the flags of
// the settings a lookup edit takes from a shared defaults component.
#include <QChar>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace tolv::masterdata {

// The type of a searchable column, as the data set describes it. Picks the comparisons offered and
// how a typed value is read.
enum class TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftFixedChar, ftWideString, ftLargeint, ftTimeStamp, ftFMTBcd, ftWideMemo
};

enum class TSearchComparison {
    scLess, scLessEqual, scEqual, scGreater, scGreaterEqual, scNotEqual,
    scBeginsWith, scNotBeginsWith, scContains, scNotContains, scEndsWith, scNotEndsWith,
    scLessString, scLessEqualString, scEqualString, scGreaterString, scGreaterEqualString, scNotEqualString,
    scEmpty, scNotEmpty
};
inline constexpr int SearchComparisonCount = 20;

enum class TSearchOperator { soAnd, soOr, soAndAll, soOrAll };
inline constexpr int SearchOperatorCount = 4;

// What "empty" means for a column.
enum class TSearchEmptyOperation { eoNull, eoEmptyString, eoBoth };

// How the search dialog is shown.
enum class TSearchStyle { ssModal, ssNormal, ssMDIChild };

// How a text value and its column are compared.
enum class TSearchCase { scMixed, scUpper, scLower };

// What of the last search is kept between runs.
enum class TEstSearchDialogStore { dsNone, dsFields, dsFieldsAndValues };

// The settings a lookup edit may take from a TEstSearchDialogDefaults component.
enum class TEstSearchDialogDefault {
    ddSearchStyle, ddCriteriaCount, ddMaxCriteria, ddMax, ddCaseFormatUpper, ddCaseFormatLower,
    ddRegistryPath, ddDialogCaption, ddDialogWidth, ddDialogHeight, ddStore, ddCompareFormatDate,
    ddCompareFormatTime, ddCompareFormatDateTime, ddQuotedDateTime, ddQuoteChar, ddDecimalChar,
    ddTrueExpression, ddStartOpen, ddIgnoreEmptyValues, ddShowPresets, ddClearValueOnFieldChange,
    ddShowPresetsCustomization, ddShowHint
};
inline constexpr int EstSearchDialogDefaultCount = 24;

class TEstSearchDialogDefaultSet
{
public:
    constexpr TEstSearchDialogDefaultSet() = default;
    constexpr TEstSearchDialogDefaultSet(std::initializer_list<TEstSearchDialogDefault> flags)
    {
        for (auto f : flags)
            bits_ |= bit(f);
    }
    static constexpr TEstSearchDialogDefaultSet all()
    {
        TEstSearchDialogDefaultSet s;
        s.bits_ = (std::uint32_t(1) << EstSearchDialogDefaultCount) - 1;
        return s;
    }

    constexpr bool contains(TEstSearchDialogDefault f) const { return (bits_ & bit(f)) != 0; }
    constexpr void insert(TEstSearchDialogDefault f) { bits_ |= bit(f); }
    constexpr void remove(TEstSearchDialogDefault f) { bits_ &= ~bit(f); }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr bool operator==(const TEstSearchDialogDefaultSet&) const = default;

private:
    static constexpr std::uint32_t bit(TEstSearchDialogDefault f) { return std::uint32_t(1) << int(f); }
    std::uint32_t bits_ = 0;
};

// The text shown in the comparison box. Raises EEstSearchDialogException "Unknown SearchComparison"
// for a value outside the enumeration.
QString ComparisonToStr(TSearchComparison comparison);
// "and", "or", "and all" or "or all". Raises "Unknown SearchOperator" outside the enumeration.
QString OperatorToStr(TSearchOperator op);
// "AND" or "OR".
QString OperatorSqlKeyword(TSearchOperator op);
// True for the "all" forms, which enclose every following condition.
bool OperatorEnclosesRest(TSearchOperator op);

// The SQL template of a comparison, as stored: a double quote stands for the quote character.
// %s is the value, %% a percent sign. The emptiness comparisons have their templates by
// EmptyComparisonTemplate; here they give an empty text.
QString StoredComparisonTemplate(TSearchComparison comparison);
// The template with the quote character in place ("LIKE '%s%%'" with the apostrophe).
QString ComparisonTemplate(TSearchComparison comparison, QChar quoteChar = QLatin1Char('\''));
// Template of scEmpty / scNotEmpty by the column's emptiness rule; %s is the column.
QString EmptyComparisonTemplate(TSearchComparison comparison, TSearchEmptyOperation operation,
                                QChar quoteChar = QLatin1Char('\''));

bool IsEmptinessComparison(TSearchComparison comparison);
// The comparisons whose template quotes the value (scBeginsWith to scNotEqualString).
bool IsStringComparison(TSearchComparison comparison);

// A comparison in its bound form: the SQL operator and the pattern around the value, taken from
// the template. "LIKE '%%%s'" gives {"LIKE", "%", ""}; "< %s" gives {"<", "", ""}.
struct TBoundComparison
{
    QString SqlOperator;
    QString ValuePrefix;
    QString ValueSuffix;
};
TBoundComparison BoundComparison(TSearchComparison comparison);

// Comparisons offered for a column type, in enumeration order, and the type's default.
QList<TSearchComparison> ComparisonsForFieldType(TFieldType type);
TSearchComparison DefaultComparisonForFieldType(TFieldType type);

bool IsTextFieldType(TFieldType type);
bool IsIntegerFieldType(TFieldType type);
bool IsDecimalFieldType(TFieldType type);

// Delphi-style Format of one text argument: every "%s" becomes the argument, "%%" a percent sign.
QString FormatWithColumn(const QString& format, const QString& argument);

} // namespace tolv::masterdata
