/*
 * Runs the search window: the user fills criteria lines, the model turns them into a statement,
 * the owner's handler places it in the data set, and the chosen row is handed back. The model
 * holds the state of the lines and the widgets mirror it; user input goes to the model first, and
 * a guard flag keeps the mirroring from being taken for input. Setup happens on the first show, by
 * which time the data sets and the query handlers must be assigned. A count statement may run
 * before the search to stop results that are too large. Closing stores the last search and the
 * presets.
 */
#include "masterdata/pesquisa/FrmEstSearchDialog.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "masterdata/pesquisa/FrmEstSearchDialogPresetCustomize.h"
#include "masterdata/pesquisa/SearchSettingsStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Presenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace tolv::masterdata {

namespace {

constexpr int kFieldWidth = 180;
constexpr int kComparisonWidth = 140;
constexpr int kOperatorWidth = 90;

// Asks for the table at each use, so a widget created later gets the texts valid at that moment.
const TEstSearchDialogIntl& texts() { return EstSearchDialogIntl(); }

QString numbered(const char* name, int number) { return QString::asprintf("%s%.2d", name, number); }

// The display of a result column by its Delphi-style format text ("###,##0", "###,##0.00",
// "dd/mm/yyyy", ...). Auto when the text says nothing we know.
ui::DisplayFormat displayFormatOf(const QString& format)
{
    const QString f = format.trimmed().toLower();
    if (f.isEmpty())
        return ui::DisplayFormat::Auto;
    // Tested before the number patterns, because "R$ ###,##0.00" would otherwise count as a plain
    // decimal.
    if (f.contains(QLatin1String("r$")))
        return ui::DisplayFormat::Money;
    // The letter m is not consulted, since it can stand for months as well as minutes.
    // "dd/mm/yyyy" is a date by its d and y, "hh:nn" a time by its h and n.
    const bool date = f.contains(QLatin1Char('d')) || f.contains(QLatin1Char('y'));
    const bool time = f.contains(QLatin1Char('h')) || f.contains(QLatin1Char('n'));
    if (date && time)
        return ui::DisplayFormat::DateTime;
    if (date)
        return ui::DisplayFormat::Date;
    if (time)
        return ui::DisplayFormat::Time;
    // Must come before the integer test, which "###,##0.00" would pass too. "###,##0" has no digit
    // sign after a point and falls through to Integer.
    if (f.contains(QLatin1String(".0")) || f.contains(QLatin1String(".#")))
        return ui::DisplayFormat::Decimal;
    if (f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#')))
        return ui::DisplayFormat::Integer;
    return ui::DisplayFormat::Auto;
}

// The box entry after or before the current one, wrapping; -1 for an empty box.
int stepped(const QComboBox* box, int delta)
{
    const int count = box->count();
    if (count == 0)
        return -1;
    const int current = box->currentIndex();
    // With nothing selected, a step forward starts at the first entry and a step back at the last.
    if (current < 0)
        return delta > 0 ? 0 : count - 1;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: from entry 0 of 4 a step back gives -1, then 3.
    return ((current + delta) % count + count) % count;
}

// Holds the flag true for the length of a block and clears it on the way out, also when an
// exception leaves the block. It clears rather than restores, so scopes on one flag must not be
// nested.
class InitialisingScope
{
public:
    explicit InitialisingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~InitialisingScope() { flag_ = false; }
    // A copy would clear the flag at its own end, while the first scope is still running.
    InitialisingScope(const InitialisingScope&) = delete;
    InitialisingScope& operator=(const InitialisingScope&) = delete;

private:
    bool& flag_;
};

} // namespace

TFrmEstSearchDialog::TFrmEstSearchDialog(QWidget* AOwner, bool Mdi, TDialogEvent OnSetup)
    : QDialog(AOwner), mdi_(Mdi)
{
    // The widgets must exist before OnSetup, which may reach into them.
    buildWindow();
    if (OnSetup)
        OnSetup(*this);
    // Comes after OnSetup because the captions and hints depend on SearchStyle and ShowHint, which
    // that callback can set.
    applyCaptions();
}

TFrmEstSearchDialog::~TFrmEstSearchDialog() = default;

// ---- building ----

void TFrmEstSearchDialog::buildWindow()
{
    const TEstSearchDialogIntl& t = texts();
    setObjectName(QStringLiteral("FrmEstSearchDialog"));
    setWindowTitle(t.CaptionDialog);
    setSizeGripEnabled(true);
    resize(780, 520);

    lblTitle = new QLabel(t.CaptionDialog, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lblTitle->setFont(titleFont);

    pnlCriteria = new QWidget(this);
    pnlCriteria->setObjectName(QStringLiteral("pnlCriteria"));
    auto* criteria = new QVBoxLayout(pnlCriteria);
    criteria->setContentsMargins(0, 0, 0, 0);
    criteria->setSpacing(2);
    auto* header = new QHBoxLayout;
    lblField = new QLabel(pnlCriteria);
    lblField->setObjectName(QStringLiteral("lblField"));
    // The headings have the same fixed widths as the boxes of the lines below, which keeps the
    // columns aligned; the value column takes the remaining space.
    lblField->setFixedWidth(kFieldWidth);
    lblComparison = new QLabel(pnlCriteria);
    lblComparison->setObjectName(QStringLiteral("lblComparison"));
    lblComparison->setFixedWidth(kComparisonWidth);
    lblValue = new QLabel(pnlCriteria);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    lblOperator = new QLabel(pnlCriteria);
    lblOperator->setObjectName(QStringLiteral("lblOperator"));
    lblOperator->setFixedWidth(kOperatorWidth);
    lblOperator->hide();
    header->addWidget(lblField);
    header->addWidget(lblComparison);
    header->addWidget(lblValue, 1);
    header->addWidget(lblOperator);
    criteria->addLayout(header);
    // Criteria lines have a layout of their own, so createLineWidgets can append them without
    // disturbing the heading row.
    linesLayout_ = new QVBoxLayout;
    linesLayout_->setSpacing(2);
    criteria->addLayout(linesLayout_);

    const auto makeAction = [this](const char* name, QList<QKeySequence> keys) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        // Adding the action to the window is what makes its shortcut work, as no menu or toolbar
        // shows it.
        addAction(action);
        return action;
    };
    actMore = makeAction("actMore", {QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    actLess = makeAction("actLess", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    // Has no shortcut of its own: Enter reaches it through btnSearch while that is the default
    // button.
    actSearch = makeAction("actSearch", {});
    actCustomize = makeAction("actCustomize", {QKeySequence(Qt::Key_F5)});
    actOK = makeAction("actOK", {QKeySequence(Qt::Key_F2)});
    connect(actMore, &QAction::triggered, this, [this] { runProtected([this] { AddCriteriaLine(-1); }); });
    connect(actLess, &QAction::triggered, this, [this] { runProtected([this] { RemoveCriteriaLine(); }); });
    connect(actSearch, &QAction::triggered, this, [this] { runSearchAction(); });
    connect(actCustomize, &QAction::triggered, this, [this] { runProtected([this] { CustomizePresets(); }); });
    connect(actOK, &QAction::triggered, this, [this] {
        // Asks the data set again instead of relying on the enabled state, which is refreshed only
        // when the mode changes.
        if (okEnabled())
            DoOK();
    });

    const auto makeButton = [this](const char* name, QAction* action) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // The button only triggers the action. Text and enabled state are not shared, so code that
        // changes them on the action must set them on the button as well.
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        return button;
    };
    btnMore = makeButton("btnMore", actMore);
    btnLess = makeButton("btnLess", actLess);
    btnSearch = makeButton("btnSearch", actSearch);
    btnCustomize = makeButton("btnCustomize", actCustomize);
    btnCustomize->hide();
    cbxPreset = new QComboBox(this);
    cbxPreset->setObjectName(QStringLiteral("cbxPreset"));
    cbxPreset->setMinimumWidth(180);
    cbxPreset->hide();
    // The activated signal comes from a choice by the user only, so refilling the box or selecting
    // an entry in code applies no preset.
    connect(cbxPreset, &QComboBox::activated, this, [this](int index) { runProtected([this, index] { ApplyPreset(index); }); });

    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(btnMore);
    actionRow->addWidget(btnLess);
    actionRow->addWidget(btnSearch);
    actionRow->addStretch(1);
    actionRow->addWidget(cbxPreset);
    actionRow->addWidget(btnCustomize);

    grdResult = new ui::DataGrid(this);
    grdResult->setObjectName(QStringLiteral("grdResult"));
    // A scroll area receives its wheel events on the viewport, so a filter on the grid itself
    // would miss them.
    grdResult->viewport()->installEventFilter(this);
    connect(grdResult, &ui::DataGrid::rowActivated, this, [this] {
        if (okEnabled())
            DoOK();
    });

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    btnOK = makeButton("btnOK", actOK);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { DoCancel(); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnOK);
    buttonRow->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(pnlCriteria);
    layout->addLayout(actionRow);
    layout->addWidget(grdResult, 1);
    layout->addWidget(StatusBar);
    layout->addLayout(buttonRow);

    lines_.append(createLineWidgets(1));
    // Line 1 is never removed: its controls answer the labels' mnemonics.
    lblField->setBuddy(lines_[0].field);
    lblComparison->setBuddy(lines_[0].comparison);
    lblValue->setBuddy(lines_[0].value);
    lblOperator->setBuddy(lines_[0].op);
}

void TFrmEstSearchDialog::applyCaptions()
{
    const TEstSearchDialogIntl& t = texts();
    // Accepting a modal dialog closes it, hence Ok and Cancelar. In the other styles it only
    // reports the row, hence Selecione and Fechar.
    const bool modal = SearchStyle == TSearchStyle::ssModal;
    actOK->setText(modal ? t.ButtonOK : t.ButtonSelect);
    // Names the F2 shortcut of actOK; a change of that key has to be made here too.
    btnOK->setText(QStringLiteral("(F2) - &Selecionar"));
    btnCancel->setText(modal ? t.ButtonCancel : t.ButtonClose);
    actMore->setText(t.ButtonMore);
    btnMore->setText(t.ButtonMore);
    actLess->setText(t.ButtonLess);
    btnLess->setText(t.ButtonLess);
    actSearch->setText(t.ButtonSearch);
    btnSearch->setText(t.ButtonSearch);
    actCustomize->setText(t.ButtonCustomize);
    btnCustomize->setText(t.ButtonCustomize);
    lblField->setText(t.LabelField);
    lblComparison->setText(t.LabelComparison);
    lblValue->setText(t.LabelValue);
    lblOperator->setText(t.LabelOperator);
    // Covers the lines that exist now. Later lines get their hints in createLineWidgets, so both
    // places must be kept alike.
    if (ShowHint) {
        btnMore->setToolTip(t.HintMore);
        btnLess->setToolTip(t.HintLess);
        btnSearch->setToolTip(t.HintSearch);
        btnCustomize->setToolTip(t.HintCustomize);
        cbxPreset->setToolTip(t.HintPreset);
        for (const LineWidgets& w : std::as_const(lines_)) {
            w.field->setToolTip(t.HintField);
            w.comparison->setToolTip(t.HintComparison);
            w.value->setToolTip(t.HintValue);
            w.op->setToolTip(t.HintOperator);
        }
    }
}

TFrmEstSearchDialog::LineWidgets TFrmEstSearchDialog::createLineWidgets(int number)
{
    const TEstSearchDialogIntl& t = texts();
    // Object names count from 1, the model from 0. The handlers below capture this index, which
    // stays right because syncLineWidgets removes widget lines only from the end.
    const int index = number - 1;
    LineWidgets w;
    w.line = new QWidget(pnlCriteria);
    w.line->setObjectName(numbered("pnlCriteriaLine", number));
    auto* lineLayout = new QHBoxLayout(w.line);
    lineLayout->setContentsMargins(0, 0, 0, 0);

    w.criterium = new QWidget(w.line);
    w.criterium->setObjectName(numbered("pnlCriterium", number));
    auto* criteriumLayout = new QHBoxLayout(w.criterium);
    criteriumLayout->setContentsMargins(0, 0, 0, 0);
    w.field = new QComboBox(w.criterium);
    w.field->setObjectName(numbered("cbxField", number));
    w.field->setFixedWidth(kFieldWidth);
    w.field->setMaxVisibleItems(16);
    w.comparison = new QComboBox(w.criterium);
    w.comparison->setObjectName(numbered("cbxComparison", number));
    w.comparison->setFixedWidth(kComparisonWidth);
    w.value = new QLineEdit(w.criterium);
    w.value->setObjectName(numbered("edtValue", number));
    criteriumLayout->addWidget(w.field);
    criteriumLayout->addWidget(w.comparison);
    criteriumLayout->addWidget(w.value, 1);

    w.operatorPanel = new QWidget(w.line);
    w.operatorPanel->setObjectName(numbered("pnlOperator", number));
    auto* operatorLayout = new QHBoxLayout(w.operatorPanel);
    operatorLayout->setContentsMargins(0, 0, 0, 0);
    w.op = new QComboBox(w.operatorPanel);
    w.op->setObjectName(numbered("cbxOperator", number));
    w.op->setFixedWidth(kOperatorWidth);
    // Entries are added in enumeration order, so the position in the box equals the operator's
    // value.
    for (int o = 0; o < SearchOperatorCount; ++o)
        w.op->addItem(OperatorToStr(TSearchOperator(o)), o);
    operatorLayout->addWidget(w.op);
    // The last line hides its operator box. Keeping the space reserved gives its value edit the
    // same width as those above.
    QSizePolicy keep = w.operatorPanel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w.operatorPanel->setSizePolicy(keep);
    w.operatorPanel->hide();

    lineLayout->addWidget(w.criterium, 1);
    lineLayout->addWidget(w.operatorPanel);
    linesLayout_->addWidget(w.line);
    w.line->show(); // a line added to the open window shows too

    // The entry carries the field's position in the field list, which differs from its position in
    // the box when some fields are not offered. Filling happens before the signals are connected,
    // because the first entry added becomes current and would count as a choice.
    for (int position : model_.FieldEntries())
        w.field->addItem(model_.SearchDialogFieldList()[position].DisplayLabel, position);

    if (ShowHint) {
        w.field->setToolTip(t.HintField);
        w.comparison->setToolTip(t.HintComparison);
        w.value->setToolTip(t.HintValue);
        w.op->setToolTip(t.HintOperator);
    }

    connect(w.field, &QComboBox::currentIndexChanged, this, [this, index](int position) {
        // While syncing_ is set, the change comes from the model and must not be written back to
        // it.
        if (!syncing_)
            fieldChanged(index, position);
    });
    connect(w.comparison, &QComboBox::currentIndexChanged, this, [this, index](int position) {
        if (!syncing_)
            comparisonChanged(index, position);
    });
    connect(w.value, &QLineEdit::textChanged, this, [this, index](const QString& text) {
        if (!syncing_ && index < model_.LineCount())
            model_.SetValue(index, text);
        // Stands outside the guard on purpose: text set by the program also makes Search the
        // default button again, as the rows shown may no longer match the criteria.
        SetSearchMode();
    });
    connect(w.op, &QComboBox::currentIndexChanged, this, [this, index](int position) {
        if (!syncing_ && index < model_.LineCount())
            model_.SelectOperator(index, position);
    });
    // Lets the arrow, page and wheel events in the edit move through the result while the user
    // keeps typing.
    w.value->installEventFilter(this);
    return w;
}

void TFrmEstSearchDialog::SetSearchDialogFieldList(const TEstSearchDialogFieldList& fields)
{
    model_.SetSearchDialogFieldList(fields);
    for (const LineWidgets& w : std::as_const(lines_)) {
        // The old value is saved and put back, so that a call made inside another guarded section
        // does not end that section's guard.
        const bool wasSyncing = syncing_;
        syncing_ = true;
        w.field->clear();
        for (int position : model_.FieldEntries())
            w.field->addItem(model_.SearchDialogFieldList()[position].DisplayLabel, position);
        syncing_ = wasSyncing;
    }
    // Clearing lost the selections; this brings them back from the model.
    syncLineWidgets();
}

void TFrmEstSearchDialog::SetSearchPresetList(const TEstSearchPresetList& presets)
{
    model_.SetSearchPresetList(presets);
    rebuildPresetBox();
}

// ---- lines ----

QComboBox* TFrmEstSearchDialog::FieldBox(int line) const
{
    // Callers may pass any number: outside the lines the answer is a null pointer, as in the three
    // accessors that follow.
    return line >= 0 && line < lines_.size() ? lines_[line].field : nullptr;
}

QComboBox* TFrmEstSearchDialog::ComparisonBox(int line) const
{
    return line >= 0 && line < lines_.size() ? lines_[line].comparison : nullptr;
}

QLineEdit* TFrmEstSearchDialog::ValueEdit(int line) const
{
    return line >= 0 && line < lines_.size() ? lines_[line].value : nullptr;
}

QComboBox* TFrmEstSearchDialog::OperatorBox(int line) const
{
    return line >= 0 && line < lines_.size() ? lines_[line].op : nullptr;
}

void TFrmEstSearchDialog::syncLineWidgets()
{
    // Makes the widgets match the model in number and content; call it after each change to the
    // model's lines. Painting is off meanwhile, so the half-built state does not flicker.
    setUpdatesEnabled(false);
    while (lines_.size() > model_.LineCount()) {
        LineWidgets w = lines_.takeLast();
        // The line widget is the parent of its boxes and edit, so deleting it deletes them all and
        // takes them out of the layout.
        delete w.line;
    }
    while (lines_.size() < model_.LineCount())
        lines_.append(createLineWidgets(int(lines_.size()) + 1));
    for (int i = 0; i < lines_.size(); ++i)
        showLine(i);
    // Runs after the count is settled, since which line is last decides where an operator shows.
    updateOperatorVisibility();
    setUpdatesEnabled(true);
}

void TFrmEstSearchDialog::showLine(int index)
{
    const LineWidgets& w = lines_[index];
    const TSearchCriteriaLine& line = model_.Line(index);
    const bool wasSyncing = syncing_;
    syncing_ = true;
    w.field->setCurrentIndex(model_.FieldPosition(index));
    // The comparison box is refilled only when its entries differ from the model's, compared by
    // value and not by text. With fields of the same kind the box stays as it is.
    bool same = w.comparison->count() == line.Comparisons.size();
    for (int c = 0; same && c < w.comparison->count(); ++c)
        same = w.comparison->itemData(c).toInt() == int(line.Comparisons[c]);
    if (!same) {
        w.comparison->clear();
        for (TSearchComparison c : line.Comparisons)
            w.comparison->addItem(ComparisonToStr(c), int(c));
    }
    // Set after the refill, which would otherwise leave the first entry selected instead of the
    // model's.
    w.comparison->setCurrentIndex(line.ComparisonIndex);
    // Setting a text moves the cursor to its end, so an unchanged text is not set again.
    if (w.value->text() != line.Value)
        w.value->setText(line.Value);
    w.op->setCurrentIndex(line.OperatorIndex);
    syncing_ = wasSyncing;
    UpdateValueColor(index);
}

void TFrmEstSearchDialog::fieldChanged(int line, int position)
{
    if (line >= model_.LineCount())
        return;
    model_.SelectField(line, position);
    // A new field can bring other comparisons and another value, so the whole line is shown again
    // before the owner's handler sees it.
    showLine(line);
    InitLineControls(line);
    focusValue(line);
}

void TFrmEstSearchDialog::comparisonChanged(int line, int position)
{
    if (line >= model_.LineCount())
        return;
    model_.SelectComparison(line, position);
    UpdateValueColor(line);
    InitLineControls(line);
}

void TFrmEstSearchDialog::UpdateValueColor(int line)
{
    const LineWidgets& w = lines_[line];
    const std::optional<TSearchComparison> comparison = model_.Line(line).comparison();
    const bool empty = comparison && IsEmptinessComparison(*comparison);
    QPalette palette = w.value->palette();
    palette.setColor(QPalette::Text, empty ? palette.color(QPalette::Disabled, QPalette::Text)
                                           : QApplication::palette(w.value).color(QPalette::Text));
    w.value->setPalette(palette);
}

void TFrmEstSearchDialog::InitLineControls(int line)
{
    if (!OnInitControls || line < 0 || line >= lines_.size())
        return;
    const LineWidgets& w = lines_[line];
    // Uses isHidden, which reflects the explicit hide calls of updateOperatorVisibility. isVisible
    // would also be false while the window itself is not on screen.
    OnInitControls(this, model_.LineField(line), w.field, model_.Line(line).comparison(), w.comparison, w.value,
                   !w.operatorPanel->isHidden(), w.op);
}

void TFrmEstSearchDialog::AddCriteriaLine(int fieldIndex)
{
    if (model_.LineCount() >= model_.Settings().MaxCriteria)
        return;
    // Which kind of line control has the focus: the new line's control of that kind takes it.
    enum class Kind { None, Field, Comparison, Value, Operator };
    Kind focusedKind = Kind::None;
    // Read before the lines are rebuilt. With Ctrl+Plus the focus is still in a line control and
    // moves to its counterpart in the new line; when it is on a button, no kind matches and it
    // stays there.
    const QWidget* focused = focusWidget();
    for (const LineWidgets& w : std::as_const(lines_)) {
        if (focused == w.field)
            focusedKind = Kind::Field;
        else if (focused == w.comparison)
            focusedKind = Kind::Comparison;
        else if (focused == w.value)
            focusedKind = Kind::Value;
        else if (focused == w.op)
            focusedKind = Kind::Operator;
    }
    if (!model_.AddCriteriaLine(fieldIndex))
        return;
    // The settings follow the number of lines in use, as after each removal, preset or stored
    // search.
    model_.Settings().CriteriaCount = model_.LineCount();
    syncLineWidgets();
    const int added = model_.LineCount() - 1;
    const LineWidgets& w = lines_[added];
    switch (focusedKind) {
    case Kind::Field: w.field->setFocus(); break;
    case Kind::Comparison: w.comparison->setFocus(); break;
    case Kind::Value: w.value->setFocus(); break;
    case Kind::Operator: w.op->setFocus(); break;
    case Kind::None: break;
    }
    UpdateCriteriaActions();
    InitLineControls(added);
}

void TFrmEstSearchDialog::RemoveCriteriaLine()
{
    // One line always remains, whatever the button state says.
    if (model_.LineCount() <= 1)
        return;
    // Checked before the model changes, so a mismatch between widgets and model leaves the
    // criteria as they were.
    if (lines_.size() < model_.LineCount())
        throw EEstSearchDialogException(QStringLiteral("Cannot decrease nr of criteria"));
    model_.RemoveCriteriaLine();
    model_.Settings().CriteriaCount = model_.LineCount();
    // Each remaining line is rewritten from the model, so the display is right whichever line the
    // model dropped.
    syncLineWidgets();
    UpdateCriteriaActions();
}

void TFrmEstSearchDialog::updateOperatorVisibility()
{
    const int count = int(lines_.size());
    if (model_.Settings().MaxCriteria < 2) {
        lblOperator->hide();
        for (const LineWidgets& w : std::as_const(lines_))
            w.operatorPanel->hide();
        return;
    }
    lblOperator->setVisible(count > 1);
    // An operator joins its line to the next one, so the last line shows none. With three lines,
    // the first two have operator boxes.
    for (int i = 0; i < count; ++i)
        lines_[i].operatorPanel->setVisible(i < count - 1);
}

void TFrmEstSearchDialog::UpdateCriteriaActions()
{
    // Needs a fresh call whenever the line count changes. With a limit of 3, one line allows only
    // adding, two lines allow both, three only removing; a limit of 1 hides both buttons.
    const bool several = model_.Settings().MaxCriteria > 1;
    actLess->setEnabled(several && model_.LineCount() > 1);
    actMore->setEnabled(several && model_.LineCount() < model_.Settings().MaxCriteria);
    btnMore->setVisible(several);
    btnLess->setVisible(several);
    btnMore->setEnabled(actMore->isEnabled());
    btnLess->setEnabled(actLess->isEnabled());
}

void TFrmEstSearchDialog::focusValue(int line)
{
    if (QLineEdit* value = ValueEdit(line))
        value->setFocus();
}

int TFrmEstSearchDialog::lineOf(QObject* control) const
{
    // Only value edits are recognised. Any other object, the grid's viewport included, gives -1,
    // which the event filter relies on.
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].value == control)
            return i;
    return -1;
}

// ---- opening ----

void TFrmEstSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window hidden and shown again keeps its criteria and result.
    if (initialised_)
        return;
    // An exception must not travel through Qt's event dispatch. The error is shown here and the
    // closing is queued, because the window is still in the middle of being shown.
    try {
        InitDialog();
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), core::messageOf(e));
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
}

