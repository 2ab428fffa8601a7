/*
 * An edit with a button that helps the user find a code in two ways. While the text changes, a
 * quick lookup runs a query with one parameter and shows the found column in another control. The
 * button or its key calls Execute, which opens the criteria search window, set up from this edit's
 * settings by SetupDialog. The chosen row is copied to result_, where the ResultField methods read
 * it after the window is gone. A modal search hands the row back through Execute's return value,
 * while the other styles return at once and report later through OnSelect and OnClose.
 */
#include "masterdata/pesquisa/IDBEdit.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "masterdata/pesquisa/FrmEstSearchDialog.h"
#include "masterdata/pesquisa/SearchSettingsStore.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace tolv::masterdata {

namespace {

// A class name without its namespaces.
QString plainClassName(const QObject* object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype at = name.lastIndexOf(QLatin1String("::"));
    // Skips the two colons: in "a::B" the last "::" is at 1, so the name starts at 3 and gives
    // "B".
    return at < 0 ? name : name.mid(at + 2);
}

} // namespace

// The unbound form: dataSource_ stays null, and ButtonClick then writes the chosen code straight
// into the edit.
TIDBEdit::TIDBEdit(QWidget* parent) : QWidget(parent)
{
    build(new QLineEdit(this));
}

TIDBEdit::TIDBEdit(ui::DataSet& DataSource, const QString& DataField, QWidget* parent)
    : QWidget(parent), dataSource_(&DataSource), dataField_(DataField)
{
    // The same control is kept twice, as dbEdit_ for its refresh after a data set change and as
    // edit_ for what both forms share.
    dbEdit_ = new ui::DbEdit(DataSource, DataField, this);
    build(dbEdit_);
}

TIDBEdit::~TIDBEdit()
{
    // The window's callbacks capture this edit, so it is deleted here, while the members they use
    // still exist.
    DestroyDialog();
}

void TIDBEdit::build(QLineEdit* edit)
{
    DialogCaption = EstSearchDialogIntl().CaptionDialog;
    edit_ = edit;
    edit_->setObjectName(QStringLiteral("edit"));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("label"));
    label_->setBuddy(edit_);
    label_->hide();
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("button"));
    button_->setText(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus in the edit, and Tab passes the button by.
    button_->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit_, 1);
    row->addWidget(button_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addLayout(row);

    setFocusProxy(edit_);
    // The button key reaches isButtonKey only through this filter, since the focus sits on the
    // inner edit and not on this widget.
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, [this] { ButtonClick(); });
    // textChanged also fires when the program sets the text, so a code written by the search
    // refreshes the looked-up text as well as typing does.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        if (SQLdbFazBusca)
            RunQuickLookup();
    });
}

ui::DataSet* TIDBEdit::DataSource() const { return dataSource_; }

QString TIDBEdit::text() const { return edit_->text(); }

void TIDBEdit::setText(const QString& text) { edit_->setText(text); }

void TIDBEdit::SetLabelCaption(const QString& caption)
{
    label_->setText(caption);
    label_->setVisible(!caption.isEmpty());
}

QString TIDBEdit::LabelCaption() const { return label_->text(); }

void TIDBEdit::SetEmptyText(const QString& text) { edit_->setPlaceholderText(text); }

void TIDBEdit::SetButtonCaption(const QString& caption) { button_->setText(caption); }

void TIDBEdit::SetButtonHint(const QString& hint) { button_->setToolTip(hint); }

// ---- quick lookup ----

void TIDBEdit::SetQuickLookup(const QString& sql, const QString& parameter, const QString& resultColumn,
                              QWidget* focusControl)
{
    SQLdbSQL = sql;
    SQLdbCampoParametro = parameter;
    SQLdbCampoRetorno = resultColumn;
    SQLdbFocusControl = focusControl;
    // Switches the lookup on for later text changes; text already in the edit is not looked up by
    // this call.
    SQLdbFazBusca = true;
}

