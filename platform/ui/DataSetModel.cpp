/*
 * Presents the rows and fields of a data set to Qt's item views without keeping a copy of the
 * values: each request is answered from the data set at that moment. The data set's paired signals
 * become the model's begin and end calls, so the views follow resets, inserts, fetches and
 * removals. columns_ translates a model column into a field index and is rebuilt when the data set
 * resets or the column list changes. Edits go the other way: setData() moves the data set to the
 * row, puts it in edit and sets the field, but does not post.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/ui/DataSet.h"
#include "platform/ui/Presenter.h"

#include <utility>

namespace tolv::ui {

// Qt needs each begin call closed by its matching end call before the next structural change, so
// the data set must emit these signals strictly in pairs.
DataSetModel::DataSetModel(DataSet& dataSet, QObject* parent) : QAbstractTableModel(parent), dataSet_(&dataSet)
{
    connect(&dataSet, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(&dataSet, &DataSet::reset, this, [this] {
        // The mapping is rebuilt between begin and end, since a reset may bring other fields and
        // the views ask for the new column count once endResetModel() runs.
        mapColumns();
        endResetModel();
    });
    connect(&dataSet, &DataSet::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&dataSet, &DataSet::rowInserted, this, [this] { endInsertRows(); });
    connect(&dataSet, &DataSet::aboutToFetchRows, this, [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&dataSet, &DataSet::rowsFetched, this, [this] { endInsertRows(); });
    connect(&dataSet, &DataSet::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&dataSet, &DataSet::rowRemoved, this, [this] { endRemoveRows(); });
    connect(&dataSet, &DataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && !columns_.empty())
            emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
    // A data set destroyed before its grid (a screen's member data set) leaves an empty model.
    connect(&dataSet, &QObject::destroyed, this, [this] {
        // QObject emits destroyed after clearing the QPointers to it, so dataSet_ is already null
        // here and rowCount() gives 0.
        beginResetModel();
        columns_.clear();
        endResetModel();
    });
    mapColumns();
}

void DataSetModel::setColumns(const QStringList& fieldNames)
{
    beginResetModel();
    names_ = fieldNames;
    mapColumns();
    endResetModel();
}

void DataSetModel::mapColumns()
{
    columns_.clear();
    if (!dataSet_)
        return;
    if (names_.isEmpty()) {
        for (int i = 0; i < dataSet_->fieldCount(); ++i)
            if (dataSet_->fieldAt(i).isVisible())
                columns_.push_back(i);
        return;
    }
    for (const QString& name : names_) {
        const int index = dataSet_->fieldIndex(name);
        if (index >= 0)
            columns_.push_back(index);
    }
}

int DataSetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)] : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // Counts only the rows already read; asking DataSet::rowCount() instead would read the whole
    // query.
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->fetchedRowCount();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataSet_ && dataSet_->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !dataSet_)
        return;
    try {
        // The rows are announced through aboutToFetchRows and rowsFetched, so no begin or end call
        // belongs here. The exception is stopped because views call this from Qt's event handling,
        // which exceptions must not cross.
        dataSet_->fetchMore();
    } catch (const std::exception& error) {
        presenter().message(MessageIcon::Error, QString(),
                            QStringLiteral("Erro ao ler as linhas: ") + QString::fromUtf8(error.what()));
    }
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const int field = fieldOfColumn(index.column());
    if (!dataSet_ || field < 0 || index.row() >= dataSet_->fetchedRowCount())
        return {};
    const DataField& info = dataSet_->fieldAt(field);
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = dataSet_->value(index.row(), field);
        if (!info.decimalsField().isEmpty()) {
            // The number of decimals comes from another field of the same row; when that field is
            // absent or null, the field's own display format applies.
            const int casas = dataSet_->fieldIndex(info.decimalsField());
            const QVariant decimals = casas >= 0 ? dataSet_->value(index.row(), casas) : QVariant();
            if (!decimals.isNull())
                return info.rowText(value, decimals.toInt());
        }
        return info.displayText(value);
    }
    case Qt::EditRole:
        // An editable cell offers the text form the user types, while any other cell gives the raw
        // value.
        return isEditable(index) ? QVariant(info.editText(dataSet_->value(index.row(), field)))
                                 : dataSet_->value(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (info.isNumeric() ? Qt::AlignRight : Qt::AlignLeft));
    default: return {};
    }
}

void DataSetModel::setEditableFields(const QStringList& fieldNames, std::function<bool(int row)> rowEditable)
{
    editable_.clear();
    for (const QString& name : fieldNames)
        editable_ << name.toUpper();
    rowEditable_ = std::move(rowEditable);
}

bool DataSetModel::isEditable(const QModelIndex& index) const
{
    const int field = fieldOfColumn(index.column());
    if (!dataSet_ || field < 0 || index.row() < 0 || index.row() >= dataSet_->fetchedRowCount())
        return false;
    const DataField& info = dataSet_->fieldAt(field);
    return editable_.contains(info.name().toUpper()) && !info.isReadOnly() && (!rowEditable_ || rowEditable_(index.row()));
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (isEditable(index))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isEditable(index))
        return false;
    const QString name = dataSet_->fieldAt(fieldOfColumn(index.column())).name();
    try {
        // setCurrentRow() refuses to move while a record is being edited, so the row is compared
        // first: a second cell of the record in edit is accepted, a cell of another row is
        // refused.
        if (dataSet_->currentRow() != index.row() && !dataSet_->setCurrentRow(index.row()))
            return false;
        dataSet_->edit();
        dataSet_->setValue(name, value);
    } catch (const std::exception& error) {
        presenter().message(MessageIcon::Error, QString(), QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = fieldOfColumn(section);
    return field < 0 || !dataSet_ ? QVariant() : QVariant(dataSet_->fieldAt(field).label());
}

} // namespace tolv::ui