void TFrmEstSearchDialog::InitDialog()
{
    if (initialised_)
        return;
    // These checks come before initialised_ is set, so a dialog without its data sets or handlers
    // closes without writing settings.
    if (!SearchDataSet)
        throw EEstSearchDialogException(QStringLiteral("Search dataset not set"));
    if (!CountDataSet)
        throw EEstSearchDialogException(QStringLiteral("Count dataset not set"));
    if (!OnSetSearchQuery)
        throw EEstSearchDialogException(QStringLiteral("Search query set event not set"));
    if (!OnSetCountQuery)
        throw EEstSearchDialogException(QStringLiteral("Count query set event not set"));
    initialised_ = true;
    InitialisingScope scope(initialising_);

    grdResult->setDataSet(*SearchDataSet, resultColumns());
    // The widths are applied again after every reset of the grid model, which happens when a
    // search brings new columns.
    connect(grdResult->dataModel(), &QAbstractItemModel::modelReset, this, [this] { applyColumnWidths(); });
    tooMany_ = false;

    // The first searchable field, "and", the starting lines.
    model_.InitLines();
    syncLineWidgets();

    updateOperatorVisibility();
    actOK->setEnabled(false);
    btnOK->setEnabled(false);
    UpdateCriteriaActions();

    // Runs twice: once for the owner's presets, and again when the stored ones have been loaded.
    const auto showPresetControls = [this] {
        cbxPreset->setVisible(cbxPreset->count() > 0 && ShowPresets);
        const bool customize = ShowPresets && ShowPresetsCustomization;
        btnCustomize->setVisible(customize);
        actCustomize->setEnabled(customize);
    };
    showPresetControls();

    const TEstSearchDialogStore store = model_.Settings().Store;
    if (store != TEstSearchDialogStore::dsNone)
        LoadLastSearch(store == TEstSearchDialogStore::dsFieldsAndValues);
    LoadPresets();
    // The user's own presets count too: a box holding only them still shows.
    showPresetControls();
    // The start preset after the stored search, which would otherwise replace its lines.
    if (StartPreset >= 0) {
        // StartPreset is an index in the preset list, while the box leaves out presets without
        // criteria, so the entry is looked up by its data.
        for (int i = 0; i < cbxPreset->count(); ++i)
            if (cbxPreset->itemData(i).toInt() == StartPreset)
                ApplyPreset(i);
    }
    UpdateCriteriaActions();

    focusValue(0);
    InitLineControls(0);

    // Runs while initialising_ is still true, which ExecuteSearch uses to recognise the opening
    // search. An error here ends in showEvent, which closes the window.
    if (StartOpen)
        ExecuteSearch();
    else if (model_.Settings().IgnoreEmptyValues)
        SetSearchMode();
}

