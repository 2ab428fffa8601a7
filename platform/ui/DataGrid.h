#pragma once
// The grid of a list screen over a DataSet: whole-row selection, alternate row colours, no editing
// in the grid, columns sized to their contents. The grid's current row and the data set's move
// together. Enter or a double-click on a row emits rowActivated.
//
// The program's shared cell painter plugs in as the grid's item delegate:
//   grade->setItemDelegate(new ui::DesenharCelulaGrid(grade));   // DesenharCelulaGrid.h
// or a list screen sets its grid up in one call, headings and painter included:
//   grdItens->setColumns(QryItens, {{"ID_PRODUTO", "Código"}, {"DESCRICAO", "Produto"}});
#include <QStringList>
#include <QTableView>

#include <initializer_list>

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

    // One column of a list screen: the field and its heading (UTF-8).
    struct Column
    {
        const char* field;
        const char* caption;
    };
    // Shows these fields of the data set in this order, each headed by its caption (the field's
    // label), drawn by the shared cell painter.
    void setColumns(DataSet& dataSet, std::initializer_list<Column> columns);
    DataSetModel* dataModel() const { return model_; }
    // Lets the grid edit these fields of the shown data set (typing or F2 starts an edit); Up and
    // Down then post the row being edited before moving. Call after setting the columns.
    void setEditableColumns(const QStringList& fields);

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
    bool editable_ = false;
};

} // namespace tolv::ui
