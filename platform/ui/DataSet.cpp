/*
 * Holds the rows of a query in memory, lets one row at a time be inserted or edited, and writes it
 * back to a single table. A transaction and the SQL must be set before open, and the update table
 * before post or deleteRecord. open either reads everything in the caller's transaction or keeps a
 * cursor in a private read transaction, from which even const readers pull further blocks as they
 * need them. The state goes from Inactive to Browse, then to Edit or Insert, and back to Browse
 * through post or cancel. Changes to the row list are bracketed by a signal before and one after,
 * so that a model can follow them.
 */
#include "platform/ui/DataSet.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace tolv::ui {

namespace {

// Doubles inner quotes, so A"B becomes "A""B". Quoted names are case-sensitive in SQL, which is
// why callers pass the spelling found in the catalogue.
QString quoted(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Blob columns are left out of the RETURNING lists, so after a post they keep the value that was
// sent.
bool isBlob(const DataField& field)
{
    return field.type() == db::FieldType::TextBlob || field.type() == db::FieldType::BinaryBlob;
}

} // namespace

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

void DataSet::setTransaction(db::Transaction& transaction)
{
    if (transaction_ == &transaction)
        return;
    // Must come first: the cursor may belong to one of the queries dropped below.
    close();
    // A statement already prepared on the same database stays prepared, run in the new transaction.
    bool mesmoBanco = false;
    if (query_) {
        try {
            mesmoBanco = &query_->database() == &transaction.database();
        } catch (const core::InvalidOperation&) {
            // its database is closed
        }
    }
    if (mesmoBanco)
        query_->setTransaction(transaction);
    else
        query_.reset();
    // The query goes before the transaction it was built on. The table's columns are forgotten
    // too, as the new transaction may be on another database.
    readQuery_.reset();
    readTransaction_.reset();
    tableColumns_.clear();
    transaction_ = &transaction;
}

// Parameters belong to the SQL, so set them after this call; those set earlier are lost.
void DataSet::setSql(const QString& sql)
{
    close();
    sql_ = sql;
    params_.clear();
}

// Only stored here; the value reaches the query at the next open. The upper-case key makes names
// case-insensitive.
void DataSet::setParam(const QString& name, const QVariant& value)
{
    params_.insert(name.toUpper(), value);
}

QVariant DataSet::param(const QString& name) const
{
    return params_.value(name.toUpper());
}

void DataSet::setUpdateTable(const QString& table, const QString& keyField)
{
    // Upper-cased because loadTableColumns compares it with the catalogue name as it stands. The
    // key field keeps its case, since its lookups ignore case.
    table_ = table.trimmed().toUpper();
    keyField_ = keyField.trimmed();
    tableColumns_.clear();
}

db::Query& DataSet::query()
{
    if (!transaction_)
        throw core::InvalidOperation(QStringLiteral("Conjunto de dados sem transação"));
    if (!query_)
        query_ = std::make_unique<db::Query>(transaction_->database(), *transaction_);
    return *query_;
}

// Decides whether rows may be read in blocks from a separate transaction. Inside an active
// transaction they may not, as a separate one would miss its uncommitted changes. Locking selects
// must also run in the caller's transaction, or the lock would end with the private one. A
// statement starting with anything but SELECT, such as a WITH clause, is read in full.
bool DataSet::readsOnDemand() const
{
    if (!transaction_ || transaction_->isActive() || !transaction_->options().autoCommit)
        return false;
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lock(QStringLiteral("\\bFOR\\s+UPDATE\\b|\\bWITH\\s+LOCK\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return select.match(sql_).hasMatch() && !lock.match(sql_).hasMatch();
}

db::Query& DataSet::readQuery()
{
    if (!readQuery_) {
        // Takes over the caller's options, but without auto-commit: this transaction has to stay
        // open between blocks until endCursor ends it.
        db::TransactionOptions options = transaction_->options();
        options.readOnly = true;
        options.autoCommit = false;
        readTransaction_ = std::make_unique<db::Transaction>(transaction_->database(), options);
        readQuery_ = std::make_unique<db::Query>(transaction_->database(), *readTransaction_);
    }
    return *readQuery_;
}

void DataSet::open()
{
    close();
    if (!transaction_)
        throw core::InvalidOperation(QStringLiteral("Conjunto de dados sem transação"));
    // Asked after close, which ends any earlier cursor.
    const bool onDemand = readsOnDemand();
    db::Query& q = onDemand ? readQuery() : query();
    emit aboutToReset();
    try {
        q.setSql(sql_);
        q.clearParams();
        const QStringList names = q.paramNames();
        for (auto it = params_.cbegin(); it != params_.cend(); ++it) {
            // A parameter the SQL does not have is an error rather than being ignored, so a
            // misspelt name shows up at open.
            bool known = false;
            for (const QString& name : names)
                known = known || name.toUpper() == it.key();
            if (!known)
                throw core::ArgumentError(QStringLiteral("Parâmetro desconhecido na consulta: %1").arg(it.key()));
            q.setParam(it.key(), it.value());
        }
        if (onDemand && !readTransaction_->isActive())
            readTransaction_->start();
        q.open();
        // fetchRows reads through cursor_, so it is set before the first block. A row count of -1
        // reads to the end, which also closes the cursor.
        cursor_ = &q;
        buildColumns(q);
        fetchRows(onDemand ? fetchBlock_ : -1, false);
    } catch (...) {
        // The failure may have come before cursor_ was set, so it is pointed at the query for
        // endCursor to close it and finish the read transaction. reset is still emitted to match
        // aboutToReset, and the state stays Inactive as close left it.
        rows_.clear();
        columns_.clear();
        columnIndex_.clear();
        cursor_ = &q;
        endCursor();
        emit reset();
        throw;
    }
    // The row and the state are both in place before any signal, so listeners see a finished open.
    current_ = rows_.isEmpty() ? -1 : 0;
    state_ = DataSetState::Browse;
    emit reset();
    emit stateChanged(state_);
    emit currentChanged(current_);
}

// Maps the query's columns to DataField objects. These outlive a reopen in fields_, so labels and
// other settings made earlier are kept, while type, size and scale are taken afresh from the
// query.
void DataSet::buildColumns(db::Query& q)
{
    columns_.clear();
    columnIndex_.clear();
    for (auto& entry : fields_)
        entry.second->inQuery_ = false;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field column = q.field(i);
        QString name = column.name();
        // Three columns called NAME become NAME, NAME_1 and NAME_2.
        for (int n = 1; fieldIndex(name) >= 0; ++n) // a repeated name gets "_1", "_2", ...
            name = column.name() + QLatin1Char('_') + QString::number(n);
        std::unique_ptr<DataField>& field = fields_[name.toUpper()];
        if (!field)
            field = std::make_unique<DataField>(name);
        field->name_ = name;
        field->type_ = column.type();
        field->size_ = column.size();
        field->scale_ = column.scale();
        field->inQuery_ = true;
        columnIndex_.insert(name.toUpper(), int(columns_.size()));
        columns_.push_back(field.get());
    }
    // A field whose type is still Unknown was asked for by name but has not matched a column, so
    // the name is wrong. One that matched an earlier query is let through.
    for (const auto& entry : fields_) {
        if (entry.second->type_ == db::FieldType::Unknown && !entry.second->inQuery_)
            throw core::ArgumentError(
                QStringLiteral("O campo %1 não existe na consulta do conjunto de dados").arg(entry.second->name()));
    }
}

// Appends up to the given number of rows, or all that remain when it is negative, and returns how
// many were added. Once the cursor has ended it returns 0. It is const so that plain reads can
// trigger it; open passes notify as false because its reset already covers the rows.
int DataSet::fetchRows(int rows, bool notify) const
{
    if (!cursor_)
        return 0;
    db::Query& q = *cursor_;
    const int key = insertedKeys_.isEmpty() ? -1 : fieldIndex(keyField_);
    QList<QVariantList> read;
    try {
        while (!q.eof() && (rows < 0 || read.size() < rows)) {
            QVariantList row;
            row.reserve(q.fieldCount());
            for (int i = 0; i < q.fieldCount(); ++i)
                row.append(q.field(i).asVariant());
            // Advanced before the check below, so a skipped row is passed over and does not count
            // towards the block.
            q.next();
            if (key >= 0 && insertedKeys_.contains(row[key].toString()))
                continue; // posted here after the open: already listed
            read.append(row);
        }
    } catch (...) {
        // Rows read by this call are dropped with the local list; blocks appended earlier stay.
        endCursor();
        throw;
    }
    // Ended as soon as the last row is read, so the read transaction is not held longer than
    // needed.
    if (q.eof())
        endCursor();
    if (read.isEmpty())
        return 0;
    auto* self = const_cast<DataSet*>(this);
    // The announced range includes both ends: with 50 rows listed and 20 read, it is 50 to 69.
    const int first = int(rows_.size());
    if (notify)
        emit self->aboutToFetchRows(first, first + int(read.size()) - 1);
    rows_.append(read);
    if (notify)
        emit self->rowsFetched();
    return int(read.size());
}

// Closes the cursor and finishes the private read transaction; the caller's transaction is left
// alone. It can be called again with nothing open. Errors are swallowed because it also runs while
// another exception is being handled, and the rows already read remain valid.
void DataSet::endCursor() const
{
    db::Query* q = cursor_;
    // Cleared first, so the data set no longer points to the query even if closing it fails. The
    // inserted keys matter only while rows are still to be read.
    cursor_ = nullptr;
    insertedKeys_.clear();
    if (q) {
        try {
            q->close();
        } catch (...) {
        }
    }
    if (readTransaction_ && readTransaction_->isActive()) {
        try {
            readTransaction_->commit();
        } catch (...) {
            try {
                if (readTransaction_->isActive())
                    readTransaction_->rollback();
            } catch (...) {
            }
        }
    }
}

void DataSet::fetchUpTo(int row) const
{
    // With a block of 50 and 100 rows listed, asking for row 320 reads 221 rows at once, while
    // asking for row 100 reads a full 50. The loop ends when the row is there or the cursor is
    // finished.
    while (cursor_ && row >= int(rows_.size()))
        fetchRows(qMax(fetchBlock_, row + 1 - int(rows_.size())), true);
}

int DataSet::fetchMore(int rows)
{
    return fetchRows(rows < 0 ? fetchBlock_ : rows, true);
}

void DataSet::fetchAll()
{
    fetchRows(-1, true);
}

// Counting reads all the remaining rows, which can be slow on a large query; isEmpty needs one
// block at most.
int DataSet::rowCount() const
{
    fetchRows(-1, true);
    return int(rows_.size());
}

bool DataSet::isEmpty() const
{
    if (rows_.isEmpty())
        fetchRows(fetchBlock_, true);
    return rows_.isEmpty();
}

void DataSet::close()
{
    // Runs before the state check, so a cursor is released even when the data set is not marked
    // open. An edit in progress is discarded without being posted.
    endCursor();
    if (state_ == DataSetState::Inactive)
        return;
    emit aboutToReset();
    rows_.clear();
    saved_.clear();
    current_ = -1;
    state_ = DataSetState::Inactive;
    emit reset();
    emit stateChanged(state_);
    emit currentChanged(current_);
}

// Reopens the query and returns to the same record by key, or failing that to the same position,
// or else to the last row. If row 7 was current, its key is gone and 5 rows remain, row 4 becomes
// current. During an edit the key is not used, because the typed record is being thrown away.
void DataSet::refresh()
{
    const QVariant key = isOpen() && !isEditing() ? keyValue() : QVariant();
    const int position = current_;
    open();
    if ((key.isNull() || !locate(keyField_, key)) && !setCurrentRow(position))
        setCurrentRow(fetchedRowCount() - 1); // every row is read when the position is past them
}

int DataSet::fieldIndex(const QString& name) const
{
    // Names are asked as the catalogue gives them (upper case) nearly always: looked up as they
    // come, and upper-cased only when that misses.
    auto it = columnIndex_.constFind(name);
    if (it == columnIndex_.cend())
        it = columnIndex_.constFind(name.toUpper());
    return it == columnIndex_.cend() ? -1 : *it;
}

int DataSet::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw core::ArgumentError(QStringLiteral("Campo desconhecido: %1").arg(name));
    return index;
}

// On a closed data set an unknown name creates the field, so that it can be set up before open;
// buildColumns then checks that the query has it. On an open one the name must be a column. The
// const overload cannot create and throws instead.
DataField& DataSet::field(const QString& name)
{
    if (isOpen())
        return *columns_[size_t(requireField(name))];
    std::unique_ptr<DataField>& field = fields_[name.toUpper()];
    if (!field)
        field = std::make_unique<DataField>(name.toUpper());
    return *field;
}

const DataField& DataSet::field(const QString& name) const
{
    if (isOpen())
        return *columns_[size_t(requireField(name))];
    const auto it = fields_.find(name.toUpper());
    if (it == fields_.end())
        throw core::ArgumentError(QStringLiteral("Campo desconhecido: %1").arg(name));
    return *it->second;
}

// Refuses to move while a record is being edited, on a negative row, or past the last row of the
// query. Staying on the current row succeeds without a signal.
bool DataSet::setCurrentRow(int row)
{
    if (isEditing() || row < 0)
        return false;
    fetchUpTo(row);
    if (row >= fetchedRowCount())
        return false;
    if (row != current_) {
        current_ = row;
        emit currentChanged(current_);
    }
    return true;
}

// Searches from the first row, reading further blocks until the value is found or the rows run
// out, so a miss reads the whole query. It also returns false when the row is found but an edit
// keeps the data set from moving.
bool DataSet::locate(const QString& fieldName, const QVariant& value)
{
    const int column = requireField(fieldName);
    // Converted by the field, as setValue does, so that both sides of the comparison have the same
    // form.
    const QVariant wanted = columns_[size_t(column)]->convert(value);
    for (int row = 0;; ++row) {
        if (row >= fetchedRowCount() && fetchRows(fetchBlock_, true) == 0)
            return false;
        if (rows_[row][column] == wanted)
            return setCurrentRow(row);
    }
}

QVariant DataSet::value(const QString& fieldName) const
{
    const int column = requireField(fieldName);
    return current_ < 0 ? QVariant() : rows_[current_][column];
}

QVariant DataSet::value(int row, int column) const
{
    // May read more rows and so emit the fetch signals from within a const call. Indexes still out
    // of range give an invalid value, not an exception.
    if (row >= fetchedRowCount())
        fetchUpTo(row);
    if (row < 0 || row >= fetchedRowCount() || column < 0 || column >= fieldCount())
        return {};
    return rows_[row][column];
}

QString DataSet::displayText(const QString& fieldName) const
{
    return columns_[size_t(requireField(fieldName))]->displayText(value(fieldName));
}

void DataSet::requireEditing() const
{
    if (!isEditing())
        throw core::InvalidOperation(QStringLiteral("O conjunto de dados não está em inclusão nem em edição"));
}

// Signals only a real change. append and cancel set state_ themselves because they signal the row
// before the state.
void DataSet::setState(DataSetState state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state_);
}

