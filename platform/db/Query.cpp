/*
 * Implements a query over the Firebird client API: it prepares SQL, converts parameter values into
 * the server's input message, runs the statement and decodes rows from the output message. Setters
 * store values by name, and writeParams turns them into bytes just before a run. Both execute and
 * open first close any earlier result, then prepare, then make sure a transaction is active,
 * because blob parameters and the run itself need one. If that step started the transaction, the
 * query also ends it: after execute, on reaching the last row, on close or on error. Changing the
 * SQL discards statement, metadata and buffers together.
 */
#include "platform/db/Query.h"

#include "platform/db/QueryImpl.h"
#include "platform/db/ValueConvert.h"

#include <cstring>
#include <limits>

namespace tolv::db {

using fb::Status;

namespace {

// Longest text in bytes that a VARCHAR parameter may carry; with the 2-byte length prefix it takes
// 32767 bytes.
constexpr unsigned kMaxVarchar = 32765;

// Firebird uses the lowest bit of a type code to mark a nullable column, so 449 and 448 both mean
// SQL_VARYING. Clearing it lets the rest of the code compare and switch on plain type constants.
unsigned baseType(unsigned type) { return type & ~1u; }

// Message offsets point into a raw byte buffer, so values go in through memcpy rather than a cast
// pointer. T decides how many bytes are written, which is why callers spell it out, as in
// put<short>.
template <typename T>
void put(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

[[noreturn]] void conversionError(const QString& param, const char* target)
{
    throw core::ConversionError(
        QStringLiteral("Valor do parâmetro %1 não converte para %2").arg(param, QLatin1String(target)));
}

// Lists every integer width because the type id depends on the C++ type the caller put in the
// variant. Bool is left out; the converters test for it separately.
bool isIntegerVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isTextVariant(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// The bytes of a CHAR or VARCHAR value as stored (a VARCHAR starts with its 16-bit length).
QByteArray storedBytes(const OutField& f, const unsigned char* p)
{
    // The length prefix counts the bytes in use, and whatever follows them in the field is left
    // from earlier content and must not be read.
    if (f.type == SQL_VARYING) {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        return QByteArray(reinterpret_cast<const char*>(p + sizeof len), len);
    }
    // A CHAR has no length prefix, so the full declared width comes back, padding included.
    return QByteArray(reinterpret_cast<const char*>(p), int(f.length));
}

// The value of a parameter as a scaled integer (value × 10^scale).
qint64 scaledValue(const ParamValue& pv, int scale, const QString& name)
{
    // Currency is held as an integer with 4 decimals and is rescaled without passing through
    // double. For a column with 2 decimals, 12.34 arrives as raw 123400 and leaves as 1234.
    if (pv.currency)
        return detail::rescale(pv.raw, 4, scale);
    const QVariant& v = pv.value;
    if (v.typeId() == QMetaType::Bool)
        return detail::rescale(v.toBool() ? 1 : 0, 0, scale);
    if (isIntegerVariant(v)) {
        // An unsigned value above the signed 64-bit maximum would turn negative in toLongLong, so
        // it is rejected first.
        if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            conversionError(name, "número");
        return detail::rescale(v.toLongLong(), 0, scale);
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return detail::scaleDouble(v.toDouble(), scale);
    if (isTextVariant(v)) {
        qint64 out = 0;
        if (!detail::parseDecimal(v.toString(), scale, out))
            conversionError(name, "número");
        return out;
    }
    conversionError(name, "número");
}

double doubleValue(const ParamValue& pv, const QString& name)
{
    // Raw currency carries 4 decimals, so 123400 becomes 12.34.
    if (pv.currency)
        return double(pv.raw) / 10000.0;
    const QVariant& v = pv.value;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isTextVariant(v)) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            conversionError(name, "número");
        return d;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        conversionError(name, "número");
    return d;
}

// Gives a local date and time from a QDateTime, a QDate (taken as midnight) or text. Other types
// end in a conversion error, and so does currency, whose number sits in raw while the variant
// stays unset.
QDateTime dateTimeValue(const ParamValue& pv, const QString& name)
{
    const QVariant& v = pv.value;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Columns store a bare date and time with no zone, so UTC and offset values are moved to
        // local time before they are split into fields.
        if (dt.isValid())
            return dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
        break;
    }
    case QMetaType::QDate:
        if (v.toDate().isValid())
            return QDateTime(v.toDate(), QTime(0, 0));
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QDateTime dt = detail::parseDateTime(v.toString());
        if (dt.isValid())
            return dt;
        break;
    }
    default:
        break;
    }
    conversionError(name, "data e hora");
}

// Tries the narrow forms first, then falls back to dateTimeValue. A QDateTime or a text with a
// time part is therefore accepted for a DATE column, and its time is dropped.
QDate dateValue(const ParamValue& pv, const QString& name)
{
    const QVariant& v = pv.value;
    if (v.typeId() == QMetaType::QDate) {
        if (v.toDate().isValid())
            return v.toDate();
        conversionError(name, "data");
    }
    if (isTextVariant(v)) {
        const QDate d = detail::parseDate(v.toString());
        if (d.isValid())
            return d;
    }
    return dateTimeValue(pv, name).date();
}

QTime timeValue(const ParamValue& pv, const QString& name)
{
    const QVariant& v = pv.value;
    if (v.typeId() == QMetaType::QTime) {
        if (v.toTime().isValid())
            return v.toTime();
        conversionError(name, "hora");
    }
    if (isTextVariant(v)) {
        const QTime t = detail::parseTime(v.toString());
        if (t.isValid())
            return t;
    }
    // dateTimeValue would turn a plain date into midnight, so a date bound to a TIME column is
    // refused here instead of silently storing 00:00.
    if (v.typeId() == QMetaType::QDate)
        conversionError(name, "hora");
    return dateTimeValue(pv, name).time();
}

// Numbers count as true when they are not zero; text goes through parseBool, and anything it does
// not recognise raises a conversion error.
bool boolValue(const ParamValue& pv, const QString& name)
{
    if (pv.currency)
        return pv.raw != 0;
    const QVariant& v = pv.value;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isIntegerVariant(v))
        return v.toLongLong() != 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return v.toDouble() != 0.0;
    bool out = false;
    if (isTextVariant(v) && detail::parseBool(v.toString(), out))
        return out;
    conversionError(name, "lógico");
}

