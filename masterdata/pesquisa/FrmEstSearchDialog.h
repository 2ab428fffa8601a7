#pragma once
// The criteria search window behind every lookup edit: the user builds criteria lines (field,
// comparison, value, and an operator joining a line to the next), the window turns them into a
// condition with bound values, puts it into the search statement at "%WHERE%", optionally counts the
// matching rows first, lists the rows and hands the chosen one back. The last criteria and the user's
// own presets are kept in the user's settings (SearchSettingsStore).
//
// The lines live in a SearchCriteriaModel (Criteria()); the widgets only show and edit it. The
// window does not run SQL itself: it hands each statement to OnSetSearchQuery / OnSetCountQuery,
// whose owner puts it on SearchDataSet / CountDataSet, and then opens that data set.
//
// A lookup edit normally creates it (TIDBEdit::Execute). Keys: Ctrl and plus / minus add and remove
// a line, F2 chooses the row, F5 customises the presets, Esc leaves; in a value edit Page Up / Page
// Down and Up / Down move through the rows, Ctrl+Up / Down changes the line's field, Shift+Up /
// Down its comparison, Ctrl+Shift+Up / Down its operator.
#include "masterdata/pesquisa/EstSearchDialogEvents.h"
#include "masterdata/pesquisa/SearchCriteriaModel.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace tolv::ui {
class DataGrid;
class DataSet;
} // namespace tolv::ui

namespace tolv::masterdata {

class TFrmEstSearchDialog : public QDialog
{
    Q_OBJECT

public:
    using TDialogEvent = std::function<void(TFrmEstSearchDialog& Dialog)>;

    // Builds the window, then runs `OnSetup` (the lookup edit copies its settings in), then sets the
    // captions by SearchStyle. `Mdi` is kept for the caller: the program has no MDI frame, so an
    // MDI child is shown as a window of its own.
    explicit TFrmEstSearchDialog(QWidget* AOwner = nullptr, bool Mdi = false, TDialogEvent OnSetup = {});
    ~TFrmEstSearchDialog() override;

    // ---- settings (set before the window shows) ----
    TSearchStyle SearchStyle = TSearchStyle::ssModal;
    QString SearchQuery; // with the marker "%WHERE%"
    QString CountQuery;  // with the marker "%WHERE%"; run first when Max > 0
    int Max = 0;         // most rows listed (0: no count)
    QString RegistryPath; // registry-style path of the stored search (SearchSettingsStore)
    bool ShowPresets = true;
    bool ShowPresetsCustomization = false;
    bool ShowHint = false;
    bool StartOpen = false; // search as soon as the window opens
    int StartPreset = -1;   // preset applied when the window opens
    ui::DataSet* SearchDataSet = nullptr;
    ui::DataSet* CountDataSet = nullptr;
    TEstSearchDialogSetSqlEvent OnSetSearchQuery; // put the statement on SearchDataSet
    TEstSearchDialogSetSqlEvent OnSetCountQuery;  // put the statement on CountDataSet
    TEstSearchDialogInitControlsEvent OnInitControls;
    TDialogEvent OnOK;     // a row was chosen (non-modal styles)
    TDialogEvent OnCancel; // the window closes (non-modal styles)
    // After SearchDataSet / CountDataSet opened (the data sets have no open event of their own).
    std::function<void(TFrmEstSearchDialog& Dialog, ui::DataSet& DataSet)> OnSearchDataSetOpened;
    std::function<void(TFrmEstSearchDialog& Dialog, ui::DataSet& DataSet)> OnCountDataSetOpened;

    // The lines and the settings that shape them and their condition (CriteriaCount, MaxCriteria,
    // case formats, compare formats, IgnoreEmptyValues, AdditionalWhere, Store, ...).
    SearchCriteriaModel& Criteria() { return model_; }
    const SearchCriteriaModel& Criteria() const { return model_; }
    // Copies the list.
    void SetSearchDialogFieldList(const TEstSearchDialogFieldList& fields);
    // Copies the list and registers every preset.
    void SetSearchPresetList(const TEstSearchPresetList& presets);

