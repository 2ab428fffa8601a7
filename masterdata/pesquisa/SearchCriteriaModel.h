#pragma once
// The criteria lines of a search (field, comparison, value, operator joining a line to the next),
// apart from any widget, and the SQL condition they make. The condition carries every typed value
// as a bound parameter (":P1", ":P2", ...); only the field's own column expression, chosen from the
// known field list, is written into the text.
//
//   SearchCriteriaModel m;
//   m.SetSearchDialogFieldList(fields);
//   m.InitLines();
//   m.SetValue(0, "ana");
//   TSearchSql sql = m.PrepareQuery("SELECT * FROM CLIENTES WHERE %WHERE%");
//   Query q(db, tr, sql.Sql);
//   sql.BindTo(q);
#include "masterdata/pesquisa/EstSearchDialogConst.h"
#include "masterdata/pesquisa/EstSearchDialogTypes.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tolv::db { class Query; }

namespace tolv::masterdata {

// The settings of a search that shape its lines and its condition (a new dialog's defaults).
struct TSearchCriteriaSettings
{
    int CriteriaCount = 1; // lines at start
    int MaxCriteria = 1;   // most lines; a preset with more criteria raises it
    QString CaseFormatUpper; // e.g. "UPPER(%s)": the column for upper-case comparison
    QString CaseFormatLower;
    // Precision of bound date values: a date-time format without hours compares the date alone,
    // one without seconds drops them, and so on. Empty: the whole value.
    QString CompareFormatDate;
    QString CompareFormatTime;
    QString CompareFormatDateTime;
    bool QuotedDateTime = true; // values are bound, so nothing is quoted; kept with the settings
    QChar QuoteChar = QLatin1Char('\''); // the quote of the emptiness tests' empty text
    QChar DecimalChar = QLatin1Char('.'); // numbers are bound; kept with the settings
    bool IgnoreEmptyValues = true;
    bool ClearValueOnFieldChange = true;
    QString TrueExpression = QStringLiteral("1=1"); // the condition when there is none
    QString AdditionalWhere; // always added with AND
    TEstSearchDialogStore Store = TEstSearchDialogStore::dsNone;
    int StoreVersion = 0;
};

// One criteria line: what its three boxes hold and show.
struct TSearchCriteriaLine
{
    int FieldIndex = -1; // index in the field list of the selected field; -1: none
    QList<TSearchComparison> Comparisons; // the comparison box's entries
    int ComparisonIndex = -1; // selected entry; -1: none
    QString Value;
    int OperatorIndex = -1; // selected operator (position = TSearchOperator value); -1: none

    std::optional<TSearchComparison> comparison() const;
    std::optional<TSearchOperator> op() const;
};

struct TSearchSqlParam
{
    QString Name; // without the colon
    QVariant Value;
};

// A statement or condition with its bound values.
struct TSearchSql
{
    QString Sql;
    QList<TSearchSqlParam> Params;

    bool isEmpty() const { return Sql.isEmpty(); }
    void BindTo(db::Query& query) const;
};

class SearchCriteriaModel
{
public:
    SearchCriteriaModel();

    TSearchCriteriaSettings& Settings() { return settings_; }
    const TSearchCriteriaSettings& Settings() const { return settings_; }

    // The clock of the date formulas.
    void SetClock(std::function<QDateTime()> clock);

    // Copies the list; the lines start over (InitLines).
    void SetSearchDialogFieldList(const TEstSearchDialogFieldList& fields);
    const TEstSearchDialogFieldList& SearchDialogFieldList() const { return fields_; }

    // Copies the list and registers every preset.
    void SetSearchPresetList(const TEstSearchPresetList& presets);
    const TEstSearchPresetList& SearchPresetList() const { return presets_; }
    TEstSearchPresetList& SearchPresetList() { return presets_; }

    // The field box: the searchable fields' indices in the field list, by DisplayLabel.
    const QList<int>& FieldEntries() const { return fieldEntries_; }
    // Position of a line's field in FieldEntries, -1 for none.
    int FieldPosition(int line) const;

    // One line with the first searchable field (in list order) and "and"; then lines up to
    // CriteriaCount.
    void InitLines();

    int LineCount() const { return int(lines_.size()); }
    const TSearchCriteriaLine& Line(int line) const; // out of range raises ArgumentError
    const TEstSearchDialogField* LineField(int line) const;

    // A line after the last, while there are fewer than MaxCriteria. Its field is the one of the
    // line before (fieldIndex -1 or not a field-box entry) or the given field; it takes the line
    // before's comparisons with the third selected, an empty value and "and all".
    bool AddCriteriaLine(int fieldIndex = -1);
    // Drops the last line; never the only one.
    bool RemoveCriteriaLine();

    // Field box: a position in FieldEntries, or -1 (also any position outside) for none. A selected
    // field fills the comparisons, selects the field's default comparison (else the type's) and,
    // with ClearValueOnFieldChange, clears the value.
    void SelectField(int line, int position);
    // Comparison box: a position in the line's entries; outside: none.
    void SelectComparison(int line, int position);
    // Selects the entry of that comparison; false (and nothing changes) when not offered.
    bool SelectComparisonValue(int line, TSearchComparison comparison);
    void SetValue(int line, const QString& value);
    // Operator box: a TSearchOperator position; outside: none.
    void SelectOperator(int line, int position);

    // Presets. RegisterPreset ignores a preset without criteria (false) and raises MaxCriteria to
    // the preset's criteria count.
    bool RegisterPreset(int index);
    // The preset box's entry: the name, with the shortcut "Name (Ctrl+1)".
    QString PresetEntryText(int index) const;
    // Puts the preset's criteria on the lines; returns the line whose value takes the focus.
    int ApplyPreset(int index);
    // Checks a new custom preset's description and shortcut against the custom presets; raises
    // core::Error with the text table's message.
    void ValidateNewPreset(const QString& name, int shortCut) const;
    // A custom preset from the lines with a selected field, registered; returns its index.
    int StorePreset(const QString& name, int shortCut);
    void RemovePreset(int index);

    // The column for the case handling: CaseFormatUpper / CaseFormatLower with the column, when set.
    QString ApplySearchCase(const QString& column, TSearchCase searchCase) const;
    // The condition of the lines with its parameters. Raises EEstSearchDialogException "Data
    // inválida", "Hora inválida", "data/hora inválida" or "Número inválido" (line() tells which).
    TSearchSql GetWhereClause() const;
    // The statement with its first "%WHERE%" (letter case ignored) replaced by the condition
    // (TrueExpression when there is none). additionalWhereOnly: the condition is AdditionalWhere
    // alone (a dialog still opening without a preset).
    TSearchSql PrepareQuery(const QString& statement, bool additionalWhereOnly = false) const;

private:
    TSearchCriteriaLine& line(int index);
    void fieldChanged(int line);
    int entryOfField(int fieldIndex) const;
    void rebuildFieldEntries();

    TSearchCriteriaSettings settings_;
    TEstSearchDialogFieldList fields_;
    TEstSearchPresetList presets_;
    QList<int> fieldEntries_;
    QList<TSearchCriteriaLine> lines_;
    std::function<QDateTime()> clock_;
};

} // namespace tolv::masterdata
