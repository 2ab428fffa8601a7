/*
 * Turns the values of one column into text for grids and edit controls, and turns typed or
 * assigned values back into the column's SQL type. Both directions branch on the same stored type,
 * while the display format affects only the text for grids. Display falls back to the edit text
 * when no special format applies, so the two share their plain form. Conversion either returns a
 * value of the field's type, returns an empty QVariant for NULL, or throws a conversion error; no
 * method here changes the field.
 */
#include "platform/ui/DataField.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/ui/EditMask.h"

#include <cmath>
#include <limits>

namespace tolv::ui {

namespace {

// Byte arrays count as text too, so convert parses them like typed input and isBlank trims them.
bool isString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// With two decimals, 1234.5 gives "1.234,50" with thousands and "1234,50" without.
QString decimalText(double value, int decimals, bool thousands)
{
    QString text = core::formatNumber(value, decimals);
    if (!thousands)
        text.remove(QLatin1Char('.')); // the number format uses '.' only between thousands
    return text;
}

} // namespace

// A format set explicitly wins over the type. BIGINT has no case here, so it resolves to Plain and
// displayText ends in editText, which writes its digits without thousands dots.
DisplayFormat DataField::format() const
{
    if (format_ != DisplayFormat::Auto)
        return format_;
    switch (type_) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer: return DisplayFormat::Integer;
    case db::FieldType::Numeric:
    case db::FieldType::Float:
    case db::FieldType::Double: return DisplayFormat::Decimal;
    case db::FieldType::Date: return DisplayFormat::Date;
    case db::FieldType::Time: return DisplayFormat::Time;
    case db::FieldType::Timestamp: return DisplayFormat::DateTime;
    case db::FieldType::Boolean: return DisplayFormat::YesNo;
    default: return DisplayFormat::Plain;
    }
}

bool DataField::isText() const
{
    return type_ == db::FieldType::Char || type_ == db::FieldType::VarChar || type_ == db::FieldType::TextBlob;
}

bool DataField::isInteger() const
{
    return type_ == db::FieldType::SmallInt || type_ == db::FieldType::Integer || type_ == db::FieldType::BigInt;
}

bool DataField::isNumeric() const
{
    return isInteger() || type_ == db::FieldType::Numeric || type_ == db::FieldType::Float
        || type_ == db::FieldType::Double;
}

// A NUMERIC column whose scale is 0 gets two decimals, like the floating-point types; only the
// integer types give 0.
int DataField::decimals() const
{
    if (isInteger())
        return 0;
    if (type_ == db::FieldType::Numeric && scale_ > 0)
        return scale_;
    return 2;
}

QString DataField::displayText(const QVariant& value) const
{
    if (value.isNull())
        return {};
    switch (format()) {
    case DisplayFormat::Integer: return decimalText(value.toDouble(), 0, true);
    // Two decimals are shown whatever the column's scale. With scale 4, 1.2345 shows two decimals
    // in a grid, but editText gives "1,2345".
    case DisplayFormat::Decimal: return decimalText(value.toDouble(), 2, true);
    case DisplayFormat::Quantity: return core::formatMask(value.toDouble(), QStringLiteral(",0.00##"));
    // The amount is formatted without its sign so that the minus can stand before the currency:
    // -1234.5 gives "-R$ 1.234,50". The sign is read from the formatted number, not from the raw
    // double, so it follows what the number format prints after rounding.
    case DisplayFormat::Money: {
        const double amount = value.toDouble();
        const QString text = QStringLiteral("R$ ") + decimalText(std::fabs(amount), 2, true);
        return decimalText(amount, 2, true).startsWith(QLatin1Char('-')) ? QLatin1Char('-') + text : text;
    }
    case DisplayFormat::Date: return core::formatDate(value.toDate());
    case DisplayFormat::Time: return core::formatTime(value.toTime());
    case DisplayFormat::DateTime: return core::formatDateTime(value.toDateTime());
    // A boolean is tested by its own type first; texts match whatever their case or outer blanks.
    // Any other content is shown as stored, so unexpected data stays visible.
    case DisplayFormat::YesNo: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
        const QString text = value.toString().trimmed().toUpper();
        if (text == QLatin1String("SIM"))
            return QStringLiteral("Sim");
        if (text == QLatin1String("NAO"))
            return QStringLiteral("Não");
        return value.toString();
    }
    case DisplayFormat::Auto:
    case DisplayFormat::Plain: break;
    }
    // Reached only by the Plain format: a text field given another format does not use its mask.
    if (!editMask_.isEmpty() && isText())
        return maskedText(editMask_, value.toString());
    return editText(value);
}

// Only 0 to 4 decimals are accepted from the row; a NULL value or a count outside that range falls
// back to the field's own format. With 3, the value 8.745 shows "8,745"; with -1 it goes through
// displayText.
QString DataField::rowText(const QVariant& value, int decimals) const
{
    if (value.isNull() || decimals < 0 || decimals > 4)
        return displayText(value);
    return decimalText(value.toDouble(), decimals, true);
}

