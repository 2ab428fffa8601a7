#pragma once
// The screens' data set: the rows of a query held in memory, one current row, and the browse /
// insert / edit states of a record being typed, written back to one table by its key.
//
//   ui::DataSet grupos;
//   grupos.setTransaction(dmConexao().FDTransacao());
//   grupos.setSql("SELECT * FROM CAD_GRUPO WHERE UPPER(DESCRICAO) LIKE UPPER(:PROCURAR)");
//   grupos.setUpdateTable("CAD_GRUPO", "CODIGO");
//   grupos.field("DESCRICAO").setLabel("Descrição").setRequired();
//   grupos.setParam("PROCURAR", "%");
//   grupos.open();
//   grupos.append();
//   grupos.setValue("DESCRICAO", "Ferragens");
//   const QVariant codigo = grupos.post(); // the key the database generated
//
// Writing: an insert names only the columns that hold a value (the others take the table's
// defaults), an update only the columns that changed, and both find the row by the key's value
// read from the database; every value is a bound parameter. The columns written are those of the
// update table (checked against the database's own catalogue), so joined or computed columns of
// the query are never written. After a write the row holds what the database stored (generated
// key, defaults, trigger changes; blobs keep the value written).
//
// Statements run in the data set's transaction: with auto-commit each write commits on its own,
// otherwise they join the caller's open transaction and the caller commits.
//
// Errors raise: DatabaseError from the server, ArgumentError for a required field left empty
// (the text names the field's label), ConversionError for a value that does not fit its field,
// InvalidOperation for a call the state does not allow.
#include "platform/ui/DataField.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tolv::db {
class Query;
class Transaction;
} // namespace tolv::db

namespace tolv::ui {

enum class DataSetState { Inactive, Browse, Insert, Edit };

// A control holding typed input not yet written to its field. The data set asks every registered
// one to write it before a post (updateRecord); a value that does not convert raises there.
class PendingEdit
{
public:
    virtual void writePending() = 0;

protected:
    ~PendingEdit() = default;
};

class DataSet : public QObject
{
    Q_OBJECT

public:
    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // The transaction the statements run in (its database is the connection).
    void setTransaction(db::Transaction& transaction);
    db::Transaction* transaction() const { return transaction_; }

    // The query; ":NAME" parameters. Closes the data set and clears the parameter values.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Parameter values for the next open (names case-insensitive; a name the SQL lacks raises
    // ArgumentError on open). Parameters not given are NULL.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // The table written by post and deleteRecord, and its key column. Without one the data set
    // is read-only.
    void setUpdateTable(const QString& table, const QString& keyField);
    const QString& updateTable() const { return table_; }
    const QString& keyField() const { return keyField_; }

    // Runs the query and reads every row; stands on the first one.
    void open();
    // Drops the rows (a pending insert or edit is discarded).
    void close();
    // Runs the query again and stands on the row with the same key (else the same position).
    void refresh();
    bool isOpen() const { return state_ != DataSetState::Inactive; }

    // A field by name (case-insensitive). While closed it is created for set-up, and must then be
    // a column of the query at the next open (ArgumentError otherwise); while open an unknown
    // name raises ArgumentError.
    DataField& field(const QString& name);
    const DataField& field(const QString& name) const;
    int fieldIndex(const QString& name) const; // position in the open query; -1 when not there
    int fieldCount() const { return int(columns_.size()); }
    DataField& fieldAt(int column) const { return *columns_.at(size_t(column)); }

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; } // -1 when there is no row
    // Moves to a row; false (and no move) while inserting or editing or for a row out of range.
    bool setCurrentRow(int row);
    // Moves to the first row whose field holds the value; false when there is none.
    bool locate(const QString& fieldName, const QVariant& value);

    // Values of the current row (NULL when there is none).
    QVariant value(const QString& fieldName) const;
    QVariant value(int row, int column) const;
    bool isNull(const QString& fieldName) const { return value(fieldName).isNull(); }
    QString displayText(const QString& fieldName) const;
    QVariant keyValue() const { return keyField_.isEmpty() ? QVariant() : value(keyField_); }
    // Sets a value of the record being inserted or edited, converted to the field's type.
    void setValue(const QString& fieldName, const QVariant& value);

    DataSetState state() const { return state_; }
    bool isEditing() const { return state_ == DataSetState::Insert || state_ == DataSetState::Edit; }

    // A new record at the end, holding the fields' defaults; then newRecord() is emitted.
    void append();
    void edit();
    // Writes the record and returns its key. A failure leaves the record being edited.
    QVariant post();
    // Drops the new record or restores the edited one.
    void cancel();
    // Deletes the current row from the table (a new record is only dropped).
    void deleteRecord();
    // Keeps only the rows for which `keep` is true (a search narrowed on the client).
    void keepRows(const std::function<bool(int row)>& keep);

    // Has the bound controls write what the user typed (post does it first).
    void updateRecord();
    // Name of the first required field of the current row without a value; empty when none.
    QString missingRequiredField() const;

    void addPendingEdit(PendingEdit* edit);
    void removePendingEdit(PendingEdit* edit);

signals:
    void aboutToReset();
    void reset(); // opened, closed or refreshed: every row and field may have changed
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(tolv::ui::DataSetState state);
    void newRecord(); // after append: set the defaults that need code here

private:
    int requireField(const QString& name) const;
    void requireEditing() const;
    void setState(DataSetState state);
    db::Query& query();
    void buildColumns();
    void loadTableColumns();
    bool writable(int column) const;
    void insertRow();
    void updateRow();
    void removeCurrentRow();

    db::Transaction* transaction_ = nullptr;
    std::unique_ptr<db::Query> query_;
    QString sql_;
    QHash<QString, QVariant> params_; // by upper-cased name
    QString table_;
    QString keyField_;
    QHash<QString, QString> tableColumns_; // upper-cased name -> name in the catalogue

    std::map<QString, std::unique_ptr<DataField>> fields_; // by upper-cased name
    std::vector<DataField*> columns_;                      // the open query's columns, in order
    QList<QVariantList> rows_;
    int current_ = -1;
    int currentBeforeInsert_ = -1;
    QVariantList saved_; // the edited row as it was
    DataSetState state_ = DataSetState::Inactive;
    QList<PendingEdit*> pendingEdits_;
};

} // namespace tolv::ui
