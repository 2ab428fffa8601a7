#pragma once
// Shared settings for lookup edits: an edit that is given this component takes from it the settings
// named in its DefaultSet. A QObject so that the edits can watch it go away.
#include "masterdata/pesquisa/EstSearchDialogConst.h"

#include <QChar>
#include <QObject>
#include <QString>

namespace tolv::masterdata {

class TEstSearchDialogDefaults : public QObject
{
    Q_OBJECT
public:
    explicit TEstSearchDialogDefaults(QObject* parent = nullptr);

    TSearchStyle SearchStyle = TSearchStyle::ssModal;
    int CriteriaCount = 1;
    int MaxCriteria = 1;
    int Max = 0;
    QString CaseFormatUpper;
    QString CaseFormatLower;
    QString RegistryPath;
    QString DialogCaption; // the text table's CaptionDialog
    int DialogWidth = 0;
    int DialogHeight = 0;
    TEstSearchDialogStore Store = TEstSearchDialogStore::dsFields;
    QString CompareFormatDate = QStringLiteral("DDMMYYYY");
    QString CompareFormatTime = QStringLiteral("HHMMSS");
    QString CompareFormatDateTime = QStringLiteral("DDMMYYYY");
    bool QuotedDateTime = true;
    QChar QuoteChar = QLatin1Char('\'');
    QChar DecimalChar = QLatin1Char('.');
    QString TrueExpression = QStringLiteral("1=1");
    bool StartOpen = false;
    bool IgnoreEmptyValues = true;
    bool ShowPresets = true;
    bool ClearValueOnFieldChange = true;
    bool ShowPresetsCustomization = false;
    bool ShowHint = false;
};

} // namespace tolv::masterdata
