/*
 * Keeps the criteria lines of a search and turns them into a condition with bound values. A line
 * stores its field as an index into the field list, while the screen works with positions in a
 * sorted list of the searchable fields; entryOfField translates from index to position. Choosing a
 * field resets the line's comparisons, so the order is field, comparison, value, and presets are
 * replayed in that order. GetWhereClause reads the lines without changing them, and PrepareQuery
 * puts its result into the statement.
 */
#include "masterdata/pesquisa/SearchCriteriaModel.h"

#include "masterdata/pesquisa/DateFormula.h"
#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "platform/core/Formats.h"
#include "platform/db/Query.h"

#include <QKeySequence>

#include <algorithm>

namespace tolv::masterdata {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The precision a compare format carries (Delphi letters: H hours, N or M after H minutes,
// S seconds, Z milliseconds). An empty format keeps everything.
QTime timeAtPrecision(const QTime& time, const QString& format)
{
    if (format.isEmpty())
        return time;
    const QString f = format.toUpper();
    const qsizetype hour = f.indexOf(QLatin1Char('H'));
    // M is also the letter for months, so it counts as minutes only from the first H on:
    // "DDMMYYYY" has no minutes, "DDMMYYYY HHMM" has them.
    const bool minutes = f.contains(QLatin1Char('N')) || (hour >= 0 && f.indexOf(QLatin1Char('M'), hour) >= 0);
    const bool seconds = f.contains(QLatin1Char('S'));
    const bool millis = f.contains(QLatin1Char('Z'));
    // Parts the format lacks become zero: 14:35:20 under "HHMM" gives 14:35:00.
    return QTime(hour >= 0 ? time.hour() : 0, minutes ? time.minute() : 0, seconds ? time.second() : 0,
                 millis ? time.msec() : 0);
}

bool hasHours(const QString& format)
{
    return format.isEmpty() || format.contains(QLatin1Char('H'), Qt::CaseInsensitive);
}

// A label without its accents, case-folded.
QString sortKey(const QString& label)
{
    // Form D splits an accented letter into its base letter and a combining mark, which the loop
    // drops: "Código" gives "codigo".
    const QString decomposed = label.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            key += c;
    return key.toCaseFolded();
}

QString applyCase(const QString& text, TSearchCase searchCase)
{
    switch (searchCase) {
    case TSearchCase::scUpper: return text.toUpper();
    case TSearchCase::scLower: return text.toLower();
    case TSearchCase::scMixed: return text;
    }
    // Reached only by a value outside the three cases, which GetWhereClause refuses before it
    // calls this.
    return text;
}

} // namespace

std::optional<TSearchComparison> TSearchCriteriaLine::comparison() const
{
    // An index of -1 means nothing is chosen; GetWhereClause then leaves the line out.
    if (ComparisonIndex < 0 || ComparisonIndex >= Comparisons.size())
        return std::nullopt;
    return Comparisons[ComparisonIndex];
}

std::optional<TSearchOperator> TSearchCriteriaLine::op() const
{
    if (OperatorIndex < 0 || OperatorIndex >= SearchOperatorCount)
        return std::nullopt;
    // The cast relies on the operators being numbered from 0 in the order of their positions.
    return TSearchOperator(OperatorIndex);
}

void TSearchSql::BindTo(db::Query& query) const
{
    for (const TSearchSqlParam& p : Params)
        query.setParam(p.Name, p.Value);
}

// ---- lines ----

SearchCriteriaModel::SearchCriteriaModel()
    : clock_([] { return QDateTime::currentDateTime(); })
{
    InitLines();
}

void SearchCriteriaModel::SetClock(std::function<QDateTime()> clock)
{
    // An empty function brings back the system clock, so clock_ can be called without a check.
    clock_ = clock ? std::move(clock) : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); });
}

void SearchCriteriaModel::SetSearchDialogFieldList(const TEstSearchDialogFieldList& fields)
{
    // Lines hold indexes into the old list, so they are started afresh. The entries are rebuilt
    // first because InitLines selects its field through them.
    fields_ = fields;
    rebuildFieldEntries();
    InitLines();
}

void SearchCriteriaModel::SetSearchPresetList(const TEstSearchPresetList& presets)
{
    presets_.Assign(presets);
    for (int i = 0; i < presets_.Count(); ++i)
        RegisterPreset(i);
}

