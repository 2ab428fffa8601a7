#pragma once
// A column of a query's current row. A Field is a light view into its Query: it stays valid while
// the query lives, and always reads the row the query is positioned on.
#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace tolv::db {

class Query;

// The column's SQL type as the server describes it.
enum class FieldType {
    SmallInt, Integer, BigInt, Numeric, Float, Double, Char, VarChar,
    Date, Time, Timestamp, Boolean, TextBlob, BinaryBlob, Unknown
};

class Field
{
public:
    Field(const Query* query, int index) : query_(query), index_(index) {}

    int index() const { return index_; }
    QString name() const;      // the column's alias as the statement gives it
    FieldType type() const;
    int scale() const;         // decimal places of NUMERIC/DECIMAL (0 otherwise)
    int size() const;          // length in characters (text) or bytes (others)

    bool isNull() const;
    // Text of the value: CHAR columns right-trimmed; numbers with '.' as decimal point and all the
    // column's decimals; dates "dd/MM/yyyy", times "hh:mm:ss", timestamps "dd/MM/yyyy hh:mm:ss";
    // booleans "True"/"False"; text blobs as text. NULL gives "".
    QString asString() const;
    QString asStringRaw() const; // as asString, but CHAR keeps its padding
    int asInt() const;           // NULL gives 0; values out of range raise ConversionError
    qint64 asInt64() const;
    double asDouble() const;
    // Value × 10^4 as an integer: exact for NUMERIC/DECIMAL up to 4 decimals, rounded half away
    // from zero otherwise.
    qint64 asCurrencyRaw() const;
    core::Currency asCurrency() const { return core::Currency::fromRaw(asCurrencyRaw()); }
    QDate asDate() const;         // NULL gives an invalid date
    QTime asTime() const;
    QDateTime asDateTime() const; // local time
    // BOOLEAN; the texts 'SIM'/'NAO' (also 'S'/'N', 'TRUE'/'FALSE', '1'/'0'); numbers non-zero.
    bool asBool() const;
    QByteArray asBytes() const;   // blobs and binary text as they are, text as UTF-8
    // int, qint64, double (NUMERIC/DECIMAL, FLOAT, DOUBLE), QString, QDate, QTime, QDateTime, bool,
    // QByteArray (binary blobs); NULL gives a null QVariant.
    QVariant asVariant() const;

private:
    const Query* query_;
    int index_;
};

} // namespace tolv::db