void DataSet::setValue(const QString& fieldName, const QVariant& value)
{
    requireEditing();
    const int column = requireField(fieldName);
    const QVariant converted = columns_[size_t(column)]->convert(value);
    QVariant& slot = rows_[current_][column];
    // Qt compares a null string equal to an empty one, so nullness is compared as well; otherwise
    // changing NULL to an empty text would be lost.
    if (slot == converted && slot.isNull() == converted.isNull())
        return;
    slot = converted;
    emit rowChanged(current_);
}

void DataSet::append()
{
    if (!isOpen())
        throw core::InvalidOperation(QStringLiteral("O conjunto de dados está fechado"));
    if (isEditing())
        throw core::InvalidOperation(QStringLiteral("Conclua ou cancele a edição em andamento"));
    QVariantList row;
    row.reserve(fieldCount());
    for (const DataField* field : columns_)
        row.append(field->convert(field->defaultValue()));
    // The new row goes after the rows read so far, and blocks read later are placed below it.
    const int position = fetchedRowCount();
    // Lets cancel return to the row the user came from.
    currentBeforeInsert_ = current_;
    emit aboutToInsertRow(position);
    rows_.append(row);
    emit rowInserted(position);
    current_ = position;
    state_ = DataSetState::Insert;
    emit currentChanged(current_);
    emit stateChanged(state_);
    // Emitted last, when the state is already Insert, so that handlers can fill in values with
    // setValue.
    emit newRecord();
}