void TIDBEdit::SetConnectionDialog(db::Transaction* transaction)
{
    if (connectionDialog_ == transaction)
        return;
    // The cached query was built on the former transaction, so it is dropped and RunQuickLookup
    // creates a new one on demand. Setting the same transaction again keeps it.
    lookupQuery_.reset();
    connectionDialog_ = transaction;
}

void TIDBEdit::showInFocusControl(const QString& text)
{
    // Only a QLineEdit can show the result; with another kind of control, or none, the text is
    // dropped.
    if (auto* target = qobject_cast<QLineEdit*>(SQLdbFocusControl.data())) {
        target->clear();
        target->setText(text);
        target->setCursorPosition(0); // a long name narrower than its field shows its start
    }
}

// Looks up the typed code and shows the outcome in the focus control: the result column of the
// first row found, SQLdbRetornoVazio when the edit is empty or no row matches, and "***" when the
// query fails.
void TIDBEdit::RunQuickLookup()
{
    // Without a connection the focus control keeps what it shows, even when the edit is empty.
    if (!connectionDialog_)
        return;
    const QString typed = edit_->text().trimmed();
    if (typed.isEmpty()) {
        showInFocusControl(SQLdbRetornoVazio.isEmpty() ? QString() : SQLdbRetornoVazio.trimmed());
        return;
    }
    // Tested after the empty text, so clearing the edit still resets the focus control when no
    // statement is set.
    if (SQLdbSQL.trimmed().isEmpty())
        return;
    try {
        if (!lookupQuery_)
            lookupQuery_ = std::make_unique<db::Query>(connectionDialog_->database(), *connectionDialog_);
        db::Query& q = *lookupQuery_;
        q.close();
        q.setSql(SQLdbSQL);
        // The text is cut first, then upper-cased and trimmed again, because the cut can leave a
        // blank at the end: "ab cdef" with a limit of 3 becomes "ab " and is bound as "AB". The
        // max guards against a negative limit, for which left() would return the whole text; 0 or
        // less binds an empty value.
        q.setParam(SQLdbCampoParametro.trimmed().toUpper(),
                   typed.left(std::max(SQLdbMaxLenght, 0)).toUpper().trimmed());
        q.open();
        if (!q.eof()) {
            // Read while the query is still open; the text is copied so that it outlives the
            // close.
            const QString found = q.field(SQLdbCampoRetorno.trimmed().toUpper()).asString();
            // The cursor is not kept: an open one would hold the shared transaction open.
            q.close();
            showInFocusControl(found);
        } else {
            q.close();
            showInFocusControl(SQLdbRetornoVazio.isEmpty() ? QString() : SQLdbRetornoVazio.trimmed());
        }
    } catch (const std::exception&) {
        // The lookup runs at each change of the text, so a failure is shown as a marker instead of
        // a message box that would interrupt typing. The query may have failed while open, hence
        // the close, and since that can throw too it has a handler of its own.
        try {
            if (lookupQuery_)
                lookupQuery_->close();
        } catch (const std::exception&) {
        }
        showInFocusControl(QStringLiteral("***"));
    }
}

// ---- button and key ----

bool TIDBEdit::isButtonKey(const QKeyEvent* event) const
{
    // A combination of 0 means that no key is set.
    if (!ButtonKeyActive || ButtonKeyClickBtn.toCombined() == 0)
        return false;
    // The keypad flag is removed so that Ctrl and plus on the numeric keypad match Ctrl and plus
    // on the main keys. The other modifiers must match exactly.
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    return pressed == ButtonKeyClickBtn;
}

