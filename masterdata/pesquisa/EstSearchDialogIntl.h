#pragma once
// Every word the criteria search shows, in one process-wide table. Each text is a plain
// read/write member; DefaultTranslations fills them with the program's own texts.
#include <QString>

namespace tolv::masterdata {

class TEstSearchDialogIntl
{
public:
    TEstSearchDialogIntl() { DefaultTranslations(); }
    void DefaultTranslations();

    // Captions and labels
    QString CaptionDialog;
    QString LabelField;
    QString LabelComparison;
    QString LabelValue;
    QString LabelOperator;

    // Buttons
    QString ButtonMore;
    QString ButtonLess;
    QString ButtonSearch;
    QString ButtonOK;
    QString ButtonCancel;
    QString ButtonSelect;
    QString ButtonClose;
    QString ButtonCustomize;

    // Hints
    QString HintField;
    QString HintComparison;
    QString HintValue;
    QString HintOperator;
    QString HintMore;
    QString HintLess;
    QString HintSearch;
    QString HintCustomize;
    QString HintPreset;

    // Errors
    QString ErrorInvalidDateTimeFormula;
    QString ErrorInvalidDate;
    QString ErrorInvalidTime;
    QString ErrorInvalidDateTime;
    QString ErrorInvalidNumber;
    QString MessageTooManyRecords; // Delphi-style "%0:d" (count) and "%1:d" (limit)

    // Date formula keywords
    QString DateTimeValueNow;
    QString DateTimeValueSecond;
    QString DateTimeValueMinute;
    QString DateTimeValueHour;
    QString DateTimeValueDay;
    QString DateTimeValueWeek;
    QString DateTimeValueMonth;
    QString DateTimeValueQuarter;
    QString DateTimeValueHalfYear;
    QString DateTimeValueYear;
    QString DateTimeValueRSecond;
    QString DateTimeValueRMinute;
    QString DateTimeValueRHour;
    QString DateTimeValueRDay;
    QString DateTimeValueRWeek;
    QString DateTimeValueRMonth;
    QString DateTimeValueRQuarter;
    QString DateTimeValueRYear;

    // Comparison words
    QString ComparisonContains;
    QString ComparisonBeginsWith;
    QString ComparisonNotBeginsWith;
    QString ComparisonNotContains;
    QString ComparisonEndsWith;
    QString ComparisonNotEndsWith;
    QString ComparisonEmpty;
    QString ComparisonNotEmpty;

    // Operator words
    QString OperatorAnd;
    QString OperatorOr;
    QString OperatorAndAll;
    QString OperatorOrAll;

    // Preset customization
    QString CustomPresetAdd;
    QString CustomPresetRemove;
    QString CustomPresetDescription;
    QString CustomPresetShortcut;
    QString CustomPresetCustomized;
    QString CustomPresetCaption;
    QString CustomPresetErrorDescriptionEmpty;
    QString CustomPresetErrorDescriptionInUse;
    QString CustomPresetErrorShortcutInUse;

    // MessageTooManyRecords with its two numbers in place.
    QString TooManyRecordsText(qint64 count, qint64 max) const;
};

// The one table of the process, created on first use.
TEstSearchDialogIntl& EstSearchDialogIntl();

} // namespace tolv::masterdata
