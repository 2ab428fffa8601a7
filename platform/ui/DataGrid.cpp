#include "platform/ui/DataGrid.h"

#include "platform/ui/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tolv::ui {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setResizeContentsPrecision(200); // sizes columns from the first rows only
}

void DataGrid::setDataSet(DataSet& dataSet, const QStringList& columns)
{
    if (model_)
        model_->deleteLater();
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = &dataSet;
    model_ = new DataSetModel(dataSet, this);
    model_->setColumns(columns);
    setModel(model_);

    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        resizeColumnsToContents();
        showCurrentRow();
    });
    connect(&dataSet, &DataSet::currentChanged, this, [this] { showCurrentRow(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (syncing_ || !dataSet_ || !current.isValid())
            return;
        if (!dataSet_->setCurrentRow(current.row()))
            showCurrentRow(); // the data set cannot move now (a record is being edited)
    });
    resizeColumnsToContents();
    showCurrentRow();
}

void DataGrid::setColumns(DataSet& dataSet, std::initializer_list<Column> columns)
{
    QStringList fields;
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        dataSet.field(field).setLabel(QString::fromUtf8(c.caption));
        fields << field;
    }
    setDataSet(dataSet, fields);
    if (!qobject_cast<DesenharCelulaGrid*>(itemDelegate()))
        setItemDelegate(new DesenharCelulaGrid(this));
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
        const QModelIndex target = model_->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    syncing_ = false;
}

void DataGrid::setEditableColumns(const QStringList& fields)
{
    editable_ = !fields.isEmpty();
    if (model_)
        model_->setEditableColumns(fields);
    setEditTriggers(editable_ ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(editable_ ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if (editable_ && dataSet_ && dataSet_->isEditing() &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        try {
            dataSet_->post();
        } catch (const std::exception& error) {
            presenter().message(MessageIcon::Error, QString(), QString::fromUtf8(error.what()));
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowActivated(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        emit rowActivated(index.row());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace tolv::ui
