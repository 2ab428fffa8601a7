/*
 * Seeds DialogCaption with the CaptionDialog text that EstSearchDialogIntl() gives at the moment
 * of construction.
 */
#include "masterdata/EstSearchDialogDefaults.h"

#include "masterdata/EstSearchDialogIntl.h"

namespace tolv::masterdata {

TEstSearchDialogDefaults::TEstSearchDialogDefaults(QObject* parent)
    : QObject(parent), DialogCaption(EstSearchDialogIntl().CaptionDialog)
{
}

} // namespace tolv::masterdata