// Follows the type alone and ignores the display format, so a Money field is edited as "1234,50",
// without currency or thousands dots.
QString DataField::editText(const QVariant& value) const
{
    if (value.isNull())
        return {};
    switch (type_) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt: return QString::number(value.toLongLong());
    case db::FieldType::Numeric:
    case db::FieldType::Float:
    case db::FieldType::Double: return decimalText(value.toDouble(), decimals(), false);
    case db::FieldType::Date: return core::formatDate(value.toDate());
    case db::FieldType::Time: return core::formatTime(value.toTime());
    case db::FieldType::Timestamp: return core::formatDateTime(value.toDateTime());
    default: return value.toString();
    }
}

// The order of the early returns matters: text, binary and untyped fields leave before the check
// that turns an empty string into NULL, so an empty text stays an empty text.
QVariant DataField::convert(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    const QString text = isString(value) ? value.toString().trimmed() : QString();
    // Builds the error without throwing it, so each branch below throws for itself. The message
    // quotes the value as given, before trimming.
    const auto invalid = [&]() -> core::ConversionError {
        return core::ConversionError(QStringLiteral("Valor inválido para o campo \"%1\": %2")
                                         .arg(label(), value.toString()));
    };
    // Returns the untrimmed text, so leading and trailing blanks are kept.
    if (isText())
        return value.toString();
    if (type_ == db::FieldType::BinaryBlob)
        return value.toByteArray();
    if (type_ == db::FieldType::Unknown)
        return value;
    if (isString(value) && text.isEmpty())
        return {};

    switch (type_) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt: {
        double number = 0;
        if (isString(value)) {
            const auto parsed = core::tryParseAmount(text);
            if (!parsed)
                throw invalid();
            number = *parsed;
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong) {
            // A 64-bit value for a BIGINT field skips the double used below, which cannot hold
            // every integer above 2^53; 9007199254740993 would lose its last digit.
            const qint64 whole = value.toLongLong();
            if (type_ == db::FieldType::BigInt)
                return QVariant::fromValue<qlonglong>(whole);
            number = double(whole);
        } else {
            bool ok = false;
            number = value.toDouble(&ok);
            if (!ok)
                throw invalid();
        }
        // Fractions are refused rather than rounded: "10,00" passes as 10, "10,5" throws. NaN also
        // throws, as it never equals itself.
        if (number != std::trunc(number))
            throw invalid();
        if (type_ == db::FieldType::BigInt)
            return QVariant::fromValue<qlonglong>(qint64(number));
        // The range is tested while the number is still a double, because casting an out-of-range
        // double to int is undefined. For SMALLINT, 32767 passes and 32768 throws.
        const double low = type_ == db::FieldType::SmallInt ? -32768.0 : double(std::numeric_limits<int>::min());
        const double high = type_ == db::FieldType::SmallInt ? 32767.0 : double(std::numeric_limits<int>::max());
        if (number < low || number > high)
            throw invalid();
        return int(number);
    }
    case db::FieldType::Numeric:
    case db::FieldType::Float:
    case db::FieldType::Double: {
        if (isString(value)) {
            const auto parsed = core::tryParseAmount(text);
            if (!parsed)
                throw invalid();
            // The parsed number is not rounded to the column's scale; extra decimals stay in the
            // value.
            return *parsed;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            throw invalid();
        return number;
    }
    case db::FieldType::Date: {
        if (isString(value)) {
            const auto parsed = core::tryParseDate(text);
            if (!parsed)
                throw invalid();
            return *parsed;
        }
        // A date and time given to a date field loses its time part.
        const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!date.isValid())
            throw invalid();
        return date;
    }
    case db::FieldType::Time: {
        if (isString(value)) {
            const auto parsed = core::tryParseTime(text);
            if (!parsed)
                throw invalid();
            return *parsed;
        }
        const QTime time = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        if (!time.isValid())
            throw invalid();
        return time;
    }
    case db::FieldType::Timestamp: {
        if (isString(value)) {
            const auto parsed = core::tryParseDateTime(text);
            if (!parsed)
                throw invalid();
            return *parsed;
        }
        // A bare date becomes the first moment of that day in local time, normally midnight.
        const QDateTime moment = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!moment.isValid())
            throw invalid();
        return moment;
    }
    // Texts outside these words throw, whereas other types go through toBool, where any nonzero
    // number is true.
    case db::FieldType::Boolean: {
        if (isString(value)) {
            const QString upper = text.toUpper();
            if (upper == QLatin1String("SIM") || upper == QLatin1String("S") || upper == QLatin1String("TRUE")
                || upper == QLatin1String("1"))
                return true;
            if (upper == QLatin1String("NAO") || upper == QLatin1String("N") || upper == QLatin1String("FALSE")
                || upper == QLatin1String("0"))
                return false;
            throw invalid();
        }
        return value.toBool();
    }
    default: return value;
    }
}

// Zero and false count as filled in. A text of blanks counts as missing here even though convert
// keeps it unchanged for a text field.
bool DataField::isBlank(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return true;
    return isString(value) && value.toString().trimmed().isEmpty();
}

} // namespace tolv::ui
