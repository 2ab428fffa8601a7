#pragma once
// The grid of a list screen over a DataSet: whole-row selection, alternate row colours, no editing
// in the grid, columns sized to their contents. The grid's current row and the data set's move
// together. Enter or a double-click on a row emits rowActivated.
//
// The program's shared cell painter plugs in as the grid's item delegate:
//   grade->setItemDelegate(new ui::DesenharCelulaGrid(grade));   // DesenharCelulaGrid.h
#include <QStringList>
#include <QTableView>

namespace tolv::ui {

class DataSet;
class DataSetModel;

class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Shows the data set: the given fields in that order, else every visible field.
    void setDataSet(DataSet& dataSet, const QStringList& columns = {});
    DataSetModel* dataModel() const { return model_; }

signals:
    void rowActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showCurrentRow();

    DataSet* dataSet_ = nullptr;
    DataSetModel* model_ = nullptr;
    bool syncing_ = false;
};

} // namespace tolv::ui