bool TIDBEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isButtonKey(key)) {
            key->accept(); // the edit's key, before any window shortcut of the same key
            // One key press can arrive twice, first as ShortcutOverride and then as KeyPress. Both
            // are consumed, but only the second clicks, otherwise the search would be started
            // twice.
            if (event->type() == QEvent::KeyPress)
                ButtonClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TIDBEdit::ButtonClick()
{
    // A field name without a data set leaves nowhere to write the chosen value, so the click ends
    // here, before the search and before OnClickBtn.
    if (!dataField_.isEmpty() && !dataSource_) {
        ui::presenter().message(ui::MessageIcon::Information, QString(),
                                QStringLiteral("Programador(a), não foi definido um DataSource para o componente ")
                                    + objectName());
        return;
    }
    try {
        // Execute returns true only for a modal search that ended with a chosen row. In the other
        // styles nothing is written here, and the value has to be taken in OnSelect.
        if (ButtonSearchDialog && Execute()) {
            // The lookup's parameter name doubles as the name of the result column, so the search
            // statement must return a column of that name; otherwise this throws and the message
            // below is shown.
            const QString value = ResultFieldAsString(SQLdbCampoParametro.trimmed().toUpper());
            if (dataSource_) {
                // The data set is put into edit state before the value is set; one already being
                // edited keeps its pending changes.
                if (!dataSource_->isEditing())
                    dataSource_->edit();
                dataSource_->setValue(dataField_, value);
                // The chosen code replaces whatever was being typed.
                dbEdit_->refresh();
            } else {
                edit_->setText(value);
            }
        }
        // Runs after a cancelled search too, and for the non-modal styles while the window is
        // still open, so the handler cannot take a chosen row for granted.
        if (OnClickBtn)
            OnClickBtn(this);
    } catch (const std::exception& e) {
        // Refusals by Execute, failures while writing the value and exceptions from OnClickBtn all
        // end as a message here. Code that calls Execute directly gets the exception itself.
        ui::presenter().message(ui::MessageIcon::Error, DialogCaption, core::messageOf(e));
    }
}

// ---- settings ----

void TIDBEdit::SetCriteriaCount(int count)
{
    criteriaCount_ = std::max(count, 1);
    if (criteriaCount_ > maxCriteria_)
        maxCriteria_ = criteriaCount_;
}

void TIDBEdit::SetMaxCriteria(int count)
{
    maxCriteria_ = std::max(count, 1);
    if (criteriaCount_ > maxCriteria_)
        criteriaCount_ = maxCriteria_;
}

TEstSearchDialogField& TIDBEdit::AddSearchField(const QString& fieldName, const QString& label, TFieldType type,
                                                TSearchComparison comparison, int displayWidth)
{
    return fields_.Add(fieldName, fieldName, label, displayWidth, QString(), 0, type, true, comparison);
}

void TIDBEdit::SetDefaults(TEstSearchDialogDefaults* defaults)
{
    // Applied at once and kept for later calls of ApplyDefaults. Passing null detaches the
    // defaults but leaves the values already copied.
    defaults_ = defaults;
    if (defaults)
        ApplyDefaults();
}

// Copies just the settings whose flag is in DefaultSet and leaves the others as they are. The
// values are copied, so a later change to the defaults object needs another call to arrive here.
void TIDBEdit::ApplyDefaults()
{
    if (!defaults_)
        return;
    const TEstSearchDialogDefaults& d = *defaults_;
    using D = TEstSearchDialogDefault;
    const auto has = [this](D flag) { return DefaultSet.contains(flag); };
    if (has(D::ddSearchStyle)) SearchStyle = d.SearchStyle;
    // The order matters when the two disagree: the maximum is set last and wins. A count of 8 with
    // a maximum of 5 ends as 5 and 5.
    if (has(D::ddCriteriaCount)) SetCriteriaCount(d.CriteriaCount);
    if (has(D::ddMaxCriteria)) SetMaxCriteria(d.MaxCriteria);
    if (has(D::ddMax)) Max = d.Max;
    if (has(D::ddCaseFormatUpper)) CaseFormatUpper = d.CaseFormatUpper;
    if (has(D::ddCaseFormatLower)) CaseFormatLower = d.CaseFormatLower;
    if (has(D::ddRegistryPath)) RegistryPath = d.RegistryPath;
    if (has(D::ddDialogCaption)) DialogCaption = d.DialogCaption;
    if (has(D::ddDialogWidth)) DialogWidth = d.DialogWidth;
    if (has(D::ddDialogHeight)) DialogHeight = d.DialogHeight;
    if (has(D::ddStore)) Store = d.Store;
    if (has(D::ddCompareFormatDate)) CompareFormatDate = d.CompareFormatDate;
    if (has(D::ddCompareFormatTime)) CompareFormatTime = d.CompareFormatTime;
    if (has(D::ddCompareFormatDateTime)) CompareFormatDateTime = d.CompareFormatDateTime;
    if (has(D::ddQuotedDateTime)) QuotedDateTime = d.QuotedDateTime;
    if (has(D::ddQuoteChar)) QuoteChar = d.QuoteChar;
    if (has(D::ddDecimalChar)) DecimalChar = d.DecimalChar;
    if (has(D::ddTrueExpression)) TrueExpression = d.TrueExpression;
    if (has(D::ddStartOpen)) StartOpen = d.StartOpen;
    if (has(D::ddIgnoreEmptyValues)) IgnoreEmptyValues = d.IgnoreEmptyValues;
    if (has(D::ddShowPresets)) ShowPresets = d.ShowPresets;
    if (has(D::ddClearValueOnFieldChange)) ClearValueOnFieldChange = d.ClearValueOnFieldChange;
    if (has(D::ddShowPresetsCustomization)) ShowPresetsCustomization = d.ShowPresetsCustomization;
    if (has(D::ddShowHint)) ShowHint = d.ShowHint;
}

// Copies the behaviour of another edit: lookup, search settings, fields, presets and handlers. The
// data binding, the texts shown by the widgets, an open window and the last result stay with each
// edit. Copied handlers receive this edit as sender, but whatever they captured is still what the
// source's handlers captured. A new setting has to be added here and in SetupDialog to take
// effect.
void TIDBEdit::Assign(const TIDBEdit& source)
{
    if (&source == this)
        return;
    // Goes through the setter so that a query cached for another transaction is dropped.
    SetConnectionDialog(source.connectionDialog_);
    OnClickBtn = source.OnClickBtn;
    ButtonSearchDialog = source.ButtonSearchDialog;
    ButtonKeyActive = source.ButtonKeyActive;
    ButtonKeyClickBtn = source.ButtonKeyClickBtn;
    SQLdbFazBusca = source.SQLdbFazBusca;
    SQLdbFocusControl = source.SQLdbFocusControl;
    SQLdbCampoRetorno = source.SQLdbCampoRetorno;
    SQLdbRetornoVazio = source.SQLdbRetornoVazio;
    SQLdbCampoParametro = source.SQLdbCampoParametro;
    SQLdbSQL = source.SQLdbSQL;
    SQLdbMaxLenght = source.SQLdbMaxLenght;
    SearchStyle = source.SearchStyle;
    SearchQuery = source.SearchQuery;
    CountQuery = source.CountQuery;
    Max = source.Max;
    ShowPresets = source.ShowPresets;
    ShowPresetsCustomization = source.ShowPresetsCustomization;
    ShowHint = source.ShowHint;
    CaseFormatUpper = source.CaseFormatUpper;
    CaseFormatLower = source.CaseFormatLower;
    RegistryPath = source.RegistryPath;
    DialogCaption = source.DialogCaption;
    DialogWidth = source.DialogWidth;
    DialogHeight = source.DialogHeight;
    Store = source.Store;
    StoreVersion = source.StoreVersion;
    CompareFormatDate = source.CompareFormatDate;
    CompareFormatTime = source.CompareFormatTime;
    CompareFormatDateTime = source.CompareFormatDateTime;
    QuotedDateTime = source.QuotedDateTime;
    QuoteChar = source.QuoteChar;
    DecimalChar = source.DecimalChar;
    IgnoreEmptyValues = source.IgnoreEmptyValues;
    ClearValueOnFieldChange = source.ClearValueOnFieldChange;
    TrueExpression = source.TrueExpression;
    AdditionalWhere = source.AdditionalWhere;
    StartOpen = source.StartOpen;
    StartPreset = source.StartPreset;
    // Copied without calling ApplyDefaults, since the source's current values, including those
    // changed after its defaults were applied, have just been taken over.
    DefaultSet = source.DefaultSet;
    defaults_ = source.defaults_;
    // Both limits come from an edit that already keeps them consistent, so they are copied
    // directly, without the setters' adjustment.
    criteriaCount_ = source.criteriaCount_;
    maxCriteria_ = source.maxCriteria_;
    fields_ = source.fields_;
    presets_.Assign(source.presets_);
    OnFilterRecord = source.OnFilterRecord;
    OnBeforeExecuteSearchQuery = source.OnBeforeExecuteSearchQuery;
    OnBeforeExecuteCountQuery = source.OnBeforeExecuteCountQuery;
    OnAfterExecuteSearchQuery = source.OnAfterExecuteSearchQuery;
    OnAfterExecuteCountQuery = source.OnAfterExecuteCountQuery;
    OnInitControls = source.OnInitControls;
    OnSelect = source.OnSelect;
    OnClose = source.OnClose;
}

QString TIDBEdit::FullRegistryPath() const
{
    // The screen the edit sits on: its nearest dialog or main window (a screen hosted in a tab is
    // still its own class), else its window; the application without one.
    QString ownerClass;
    // Starts at the parent and stops at the first match, so a dialog placed inside a main window
    // gives its own class name and not that of the main window.
    for (const QWidget* w = parentWidget(); w && ownerClass.isEmpty(); w = w->parentWidget())
        if (qobject_cast<const QDialog*>(w) || qobject_cast<const QMainWindow*>(w) || w->isWindow())
            ownerClass = plainClassName(w);
    if (ownerClass.isEmpty())
        ownerClass = QCoreApplication::instance() ? plainClassName(QCoreApplication::instance())
                                                  : QStringLiteral("QApplication");
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // Of the parts passed here, the object name is what tells apart two edits on the same screen
    // with the same RegistryPath. Renaming the edit or the screen's class changes what the stored
    // search is filed under.
    return SearchSettingsStore::FullRegistryPath(RegistryPath, program, ownerClass, objectName());
}

// ---- the dialog ----

void TIDBEdit::SetupDialog(TFrmEstSearchDialog& dialog)
{
    dialog.SearchStyle = SearchStyle;
    dialog.setWindowTitle(DialogCaption);
    // A size of 0 leaves that dimension alone: width 800 with height 0 resizes to 800 by the
    // current height.
    if (DialogWidth != 0 || DialogHeight != 0)
        dialog.resize(DialogWidth != 0 ? DialogWidth : dialog.width(), DialogHeight != 0 ? DialogHeight : dialog.height());
    dialog.SearchDataSet = SearchDataSet();
    dialog.CountDataSet = CountDataSet();
    dialog.SearchQuery = SearchQuery;
    dialog.CountQuery = CountQuery;
    dialog.Max = Max;
    // A reference into the window's own model, so the assignments to s below take effect there
    // directly.
    TSearchCriteriaSettings& s = dialog.Criteria().Settings();
    s.MaxCriteria = maxCriteria_;
    s.CriteriaCount = criteriaCount_;
    s.CaseFormatUpper = CaseFormatUpper;
    s.CaseFormatLower = CaseFormatLower;
    dialog.RegistryPath = FullRegistryPath();
    s.Store = Store;
    s.StoreVersion = StoreVersion;
    s.CompareFormatDate = CompareFormatDate;
    s.CompareFormatTime = CompareFormatTime;
    s.CompareFormatDateTime = CompareFormatDateTime;
    s.QuotedDateTime = QuotedDateTime;
    s.QuoteChar = QuoteChar;
    s.DecimalChar = DecimalChar;
    s.IgnoreEmptyValues = IgnoreEmptyValues;
    s.ClearValueOnFieldChange = ClearValueOnFieldChange;
    s.TrueExpression = TrueExpression;
    s.AdditionalWhere = AdditionalWhere;
    dialog.ShowPresets = ShowPresets;
    dialog.ShowPresetsCustomization = ShowPresetsCustomization;
    dialog.ShowHint = ShowHint;
    dialog.StartOpen = StartOpen;
    dialog.StartPreset = StartPreset;
    dialog.SetSearchDialogFieldList(fields_);
    dialog.SetSearchPresetList(presets_);
    dialog.OnSetSearchQuery = [this](QObject* sender, const TSearchSql& sql) {
        // The statement is kept first, because the event that follows hands out lastSearchSql_;
        // the count callback below has the same order.
        KeepSearchSql(sender, sql);
        DoBeforeExecuteSearchQuery();
    };
    dialog.OnSetCountQuery = [this](QObject* sender, const TSearchSql& sql) {
        KeepCountSql(sender, sql);
        DoBeforeExecuteCountQuery();
    };
    dialog.OnSearchDataSetOpened = [this](TFrmEstSearchDialog&, ui::DataSet& dataSet) {
        DoAfterExecuteSearchQuery(dataSet);
    };
    dialog.OnCountDataSetOpened = [this](TFrmEstSearchDialog&, ui::DataSet& dataSet) {
        DoAfterExecuteCountQuery(dataSet);
    };
}

// Only remembers the statement for the before and after events; it does not touch the data set.
void TIDBEdit::KeepSearchSql(QObject*, const TSearchSql& sql) { lastSearchSql_ = sql; }

void TIDBEdit::KeepCountSql(QObject*, const TSearchSql& sql) { lastCountSql_ = sql; }

void TIDBEdit::DoBeforeExecuteSearchQuery()
{
    if (OnBeforeExecuteSearchQuery)
        OnBeforeExecuteSearchQuery(this, lastSearchSql_);
}

void TIDBEdit::DoAfterExecuteSearchQuery(ui::DataSet& dataSet)
{
    // The rows are filtered before the after event, so its handler sees the filtered data set. The
    // count has no such filter and can therefore be higher than the number of rows listed.
    if (OnFilterRecord)
        dataSet.keepRows([this, &dataSet](int row) { return OnFilterRecord(dataSet, row); });
    if (OnAfterExecuteSearchQuery)
        OnAfterExecuteSearchQuery(this, lastSearchSql_, dataSet);
}

void TIDBEdit::DoBeforeExecuteCountQuery()
{
    if (OnBeforeExecuteCountQuery)
        OnBeforeExecuteCountQuery(this, lastCountSql_);
}

void TIDBEdit::DoAfterExecuteCountQuery(ui::DataSet& dataSet)
{
    if (OnAfterExecuteCountQuery)
        OnAfterExecuteCountQuery(this, lastCountSql_, dataSet);
}

// Checks the setup, then opens the search window. Returns true only when a modal search ended with
// a chosen row; false means cancelled, or a non-modal window that is now open. An incomplete setup
// throws before any window is created.
bool TIDBEdit::Execute()
{
    if (!HasConnection())
        throw EEstSearchDialogException(QStringLiteral("Conexão Inválida"));
    // Only non-modal windows are kept in dialog_. A second call brings the open one to the front
    // and leaves the last result untouched.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return false;
    }
    bool searchable = false;
    for (int i = 0; i < fields_.Count() && !searchable; ++i)
        searchable = fields_[i].Search;
    if (!searchable)
        throw EEstSearchDialogException(QStringLiteral("No search fields are defined for the search dialog"));
    if (SearchQuery.trimmed().isEmpty())
        throw EEstSearchDialogException(QStringLiteral("No search query is defined for the search dialog"));
    // The count statement is required only when Max is above 0, because the window does not count
    // otherwise.
    if (Max > 0 && CountQuery.trimmed().isEmpty())
        throw EEstSearchDialogException(QStringLiteral("No count query is defined for the search dialog"));

    // Forgets the previous row, so that after a cancelled search the ResultField methods do not
    // answer with an old choice.
    result_.clear();
    resultQuery_.clear();
    const bool mdi = SearchStyle == TSearchStyle::ssMDIChild;
    auto dialog = std::make_unique<TFrmEstSearchDialog>(this, mdi, [this](TFrmEstSearchDialog& d) { SetupDialog(d); });
    // Wrapped instead of copied, so OnInitControls is looked up at each call: it may be empty, and
    // a handler assigned while the window is open is still used. Set before InitDialog, which
    // fills the boxes.
    dialog->OnInitControls = [this](QObject* sender, const TEstSearchDialogField* field, QComboBox* fieldControl,
                                    std::optional<TSearchComparison> comparison, QComboBox* comparisonControl,
                                    QLineEdit* valueControl, bool usingOperator, QComboBox* operatorControl) {
        if (OnInitControls)
            OnInitControls(sender, field, fieldControl, comparison, comparisonControl, valueControl, usingOperator,
                           operatorControl);
    };

    if (SearchStyle == TSearchStyle::ssModal) {
        dialog->InitDialog(); // a refusal reaches the caller
        const int result = ui::presenter().execDialog(*dialog);
        if (result == QDialog::Accepted) {
            // Taken before DialogClosed, which closes the data set that the row is read from.
            result_ = dialog->GetResultRecord();
            resultQuery_ = dialog->GetResultQuery();
            DialogClosed();
            return true;
        }
        DialogClosed();
        return false;
    }

    // These two callbacks replace the return value for the non-modal styles: a choice arrives
    // through DialogOK, the end of the window through DialogCancel.
    dialog->OnOK = [this](TFrmEstSearchDialog& d) { DialogOK(d); };
    dialog->OnCancel = [this](TFrmEstSearchDialog&) { DialogCancel(); };
    // Called while the unique_ptr still owns the window, so an exception here destroys it and
    // leaves dialog_ unset.
    dialog->InitDialog();
    dialog_ = dialog.release(); // frees itself when it closes
    ui::presenter().showWindow(*dialog_);
    return false;
}