void SearchCriteriaModel::rebuildFieldEntries()
{
    fieldEntries_.clear();
    for (int i = 0; i < fields_.Count(); ++i)
        if (fields_[i].Search)
            fieldEntries_.append(i);
    // Sorted as a reader expects, whatever the process locale: accents and letter case count only
    // between labels that are otherwise equal.
    QList<QString> keys(fields_.Count());
    // Keys are stored by field index, not by entry position, so they stay valid while the sort
    // moves the entries.
    for (int i : std::as_const(fieldEntries_))
        keys[i] = sortKey(fields_[i].DisplayLabel);
    std::stable_sort(fieldEntries_.begin(), fieldEntries_.end(), [&](int a, int b) {
        const int byKey = keys[a].compare(keys[b]);
        if (byKey != 0)
            return byKey < 0;
        // Labels such as "Código" and "Codigo" share a key and are told apart here; if they are
        // still equal, the stable sort keeps them in field list order.
        return fields_[a].DisplayLabel.compare(fields_[b].DisplayLabel, Qt::CaseInsensitive) < 0;
    });
}

int SearchCriteriaModel::entryOfField(int fieldIndex) const
{
    // Gives -1 for a field that is not searchable, which SelectField takes as no field.
    return fieldIndex < 0 ? -1 : int(fieldEntries_.indexOf(fieldIndex));
}

int SearchCriteriaModel::FieldPosition(int index) const { return entryOfField(Line(index).FieldIndex); }

void SearchCriteriaModel::InitLines()
{
    lines_.clear();
    lines_.append(TSearchCriteriaLine{});
    // The starting field is the first searchable one in the order of the field list, which need
    // not be the first of the sorted entries.
    int first = -1;
    for (int i = 0; i < fields_.Count() && first < 0; ++i)
        if (fields_[i].Search)
            first = i;
    SelectField(0, entryOfField(first));
    lines_[0].Value.clear();
    lines_[0].OperatorIndex = int(TSearchOperator::soAnd);
    // AddCriteriaLine refuses at MaxCriteria; without the break a CriteriaCount above it would
    // loop forever.
    while (LineCount() < settings_.CriteriaCount)
        if (!AddCriteriaLine())
            break;
}

const TSearchCriteriaLine& SearchCriteriaModel::Line(int index) const
{
    if (index < 0 || index >= lines_.size())
        throw core::ArgumentError(QStringLiteral("Linha de critério %1 inexistente").arg(index + 1));
    return lines_[index];
}

TSearchCriteriaLine& SearchCriteriaModel::line(int index)
{
    Line(index); // range check
    return lines_[index];
}

const TEstSearchDialogField* SearchCriteriaModel::LineField(int index) const
{
    const int f = Line(index).FieldIndex;
    return f >= 0 && f < fields_.Count() ? &fields_[f] : nullptr;
}

bool SearchCriteriaModel::AddCriteriaLine(int fieldIndex)
{
    if (LineCount() >= settings_.MaxCriteria)
        return false;
    // This refers into the list itself, so it is read before the append, which may move the
    // elements. It relies on there being at least one line, which RemoveCriteriaLine preserves.
    const TSearchCriteriaLine& before = lines_.last();
    TSearchCriteriaLine added;
    added.FieldIndex = before.FieldIndex;
    added.Comparisons = before.Comparisons;
    // Starts at the third comparison when the field has at least three; with two or fewer nothing
    // is chosen, and the line adds no condition until the user picks one.
    added.ComparisonIndex = added.Comparisons.size() > 2 ? 2 : -1;
    added.OperatorIndex = int(TSearchOperator::soAndAll);
    lines_.append(added);
    // A field of its own gets its own comparisons.
    const int position = entryOfField(fieldIndex);
    // A field that is not searchable has no position, so the line keeps the field copied from the
    // line before.
    if (position >= 0 && fieldIndex != added.FieldIndex)
        SelectField(LineCount() - 1, position);
    return true;
}

bool SearchCriteriaModel::RemoveCriteriaLine()
{
    if (LineCount() <= 1)
        return false;
    lines_.removeLast();
    return true;
}

void SearchCriteriaModel::SelectField(int index, int position)
{
    TSearchCriteriaLine& l = line(index);
    // A position out of range clears the field but keeps the comparisons and the value. LineField
    // then gives nullptr, so the line adds no condition.
    if (position < 0 || position >= fieldEntries_.size()) {
        l.FieldIndex = -1;
        return;
    }
    l.FieldIndex = fieldEntries_[position];
    fieldChanged(index);
}

