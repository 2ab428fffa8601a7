/*
 * Implements the lists that describe a search: its fields, the criteria of a preset and the
 * presets themselves. Fields and criteria are found by field name without regard to letter case,
 * through one shared linear search, while access by position is checked and raises an error
 * outside the list. The lists hold their items by value, so copying a list or a preset gives
 * independent data. A reference or pointer handed out refers into the list and must not be kept
 * across a change to it.
 */
#include "masterdata/pesquisa/EstSearchDialogTypes.h"

#include <QMetaProperty>
#include <QObject>

namespace tolv::masterdata {

namespace {

// A template because fields and criteria are different types that share only the FieldName member.
// With duplicates the first match wins; an empty list gives -1.
template <typename List>
int indexOfName(const List& items, const QString& name)
{
    for (int i = 0; i < int(items.size()); ++i)
        if (items[i].FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Marked noreturn because the callers go on to use the index after the check.
[[noreturn]] void notFound(const QString& name)
{
    throw EEstSearchDialogException(QStringLiteral("Item with fieldname %1 not found").arg(name));
}

// Valid indexes run from 0 to count - 1, so an empty list refuses them all. Index 3 in a list of 3
// raises "Índice 3 fora da lista (3 itens)".
void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw core::ArgumentError(QStringLiteral("Índice %1 fora da lista (%2 itens)").arg(index).arg(count));
}

} // namespace

// ---- TEstSearchDialogFieldList ----

TEstSearchDialogField& TEstSearchDialogFieldList::Add(const QString& FieldName, const QString& WhereSyntax,
                                                      const QString& DisplayLabel, int DisplayWidth,
                                                      const QString& DisplayFormat, int DisplayColumnWidth,
                                                      TFieldType FieldType, bool Search,
                                                      TSearchComparison DefaultComparison, TSearchCase SearchCase)
{
    // Field names are keys without letter case: "Nome" is refused once "NOME" is in the list. The
    // check comes first, so a refused call leaves the list unchanged.
    if (IndexOf(FieldName) >= 0)
        throw EEstSearchDialogException(QStringLiteral("Duplicate searchdialog field"));
    TEstSearchDialogField f;
    f.FieldName = FieldName;
    f.WhereSyntax = WhereSyntax;
    f.DisplayLabel = DisplayLabel;
    f.DisplayWidth = DisplayWidth;
    f.DisplayFormat = DisplayFormat;
    f.DisplayColumnWidth = DisplayColumnWidth;
    f.FieldType = FieldType;
    f.Search = Search;
    f.DefaultComparison = DefaultComparison;
    f.SearchCase = SearchCase;
    items_.append(f);
    // The emptiness rule is no parameter and starts as eoNull; the caller sets another one through
    // this reference.
    return items_.last();
}

void TEstSearchDialogFieldList::Delete(const QString& FieldName)
{
    const int i = IndexOf(FieldName);
    if (i < 0)
        notFound(FieldName);
    items_.removeAt(i);
}

int TEstSearchDialogFieldList::IndexOf(const QString& FieldName) const { return indexOfName(items_, FieldName); }

const TEstSearchDialogField* TEstSearchDialogFieldList::ItemByFieldName(const QString& FieldName) const
{
    const int i = IndexOf(FieldName);
    return i < 0 ? nullptr : &items_[i];
}

TEstSearchDialogField* TEstSearchDialogFieldList::ItemByFieldName(const QString& FieldName)
{
    const int i = IndexOf(FieldName);
    // The non-const access first detaches a QList that shares its data with a copy, so writing
    // through the pointer changes this list alone.
    return i < 0 ? nullptr : &items_[i];
}

const TEstSearchDialogField& TEstSearchDialogFieldList::operator[](int index) const
{
    checkIndex(index, Count());
    return items_[index];
}

TEstSearchDialogField& TEstSearchDialogFieldList::operator[](int index)
{
    checkIndex(index, Count());
    return items_[index];
}

// ---- TEstSearchPresetCriteria ----

TEstSearchDialogCriterium& TEstSearchPresetCriteria::Add(const QString& FieldName, TSearchComparison Comparison,
                                                         const QString& Value, TSearchOperator Operator)
{
    // Duplicates are accepted here, unlike in the field list: a range needs two criteria on one
    // field.
    items_.append(TEstSearchDialogCriterium{FieldName, Comparison, Value, Operator});
    return items_.last();
}

// Removes the first criterion on the field; further ones on the same field stay.
void TEstSearchPresetCriteria::Delete(const QString& FieldName)
{
    const int i = IndexOf(FieldName);
    if (i < 0)
        notFound(FieldName);
    items_.removeAt(i);
}

int TEstSearchPresetCriteria::IndexOf(const QString& FieldName) const { return indexOfName(items_, FieldName); }

const TEstSearchDialogCriterium* TEstSearchPresetCriteria::ItemByFieldName(const QString& FieldName) const
{
    const int i = IndexOf(FieldName);
    return i < 0 ? nullptr : &items_[i];
}

const TEstSearchDialogCriterium& TEstSearchPresetCriteria::operator[](int index) const
{
    checkIndex(index, Count());
    return items_[index];
}

TEstSearchDialogCriterium& TEstSearchPresetCriteria::operator[](int index)
{
    checkIndex(index, Count());
    return items_[index];
}

// ---- presets ----

void TEstSearchPresetItem::Assign(const TEstSearchPresetItem& source)
{
    if (&source == this)
        return;
    Name = source.Name;
    ShortCut = source.ShortCut;
    Criteria = source.Criteria;
}

TEstSearchPresetItem& TEstSearchPresetList::Add(const QString& Name, int ShortCut,
                                                const TEstSearchPresetCriteria& Criteria)
{
    TEstSearchPresetItem item;
    item.Name = Name;
    item.ShortCut = ShortCut;
    item.Criteria = Criteria;
    // Action and Custom keep their defaults, so a caller storing a user's preset must mark the
    // returned item itself.
    items_.append(item);
    return items_.last();
}

void TEstSearchPresetList::Assign(const TEstSearchPresetList& source)
{
    if (&source == this)
        return;
    // The copies are made item by item because copying the list whole would also carry over Action
    // pointers, which belong to the dialog that registered them.
    QList<TEstSearchPresetItem> copy;
    copy.reserve(source.items_.size());
    for (const TEstSearchPresetItem& from : source.items_) {
        TEstSearchPresetItem item;
        item.Assign(from);
        copy.append(item);
    }
    items_ = copy;
}

void TEstSearchPresetList::Delete(int index)
{
    checkIndex(index, Count());
    items_.removeAt(index);
}

const TEstSearchPresetItem& TEstSearchPresetList::operator[](int index) const
{
    checkIndex(index, Count());
    return items_[index];
}

TEstSearchPresetItem& TEstSearchPresetList::operator[](int index)
{
    checkIndex(index, Count());
    return items_[index];
}

// ---- properties ----

void SetStrPropIfExists(QObject* object, const QString& propertyName, const QString& value)
{
    if (!object)
        return;
    const QMetaObject* meta = object->metaObject();
    // Finds properties declared with Q_PROPERTY, inherited ones included; a dynamic property set
    // at run time is not among them.
    const int index = meta->indexOfProperty(propertyName.toUtf8().constData());
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    // A property of another type is left alone, so no text is converted to a number or a colour by
    // accident.
    if (property.isWritable() && property.metaType().id() == QMetaType::QString)
        property.write(object, value);
}

} // namespace tolv::masterdata