TFrmEstSearchDialog* TIDBEdit::Dialog() const { return dialog_.data(); }

void TIDBEdit::Close()
{
    // Goes through the window's own cancel, so OnCancel can run DialogClosed. A modal search is
    // not held in dialog_, so this does nothing for it.
    if (dialog_)
        dialog_->DoCancel();
}

void TIDBEdit::DestroyDialog()
{
    // Deletes at once instead of asking the window to cancel; with no window open this is a
    // harmless delete of null.
    delete dialog_.data();
    dialog_ = nullptr;
}

void TIDBEdit::DialogOK(TFrmEstSearchDialog& dialog)
{
    // The result is stored before OnSelect runs, so the handler can use the ResultField methods.
    // The data sets are left open here; closing them is up to DialogClosed.
    result_ = dialog.GetResultRecord();
    resultQuery_ = dialog.GetResultQuery();
    DoSelect();
}

void TIDBEdit::DialogCancel() { DialogClosed(); }

void TIDBEdit::DialogClosed()
{
    // OnClose comes first, while the data sets are still open and an accepted row is already in
    // result_.
    if (OnClose)
        OnClose(this);
    // Forgetting the window lets the next Execute create a new one instead of raising the one that
    // is closing.
    if (SearchStyle != TSearchStyle::ssModal)
        dialog_ = nullptr;
    if (ui::DataSet* search = SearchDataSet())
        search->close();
    if (ui::DataSet* count = CountDataSet())
        count->close();
}