void DataSet::edit()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (current_ < 0)
        throw core::InvalidOperation(QStringLiteral("Não há registro para editar"));
    // This copy serves three ends: cancel restores it, updateRow finds the changed columns by it,
    // and the UPDATE looks for the record by the key it holds. On a closed data set there is no
    // current row, so the check above throws.
    saved_ = rows_[current_];
    setState(DataSetState::Edit);
}

void DataSet::updateRecord()
{
    // Works on a copy of the list, since writing a value may register or remove an editor.
    const QList<PendingEdit*> edits = pendingEdits_;
    for (PendingEdit* edit : edits)
        edit->writePending();
}

QString DataSet::missingRequiredField() const
{
    if (current_ < 0)
        return {};
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->isRequired() && columns_[i]->isBlank(rows_[current_][int(i)]))
            return columns_[i]->name();
    return {};
}

// Writes the current record and returns its key. Open editors deliver their text first, then
// beforePost handlers can adjust values, and only then are required fields checked. The state
// returns to Browse after the statement has succeeded, so a failure leaves the record in editing
// with its values for another try.
QVariant DataSet::post()
{
    requireEditing();
    updateRecord();
    emit beforePost();
    // Asked again because an editor or a beforePost handler may have posted or cancelled the
    // record meanwhile.
    requireEditing();
    const QString missing = missingRequiredField();
    if (!missing.isEmpty())
        throw core::ArgumentError(QStringLiteral("O campo \"%1\" é obrigatório").arg(field(missing).label()));
    if (table_.isEmpty())
        throw core::InvalidOperation(QStringLiteral("Conjunto de dados somente leitura: não há tabela de gravação"));
    loadTableColumns();
    if (state_ == DataSetState::Insert)
        insertRow();
    else
        updateRow();
    // Done after insertRow, which brings back a key generated by the database. While the cursor
    // still has rows to give, this key keeps the new record from being listed twice.
    if (state_ == DataSetState::Insert && cursor_)
        insertedKeys_.insert(keyValue().toString());
    saved_.clear();
    setState(DataSetState::Browse);
    emit rowChanged(current_);
    return keyValue();
}

