#pragma once
// The grid of a list screen over a DataSet: whole-row selection, alternate row colours, no editing
// in the grid unless columns are made editable, columns sized to their contents. The grid's current
// row and the data set's move together. Enter or a double-click on a row emits rowActivated.
//
// An editable grid (setEditableColumns) opens a cell's editor on a typed key, F2 or a double-click
// on an editable cell; Enter ends the typing and emits rowActivated; leaving a column emits
// columnExited; moving to another row posts the record being edited first (a refused post is
// shown and the grid stays on the row).
//
// The program's shared cell painter plugs in as the grid's item delegate:
//   grade->setItemDelegate(new ui::DesenharCelulaGrid(grade));   // DesenharCelulaGrid.h
// or a list screen sets its grid up in one call, headings and painter included:
//   grdItens->setColumns(QryItens, {{"ID_PRODUTO", "Código"}, {"DESCRICAO", "Produto"}});
#include <QStringList>
#include <QTableView>

#include <functional>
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

    // Lets these fields be typed in the grid, on the rows rowEditable accepts (every row when it
    // is not given); kept when the data set changes. Empty: the grid is read-only again.
    void setEditableColumns(const QStringList& fields, std::function<bool(int row)> rowEditable = {});
    // Writes what an open cell editor holds into the data set and closes the editor.
    void commitOpenEditor();
    // True while a cell's editor is open.
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }
    using QTableView::edit;

signals:
    void rowActivated(int row);
    void columnExited(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void showCurrentRow();
    void applyEditable();

    DataSet* dataSet_ = nullptr;
    DataSetModel* model_ = nullptr;
    bool syncing_ = false;
    QStringList editableFields_;
    std::function<bool(int row)> rowEditable_;
    QPersistentModelIndex editing_; // the cell whose editor is open
};

} // namespace tolv::ui