// ---- searching ----

QStringList TFrmEstSearchDialog::resultColumns() const
{
    QStringList names;
    const TEstSearchDialogFieldList& fields = model_.SearchDialogFieldList();
    // Before the data set is open, its columns are unknown and all fields are named. Afterwards a
    // field missing from the result is left out, so the grid is not asked for a column that does
    // not exist.
    for (int i = 0; i < fields.Count(); ++i)
        if (!SearchDataSet || !SearchDataSet->isOpen() || SearchDataSet->fieldIndex(fields[i].FieldName) >= 0)
            names << fields[i].FieldName;
    return names;
}

void TFrmEstSearchDialog::applyColumnWidths()
{
    ui::DataSetModel* gridModel = grdResult->dataModel();
    if (!gridModel || !SearchDataSet)
        return;
    const QFontMetrics metrics(grdResult->font());
    const TEstSearchDialogFieldList& fields = model_.SearchDialogFieldList();
    for (int column = 0; column < gridModel->columnCount(); ++column) {
        // Grid columns follow the field list, not the data set, so the column number is translated
        // before the field is looked up by name.
        const int index = gridModel->fieldOfColumn(column);
        if (index < 0)
            continue;
        const TEstSearchDialogField* field = fields.ItemByFieldName(SearchDataSet->fieldAt(index).name());
        if (!field)
            continue;
        // A width in pixels wins over one in characters. Ten characters with a digit 8 pixels wide
        // give 10 * 8 + 4 = 84 pixels; with both at 0 the column keeps its width.
        if (field->DisplayColumnWidth > 0)
            grdResult->setColumnWidth(column, field->DisplayColumnWidth);
        else if (field->DisplayWidth > 0)
            grdResult->setColumnWidth(column, metrics.horizontalAdvance(QLatin1Char('0')) * field->DisplayWidth + 4);
    }
}