    // ---- results ----
    // The chosen row: every column of the search data set (name, value as text, null flag); empty
    // without a current row. Numbers read with a decimal comma and no thousands dots, dates
    // "dd/mm/yyyy".
    TEstSearchDialogResultRecord GetResultRecord() const;
    // The same as "NAME=value" lines.
    QStringList GetResultList() const;
    // The last search statement run (its text; values were bound).
    QString GetResultQuery() const { return resultQuery_.Sql; }

    // ---- operations ----
    // Fills the boxes, loads the stored search and presets, runs StartPreset / StartOpen. Runs once,
    // at the first show at the latest; the lookup edit calls it before showing so that a refusal
    // ("Search dataset not set", ...) reaches its caller.
    void InitDialog();
    // Counts (Max > 0) and lists the rows of the current criteria. Raises EEstSearchDialogException.
    void ExecuteSearch();
    // A line after the last (fieldIndex: a field of the list, -1 for the line before's field).
    void AddCriteriaLine(int fieldIndex = -1);
    void RemoveCriteriaLine();
    // Applies the preset entry at that position of the preset box.
    void ApplyPreset(int boxIndex);
    // "Personalizar...": opens the customise dialog (through the presenter) and stores or removes.
    void CustomizePresets();
    void DoOK();
    void DoCancel();
    bool IsTooManyRecordsShown() const { return tooMany_; }

    // ---- the window's parts ----
    QLabel* lblTitle;
    QWidget* pnlCriteria;
    QLabel* lblField;
    QLabel* lblComparison;
    QLabel* lblValue;
    QLabel* lblOperator;
    QAction* actMore;
    QAction* actLess;
    QAction* actSearch;
    QAction* actCustomize;
    QAction* actOK;
    QPushButton* btnMore;
    QPushButton* btnLess;
    QPushButton* btnSearch;
    QComboBox* cbxPreset;
    QPushButton* btnCustomize;
    ui::DataGrid* grdResult;
    QStatusBar* StatusBar;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // A line's controls (line from 0); nullptr past the last line.
    QComboBox* FieldBox(int line) const;
    QComboBox* ComparisonBox(int line) const;
    QLineEdit* ValueEdit(int line) const;
    QComboBox* OperatorBox(int line) const;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual void UpdateValueColor(int line);
    virtual void SetSearchMode();
    virtual void SetResultMode();
    virtual void UpdateCriteriaActions();
    virtual void SetupResultFields();
    virtual void InitLineControls(int line);
    virtual void SetSearchSql(const TSearchSql& sql);
    virtual void SetCountSql(const TSearchSql& sql);
    virtual void LoadLastSearch(bool withValues);
    virtual void SaveLastSearch(bool withValues);
    virtual void LoadPresets();
    virtual void SavePresets();

private:
    struct LineWidgets
    {
        QWidget* line = nullptr;
        QWidget* criterium = nullptr;
        QWidget* operatorPanel = nullptr;
        QComboBox* field = nullptr;
        QComboBox* comparison = nullptr;
        QLineEdit* value = nullptr;
        QComboBox* op = nullptr;
    };

    void buildWindow();
    void applyCaptions();
    LineWidgets createLineWidgets(int number);
    void syncLineWidgets(); // as many line widgets as model lines, each showing its line
    void showLine(int line);
    void fieldChanged(int line, int position);
    void comparisonChanged(int line, int position);
    void updateOperatorVisibility();
    void rebuildPresetBox();
    void registerPresetAction(int presetIndex, const QString& entry);
    void focusValue(int line);
    void runSearchAction();
    void runProtected(const std::function<void()>& action);
    bool okEnabled() const;
    void moveResultRow(int delta);
    int lineOf(QObject* control) const;
    bool valueKeyPress(int line, QKeyEvent* event);
    QStringList resultColumns() const;
    void applyColumnWidths();

    SearchCriteriaModel model_;
    QList<LineWidgets> lines_;
    QVBoxLayout* linesLayout_ = nullptr;
    QList<QAction*> presetActions_;
    TSearchSql resultQuery_;
    bool mdi_ = false;
    bool initialising_ = false;
    bool initialised_ = false;
    bool closing_ = false;
    bool syncing_ = false;
    bool tooMany_ = false;
};

} // namespace tolv::masterdata
