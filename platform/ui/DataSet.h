#pragma once
// The screens' data set: the rows of a query held in memory, one current row, and the browse /
// insert / edit states of a record being typed, written back to one table by its key.
//
// Reading on demand: open() runs the query and reads a first block of rows (fetchBlock()); a grid
// asks for more as the user scrolls (canFetchMore / fetchMore), and whatever needs every row reads
// the rest first: rowCount(), locate() past the rows read, keepRows(), setCurrentRow() past them,
// fetchAll(). fetchedRowCount() is what is in memory now. A SELECT opened while the data set's
// transaction is an idle auto-commit one keeps its cursor in a read-only read-committed
// transaction of the data set's own, so the screens' writes still commit at once; a query opened in
// a running transaction (the caller's work, which it must see) is read whole at open, as is any
// statement other than a plain SELECT. A row this data set inserted while rows were still unread is
// not listed twice when the cursor reaches it.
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
#include <QSet>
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

    // Runs the query and reads its first block of rows (see above); stands on the first row.
    void open();
    // Rows read per block (at least 1; 200 by default).
    void setFetchBlock(int rows) { fetchBlock_ = qMax(1, rows); }
    int fetchBlock() const { return fetchBlock_; }
    // True while the query has rows not read yet.
    bool canFetchMore() const { return cursor_ != nullptr; }
    // Reads the next block (or `rows` rows); returns how many were added.
    int fetchMore(int rows = -1);
    // Reads every row not read yet.
    void fetchAll();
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

    // Every row of the query (the rows not read yet are read first).
    int rowCount() const;
    // The rows read so far.
    int fetchedRowCount() const { return int(rows_.size()); }
    bool isEmpty() const;
    int currentRow() const { return current_; } // -1 when there is no row
    // Moves to a row (reading up to it); false (and no move) while inserting or editing or for a
    // row out of range.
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
    // Keeps only the rows for which `keep` is true (a search narrowed on the client; every row is
    // read first).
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
    void aboutToFetchRows(int first, int last); // rows read on demand are added at the end
    void rowsFetched();
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(tolv::ui::DataSetState state);
    void newRecord(); // after append: set the defaults that need code here
    // In post, after the bound controls wrote what was typed and before the checks and the write:
    // the values that follow from others are set here (the record is still being edited).
    void beforePost();

private:
    int requireField(const QString& name) const;
    void requireEditing() const;
    void setState(DataSetState state);
    db::Query& query();
    void buildColumns(db::Query& q);
    void loadTableColumns();
    bool writable(int column) const;
    void insertRow();
    void updateRow();
    void removeCurrentRow();
    bool readsOnDemand() const;
    db::Query& readQuery();
    // Reads up to `rows` rows from the open cursor (all when < 0); the cursor and its transaction
    // end with the last row.
    int fetchRows(int rows, bool notify) const;
    void fetchUpTo(int row) const;
    void endCursor() const;

    db::Transaction* transaction_ = nullptr;
    std::unique_ptr<db::Query> query_;
    std::unique_ptr<db::Transaction> readTransaction_; // the cursor's own, for reading on demand
    std::unique_ptr<db::Query> readQuery_;              // on readTransaction_ (destroyed first)
    mutable db::Query* cursor_ = nullptr;               // the query with rows not read yet
    mutable QSet<QString> insertedKeys_;                // rows posted here while rows were unread
    int fetchBlock_ = 200;
    QString sql_;
    QHash<QString, QVariant> params_; // by upper-cased name
    QString table_;
    QString keyField_;
    QHash<QString, QString> tableColumns_; // upper-cased name -> name in the catalogue

    std::map<QString, std::unique_ptr<DataField>> fields_; // by upper-cased name
    std::vector<DataField*> columns_;                      // the open query's columns, in order
    QHash<QString, int> columnIndex_;                      // upper-cased name -> its place in columns_
    mutable QList<QVariantList> rows_;
    int current_ = -1;
    int currentBeforeInsert_ = -1;
    QVariantList saved_; // the edited row as it was
    DataSetState state_ = DataSetState::Inactive;
    QList<PendingEdit*> pendingEdits_;
};

} // namespace tolv::ui
