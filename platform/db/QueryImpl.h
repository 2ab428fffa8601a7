#pragma once
// Internal to the Firebird layer: the state of a Query (statement, messages, cursor).
#include "platform/db/FbInternal.h"

#include <QHash>

#include <vector>

namespace tolv::db {

struct ParamValue
{
    bool isNull = true;
    bool currency = false; // `raw` holds value × 10^4
    qint64 raw = 0;
    QVariant value;
};

struct InParam
{
    int nameIndex = 0;
    unsigned type = 0;     // declared SQL type (without the nullable bit)
    int subType = 0;
    int scale = 0;         // Firebird's scale (<= 0)
    unsigned length = 0;   // current byte length in the message
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

struct OutField
{
    QString name;
    QString upperName;
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;

    // The declared length of a CHAR or VARCHAR in characters (`length` counts bytes: 3 a character
    // in UNICODE_FSS, 4 in UTF8).
    int charLength() const
    {
        const unsigned bytesPerChar = charset == 4 ? 4u : charset == 3 ? 3u : 1u;
        return int(length / bytesPerChar);
    }
};

struct Query::Impl
{
    Query* owner = nullptr;
    Database::Impl* db = nullptr;
    Transaction::Impl* tx = nullptr;

    QString sql;
    ParsedSql parsed;
    QHash<QString, int> nameIndex; // upper-cased name -> index into values
    std::vector<ParamValue> values;

    Firebird::IStatement* statement = nullptr;
    unsigned statementFlags = 0;
    Firebird::IMessageMetadata* inMeta = nullptr;
    Firebird::IMessageMetadata* outMeta = nullptr;
    std::vector<InParam> inParams;
    std::vector<unsigned char> inBuffer;
    std::vector<OutField> fields;
    QHash<QString, int> fieldIndex;
    std::vector<unsigned char> outBuffer;

    Firebird::IResultSet* cursor = nullptr;
    bool open = false;
    bool hasRow = false;
    bool atEof = true;
    bool autoStarted = false; // the transaction was started by this query for auto-commit
    qint64 affected = 0;
    mutable QHash<int, QByteArray> blobCache;

    ~Impl();
    Database::Impl* database() const;
    Transaction::Impl* transaction() const; // raises InvalidOperation when the transaction is gone
    Firebird::IAttachment* attachment() const { return database()->handle(); }
    void prepare();
    void releaseStatement(bool raise);
    void forgetStatement() { releaseStatement(false); }
    void closeCursor(bool finishAutoCommit);
    void writeParams();
    void rebuildInput(const std::vector<unsigned>& lengths);
    void fetch();
    void finishAuto(bool commit);
    int paramIndex(const QString& name) const;
    void setValue(const QString& name, ParamValue v);

    // Row access for Field.
    const OutField& meta(int index) const;
    bool isNull(int index) const;
    const unsigned char* data(int index) const { return outBuffer.data() + fields[size_t(index)].offset; }
    QString text(int index, bool trimPadding) const;
    QByteArray bytes(int index) const; // text bytes or blob contents
    QByteArray blob(int index) const;
};

} // namespace tolv::db