void TFrmEstSearchDialog::SetSearchSql(const TSearchSql& sql)
{
    // The handler must put the statement into SearchDataSet, because ExecuteSearch opens the data
    // set directly afterwards.
    if (OnSetSearchQuery)
        OnSetSearchQuery(this, sql);
}

void TFrmEstSearchDialog::SetCountSql(const TSearchSql& sql)
{
    if (OnSetCountQuery)
        OnSetCountQuery(this, sql);
}

void TFrmEstSearchDialog::ExecuteSearch()
{
    if (!SearchDataSet || !CountDataSet)
        throw EEstSearchDialogException(QStringLiteral("Search dataset not set"));
    if (tooMany_) {
        StatusBar->clearMessage();
        tooMany_ = false;
    }
    // True only for the opening search without a preset. A start preset is already selected in the
    // box by then, so its criteria count.
    const bool additionalWhereOnly = initialising_ && cbxPreset->currentIndex() < 0;

    if (Max > 0) {
        // Prepared outside the try block, so an exception caused by a criteria value keeps its
        // line number and runSearchAction can focus that line. The handler below would replace it
        // with one that has no line.
        const TSearchSql count = model_.PrepareQuery(CountQuery, additionalWhereOnly);
        try {
            CountDataSet->close();
            SetCountSql(count);
            CountDataSet->open();
            if (OnCountDataSetOpened)
                OnCountDataSetOpened(*this, *CountDataSet);
        } catch (const std::exception& e) {
            CountDataSet->close();
            // Both arguments go into one arg call, which fills them in a single pass. The SQL may
            // contain percent signs, and with chained calls a "%2" inside it would be taken for a
            // placeholder.
            throw EEstSearchDialogException(
                QStringLiteral("Não foi determinado um contador, invalid count query (%1)\r\n%2")
                    .arg(count.Sql, core::messageOf(e)));
        }
        if (CountDataSet->fieldCount() == 0) {
            CountDataSet->close();
            throw EEstSearchDialogException(
                QStringLiteral("Cannot find count field, search count query has an invalid format"));
        }
        // The count is expected in the first column of the first row, whatever the column is
        // called.
        const QVariant value = CountDataSet->value(0, 0);
        bool ok = false;
        const qint64 rows = value.toLongLong(&ok);
        // Closed before the value is judged, so the count data set does not stay open on any of
        // the ways out.
        CountDataSet->close();
        if (!ok)
            throw EEstSearchDialogException(
                QStringLiteral("Cannot determine count, invalid count fieldtype (%1)").arg(value.typeName()));
        // The limit itself is allowed: with Max 1000, 1000 rows are fetched and 1001 are not. The
        // return leaves the previous result open in the grid, with the message in the status bar.
        if (rows > Max) {
            StatusBar->showMessage(texts().TooManyRecordsText(rows, Max));
            tooMany_ = true;
            return;
        }
    }

    const TSearchSql search = model_.PrepareQuery(SearchQuery, additionalWhereOnly);
    // Keeps the grid from painting while its data set closes and reopens. Each way out below has
    // to switch painting on again.
    grdResult->setUpdatesEnabled(false);
    try {
        SearchDataSet->close();
        SetSearchSql(search);
        SearchDataSet->open();
        if (OnSearchDataSetOpened)
            OnSearchDataSetOpened(*this, *SearchDataSet);
        SetupResultFields();
        // Remembered only after the data set has opened, so it describes the rows on display.
        resultQuery_ = search;
    } catch (const std::exception& e) {
        grdResult->setUpdatesEnabled(true);
        SetSearchMode();
        throw EEstSearchDialogException(QStringLiteral("Cannot determine result, invalid search query (%1)\r\n%2")
                                            .arg(search.Sql, core::messageOf(e)));
    }
    grdResult->setUpdatesEnabled(true);
    // With rows found, Enter next takes the current one. Without any, it searches again.
    if (SearchDataSet->rowCount() > 0)
        SetResultMode();
    else
        SetSearchMode();
}

