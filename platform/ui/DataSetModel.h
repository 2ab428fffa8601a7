#pragma once
// A DataSet as a Qt table model, for grids: one row per row of the data set, one column per field
// shown (the labels head the columns), the fields' display formats, numbers right-aligned.
// Read-only unless columns are made editable: an edit then puts the data set's row into edit mode
// and sets the field (the screen posts it); otherwise edits go through the data set. The model lists the
// rows the data set has read; a view scrolled to the end asks for more (canFetchMore / fetchMore).
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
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
    // The fields the grid may edit; none by default.
    void setEditableColumns(const QStringList& fieldNames) { editable_ = fieldNames; }
    // The data set's field index of a column; -1 when out of range.
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    // Reads the data set's next block; a failure to read is shown and ends the reading.
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    void mapColumns();

    QPointer<DataSet> dataSet_;
    QStringList names_;
    QStringList editable_;
    std::vector<int> columns_; // data set field index of each model column
};

} // namespace tolv::ui
