/*
 * Converts a column of the query's current row into Qt and C++ types. A Field holds no value: each
 * read asks the Query's Impl for the null flag, the column's description and a pointer to the raw
 * data, then switches on the SQL type. The value readers test for NULL first and return an empty,
 * zero, false or invalid result; a type or text that does not fit the typed readers raises
 * ConversionError through notConvertible. Text is read through asString, so the numeric, date and
 * boolean readers parse what that method returns.
 */
#include "platform/db/Field.h"

#include "platform/db/QueryImpl.h"
#include "platform/db/ValueConvert.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tolv::db {

namespace {

// Copies the bytes out because the data pointer may not be aligned for T; reading through a cast
// pointer would be undefined behaviour.
template <typename T>
T get(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Also true for NUMERIC and DECIMAL columns held as scaled integers, so callers must still apply
// the column's scale.
bool isIntegerType(unsigned type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }
bool isTextType(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

// Gives the stored integer without its scale: 12.34 in a column of two decimals comes back as
// 1234. The default branch reads eight bytes, so call this only after isIntegerType.
qint64 integerOf(const OutField& f, const unsigned char* p)
{
    switch (f.type) {
    case SQL_SHORT: return get<short>(p);
    case SQL_LONG: return get<qint32>(p);
    default: return get<qint64>(p);
    }
}

// Call only for the floating types: whatever is not SQL_FLOAT is read as an eight-byte double.
double doubleOf(const OutField& f, const unsigned char* p)
{
    return f.type == SQL_FLOAT ? double(get<float>(p)) : get<double>(p);
}

[[noreturn]] void notConvertible(const OutField& f, const char* target)
{
    throw core::ConversionError(
        QStringLiteral("O campo %1 não converte para %2").arg(f.name, QLatin1String(target)));
}

// A text column or text blob read as a decimal number × 10^scale; a binary blob is no number.
qint64 decimalOfText(const Field& field, const OutField& f, int scale, const char* target)
{
    if (f.type == SQL_BLOB && f.subType != 1)
        notConvertible(f, target);
    qint64 out = 0;
    if (!detail::parseDecimal(field.asString(), scale, out))
        notConvertible(f, target);
    return out;
}

} // namespace

QString Field::name() const { return query_->impl()->meta(index_).name; }

FieldType Field::type() const
{
    const OutField& f = query_->impl()->meta(index_);
    switch (f.type) {
    // A negative scale means decimals. A NUMERIC column declared without decimals has scale 0 and
    // is therefore reported as an integer type.
    case SQL_SHORT: return f.scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG: return f.scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64: return f.scale < 0 ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT: return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Double;
    case SQL_TEXT: return FieldType::Char;
    case SQL_VARYING: return FieldType::VarChar;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::Timestamp;
    case SQL_BOOLEAN: return FieldType::Boolean;
    case SQL_BLOB: return f.subType == 1 ? FieldType::TextBlob : FieldType::BinaryBlob;
    default: return FieldType::Unknown;
    }
}

// The server counts the scale as a power of ten, so -2 there becomes 2 decimal places here.
int Field::scale() const { return -query_->impl()->meta(index_).scale; }

int Field::size() const
{
    const OutField& f = query_->impl()->meta(index_);
    if (isTextType(f.type))
        return f.charLength();
    return int(f.length);
}

bool Field::isNull() const { return query_->impl()->isNull(index_); }

QString Field::asString() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return {};
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    switch (f.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return q->text(index_, true);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // The negated scale is the number of decimals: 1234 with scale -2 gives "12.34".
        return detail::formatDecimal(integerOf(f, p), -f.scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return detail::formatDouble(doubleOf(f, p));
    case SQL_TYPE_DATE:
        return asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case SQL_TYPE_TIME:
        return asTime().toString(QStringLiteral("hh:mm:ss"));
    case SQL_TIMESTAMP:
        return asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case SQL_BOOLEAN:
        return get<FB_BOOLEAN>(p) ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_BLOB:
        // Decoded as UTF-8 whatever the subtype, so a binary blob may not survive this; asBytes
        // returns it unchanged.
        return QString::fromUtf8(q->blob(index_));
    default:
        return {};
    }
}

QString Field::asStringRaw() const
{
    const Query::Impl* q = query_->impl();
    // NULL and the other types fall through to asString, so the two methods differ for CHAR alone.
    if (!q->isNull(index_) && q->meta(index_).type == SQL_TEXT)
        return q->text(index_, false);
    return asString();
}

qint64 Field::asInt64() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return 0;
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    // Brings the stored integer from the column's decimals down to none.
    if (isIntegerType(f.type))
        return detail::rescale(integerOf(f, p), -f.scale, 0);
    switch (f.type) {
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        const double d = std::round(doubleOf(f, p));
        // The limits are -2^63 and 2^63. The lower one fits in a qint64 and is let through; the
        // upper one is one too many, hence >=. Casting a value outside them, or a NaN, would be
        // undefined.
        if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            notConvertible(f, "inteiro");
        return qint64(d);
    }
    case SQL_BOOLEAN:
        return get<FB_BOOLEAN>(p) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
        return decimalOfText(*this, f, 0, "inteiro");
    default:
        notConvertible(f, "inteiro");
    }
}

// Goes through asInt64, so rounding and parsing are the same there, then checks the narrower
// range: 3000000000 raises instead of wrapping round.
int Field::asInt() const
{
    const qint64 v = asInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        notConvertible(query_->impl()->meta(index_), "inteiro de 32 bits");
    return int(v);
}