void TFrmEstSearchDialog::SetupResultFields()
{
    const TEstSearchDialogFieldList& fields = model_.SearchDialogFieldList();
    for (int i = 0; i < SearchDataSet->fieldCount(); ++i) {
        ui::DataField& column = SearchDataSet->fieldAt(i);
        const TEstSearchDialogField* field = fields.ItemByFieldName(column.name());
        if (!field) {
            // Key or helper columns that the field list does not name stay readable in the data
            // set but are not shown.
            column.setVisible(false);
            continue;
        }
        column.setLabel(field->DisplayLabel).setVisible(true);
        const ui::DisplayFormat format = displayFormatOf(field->DisplayFormat);
        // An unknown or empty format text leaves the format the column already has.
        if (format != ui::DisplayFormat::Auto)
            column.setFormat(format);
    }
    // In the field list's order; the reset brings the new titles and widths.
    grdResult->dataModel()->setColumns(resultColumns());
}

bool TFrmEstSearchDialog::okEnabled() const
{
    return SearchDataSet && SearchDataSet->isOpen() && SearchDataSet->currentRow() >= 0;
}

void TFrmEstSearchDialog::SetSearchMode()
{
    // OK stays usable while an earlier result has a current row; what changes is that Enter now
    // searches.
    const bool enabled = okEnabled();
    actOK->setEnabled(enabled);
    btnOK->setEnabled(enabled);
    btnOK->setDefault(false);
    btnSearch->setDefault(true);
}

