/*
 * Turns a QVariant into report text by its stored type, so a string that merely looks like a date
 * is only trimmed.
 */
#include "platform/report/FieldText.h"

#include "platform/core/Formats.h"

#include <QDateTime>
#include <QVariant>

namespace tolv::report {

QString fieldText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return core::formatDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return core::formatDate(value.toDateTime().date());
    return value.toString().trimmed();
}

} // namespace tolv::report
