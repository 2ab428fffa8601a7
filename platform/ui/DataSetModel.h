#pragma once
// A DataSet as a Qt table model, for grids: one row per row of the data set, one column per field
// shown (the labels head the columns), the fields' display formats, numbers right-aligned.
// Read-only unless fields are made editable: such a cell shows its value as the edit controls do
// and writes what is typed into the data set's record, which it puts in edit (the data set posts
// it). The model lists the rows the data set has read; a view scrolled to the end asks for more
// (canFetchMore / fetchMore).
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

namespace tolv::ui {

class DataSet;

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSetModel(DataSet& dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return dataSet_; }
    // The fields shown, in order; empty (the default): every visible field of the query. Names the
    // query lacks are left out.
    void setColumns(const QStringList& fieldNames);
    // The data set's field index of a column; -1 when out of range.
    int fieldOfColumn(int column) const;
    // The fields whose cells may be typed in, on the rows rowEditable accepts (every row when it is
    // not given); a read-only field never is. Empty: nothing is editable.
    void setEditableFields(const QStringList& fieldNames, std::function<bool(int row)> rowEditable = {});
    bool isEditable(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An editable cell: moves the data set to the row, puts it in edit and sets the field (a text
    // is read as the user types it). A value that does not convert is shown and refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    // Reads the data set's next block; a failure to read is shown and ends the reading.
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    void mapColumns();

    QPointer<DataSet> dataSet_;
    QStringList names_;
    std::vector<int> columns_; // data set field index of each model column
    QStringList editable_;     // upper-cased names of the editable fields
    std::function<bool(int row)> rowEditable_;
};

} // namespace tolv::ui