void TFrmEstSearchDialog::SetResultMode()
{
    const bool enabled = okEnabled();
    actOK->setEnabled(enabled);
    btnOK->setEnabled(enabled);
    // Without a current row, Enter is left with the Search button, since a disabled default button
    // would do nothing.
    if (enabled) {
        btnSearch->setDefault(false);
        btnOK->setDefault(true);
    }
}

void TFrmEstSearchDialog::runSearchAction()
{
    // Override cursors form a stack, so each way out must restore exactly once, and before the
    // message appears, or the user would face it with a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int failedLine = -1;
    try {
        ExecuteSearch();
    } catch (const EEstSearchDialogException& e) {
        failedLine = e.line();
        QApplication::restoreOverrideCursor();
        // An error that belongs to no line has -1, which becomes the first line.
        focusValue(std::max(failedLine, 0));
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), e.message());
        return;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        focusValue(0);
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), core::messageOf(e));
        return;
    }
    QApplication::restoreOverrideCursor();
    // Back in the edit, the user can move through the rows with the arrows and accept with Enter.
    focusValue(0);
}

void TFrmEstSearchDialog::runProtected(const std::function<void()>& action)
{
    // Actions started by Qt signals go through here, because an exception must not leave a slot.
    // Unlike the search action, it moves the focus only when the error names a line.
    try {
        action();
    } catch (const EEstSearchDialogException& e) {
        if (e.line() >= 0)
            focusValue(e.line());
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), e.message());
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), core::messageOf(e));
    }
}

