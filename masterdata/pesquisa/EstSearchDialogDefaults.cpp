/*
 * Builds the shared search settings, copying the dialog caption from the text table at
 * construction.
 */
#include "masterdata/pesquisa/EstSearchDialogDefaults.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"

namespace tolv::masterdata {

TEstSearchDialogDefaults::TEstSearchDialogDefaults(QObject* parent)
    : QObject(parent), DialogCaption(EstSearchDialogIntl().CaptionDialog)
{
}

} // namespace tolv::masterdata
