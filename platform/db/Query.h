#pragma once
// A statement run in a named transaction. SQL takes ":NAME" parameters (a name may repeat; ':' in
// string literals, quoted names, comments and "::" is left alone). The statement is prepared once
// and executed as many times as wanted; parameter values stay set between executions.
//
//   Query q(db, tr);
//   q.setSql("SELECT NOME FROM CLIENTES WHERE CODIGO = :CODIGO");
//   q.setInt("CODIGO", 10);
//   for (q.open(); !q.eof(); q.next())
//       use(q.field("NOME").asString());
#include "platform/core/Currency.h"
#include "platform/db/Field.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>

namespace tolv::db {

class Database;
class Transaction;

class Query
{
public:
    Query(Database& db, Transaction& transaction);
    Query(Database& db, Transaction& transaction, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Database& database() const;
    Transaction& transaction() const;
    // Runs the query from now on in another transaction of its database; the statement stays
    // prepared and the parameter values set (an open result is closed first). A transaction of
    // another database raises ArgumentError.
    void setTransaction(Transaction& transaction);

    // Replaces the statement (closes and unprepares the old one; parameter values are cleared).
    // Setting the text the query already has changes nothing, so it stays prepared.
    void setSql(const QString& sql);
    const QString& sql() const;
    // The text sent to the server (":NAME" replaced by '?').
    const QString& preparedSql() const;

    // Done on the first execute/open when not called; never repeated while the SQL stays the same.
    // Needs no running transaction (a short read-only one is used when the query's is not active).
    void prepare();
    bool isPrepared() const;
    void unprepare();

    // Parameters, by name, case-insensitive. Unknown names raise ArgumentError.
    bool hasParam(const QString& name) const;
    QStringList paramNames() const; // in order of first appearance, as written
    void setParam(const QString& name, const QVariant& value); // null/invalid QVariant = NULL
    void setString(const QString& name, const QString& value);
    void setInt(const QString& name, int value);
    void setInt64(const QString& name, qint64 value);
    void setDouble(const QString& name, double value);
    void setCurrencyRaw(const QString& name, qint64 raw); // value × 10^4
    void setCurrency(const QString& name, core::Currency value) { setCurrencyRaw(name, value.raw()); }
    void setDate(const QString& name, const QDate& value);
    void setTime(const QString& name, const QTime& value);
    void setDateTime(const QString& name, const QDateTime& value);
    void setBool(const QString& name, bool value); // BOOLEAN, or 'SIM'/'NAO' for text columns
    void setBytes(const QString& name, const QByteArray& value);
    void setNull(const QString& name);
    void clearParams(); // every parameter back to NULL

    // Runs a statement. Returns the rows inserted, updated or deleted. For RETURNING and for
    // EXECUTE PROCEDURE the output row is then readable through field(). A SELECT raises
    // InvalidOperation (use open()).
    qint64 execute();
    qint64 rowsAffected() const;

    // Opens the result and stands on the first row (eof() when there is none). Also works for
    // RETURNING / EXECUTE PROCEDURE, giving their single row.
    void open();
    bool next();       // moves to the next row; false (and eof()) after the last one
    bool eof() const;
    bool isOpen() const;
    void close();      // closes the cursor; the statement stays prepared

    int fieldCount() const;
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;
    Field field(int index) const;             // out of range raises ArgumentError
    Field field(const QString& name) const;   // case-insensitive; unknown name raises ArgumentError
    Field fieldByName(const QString& name) const { return field(name); }

    struct Impl;
    Impl* impl() const { return d.get(); } // for the layer's own classes

private:
    std::unique_ptr<Impl> d;
};

// Splits SQL with ":NAME" parameters into the positional form the server takes.
struct ParsedSql
{
    QString sql;            // ":NAME" replaced by '?'
    QStringList positions;  // parameter name of each '?', in order (upper-cased)
    QStringList names;      // distinct names in order of first appearance, as written
};
ParsedSql parseSqlParams(const QString& sql);

} // namespace tolv::db