void DataSet::cancel()
{
    if (state_ == DataSetState::Insert) {
        const int position = current_;
        emit aboutToRemoveRow(position);
        rows_.removeAt(position);
        emit rowRemoved(position);
        // With row 2 current among five rows, the new one is row 5, and cancelling returns to row
        // 2. If there was no current row, it stays -1.
        current_ = currentBeforeInsert_ < fetchedRowCount() ? currentBeforeInsert_ : fetchedRowCount() - 1;
        state_ = DataSetState::Browse;
        emit currentChanged(current_);
        emit stateChanged(state_);
    } else if (state_ == DataSetState::Edit) {
        rows_[current_] = saved_;
        saved_.clear();
        state_ = DataSetState::Browse;
        emit rowChanged(current_);
        emit stateChanged(state_);
    }
}

void DataSet::deleteRecord()
{
    if (state_ == DataSetState::Insert) {
        // The record was never written, so dropping it from the list is enough.
        cancel();
        return;
    }
    // Undoes an edit first, so that the DELETE uses the stored key and not one typed over it. The
    // row leaves the list only after the statement has run.
    cancel();
    if (current_ < 0)
        throw core::InvalidOperation(QStringLiteral("Não há registro para excluir"));
    if (table_.isEmpty())
        throw core::InvalidOperation(QStringLiteral("Conjunto de dados somente leitura: não há tabela de gravação"));
    loadTableColumns();
    db::Query q(transaction_->database(), *transaction_,
                QStringLiteral("DELETE FROM %1 WHERE %2 = :K0").arg(quoted(table_), quoted(tableColumns_.value(keyField_.toUpper()))));
    q.setParam(QStringLiteral("K0"), keyValue());
    q.execute();
    removeCurrentRow();
}