void TIDBEdit::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

// ---- the chosen row ----

const TEstSearchDialogResultField* TIDBEdit::resultField(const QString& name) const
{
    // Column names match without regard to case, and if two columns share a name the first one is
    // returned.
    for (const TEstSearchDialogResultField& f : result_)
        if (f.FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const TEstSearchDialogResultField& TIDBEdit::requireResultField(const QString& name) const
{
    const TEstSearchDialogResultField* f = resultField(name);
    if (!f)
        throw EEstSearchDialogException(QStringLiteral("Field %1 is not a searchdialog result field").arg(name));
    // Refers to an entry of result_, so it is valid only until the next search clears or replaces
    // the result.
    return *f;
}

bool TIDBEdit::ResultFieldExists(const QString& FieldName) const { return resultField(FieldName) != nullptr; }

bool TIDBEdit::ResultFieldIsNull(const QString& FieldName) const
{
    const TEstSearchDialogResultField* f = resultField(FieldName);
    // A column that does not exist counts as null. The overloads with a default rely on this:
    // asking for a missing column with default 7 returns 7, while the overload without a default
    // throws.
    return !f || f->IsNull;
}

QString TIDBEdit::ResultFieldAsString(const QString& FieldName) const
{
    return requireResultField(FieldName).FieldValue;
}

int TIDBEdit::ResultFieldAsInteger(const QString& FieldName) const
{
    const QString text = requireResultField(FieldName).FieldValue.trimmed();
    bool ok = false;
    // Accepts whole numbers only: "42" passes, while "42,0" and an empty text raise the conversion
    // error.
    const int value = text.toInt(&ok);
    if (!ok)
        throw core::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return value;
}

double TIDBEdit::ResultFieldAsFloat(const QString& FieldName) const
{
    const QString text = requireResultField(FieldName).FieldValue.trimmed();
    const std::optional<double> value = core::tryParseAmount(text);
    if (!value)
        throw core::ConversionError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    return *value;
}

QDateTime TIDBEdit::ResultFieldAsDateTime(const QString& FieldName) const
{
    const QString text = requireResultField(FieldName).FieldValue.trimmed();
    // Tries the fullest form first, then a date alone, which becomes the start of that day, then a
    // time alone.
    if (const auto moment = core::tryParseDateTime(text))
        return *moment;
    if (const auto date = core::tryParseDate(text))
        return date->startOfDay();
    if (const auto time = core::tryParseTime(text))
        return QDateTime(QDate(1899, 12, 30), *time); // a time alone is a time of day zero
    throw core::ConversionError(QStringLiteral("'%1' não é uma data e hora válida").arg(text));
}

QString TIDBEdit::ResultFieldAsString(const QString& FieldName, const QString& Default) const
{
    // The default stands in for a null or missing column only. In the typed overloads below, a
    // value that is present but cannot be converted still throws.
    return ResultFieldIsNull(FieldName) ? Default : ResultFieldAsString(FieldName);
}

int TIDBEdit::ResultFieldAsInteger(const QString& FieldName, int Default) const
{
    return ResultFieldIsNull(FieldName) ? Default : ResultFieldAsInteger(FieldName);
}

double TIDBEdit::ResultFieldAsFloat(const QString& FieldName, double Default) const
{
    return ResultFieldIsNull(FieldName) ? Default : ResultFieldAsFloat(FieldName);
}

QDateTime TIDBEdit::ResultFieldAsDateTime(const QString& FieldName, const QDateTime& Default) const
{
    return ResultFieldIsNull(FieldName) ? Default : ResultFieldAsDateTime(FieldName);
}

} // namespace tolv::masterdata
