#pragma once
// The events of the criteria search: the dialog hands each statement it prepares to its owner before
// opening it, and the lookup edit passes the opening of its data sets on to the screen.
#include "masterdata/pesquisa/EstSearchDialogConst.h"
#include "masterdata/pesquisa/EstSearchDialogTypes.h"

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QObject;

namespace tolv::ui { class DataSet; }

namespace tolv::masterdata {

struct TSearchSql;

// A statement about to be run (its text with ":P1".. markers and the values bound to them).
using TEstSearchDialogSetSqlEvent = std::function<void(QObject* Sender, const TSearchSql& SQL)>;
using TEstSearchDialogBeforeExecuteQueryEvent = std::function<void(QObject* Sender, const TSearchSql& SQL)>;
// The data set just opened with that statement.
using TEstSearchDialogAfterExecuteQueryEvent =
    std::function<void(QObject* Sender, const TSearchSql& SQL, ui::DataSet& DataSet)>;
using TEstSearchDialogSetupEvent = std::function<void(QObject* Sender)>;
// A criteria line was (re)filled: its field (nullptr when none is chosen), its boxes and edit, its
// comparison (none when nothing is chosen) and whether its operator box is in use.
using TEstSearchDialogInitControlsEvent =
    std::function<void(QObject* Sender, const TEstSearchDialogField* Field, QComboBox* FieldControl,
                       std::optional<TSearchComparison> Comparison, QComboBox* ComparisonControl,
                       QLineEdit* ValueControl, bool UsingOperator, QComboBox* OperatorControl)>;
// A row filter of the search data set: true keeps the row.
using TEstSearchDialogFilterRecordEvent = std::function<bool(const ui::DataSet& DataSet, int Row)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

} // namespace tolv::masterdata