void DataSet::removeCurrentRow()
{
    const int position = current_;
    emit aboutToRemoveRow(position);
    rows_.removeAt(position);
    emit rowRemoved(position);
    // The next record slides into the same position. Deleting row 4 of five gives min(4, 3) = 3,
    // and deleting the sole row gives -1. The signal is sent even if the number is unchanged, as
    // the record is another one.
    current_ = qMin(position, fetchedRowCount() - 1);
    emit currentChanged(current_);
}

// Filters the list in memory and leaves the table untouched. All rows are read first so that later
// blocks cannot bring back unfiltered ones, and keep receives positions in the old list, which
// stays intact until the filtering is done.
void DataSet::keepRows(const std::function<bool(int row)>& keep)
{
    if (!isOpen() || isEditing())
        throw core::InvalidOperation(QStringLiteral("O conjunto de dados não está em navegação"));
    fetchAll();
    emit aboutToReset();
    QList<QVariantList> kept;
    for (int row = 0; row < fetchedRowCount(); ++row)
        if (keep(row))
            kept.append(rows_[row]);
    rows_ = kept;
    current_ = rows_.isEmpty() ? -1 : 0;
    emit reset();
    emit currentChanged(current_);
}

void DataSet::loadTableColumns()
{
    // Read once per table. Catalogue names are padded with blanks, hence TRIM, and computed
    // columns are left out because they cannot be written. The map leads from the upper-case name
    // to the exact spelling needed for quoting.
    if (tableColumns_.isEmpty()) {
        db::Query q(transaction_->database(), *transaction_,
                    QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                   "WHERE RF.RDB$RELATION_NAME = :TABELA AND F.RDB$COMPUTED_BLR IS NULL"));
        q.setString(QStringLiteral("TABELA"), table_);
        for (q.open(); !q.eof(); q.next()) {
            const QString name = q.field(0).asString();
            tableColumns_.insert(name.toUpper(), name);
        }
        q.close();
        if (tableColumns_.isEmpty())
            throw core::ArgumentError(QStringLiteral("Tabela de gravação desconhecida: %1").arg(table_));
    }
    // Checked on each call, even with the columns already loaded, because the query may have
    // changed. The insert, update and delete statements rely on it.
    if (!tableColumns_.contains(keyField_.toUpper()) || fieldIndex(keyField_) < 0)
        throw core::ArgumentError(
            QStringLiteral("A chave %1 não é coluna da tabela %2 e da consulta").arg(keyField_, table_));
}

