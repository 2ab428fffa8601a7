#pragma once
// The collections that configure a criteria search: the searchable fields, the criteria of a
// preset, the presets; the chosen row's record; the exception of the search components.
#include "masterdata/pesquisa/EstSearchDialogConst.h"
#include "platform/core/Errors.h"

#include <QList>
#include <QString>

class QAction;
class QObject;

namespace tolv::masterdata {

// The error of the search components. `line` is the criteria line (from 0) whose value caused it,
// or -1 when the error belongs to no line.
class EEstSearchDialogException : public core::Error
{
public:
    explicit EEstSearchDialogException(const QString& message, int line = -1)
        : core::Error(message), line_(line) {}
    int line() const noexcept { return line_; }

private:
    int line_;
};

// One field of a search.
struct TEstSearchDialogField
{
    QString FieldName;   // column name in the result; the field's key (letter case ignored)
    QString WhereSyntax; // column expression written into the condition; empty: no condition
    QString DisplayLabel;
    QString DisplayFormat;
    int DisplayWidth = 0;       // characters (0: unchanged)
    int DisplayColumnWidth = 0; // pixels (0 or less: from DisplayWidth)
    TFieldType FieldType = TFieldType::ftUnknown;
    bool Search = true;         // offered in the field box
    TSearchEmptyOperation EmptyOperation = TSearchEmptyOperation::eoNull;
    TSearchComparison DefaultComparison = TSearchComparison::scEqual;
    TSearchCase SearchCase = TSearchCase::scUpper;
};

// The fields of a search. References returned by Add or indexing stay valid until the list changes.
class TEstSearchDialogFieldList
{
public:
    // Raises "Duplicate searchdialog field" when the name is already in the list.
    TEstSearchDialogField& Add(const QString& FieldName, const QString& WhereSyntax, const QString& DisplayLabel,
                               int DisplayWidth = 0, const QString& DisplayFormat = QString(),
                               int DisplayColumnWidth = 0, TFieldType FieldType = TFieldType::ftUnknown,
                               bool Search = true,
                               TSearchComparison DefaultComparison = TSearchComparison::scEqual,
                               TSearchCase SearchCase = TSearchCase::scUpper);
    // Raises "Item with fieldname %s not found".
    void Delete(const QString& FieldName);
    int IndexOf(const QString& FieldName) const; // -1 when absent
    const TEstSearchDialogField* ItemByFieldName(const QString& FieldName) const;
    TEstSearchDialogField* ItemByFieldName(const QString& FieldName);

    int Count() const { return int(items_.size()); }
    // Out of range raises ArgumentError.
    const TEstSearchDialogField& operator[](int index) const;
    TEstSearchDialogField& operator[](int index);
    void Clear() { items_.clear(); }

private:
    QList<TEstSearchDialogField> items_;
};

// One criterion of a preset.
struct TEstSearchDialogCriterium
{
    QString FieldName;
    TSearchComparison Comparison = TSearchComparison::scLess;
    QString Value;
    TSearchOperator Operator = TSearchOperator::soAnd;
};

class TEstSearchPresetCriteria
{
public:
    // Which line's value gets the focus when the preset is applied (from 0); -1 or past the last
    // line: line 1.
    int InitialFocusItemIndex = -1;

    TEstSearchDialogCriterium& Add(const QString& FieldName, TSearchComparison Comparison, const QString& Value,
                                   TSearchOperator Operator = TSearchOperator::soAnd);
    void Delete(const QString& FieldName); // raises "Item with fieldname %s not found"
    int IndexOf(const QString& FieldName) const;
    const TEstSearchDialogCriterium* ItemByFieldName(const QString& FieldName) const;

    int Count() const { return int(items_.size()); }
    const TEstSearchDialogCriterium& operator[](int index) const;
    TEstSearchDialogCriterium& operator[](int index);
    void Clear() { items_.clear(); }

private:
    QList<TEstSearchDialogCriterium> items_;
};

// One preset search.
struct TEstSearchPresetItem
{
    QString Name;
    int ShortCut = 0; // key combination (QKeyCombination::toCombined()); 0 = none
    TEstSearchPresetCriteria Criteria;
    QAction* Action = nullptr; // the shortcut's action in the dialog; not owned
    bool Custom = false;       // created by the user and kept in the settings

    // Copies name, shortcut and criteria (with InitialFocusItemIndex); Action and Custom stay.
    void Assign(const TEstSearchPresetItem& source);
};

class TEstSearchPresetList
{
public:
    // A new item with a copy of the criteria.
    TEstSearchPresetItem& Add(const QString& Name, int ShortCut, const TEstSearchPresetCriteria& Criteria);
    // Replaces the list by copies of the source's items (Assign: no action, not custom).
    void Assign(const TEstSearchPresetList& source);
    void Delete(int index); // out of range raises ArgumentError

    int Count() const { return int(items_.size()); }
    const TEstSearchPresetItem& operator[](int index) const;
    TEstSearchPresetItem& operator[](int index);
    void Clear() { items_.clear(); }

private:
    QList<TEstSearchPresetItem> items_;
};

// A column of the chosen row.
struct TEstSearchDialogResultField
{
    QString FieldName;
    QString FieldValue; // the value as displayed text
    bool IsNull = false;
};
using TEstSearchDialogResultRecord = QList<TEstSearchDialogResultField>;

// Sets a declared text property of the object by name; does nothing when it has none.
void SetStrPropIfExists(QObject* object, const QString& propertyName, const QString& value);

} // namespace tolv::masterdata