void SearchCriteriaModel::fieldChanged(int index)
{
    TSearchCriteriaLine& l = line(index);
    l.Comparisons.clear();
    l.ComparisonIndex = -1;
    if (const TEstSearchDialogField* f = LineField(index)) {
        l.Comparisons = ComparisonsForFieldType(f->FieldType);
        // The field's own default wins if its type offers it, otherwise the type's default is
        // used; if that is not in the list either, the index stays -1.
        int chosen = int(l.Comparisons.indexOf(f->DefaultComparison));
        if (chosen < 0)
            chosen = int(l.Comparisons.indexOf(DefaultComparisonForFieldType(f->FieldType)));
        l.ComparisonIndex = chosen;
    }
    // This may empty the value, so a caller that sets both must set the value after the field.
    if (settings_.ClearValueOnFieldChange)
        l.Value.clear();
}

void SearchCriteriaModel::SelectComparison(int index, int position)
{
    TSearchCriteriaLine& l = line(index);
    l.ComparisonIndex = position >= 0 && position < l.Comparisons.size() ? position : -1;
}

bool SearchCriteriaModel::SelectComparisonValue(int index, TSearchComparison comparison)
{
    TSearchCriteriaLine& l = line(index);
    const int position = int(l.Comparisons.indexOf(comparison));
    if (position < 0)
        return false;
    l.ComparisonIndex = position;
    return true;
}

void SearchCriteriaModel::SetValue(int index, const QString& value) { line(index).Value = value; }

void SearchCriteriaModel::SelectOperator(int index, int position)
{
    line(index).OperatorIndex = position >= 0 && position < SearchOperatorCount ? position : -1;
}

// ---- presets ----

bool SearchCriteriaModel::RegisterPreset(int index)
{
    const TEstSearchPresetItem& preset = presets_[index];
    if (preset.Criteria.Count() == 0)
        return false;
    // The limit is raised but not lowered: with MaxCriteria 1, a preset of three criteria makes it
    // 3. Otherwise ApplyPreset could not add the lines it needs.
    settings_.MaxCriteria = std::max(settings_.MaxCriteria, preset.Criteria.Count());
    return true;
}

QString SearchCriteriaModel::PresetEntryText(int index) const
{
    const TEstSearchPresetItem& preset = presets_[index];
    if (preset.ShortCut == 0)
        return preset.Name;
    // Both texts go in with a single arg call, so a "%2" inside the preset's name is not taken for
    // a place marker.
    return QStringLiteral("%1 (%2)").arg(preset.Name,
                                         QKeySequence(preset.ShortCut).toString(QKeySequence::NativeText));
}

int SearchCriteriaModel::ApplyPreset(int index)
{
    const TEstSearchPresetCriteria& criteria = presets_[index].Criteria;
    const int count = criteria.Count();
    // The last line cannot be removed, so a preset without criteria ends with one line, which the
    // loop below leaves unchanged.
    while (LineCount() > count && RemoveCriteriaLine()) {
    }
    while (LineCount() < count && AddCriteriaLine()) {
    }
    const int lines = std::min(count, LineCount());
    for (int i = 0; i < lines; ++i) {
        const TEstSearchDialogCriterium& c = criteria[i];
        SelectField(i, entryOfField(fields_.IndexOf(c.FieldName)));
        // A comparison that the field's type does not offer falls back to the first in its list,
        // or to none when the list is empty.
        if (!SelectComparisonValue(i, c.Comparison))
            SelectComparison(i, 0);
        SetValue(i, c.Value);
        // An operator joins its line to the next one, so the last line's is left alone.
        if (i < LineCount() - 1)
            SelectOperator(i, int(c.Operator));
    }
    const int focus = criteria.InitialFocusItemIndex;
    return focus >= 0 && focus < LineCount() ? focus : 0;
}

void SearchCriteriaModel::ValidateNewPreset(const QString& name, int shortCut) const
{
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw core::Error(t.CustomPresetErrorDescriptionEmpty);
    for (int i = 0; i < presets_.Count(); ++i) {
        const TEstSearchPresetItem& p = presets_[i];
        // Names and shortcuts are compared with the user's own presets; the others are passed
        // over.
        if (!p.Custom)
            continue;
        if (p.Name.compare(trimmed, Qt::CaseInsensitive) == 0)
            throw core::Error(t.CustomPresetErrorDescriptionInUse);
        // Shortcut 0 means none, so any number of presets may have it.
        if (shortCut != 0 && p.ShortCut == shortCut)
            throw core::Error(t.CustomPresetErrorShortcutInUse);
    }
}