void TFrmEstSearchDialog::moveResultRow(int delta)
{
    // The row count must be tested first: with 0 rows the upper bound of the clamp would be -1,
    // below the lower one, which std::clamp does not allow.
    if (!SearchDataSet || !SearchDataSet->isOpen() || SearchDataSet->rowCount() == 0)
        return;
    // From row 5 a page of 20 up stops at row 0; without a current row (-1), one step down selects
    // row 0.
    const int row = std::clamp(SearchDataSet->currentRow() + delta, 0, SearchDataSet->rowCount() - 1);
    SearchDataSet->setCurrentRow(row);
}

bool TFrmEstSearchDialog::valueKeyPress(int line, QKeyEvent* event)
{
    // Drops the keypad flag, which some arrow keys carry and which would spoil the exact
    // comparisons below.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Both values are held to at least 1, which avoids a division by zero and lets a very low
        // grid still move by a row. A view 400 pixels high with 20-pixel rows pages by 20.
        const int rowHeight = std::max(1, grdResult->verticalHeader()->defaultSectionSize());
        const int visible = std::max(1, grdResult->viewport()->height() / rowHeight);
        moveResultRow(event->key() == Qt::Key_PageUp ? -visible : visible);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int delta = event->key() == Qt::Key_Up ? -1 : 1;
        const LineWidgets& w = lines_[line];
        // The modifiers are compared as a whole, so Ctrl+Shift is not mistaken for Ctrl alone.
        // Ctrl steps the field, Shift the comparison, both together the operator; everything else
        // moves the row.
        if (mods == Qt::ControlModifier) {
            const int next = stepped(w.field, delta);
            if (next >= 0)
                w.field->setCurrentIndex(next); // runs the field change
        } else if (mods == Qt::ShiftModifier) {
            const int next = stepped(w.comparison, delta);
            if (next >= 0)
                w.comparison->setCurrentIndex(next);
        } else if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            // The last line's operator box is hidden and must not change unseen.
            if (line < lines_.size() - 1)
                w.op->setCurrentIndex(stepped(w.op, delta));
        } else {
            moveResultRow(delta);
        }
        return true;
    }
    default: return false;
    }
}

