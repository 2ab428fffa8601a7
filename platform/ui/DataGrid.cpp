/*
 * Keeps a table view and a data set on the same record, in both directions. A move in the view
 * goes through the currentRowChanged handler, which may post the open record before moving the
 * data set. A move in the data set, or a model reset, comes back through showCurrentRow, which
 * raises syncing_ so that the view's own signals are not taken for user moves. The editable fields
 * live in the grid and are handed to whatever model is current, while editing_ remembers the cell
 * being typed in so that Enter can be told from other ways of closing an editor.
 */
#include "platform/ui/DataGrid.h"

#include "platform/ui/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace tolv::ui {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // Tab moves the focus to the next widget instead of the next cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setResizeContentsPrecision(200); // sizes columns from the first rows only
}

void DataGrid::setDataSet(DataSet& dataSet, const QStringList& columns)
{
    // Deferred deletion lets this run from a signal of the old model without destroying it under
    // its own feet.
    if (model_)
        model_->deleteLater();
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = &dataSet;
    model_ = new DataSetModel(dataSet, this);
    model_->setColumns(columns);
    // setModel gives the view a new selection model, so the connections to selectionModel() below
    // have to come after it.
    setModel(model_);

    // Connected after setModel, so the view has already dropped its old indexes when the current
    // row is set again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        resizeColumnsToContents();
        showCurrentRow();
    });
    connect(&dataSet, &DataSet::currentChanged, this, [this] { showCurrentRow(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (syncing_ || !dataSet_ || !current.isValid())
            return;
        // With row 3 being edited and a click on row 5, row 3 is posted first; the data set is
        // then browsing and setCurrentRow(5) can succeed. In a grid without editable fields
        // nothing is posted and the move is refused.
        if (!editableFields_.isEmpty() && dataSet_->isEditing() && dataSet_->currentRow() != current.row()) {
            try {
                dataSet_->post();
            } catch (const std::exception& error) {
                // The exception has to end here, since Qt does not support exceptions leaving a
                // slot.
                presenter().message(MessageIcon::Error, window()->windowTitle(), QString::fromUtf8(error.what()));
                showCurrentRow();
                return;
            }
        }
        if (!dataSet_->setCurrentRow(current.row()))
            showCurrentRow(); // the data set cannot move now (a record is being edited)
    });
    connect(selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                if (!syncing_ && previous.isValid())
                    emit columnExited(previous.column());
            });
    applyEditable();
    resizeColumnsToContents();
    showCurrentRow();
}

void DataGrid::setColumns(DataSet& dataSet, std::initializer_list<Column> columns)
{
    QStringList fields;
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        // Labels are set before the model is built. On a closed data set field() creates the
        // entry, on an open one an unknown name throws.
        dataSet.field(field).setLabel(QString::fromUtf8(c.caption));
        fields << field;
    }
    setDataSet(dataSet, fields);
    // A view does not own its delegate, hence the grid passed to it; a second call keeps the
    // painter already installed.
    if (!qobject_cast<DesenharCelulaGrid*>(itemDelegate()))
        setItemDelegate(new DesenharCelulaGrid(this));
}

void DataGrid::setEditableColumns(const QStringList& fields, std::function<bool(int row)> rowEditable)
{
    editableFields_ = fields;
    rowEditable_ = std::move(rowEditable);
    applyEditable();
}

void DataGrid::applyEditable()
{
    if (model_)
        model_->setEditableFields(editableFields_, rowEditable_);
    setEditTriggers(editableFields_.isEmpty() ? QAbstractItemView::NoEditTriggers
                                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                    | QAbstractItemView::AnyKeyPressed);
}

void DataGrid::commitOpenEditor()
{
    if (!editing_.isValid())
        return;
    // The base closeEditor is called directly, so a commit from code is not taken for Enter and
    // emits no rowActivated. The override that would clear editing_ is bypassed, so it is cleared
    // below.
    if (QWidget* editor = indexWidget(editing_)) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    editing_ = QPersistentModelIndex();
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    // The base call also returns true when the delegate merely handled the event, so the state
    // tells whether an editor really opened.
    if (opened && state() == QAbstractItemView::EditingState)
        editing_ = index;
    return opened;
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter commits with SubmitModelCache on the cell still current; a move to another row closes
    // the editor the same way but on the cell it left.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache && editing_.isValid()
                       && QModelIndex(editing_) == currentIndex();
    // Reset only after enter has been worked out from it, and before the base call; rowActivated
    // follows last, when the editor is closed.
    editing_ = QPersistentModelIndex();
    QTableView::closeEditor(editor, hint);
    if (enter)
        emit rowActivated(currentIndex().row());
}

void DataGrid::showCurrentRow()
{
    if (!dataSet_ || !model_)
        return;
    syncing_ = true;
    const int row = dataSet_->currentRow();
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        selectionModel()->clear();
    } else if (currentIndex().row() != row || !selectionModel()->isRowSelected(row, {})) {
        // Keeps the user's column; with no current cell the column is -1 and becomes 0.
        const QModelIndex target = model_->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    syncing_ = false;
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // From a cell's editor the key ends the typing: rowActivated follows once it is written.
        if (!isEditingCell())
            emit rowActivated(currentIndex().row());
        // Accepted so that the key does not travel on to a parent dialog and press its default
        // button.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && model_ && model_->isEditable(index)) {
        QTableView::mouseDoubleClickEvent(event); // opens the cell's editor
        return;
    }
    if (index.isValid()) {
        emit rowActivated(index.row());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace tolv::ui