int SearchCriteriaModel::StorePreset(const QString& name, int shortCut)
{
    TEstSearchPresetCriteria criteria;
    for (const TSearchCriteriaLine& l : std::as_const(lines_)) {
        // Lines without a field are left out, so the preset may hold fewer criteria than there are
        // lines. A missing comparison or operator is stored as scEqual or soAnd.
        if (l.FieldIndex < 0 || l.FieldIndex >= fields_.Count())
            continue;
        criteria.Add(fields_[l.FieldIndex].FieldName, l.comparison().value_or(TSearchComparison::scEqual), l.Value,
                     l.op().value_or(TSearchOperator::soAnd));
    }
    TEstSearchPresetItem& item = presets_.Add(name.trimmed(), shortCut, criteria);
    item.Custom = true;
    const int index = presets_.Count() - 1;
    RegisterPreset(index);
    return index;
}

void SearchCriteriaModel::RemovePreset(int index) { presets_.Delete(index); }

// ---- SQL ----

QString SearchCriteriaModel::ApplySearchCase(const QString& column, TSearchCase searchCase) const
{
    // With CaseFormatUpper "UPPER(%s)" the column NOME becomes UPPER(NOME). When the format is
    // empty the column stays bare, though GetWhereClause still changes the case of the value.
    switch (searchCase) {
    case TSearchCase::scMixed: return column;
    case TSearchCase::scUpper:
        return settings_.CaseFormatUpper.isEmpty() ? column : FormatWithColumn(settings_.CaseFormatUpper, column);
    case TSearchCase::scLower:
        return settings_.CaseFormatLower.isEmpty() ? column : FormatWithColumn(settings_.CaseFormatLower, column);
    }
    throw EEstSearchDialogException(QStringLiteral("Invalid case value"));
}