// Supplies the bytes for both VARCHAR and BLOB parameters. Currency is formatted from its integer
// form, so no binary rounding gets into the text.
QByteArray textValue(const ParamValue& pv)
{
    if (pv.currency)
        return detail::formatDecimal(pv.raw, 4).toUtf8();
    return detail::textOf(pv.value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Impl

Query::Impl::~Impl()
{
    // closeCursor(true) may commit an auto-started transaction and that can throw. An exception
    // must not leave a destructor, so it is swallowed and the rest of the cleanup still runs.
    try {
        closeCursor(true);
    } catch (...) {
    }
    // The statement is released before the query leaves the two registries. Both pointers are
    // tested because the transaction or the database may already be gone.
    releaseStatement(false);
    if (tx)
        tx->queries.erase(this);
    if (db)
        db->queries.erase(this);
}

Database::Impl* Query::Impl::database() const
{
    if (!db)
        throw core::InvalidOperation(QStringLiteral("O banco de dados da consulta foi fechado"));
    return db;
}

Transaction::Impl* Query::Impl::transaction() const
{
    if (!tx)
        throw core::InvalidOperation(QStringLiteral("A transação da consulta foi destruída"));
    return tx;
}

// Drops the statement and everything derived from it, since metadata, offsets and buffers are
// meaningless without each other. The cursor goes first because it belongs to the statement. With
// raise set, an error from the server is reported, but only after the state has been cleared.
// Auto-commit is not finished here: callers that need it call closeCursor(true) beforehand.
void Query::Impl::releaseStatement(bool raise)
{
    closeCursor(false);
    if (inMeta) {
        inMeta->release();
        inMeta = nullptr;
    }
    if (outMeta) {
        outMeta->release();
        outMeta = nullptr;
    }
    inParams.clear();
    fields.clear();
    fieldIndex.clear();
    inBuffer.clear();
    outBuffer.clear();
    blobCache.clear();
    hasRow = false;
    if (statement) {
        Status st;
        statement->free(&st);
        // A successful free also gives up the interface reference. After a failure the reference
        // is still held and has to be released by hand.
        if (st.failed()) {
            statement->release();
            statement = nullptr;
            if (raise)
                st.check();
            return;
        }
        statement = nullptr;
    }
}

// Prepares the statement once and builds the input and output layouts. Any failure after the
// server call goes through releaseStatement, so the query ends up either fully prepared or not
// prepared at all.
void Query::Impl::prepare()
{
    if (statement)
        return;
    Firebird::IAttachment* att = attachment();
    if (sql.trimmed().isEmpty())
        throw core::InvalidOperation(QStringLiteral("Comando SQL vazio"));

    const QByteArray text = fb::utf8(parsed.sql);
    Status st;
    // The server prepares inside a transaction; when the query's own is not running, a short
    // read-only one serves, so preparing never starts or ends the caller's transaction.
    Firebird::ITransaction* tra = tx ? tx->transaction : nullptr;
    Firebird::ITransaction* own = nullptr;
    if (!tra) {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        own = att->startTransaction(&st, sizeof tpb, tpb);
        st.check();
        tra = own;
    }
    statement = att->prepare(&st, tra, static_cast<unsigned>(text.size()), text.constData(), SQL_DIALECT_V6,
                             Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    // The pointer is cleared now because the error is not raised until the temporary transaction
    // has been ended. A stale pointer would make isPrepared true.
    if (st.failed())
        statement = nullptr;
    if (own) {
        // A second status object keeps a commit error from overwriting the result of the prepare
        // held in st, which is checked just below.
        Status st2;
        own->commit(&st2);
        if (st2.failed())
            own->release();
    }
    st.check();
    try {
        statementFlags = statement->getFlags(&st);
        st.check();

        // Input: text parameters travel as VARCHAR so values of any length up to the limit fit.
        Firebird::IMessageMetadata* declared = statement->getInputMetadata(&st);
        st.check();
        struct Rel { Firebird::IMessageMetadata* m; ~Rel() { m->release(); } } rel{declared};
        const unsigned count = declared->getCount(&st);
        st.check();
        // The parser and the server must agree on the number of placeholders, because the loop
        // below matches them by position.
        if (int(count) != parsed.positions.size())
            throw core::ArgumentError(QStringLiteral("O comando tem %1 parâmetros, mas %2 foram nomeados")
                                          .arg(count)
                                          .arg(parsed.positions.size()));
        inParams.resize(count);
        bool anyText = false;
        for (unsigned i = 0; i < count; ++i) {
            InParam& p = inParams[i];
            // Several placeholders may share one value. In "A = :ID OR B = :ID" there are two
            // positions, and both get nameIndex 0, so one setInt call fills both.
            p.nameIndex = nameIndex.value(parsed.positions[int(i)]);
            p.type = baseType(declared->getType(&st, i));
            p.subType = declared->getSubType(&st, i);
            p.scale = declared->getScale(&st, i);
            p.length = declared->getLength(&st, i);
            p.charset = declared->getCharSet(&st, i);
            st.check();
            if (p.type == SQL_TEXT)
                anyText = true;
        }
        if (anyText) {
            Firebird::IMetadataBuilder* builder = declared->getBuilder(&st);
            st.check();
            struct RelB { Firebird::IMetadataBuilder* b; ~RelB() { b->release(); } } relb{builder};
            // SQL_TEXT parameters become SQL_VARYING with the nullable bit set. A fixed CHAR would
            // need padding to its full width, while a VARCHAR states its own length.
            for (unsigned i = 0; i < count; ++i)
                if (inParams[i].type == SQL_TEXT)
                    builder->setType(&st, i, SQL_VARYING | 1);
            st.check();
            inMeta = builder->getMetadata(&st);
            st.check();
            for (InParam& p : inParams)
                if (p.type == SQL_TEXT)
                    p.type = SQL_VARYING;
        } else {
            // The guard above releases declared on leaving the block, so keeping it as inMeta
            // needs a reference of its own.
            declared->addRef();
            inMeta = declared;
        }
        // Offsets are read from the final metadata, not the declared one, because changing CHAR to
        // VARCHAR shifts the positions in the message.
        for (unsigned i = 0; i < count; ++i) {
            inParams[i].offset = inMeta->getOffset(&st, i);
            inParams[i].nullOffset = inMeta->getNullOffset(&st, i);
        }
        const unsigned inLength = inMeta->getMessageLength(&st);
        st.check();
        inBuffer.assign(inLength, 0);

        // Output.
        outMeta = statement->getOutputMetadata(&st);
        st.check();
        const unsigned outCount = outMeta->getCount(&st);
        st.check();
        fields.resize(outCount);
        for (unsigned i = 0; i < outCount; ++i) {
            OutField& f = fields[i];
            // The alias wins over the column name, so "SUM(X) AS TOTAL" is found as TOTAL.
            f.name = QString::fromUtf8(outMeta->getAlias(&st, i));
            if (f.name.isEmpty())
                f.name = QString::fromUtf8(outMeta->getField(&st, i));
            f.upperName = f.name.toUpper();
            f.type = baseType(outMeta->getType(&st, i));
            f.subType = outMeta->getSubType(&st, i);
            f.scale = outMeta->getScale(&st, i);
            f.length = outMeta->getLength(&st, i);
            f.charset = outMeta->getCharSet(&st, i);
            f.offset = outMeta->getOffset(&st, i);
            f.nullOffset = outMeta->getNullOffset(&st, i);
            st.check();
            // With duplicate column names the first keeps the name. In "SELECT A.ID, B.ID" the
            // name ID leads to index 0, and the second column is reachable by index.
            if (!fieldIndex.contains(f.upperName))
                fieldIndex.insert(f.upperName, int(i));
        }
        const unsigned outLength = outMeta->getMessageLength(&st);
        st.check();
        outBuffer.assign(outLength, 0);
    } catch (...) {
        releaseStatement(false);
        throw;
    }
}

// Builds a new input message with wider text parameters; lengths needs one entry per parameter.
// Offsets after a widened field move and the buffer is zeroed, so this must run before any value
// is written. The old metadata is replaced only once the new one exists, so a failure leaves the
// current layout usable.
void Query::Impl::rebuildInput(const std::vector<unsigned>& lengths)
{
    Status st;
    Firebird::IMetadataBuilder* builder = inMeta->getBuilder(&st);
    st.check();
    struct RelB { Firebird::IMetadataBuilder* b; ~RelB() { b->release(); } } relb{builder};
    for (unsigned i = 0; i < inParams.size(); ++i)
        if (lengths[i] != inParams[i].length)
            builder->setLength(&st, i, lengths[i]);
    st.check();
    Firebird::IMessageMetadata* rebuilt = builder->getMetadata(&st);
    st.check();
    inMeta->release();
    inMeta = rebuilt;
    for (unsigned i = 0; i < inParams.size(); ++i) {
        // The new length is kept, so later runs with texts up to this size need no rebuild.
        inParams[i].length = lengths[i];
        inParams[i].offset = inMeta->getOffset(&st, i);
        inParams[i].nullOffset = inMeta->getNullOffset(&st, i);
    }
    const unsigned inLength = inMeta->getMessageLength(&st);
    st.check();
    inBuffer.assign(inLength, 0);
}

// Encodes the stored values into inBuffer in two passes: the first fixes the sizes, the second
// writes. It needs a prepared statement and, for blob parameters, an active transaction, so
// callers run prepare and ensureActive first.
void Query::Impl::writeParams()
{
    const size_t count = inParams.size();
    if (count == 0)
        return;

    // Text values first: a longer value than the message holds widens that parameter.
    std::vector<QByteArray> texts(count);
    std::vector<unsigned> lengths(count);
    bool grow = false;
    for (size_t i = 0; i < count; ++i) {
        const InParam& p = inParams[i];
        lengths[i] = p.length;
        const ParamValue& v = values[size_t(p.nameIndex)];
        if (p.type != SQL_VARYING || v.isNull)
            continue;
        // The encoded text is kept for the second pass, so it is converted once and its size
        // matches what was measured.
        texts[i] = textValue(v);
        const unsigned size = unsigned(texts[i].size());
        // Sizes are compared in bytes of encoded text, not characters. A parameter of length 10
        // given 25 bytes grows to 25; a later value of 18 bytes then fits without growing.
        if (size > p.length) {
            if (size > kMaxVarchar)
                throw core::ArgumentError(QStringLiteral("Texto longo demais para o parâmetro %1 (%2 bytes)")
                                              .arg(parsed.positions[int(i)])
                                              .arg(size));
            lengths[i] = size;
            grow = true;
        }
    }
    if (grow)
        rebuildInput(lengths);

    // Taken after a possible rebuild, since reassigning inBuffer may move its storage.
    unsigned char* buffer = inBuffer.data();
    for (size_t i = 0; i < count; ++i) {
        const InParam& p = inParams[i];
        const ParamValue& v = values[size_t(p.nameIndex)];
        const QString& name = parsed.positions[int(i)];
        unsigned char* at = buffer + p.offset;
        if (v.isNull) {
            // A negative indicator marks NULL. The value bytes are left as they were, because the
            // server does not read them.
            put<short>(buffer + p.nullOffset, -1);
            continue;
        }
        put<short>(buffer + p.nullOffset, 0);
        switch (p.type) {
        case SQL_VARYING: {
            const QByteArray& t = texts[i];
            put<unsigned short>(at, static_cast<unsigned short>(t.size()));
            std::memcpy(at + sizeof(unsigned short), t.constData(), size_t(t.size()));
            break;
        }
        case SQL_SHORT: {
            // Firebird gives decimal scales as negative numbers: -2 means two decimals. The sign
            // is flipped here, so 12.34 is stored as 1234, and the range check applies to that
            // scaled number.
            const qint64 x = scaledValue(v, -p.scale, name);
            if (x < std::numeric_limits<short>::min() || x > std::numeric_limits<short>::max())
                conversionError(name, "SMALLINT");
            put<short>(at, static_cast<short>(x));
            break;
        }
        case SQL_LONG: {
            const qint64 x = scaledValue(v, -p.scale, name);
            if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
                conversionError(name, "INTEGER");
            put<qint32>(at, static_cast<qint32>(x));
            break;
        }
        case SQL_INT64:
            // scaledValue already returns a 64-bit integer, so no range check like those above is
            // needed.
            put<qint64>(at, scaledValue(v, -p.scale, name));
            break;
        case SQL_FLOAT:
            put<float>(at, static_cast<float>(doubleValue(v, name)));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            put<double>(at, doubleValue(v, name));
            break;
        case SQL_TYPE_DATE:
            put<ISC_DATE>(at, detail::toIscDate(dateValue(v, name)));
            break;
        case SQL_TYPE_TIME:
            put<ISC_TIME>(at, detail::toIscTime(timeValue(v, name)));
            break;
        case SQL_TIMESTAMP: {
            const QDateTime dt = dateTimeValue(v, name);
            ISC_TIMESTAMP ts;
            ts.timestamp_date = detail::toIscDate(dt.date());
            ts.timestamp_time = detail::toIscTime(dt.time());
            put<ISC_TIMESTAMP>(at, ts);
            break;
        }
        case SQL_BOOLEAN:
            put<FB_BOOLEAN>(at, boolValue(v, name) ? FB_TRUE : FB_FALSE);
            break;
        case SQL_BLOB: {
            // A blob's content is sent apart from the message, which holds just its id. The blob
            // must be created in the same transaction that runs the statement. Empty content skips
            // the loop and gives an empty blob, not NULL.
            const QByteArray content = textValue(v);
            Status st;
            ISC_QUAD id{};
            Firebird::IBlob* blob = attachment()->createBlob(&st, tx->transaction, &id, 0, nullptr);
            st.check();
            constexpr int chunk = 32 * 1024;
            // Segment lengths are 16 bits wide, so the content is cut up: 70000 bytes go out as
            // 32768, 32768 and 4464. The loop stops at the first error.
            for (qsizetype pos = 0; pos < content.size() && !st.failed(); pos += chunk) {
                const qsizetype len = qMin<qsizetype>(chunk, content.size() - pos);
                blob->putSegment(&st, unsigned(len), content.constData() + pos);
            }
            if (st.failed()) {
                // The error is copied before cancelling, and the cancel uses its own status, so
                // the caller sees the original cause.
                DatabaseError e = st.error();
                Status st2;
                blob->cancel(&st2);
                if (st2.failed())
                    blob->release();
                throw e;
            }
            blob->close(&st);
            if (st.failed()) {
                blob->release();
                st.check();
            }
            put<ISC_QUAD>(at, id);
            break;
        }
        case SQL_NULL:
            break;
        default:
            throw core::InvalidOperation(
                QStringLiteral("Tipo de parâmetro não suportado (%1) em %2").arg(p.type).arg(name));
        }
    }
}

// Moves the cursor to the next row and overwrites outBuffer, so values of the previous row are
// gone. It also clears the blob cache, which is keyed by column and would otherwise return the
// earlier row's content.
void Query::Impl::fetch()
{
    blobCache.clear();
    Status st;
    const int r = cursor->fetchNext(&st, outBuffer.data());
    if (st.failed()) {
        DatabaseError e = st.error();
        hasRow = false;
        atEof = true;
        try {
            // Saved first because closeCursor(false) resets autoStarted. Only a transaction this
            // query started is rolled back; one started by the caller stays open for the caller to
            // decide. Errors during this cleanup are dropped so the fetch error gets through.
            const bool mine = autoStarted;
            closeCursor(false);
            if (mine && tx && tx->transaction)
                tx->end(false);
        } catch (...) {
        }
        throw e;
    }
    if (r == Firebird::IStatus::RESULT_OK) {
        hasRow = true;
        atEof = false;
        return;
    }
    hasRow = false;
    atEof = true;
    // All rows read: an auto-commit transaction started for this cursor ends now.
    if (autoStarted) {
        // The cursor is closed before the transaction ends. This also makes isOpen false at the
        // last row, whereas in a transaction of the caller's the cursor stays open until close.
        closeCursor(false); // clears autoStarted
        if (tx && tx->transaction)
            tx->end(true);
    }
}

void Query::Impl::finishAuto(bool commit)
{
    if (!autoStarted)
        return;
    // Cleared before ending the transaction, so if end throws, a later close does not try to
    // finish it again.
    autoStarted = false;
    if (tx && tx->transaction)
        tx->end(commit);
}

// Can be called with no cursor open. With finishAutoCommit it also commits a transaction this
// query started; without it the flag is just forgotten, and a caller that still has to end the
// transaction must do so itself.
void Query::Impl::closeCursor(bool finishAutoCommit)
{
    if (cursor) {
        if (tx)
            tx->openCursors.erase(this);
        Status st;
        cursor->close(&st);
        // As with the statement, a successful close gives up the reference and a failed one leaves
        // it to be released here. The failure is not reported.
        if (st.failed())
            cursor->release();
        cursor = nullptr;
    }
    open = false;
    hasRow = false;
    atEof = true;
    blobCache.clear();
    if (finishAutoCommit)
        finishAuto(true);
    else
        autoStarted = false;
}

int Query::Impl::paramIndex(const QString& name) const
{
    const auto it = nameIndex.constFind(name.toUpper());
    if (it == nameIndex.constEnd())
        throw core::ArgumentError(QStringLiteral("Parâmetro não encontrado: %1").arg(name));
    return it.value();
}

void Query::Impl::setValue(const QString& name, ParamValue v)
{
    values[size_t(paramIndex(name))] = std::move(v);
}

// The range check for column access: isNull, text and bytes go through it before touching the
// buffer.
const OutField& Query::Impl::meta(int index) const
{
    if (index < 0 || index >= int(fields.size()))
        throw core::ArgumentError(QStringLiteral("Índice de campo fora da faixa: %1").arg(index));
    return fields[size_t(index)];
}

bool Query::Impl::isNull(int index) const
{
    const OutField& f = meta(index);
    // Without a current row, before opening or after the last one, every column reads as NULL and
    // the buffer is not examined.
    if (!hasRow)
        return true;
    short flag;
    std::memcpy(&flag, outBuffer.data() + f.nullOffset, sizeof flag);
    return flag != 0;
}

// Decodes a CHAR or VARCHAR column as UTF-8. Only CHAR gets its length corrected and, on request,
// its trailing spaces removed; spaces in a VARCHAR are data and stay.
QString Query::Impl::text(int index, bool trimPadding) const
{
    const OutField& f = meta(index);
    QString s = QString::fromUtf8(storedBytes(f, data(index)));
    if (f.type == SQL_TEXT) {
        // A CHAR(n) column in a multi-byte character set arrives padded to n × bytes-per-char.
        const int chars = f.charLength();
        if (s.size() > chars) {
            // Cut on code points, never inside a surrogate pair.
            int units = 0, cps = 0;
            while (units < s.size() && cps < chars) {
                units += s[units].isHighSurrogate() ? 2 : 1;
                ++cps;
            }
            s.truncate(units);
        }
        if (trimPadding) {
            int end = int(s.size());
            while (end > 0 && s[end - 1] == QLatin1Char(' '))
                --end;
            s.truncate(end);
        }
    }
    return s;
}

// Reads a whole blob and caches it until the next fetch, run or close. The row holds just the id,
// so the content can be loaded only while a transaction is active.
QByteArray Query::Impl::blob(int index) const
{
    const auto cached = blobCache.constFind(index);
    if (cached != blobCache.constEnd())
        return cached.value();
    ISC_QUAD id;
    std::memcpy(&id, data(index), sizeof id);
    if (!tx || !tx->transaction)
        throw core::InvalidOperation(QStringLiteral("Leitura de blob sem transação ativa"));
    Status st;
    Firebird::IBlob* b = attachment()->openBlob(&st, tx->transaction, &id, 0, nullptr);
    st.check();
    QByteArray out;
    std::vector<char> buffer(60 * 1024); // a segment length is 16 bits
    for (;;) {
        unsigned got = 0;
        const int r = b->getSegment(&st, unsigned(buffer.size()), buffer.data(), &got);
        if (st.failed()) {
            DatabaseError e = st.error();
            b->release();
            throw e;
        }
        // A result saying the segment was longer than the buffer is not an end: the next call
        // returns the remainder, and it is appended like any other piece.
        if (r == Firebird::IStatus::RESULT_NO_DATA)
            break;
        out.append(buffer.data(), qsizetype(got));
    }
    b->close(&st);
    // The content is complete by now, so a failed close only releases the reference and raises
    // nothing.
    if (st.failed())
        b->release();
    blobCache.insert(index, out);
    return out;
}

QByteArray Query::Impl::bytes(int index) const
{
    const OutField& f = meta(index);
    if (f.type == SQL_BLOB)
        return blob(index);
    if (f.type == SQL_VARYING)
        return storedBytes(f, data(index));
    if (f.type == SQL_TEXT) {
        if (f.charset == 1) // OCTETS: the bytes as stored
            return storedBytes(f, data(index));
        // Going through text removes the surplus padding of multi-byte character sets but keeps
        // the spaces that belong to the declared width.
        return text(index, false).toUtf8();
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(Database& db, Transaction& transaction) : d(std::make_unique<Impl>())
{
    // Checked before anything is registered, so a rejected query leaves no pointer behind in the
    // database or the transaction.
    if (transaction.impl()->database() != db.impl())
        throw core::ArgumentError(QStringLiteral("A transação pertence a outro banco de dados"));
    d->owner = this;
    d->db = db.impl();
    d->tx = transaction.impl();
    d->db->queries.insert(d.get());
    d->tx->queries.insert(d.get());
}

Query::Query(Database& db, Transaction& transaction, const QString& sql) : Query(db, transaction)
{
    setSql(sql);
}

Query::~Query() = default;

Database& Query::database() const { return *d->database()->owner; }

Transaction& Query::transaction() const { return *d->transaction()->owner; }

void Query::setTransaction(Transaction& transaction)
{
    Transaction::Impl* novo = transaction.impl();
    if (novo == d->tx)
        return;
    // d->database() raises if the database has been closed. A query whose old transaction was
    // destroyed passes this point and can be given a new one.
    if (novo->database() != d->database())
        throw core::ArgumentError(QStringLiteral("A transação pertence a outro banco de dados"));
    // Must precede the switch: an auto-commit that is still pending belongs to the old
    // transaction.
    d->closeCursor(true);
    if (d->tx)
        d->tx->queries.erase(d.get());
    d->tx = novo;
    d->tx->queries.insert(d.get());
}

void Query::setSql(const QString& sql)
{
    // Keeps the prepared statement and the parameter values when the same text is set again. Empty
    // text goes through the full reset.
    if (sql == d->sql && !sql.isEmpty())
        return;
    // closeCursor(true) comes first so that a pending auto-commit is carried out; releaseStatement
    // by itself would only drop the flag.
    d->closeCursor(true);
    d->releaseStatement(false);
    d->sql = sql;
    d->parsed = parseSqlParams(sql);
    d->nameIndex.clear();
    // One slot per distinct name, each starting as NULL. nameIndex maps the upper-cased name to
    // its slot, which makes the lookup case-insensitive.
    d->values.assign(size_t(d->parsed.names.size()), ParamValue{});
    for (int i = 0; i < d->parsed.names.size(); ++i)
        d->nameIndex.insert(d->parsed.names[i].toUpper(), i);
}

const QString& Query::sql() const { return d->sql; }

const QString& Query::preparedSql() const { return d->parsed.sql; }

void Query::prepare() { d->prepare(); }

bool Query::isPrepared() const { return d->statement != nullptr; }

void Query::unprepare()
{
    d->closeCursor(true);
    // Unlike the other callers, this one asks for an error from freeing the statement to be
    // raised.
    d->releaseStatement(true);
}

bool Query::hasParam(const QString& name) const { return d->nameIndex.contains(name.toUpper()); }

QStringList Query::paramNames() const { return d->parsed.names; }

void Query::setParam(const QString& name, const QVariant& value)
{
    ParamValue v;
    v.isNull = !value.isValid() || value.isNull();
    if (!v.isNull)
        v.value = value;
    d->setValue(name, std::move(v));
}

static ParamValue valueOf(QVariant v)
{
    ParamValue p;
    p.isNull = false;
    p.value = std::move(v);
    return p;
}

// An empty string is stored as a value, not as NULL; setNull is the way to store NULL.
void Query::setString(const QString& name, const QString& value) { d->setValue(name, valueOf(value)); }
void Query::setInt(const QString& name, int value) { d->setValue(name, valueOf(value)); }
void Query::setInt64(const QString& name, qint64 value) { d->setValue(name, valueOf(QVariant::fromValue<qlonglong>(value))); }
void Query::setDouble(const QString& name, double value) { d->setValue(name, valueOf(value)); }

// The number goes into raw with the currency flag set, and the converters test that flag before
// looking at the variant.
void Query::setCurrencyRaw(const QString& name, qint64 raw)
{
    ParamValue p;
    p.isNull = false;
    p.currency = true;
    p.raw = raw;
    d->setValue(name, std::move(p));
}

void Query::setDate(const QString& name, const QDate& value)
{
    // An invalid date becomes NULL instead of failing later during conversion; setTime and
    // setDateTime follow the same rule.
    if (!value.isValid())
        return setNull(name);
    d->setValue(name, valueOf(value));
}

void Query::setTime(const QString& name, const QTime& value)
{
    if (!value.isValid())
        return setNull(name);
    d->setValue(name, valueOf(value));
}

void Query::setDateTime(const QString& name, const QDateTime& value)
{
    if (!value.isValid())
        return setNull(name);
    d->setValue(name, valueOf(value));
}

void Query::setBool(const QString& name, bool value) { d->setValue(name, valueOf(value)); }
void Query::setBytes(const QString& name, const QByteArray& value) { d->setValue(name, valueOf(value)); }
void Query::setNull(const QString& name) { d->setValue(name, ParamValue{}); }

void Query::clearParams()
{
    for (ParamValue& v : d->values)
        v = ParamValue{};
}

// Runs a statement that has no cursor. When this call had to start the transaction, success
// commits it and any failure rolls it back; a transaction that was already running is left as it
// is.
qint64 Query::execute()
{
    d->closeCursor(true);
    d->prepare();
    // Tested before ensureActive, so a refused SELECT leaves no transaction started.
    if (d->statementFlags & Firebird::IStatement::FLAG_HAS_CURSOR)
        throw core::InvalidOperation(QStringLiteral("Comando de consulta: use open() para ler as linhas"));

    const bool autoStarted = d->transaction()->ensureActive();
    d->blobCache.clear();
    d->hasRow = false;
    d->affected = 0;
    Status st;
    try {
        d->writeParams();
        // Output metadata and buffer are passed only when the statement returns columns, as with
        // RETURNING.
        d->statement->execute(&st, d->tx->transaction, d->inMeta, d->inBuffer.data(),
                              d->fields.empty() ? nullptr : d->outMeta,
                              d->fields.empty() ? nullptr : d->outBuffer.data());
        st.check();
        const ISC_UINT64 n = d->statement->getAffectedRecords(&st);
        st.check();
        d->affected = qint64(n);
    } catch (...) {
        // An error from the rollback is swallowed so that the original exception reaches the
        // caller.
        if (autoStarted && d->tx->transaction) {
            try {
                d->tx->end(false);
            } catch (...) {
            }
        }
        throw;
    }
    d->hasRow = !d->fields.empty();
    // The output row has already been copied into outBuffer, so its plain columns stay readable
    // after the commit. Blob content needs an active transaction.
    if (autoStarted)
        d->tx->end(true);
    return d->affected;
}

qint64 Query::rowsAffected() const { return d->affected; }

void Query::open()
{
    d->closeCursor(true);
    d->prepare();
    if (!(d->statementFlags & Firebird::IStatement::FLAG_HAS_CURSOR)) {
        if (d->fields.empty())
            throw core::InvalidOperation(QStringLiteral("O comando não retorna linhas: use execute()"));
        // RETURNING / EXECUTE PROCEDURE: their single row.
        execute();
        // Marks the result as open without a cursor; next recognises this state and ends after the
        // one row.
        d->open = true;
        d->atEof = false;
        return;
    }
    // The flag is kept in the query because the transaction has to outlive this call. fetch,
    // closeCursor or the handler below ends it.
    d->autoStarted = d->transaction()->ensureActive();
    d->affected = 0;
    Status st;
    try {
        d->writeParams();
        d->cursor = d->statement->openCursor(&st, d->tx->transaction, d->inMeta, d->inBuffer.data(),
                                             d->outMeta, 0);
        if (st.failed()) {
            d->cursor = nullptr;
            st.check();
        }
    } catch (...) {
        if (d->autoStarted) {
            d->autoStarted = false;
            try {
                d->tx->end(false);
            } catch (...) {
            }
        }
        throw;
    }
    // Registered only after the cursor exists; closeCursor removes the entry again.
    d->tx->openCursors.insert(d.get());
    d->open = true;
    // Reads the first row at once, so eof is meaningful right after open. On an empty result it
    // may already end an auto-started transaction.
    d->fetch();
}

bool Query::next()
{
    if (!d->open || d->atEof)
        return false;
    if (!d->cursor) { // the single row of RETURNING / EXECUTE PROCEDURE
        d->hasRow = false;
        d->atEof = true;
        return false;
    }
    d->fetch();
    return d->hasRow;
}

bool Query::eof() const { return d->atEof; }

bool Query::isOpen() const { return d->open; }

void Query::close() { d->closeCursor(true); }

// Preparing on demand lets columns be inspected before the query is opened. With empty SQL it
// raises an error instead of returning 0.
int Query::fieldCount() const
{
    d->prepare();
    return int(d->fields.size());
}

QStringList Query::fieldNames() const
{
    d->prepare();
    QStringList names;
    for (const OutField& f : d->fields)
        names.append(f.name);
    return names;
}

bool Query::hasField(const QString& name) const
{
    d->prepare();
    return d->fieldIndex.contains(name.toUpper());
}

Field Query::field(int index) const
{
    d->prepare();
    // Called just for its range check, so a bad index fails here and not when the value is read.
    d->meta(index);
    return Field(this, index);
}

Field Query::field(const QString& name) const
{
    d->prepare();
    const auto it = d->fieldIndex.constFind(name.toUpper());
    if (it == d->fieldIndex.constEnd())
        throw core::ArgumentError(QStringLiteral("Campo não encontrado: %1").arg(name));
    return Field(this, it.value());
}

} // namespace tolv::db