double Field::asDouble() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return 0.0;
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    // 1234 with scale -2 becomes 1234.0 / 100.0, the double nearest to 12.34. Large values may
    // lose their last digits, as a double holds about 15 to 17.
    if (isIntegerType(f.type))
        return double(integerOf(f, p)) / double(detail::pow10(-f.scale));
    switch (f.type) {
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return doubleOf(f, p);
    case SQL_BOOLEAN:
        return get<FB_BOOLEAN>(p) ? 1.0 : 0.0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
        if (f.type == SQL_BLOB && f.subType != 1)
            notConvertible(f, "número");
        bool ok = false;
        const double d = asString().trimmed().toDouble(&ok);
        if (!ok)
            notConvertible(f, "número");
        return d;
    }
    default:
        notConvertible(f, "número");
    }
}

// Integer columns stay in integer arithmetic and never pass through a double: 12.34 is stored as
// 1234 with two decimals and is rescaled to four, giving 123400. Unlike asInt64, this raises for a
// BOOLEAN.
qint64 Field::asCurrencyRaw() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return 0;
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    if (isIntegerType(f.type))
        return detail::rescale(integerOf(f, p), -f.scale, 4);
    switch (f.type) {
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return detail::scaleDouble(doubleOf(f, p), 4);
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
        return decimalOfText(*this, f, 4, "valor");
    default:
        notConvertible(f, "valor");
    }
}

QDate Field::asDate() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return {};
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    switch (f.type) {
    case SQL_TYPE_DATE:
        return detail::fromIscDate(get<ISC_DATE>(p));
    case SQL_TIMESTAMP:
        // The time of day is dropped.
        return detail::fromIscDate(get<ISC_TIMESTAMP>(p).timestamp_date);
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString s = asString();
        QDate d = detail::parseDate(s);
        // A text that is no plain date is tried as a date with time, of which only the date is
        // kept. An empty or unreadable text raises, so an invalid QDate means NULL.
        if (!d.isValid())
            d = detail::parseDateTime(s).date();
        if (!d.isValid())
            notConvertible(f, "data");
        return d;
    }
    default:
        notConvertible(f, "data");
    }
}

QTime Field::asTime() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return {};
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    switch (f.type) {
    case SQL_TYPE_TIME:
        return detail::fromIscTime(get<ISC_TIME>(p));
    case SQL_TIMESTAMP:
        return detail::fromIscTime(get<ISC_TIMESTAMP>(p).timestamp_time);
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString s = asString();
        QTime t = detail::parseTime(s);
        // The same second try as in asDate, here keeping the time.
        if (!t.isValid())
            t = detail::parseDateTime(s).time();
        if (!t.isValid())
            notConvertible(f, "hora");
        return t;
    }
    // A DATE column ends here too: it raises rather than passing for midnight.
    default:
        notConvertible(f, "hora");
    }
}

QDateTime Field::asDateTime() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return {};
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    switch (f.type) {
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = get<ISC_TIMESTAMP>(p);
        return QDateTime(detail::fromIscDate(ts.timestamp_date), detail::fromIscTime(ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        // A date alone becomes midnight of that day. The reverse has no answer, so a TIME column
        // raises below.
        return QDateTime(detail::fromIscDate(get<ISC_DATE>(p)), QTime(0, 0));
    case SQL_TEXT:
    case SQL_VARYING: {
        const QDateTime dt = detail::parseDateTime(asString());
        if (!dt.isValid())
            notConvertible(f, "data e hora");
        return dt;
    }
    default:
        notConvertible(f, "data e hora");
    }
}

bool Field::asBool() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return false;
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    // The scale does not matter for a test against zero: 0.01 is stored as 1 and counts as true.
    if (isIntegerType(f.type))
        return integerOf(f, p) != 0;
    switch (f.type) {
    case SQL_BOOLEAN:
        return get<FB_BOOLEAN>(p) != 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return doubleOf(f, p) != 0.0;
    case SQL_TEXT:
    case SQL_VARYING: {
        bool out = false;
        if (!detail::parseBool(asString(), out))
            notConvertible(f, "lógico");
        return out;
    }
    // Blobs raise here, even text ones, though asInt64 and asDouble read those.
    default:
        notConvertible(f, "lógico");
    }
}

QByteArray Field::asBytes() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return {};
    const OutField& f = q->meta(index_);
    if (f.type == SQL_BLOB || isTextType(f.type))
        return q->bytes(index_);
    // Numbers, dates and booleans give the bytes of their text, not their binary form: the integer
    // 5 becomes the single character "5".
    return asString().toUtf8();
}

QVariant Field::asVariant() const
{
    const Query::Impl* q = query_->impl();
    if (q->isNull(index_))
        return {};
    const OutField& f = q->meta(index_);
    const unsigned char* p = q->data(index_);
    switch (f.type) {
    case SQL_SHORT:
    case SQL_LONG:
        // Whole numbers keep their integer type. Those with decimals go through asDouble and may
        // be inexact, so money is better read with asCurrency.
        if (f.scale == 0)
            return int(integerOf(f, p));
        return asDouble();
    case SQL_INT64:
        if (f.scale == 0)
            return QVariant::fromValue<qlonglong>(integerOf(f, p));
        return asDouble();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return doubleOf(f, p);
    case SQL_TEXT:
    case SQL_VARYING:
        // Columns of character set 1 are handed over as raw bytes, since decoding them into a
        // QString could alter them.
        if (f.charset == 1)
            return q->bytes(index_);
        return asString();
    case SQL_TYPE_DATE: return asDate();
    case SQL_TYPE_TIME: return asTime();
    case SQL_TIMESTAMP: return asDateTime();
    case SQL_BOOLEAN: return get<FB_BOOLEAN>(p) != 0;
    case SQL_BLOB:
        if (f.subType == 1)
            return asString();
        return q->blob(index_);
    // An unknown type gives the same null QVariant as NULL; isNull tells the two apart.
    default:
        return {};
    }
}

} // namespace tolv::db