TSearchSql SearchCriteriaModel::GetWhereClause() const
{
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    TSearchSql out;
    int added = 0;
    int closing = 0;
    // Read once, so that the date formulas of all lines are worked out from the same moment.
    const QDateTime now = clock_();

    for (int i = 0; i < LineCount(); ++i) {
        const TSearchCriteriaLine& l = lines_[i];
        const TEstSearchDialogField* field = LineField(i);
        // Only a column of the known field list reaches the text.
        if (!field || field->WhereSyntax.isEmpty())
            continue;
        const std::optional<TSearchComparison> comparison = l.comparison();
        if (!comparison)
            continue;

        QString condition;
        // Emptiness tests take no value: they bind no parameter and must come before the check
        // that skips empty values.
        if (IsEmptinessComparison(*comparison)) {
            condition = FormatWithColumn(
                EmptyComparisonTemplate(*comparison, field->EmptyOperation, settings_.QuoteChar), field->WhereSyntax);
        } else {
            // With IgnoreEmptyValues off an empty value goes on, and on an integer field it is
            // refused as an invalid number.
            if (l.Value.isEmpty() && settings_.IgnoreEmptyValues)
                continue;
            const TFieldType type = field->FieldType;
            QString column = field->WhereSyntax;
            QVariant value;
            if (type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime
                || type == TFieldType::ftTimeStamp) {
                QDateTime moment;
                if (!TryStrToDateFormula(l.Value, moment, now)) {
                    const QString& message = type == TFieldType::ftDate   ? t.ErrorInvalidDate
                                             : type == TFieldType::ftTime ? t.ErrorInvalidTime
                                                                          : t.ErrorInvalidDateTime;
                    // The exception carries the line's index along with the message.
                    throw EEstSearchDialogException(message, i);
                }
                if (type == TFieldType::ftDate) {
                    value = moment.date();
                } else if (type == TFieldType::ftTime) {
                    value = timeAtPrecision(moment.time(), settings_.CompareFormatTime);
                } else {
                    const QString& format = settings_.CompareFormatDateTime;
                    // A format without hours binds midnight: under "DDMMYYYY" the moment 15/03
                    // 14:35 becomes 15/03 00:00.
                    value = hasHours(format) ? QDateTime(moment.date(), timeAtPrecision(moment.time(), format))
                                             : QDateTime(moment.date(), QTime(0, 0));
                }
            } else if (IsStringComparison(*comparison) || (!IsIntegerFieldType(type) && !IsDecimalFieldType(type))) {
                // Text comparisons on number fields come here too, so what was typed is bound as
                // text. The value and the column get their case from the same setting, so that
                // they can match.
                if (field->SearchCase != TSearchCase::scMixed && field->SearchCase != TSearchCase::scUpper
                    && field->SearchCase != TSearchCase::scLower)
                    throw EEstSearchDialogException(
                        QStringLiteral("Invalid case value for search field %1").arg(field->FieldName));
                value = applyCase(l.Value, field->SearchCase);
                column = ApplySearchCase(field->WhereSyntax, field->SearchCase);
            } else if (IsIntegerFieldType(type)) {
                bool ok = false;
                // Base 10 is fixed, so "010" is read as 10 and not as octal.
                const qint64 n = l.Value.trimmed().toLongLong(&ok, 10);
                if (!ok)
                    throw EEstSearchDialogException(t.ErrorInvalidNumber, i);
                value = n;
            } else {
                const std::optional<double> n = core::tryParseAmount(l.Value);
                if (!n)
                    throw EEstSearchDialogException(t.ErrorInvalidNumber, i);
                value = *n;
            }
            const TBoundComparison bound = BoundComparison(*comparison);
            // The prefix and suffix become part of the bound value, not of the SQL text; with a
            // suffix of "%", SAO is bound as SAO%. A number turns into text here.
            if (!bound.ValuePrefix.isEmpty() || !bound.ValueSuffix.isEmpty())
                value = bound.ValuePrefix + value.toString() + bound.ValueSuffix;
            // Numbered by the values bound so far, not by line: if the second of three lines is
            // skipped, the other two use P1 and P2.
            const QString name = QStringLiteral("P%1").arg(out.Params.size() + 1);
            out.Params.append(TSearchSqlParam{name, value});
            condition = column + QLatin1Char(' ') + bound.SqlOperator + QStringLiteral(" :") + name;
        }

        // Counts conditions written, not lines, so the first one gets no operator even when
        // earlier lines were skipped.
        if (added == 0) {
            out.Sql += QLatin1Char('(') + condition + QStringLiteral(") ") + kCrLf;
        } else {
            // Joined by the operator of the line just before this one.
            const TSearchOperator op = lines_[i - 1].op().value_or(TSearchOperator::soAnd);
            // An enclosing operator opens a parenthesis that stays open to the end of the
            // criteria. A, enclosing AND, B, plain OR, C gives (A) AND ((B) OR (C)); with a plain
            // AND it would be (A) AND (B) OR (C), which SQL groups differently.
            if (OperatorEnclosesRest(op)) {
                out.Sql += OperatorSqlKeyword(op) + QStringLiteral(" (") + kCrLf + QLatin1Char('(') + condition
                    + QStringLiteral(") ") + kCrLf;
                ++closing;
            } else {
                out.Sql += OperatorSqlKeyword(op) + QStringLiteral(" (") + condition + QStringLiteral(") ") + kCrLf;
            }
        }
        ++added;
    }
    // Closes what the enclosing operators opened, before the additional condition is joined, so
    // that the latter stays outside them.
    out.Sql += QString(closing, QLatin1Char(')'));

    const QString& additional = settings_.AdditionalWhere;
    // AND binds tighter than OR, so without the parentheses an OR among the criteria would let
    // rows through that fail the additional condition.
    if (!additional.isEmpty())
        out.Sql = out.Sql.isEmpty() ? additional : QStringLiteral("(%1) AND (%2)").arg(out.Sql, additional);
    return out;
}

TSearchSql SearchCriteriaModel::PrepareQuery(const QString& statement, bool additionalWhereOnly) const
{
    TSearchSql where;
    if (additionalWhereOnly)
        where.Sql = settings_.AdditionalWhere;
    else
        where = GetWhereClause();
    // Something must stand after WHERE, so with no condition at all the true expression ("1=1" by
    // default in the edit) keeps the statement valid.
    if (where.Sql.isEmpty())
        where.Sql = settings_.TrueExpression;

    TSearchSql out;
    out.Sql = statement;
    out.Params = where.Params;
    const QString marker = QStringLiteral("%WHERE%");
    // The marker is found in either letter case, and its first occurrence is replaced; a statement
    // without it keeps its text.
    const qsizetype at = statement.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at >= 0)
        out.Sql.replace(at, marker.size(), where.Sql);
    return out;
}

} // namespace tolv::masterdata