// Matches by name, so joined columns the table does not have are skipped. A repeated ID listed as
// ID_1 is not written either, unless the table has a column of that name.
bool DataSet::writable(int column) const
{
    return tableColumns_.contains(columns_[size_t(column)]->name().toUpper());
}

void DataSet::insertRow()
{
    const QVariantList& row = rows_[current_];
    QStringList names, params, returned;
    QList<int> returnedColumns;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!writable(i))
            continue;
        const QString column = quoted(tableColumns_.value(columns_[size_t(i)]->name().toUpper()));
        // Nulls are left out so that column defaults can apply. With ID null in column 0 and NAME
        // filled in column 1, the statement is INSERT INTO "T" ("NAME") VALUES (:P1) RETURNING
        // "ID", "NAME".
        if (!row[i].isNull()) {
            names << column;
            params << QStringLiteral(":P%1").arg(i);
        }
        if (!isBlob(*columns_[size_t(i)])) {
            returned << column;
            returnedColumns << i;
        }
    }
    QString sql = names.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table_))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(table_), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    sql += QStringLiteral(" RETURNING ") + returned.join(QStringLiteral(", "));
    db::Query q(transaction_->database(), *transaction_, sql);
    for (int i = 0; i < fieldCount(); ++i)
        if (writable(i) && !row[i].isNull())
            q.setParam(QStringLiteral("P%1").arg(i), row[i]);
    q.execute();
    // Copies back what the database stored, including defaults and trigger values; returnedColumns
    // links the RETURNING position to the column in the row.
    for (int j = 0; j < returnedColumns.size(); ++j)
        rows_[current_][returnedColumns[j]] = q.field(j).asVariant();
}

void DataSet::updateRow()
{
    const QVariantList& row = rows_[current_];
    QStringList assignments, returned;
    QList<int> changedColumns, returnedColumns;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!writable(i))
            continue;
        const QString column = quoted(tableColumns_.value(columns_[size_t(i)]->name().toUpper()));
        // Only changed columns are sent, so another user's changes to the others are not
        // overwritten. Null and empty count as different, as in setValue.
        if (row[i] != saved_[i] || row[i].isNull() != saved_[i].isNull()) {
            assignments << column + QStringLiteral(" = :P%1").arg(i);
            changedColumns << i;
        }
        if (!isBlob(*columns_[size_t(i)])) {
            returned << column;
            returnedColumns << i;
        }
    }
    // Nothing changed, so no statement runs and post still ends the edit normally.
    if (assignments.isEmpty())
        return;
    const int key = fieldIndex(keyField_);
    db::Query q(transaction_->database(), *transaction_,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :K0 RETURNING %4")
                    .arg(quoted(table_), assignments.join(QStringLiteral(", ")),
                         quoted(tableColumns_.value(keyField_.toUpper())), returned.join(QStringLiteral(", "))));
    for (int i : changedColumns)
        q.setParam(QStringLiteral("P%1").arg(i), row[i]);
    // The saved key is used, so the record is found even when the key itself was edited.
    q.setParam(QStringLiteral("K0"), saved_[key]);
    if (q.execute() == 0)
        throw core::InvalidOperation(
            QStringLiteral("O registro não foi encontrado para gravação: pode ter sido excluído por outro usuário."));
    for (int j = 0; j < returnedColumns.size(); ++j)
        rows_[current_][returnedColumns[j]] = q.field(j).asVariant();
}

// Adding the same editor twice has no effect. updateRecord calls through these plain pointers, so
// an editor must be removed before it is destroyed.
void DataSet::addPendingEdit(PendingEdit* edit)
{
    if (!pendingEdits_.contains(edit))
        pendingEdits_.append(edit);
}

void DataSet::removePendingEdit(PendingEdit* edit)
{
    pendingEdits_.removeAll(edit);
}

} // namespace tolv::ui