bool TFrmEstSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && (watched == grdResult->viewport() || lineOf(watched) >= 0)) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // One wheel event moves one row, however far the wheel turned; turning it away from the
        // user goes up. Sideways movement is swallowed without effect.
        if (delta != 0)
            moveResultRow(delta > 0 ? -1 : 1);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int line = lineOf(watched);
        if (line >= 0 && valueKeyPress(line, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- presets ----

void TFrmEstSearchDialog::rebuildPresetBox()
{
    const int selected = cbxPreset->currentIndex() >= 0 ? cbxPreset->currentData().toInt() : -1;
    // Deleting the old actions also frees their shortcuts, so the new ones do not clash with them.
    for (QAction* action : std::as_const(presetActions_))
        delete action;
    presetActions_.clear();
    const bool wasSyncing = syncing_;
    syncing_ = true;
    cbxPreset->clear();
    TEstSearchPresetList& presets = model_.SearchPresetList();
    for (int i = 0; i < presets.Count(); ++i) {
        // The action it pointed to has just been deleted.
        presets[i].Action = nullptr;
        if (presets[i].Criteria.Count() == 0)
            continue;
        const QString entry = model_.PresetEntryText(i);
        // The data holds the index in the preset list, since skipped presets make the two
        // positions differ. With the middle one of three presets empty, box entry 1 stands for
        // preset 2.
        cbxPreset->addItem(entry, i);
        if (presets[i].ShortCut != 0)
            registerPresetAction(i, entry);
    }
    // The lookup gives -1 for a preset that is not in the box, which leaves nothing selected.
    cbxPreset->setCurrentIndex(cbxPreset->findData(selected));
    syncing_ = wasSyncing;
}

void TFrmEstSearchDialog::registerPresetAction(int presetIndex, const QString& entry)
{
    auto* action = new QAction(entry, this);
    action->setShortcut(QKeySequence(model_.SearchPresetList()[presetIndex].ShortCut));
    addAction(action);
    connect(action, &QAction::triggered, this, [this, presetIndex] {
        // Looked up when the shortcut is pressed. The captured preset index holds until the list
        // changes, and rebuildPresetBox then replaces all these actions.
        const int boxIndex = cbxPreset->findData(presetIndex);
        if (boxIndex >= 0)
            runProtected([this, boxIndex] { ApplyPreset(boxIndex); });
    });
    model_.SearchPresetList()[presetIndex].Action = action;
    presetActions_.append(action);
}

void TFrmEstSearchDialog::ApplyPreset(int boxIndex)
{
    if (boxIndex < 0 || boxIndex >= cbxPreset->count())
        return;
    const int presetIndex = cbxPreset->itemData(boxIndex).toInt();
    {
        const bool wasSyncing = syncing_;
        syncing_ = true;
        // Needed when a shortcut or the start preset leads here, as the box then still shows
        // another entry.
        cbxPreset->setCurrentIndex(boxIndex);
        syncing_ = wasSyncing;
    }
    // The model replaces its lines and names the one whose value is to get the focus. The search
    // itself is not started; the user does that.
    const int focusLine = model_.ApplyPreset(presetIndex);
    model_.Settings().CriteriaCount = model_.LineCount();
    syncLineWidgets();
    for (int i = 0; i < lines_.size(); ++i)
        InitLineControls(i);
    UpdateCriteriaActions();
    SetSearchMode();
    // When the user is choosing in the preset box, the focus stays there so that browsing can go
    // on.
    if (cbxPreset->hasFocus())
        cbxPreset->hidePopup();
    else
        focusValue(focusLine);
}

void TFrmEstSearchDialog::CustomizePresets()
{
    TFrmEstSearchDialogPresetCustomize customize(this);
    const TEstSearchPresetList& presets = model_.SearchPresetList();
    for (int i = 0; i < presets.Count(); ++i)
        if (presets[i].Custom)
            customize.AddCustomPreset(presets[i], i);
    if (ui::presenter().execDialog(customize) != QDialog::Accepted)
        return;
    if (customize.AddSelected()) {
        // An error raised here ends the action before anything is stored, and runProtected shows
        // it.
        customize.Validate();
        model_.StorePreset(customize.NewName(), customize.NewShortCut());
    } else {
        const int index = customize.ItemToRemove();
        if (index < 0 || index >= presets.Count())
            return;
        model_.RemovePreset(index); // its shortcut action goes with the rebuilt box
    }
    // Storing or removing can shift the indexes held by the box and the shortcut actions, so both
    // are built anew.
    rebuildPresetBox();
    cbxPreset->setVisible(cbxPreset->count() > 0 && ShowPresets);
    UpdateCriteriaActions();
}

// ---- settings ----

void TFrmEstSearchDialog::LoadLastSearch(bool withValues)
{
    try {
        auto settings = SearchSettingsStore::OpenUserSettings();
        SearchSettingsStore(*settings, RegistryPath).LoadLastSearch(model_, withValues);
    } catch (const std::exception&) {
        return; // a stored search that cannot be read is left alone
    }
    // The stored search may have another number of lines than the dialog started with.
    model_.Settings().CriteriaCount = model_.LineCount();
    syncLineWidgets();
    for (int i = 0; i < lines_.size(); ++i)
        InitLineControls(i);
    UpdateCriteriaActions();
}

void TFrmEstSearchDialog::SaveLastSearch(bool withValues)
{
    auto settings = SearchSettingsStore::OpenUserSettings();
    SearchSettingsStore(*settings, RegistryPath).SaveLastSearch(model_, withValues);
}

void TFrmEstSearchDialog::LoadPresets()
{
    try {
        auto settings = SearchSettingsStore::OpenUserSettings();
        SearchSettingsStore(*settings, RegistryPath).LoadPresets(model_);
    } catch (const std::exception&) {
    }
    // Runs even when loading fails, since the owner's presets still have to appear.
    rebuildPresetBox();
}

void TFrmEstSearchDialog::SavePresets()
{
    auto settings = SearchSettingsStore::OpenUserSettings();
    SearchSettingsStore(*settings, RegistryPath).SavePresets(model_);
}

// ---- results and closing ----

TEstSearchDialogResultRecord TFrmEstSearchDialog::GetResultRecord() const
{
    TEstSearchDialogResultRecord record;
    // Without a chosen row the record is empty, which callers can test for.
    if (!SearchDataSet || !SearchDataSet->isOpen() || SearchDataSet->currentRow() < 0)
        return record;
    const int row = SearchDataSet->currentRow();
    for (int i = 0; i < SearchDataSet->fieldCount(); ++i) {
        const ui::DataField& column = SearchDataSet->fieldAt(i);
        const QVariant value = SearchDataSet->value(row, i);
        // Every column of the data set is recorded, hidden ones too. The null flag stands beside
        // the text, which alone could not tell a null from an empty value.
        record.append(TEstSearchDialogResultField{column.name(), column.editText(value), value.isNull()});
    }
    return record;
}

QStringList TFrmEstSearchDialog::GetResultList() const
{
    QStringList lines;
    // Gives lines such as "NOME=Ana". Both parts are filled in one arg call, so a percent sign in
    // a name cannot disturb the value.
    for (const TEstSearchDialogResultField& f : GetResultRecord())
        lines << QStringLiteral("%1=%2").arg(f.FieldName, f.FieldValue);
    return lines;
}

void TFrmEstSearchDialog::DoOK()
{
    if (SearchStyle == TSearchStyle::ssModal) {
        done(QDialog::Accepted);
        return;
    }
    // The window stays open here, so the owner can take several rows one after another.
    if (OnOK)
        OnOK(*this);
}

void TFrmEstSearchDialog::DoCancel() { done(QDialog::Rejected); }

// The one way out for the buttons, Escape and the window's close button, which QDialog leads here
// through reject.
void TFrmEstSearchDialog::done(int result)
{
    // A handler called below may close the window itself. The second call then only finishes the
    // dialog, without another notice or another save.
    if (closing_) {
        QDialog::done(result);
        return;
    }
    closing_ = true;
    const bool modal = SearchStyle == TSearchStyle::ssModal;
    if (!modal && OnCancel)
        OnCancel(*this);
    if (result != QDialog::Accepted && result != QDialog::Rejected)
        result = QDialog::Rejected;
    // Only a search that was set up is worth keeping.
    if (initialised_) {
        try {
            const TEstSearchDialogStore store = model_.Settings().Store;
            if (store != TEstSearchDialogStore::dsNone)
                SaveLastSearch(store == TEstSearchDialogStore::dsFieldsAndValues);
            SavePresets();
        } catch (const std::exception&) {
            // Settings that cannot be written never keep the window open.
        }
    }
    QDialog::done(result);
    // A window that is not modal removes itself. The deletion is deferred because its own code is
    // still running; a modal dialog is left to its caller, who still reads the result.
    if (!modal)
        deleteLater();
}

} // namespace tolv::masterdata
