/*
 * Connects Qt input widgets to one field of a DataSet. Values travel out through refresh(), which
 * calls the control's showValue(), and back through userEdited(), which marks the control pending,
 * and commit() or writePending(), which store controlValue() in the data set. The flag showing_
 * keeps values set by the program from counting as typing, and pending_ marks input not yet
 * written. A control is tied to a data set once, in its constructor or later through bind(), and
 * every concrete constructor ends up calling refresh().
 */
#include "platform/ui/DataControls.h"

#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace tolv::ui {

// ---- BoundControl ----

BoundControl::BoundControl(QWidget& control, DataSet& dataSet, const QString& fieldName) : control_(control)
{
    // Only attaches: showValue() is supplied by the derived class, not yet constructed here, so
    // the derived constructor does the first refresh().
    attach(dataSet, fieldName);
}

BoundControl::BoundControl(QWidget& control) : control_(control) {}

void BoundControl::setFieldName(const QString& fieldName)
{
    // Once bound, the name is fixed, because field() and the signal handlers read it on each use;
    // later calls are ignored.
    if (!dataSet_)
        fieldName_ = fieldName;
}

void BoundControl::bind(DataSet& dataSet, const QString& fieldName)
{
    attach(dataSet, fieldName.isEmpty() ? fieldName_ : fieldName);
    refresh();
}

void BoundControl::attach(DataSet& dataSet, const QString& fieldName)
{
    if (dataSet_)
        throw core::InvalidOperation(QStringLiteral("O controle %1 já está ligado ao campo %2")
                                         .arg(control_.objectName(), fieldName_));
    if (fieldName.trimmed().isEmpty())
        throw core::ArgumentError(QStringLiteral("O controle %1 não tem campo para ligar").arg(control_.objectName()));
    dataSet_ = &dataSet;
    fieldName_ = fieldName.trimmed();
    dataSet.addPendingEdit(this);
    // The control is the context object, so Qt drops these connections when the widget is
    // destroyed. stateChanged matters because entering or leaving edit changes whether the control
    // accepts typing.
    QObject::connect(&dataSet, &DataSet::reset, &control_, [this] { refresh(); });
    QObject::connect(&dataSet, &DataSet::currentChanged, &control_, [this] { refresh(); });
    QObject::connect(&dataSet, &DataSet::stateChanged, &control_, [this] { refresh(); });
    QObject::connect(&dataSet, &DataSet::rowChanged, &control_, [this](int row) {
        // A change made elsewhere in the row keeps what the user is typing here.
        if (!pending_ && dataSet_ && row == dataSet_->currentRow())
            refresh();
    });
}

// Binds controls built without a data set to the fields they name. Only descendants of root are
// searched, and controls already bound or without a field name are passed over, so a second call
// binds just what was added since.
int bindControls(DataSet& dataSet, QWidget& root)
{
    int bound = 0;
    const auto widgets = root.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        auto* control = dynamic_cast<BoundControl*>(widget);
        if (control && !control->isBound() && !control->fieldName().isEmpty()) {
            control->bind(dataSet);
            ++bound;
        }
    }
    return bound;
}

BoundControl::~BoundControl()
{
    // Takes the pointer registered in attach() off the data set's list, which would otherwise keep
    // naming a destroyed control.
    if (dataSet_)
        dataSet_->removePendingEdit(this);
}

DataField* BoundControl::field() const
{
    // A control may be bound before the data set opens; until then, or when the field is absent,
    // it has no field, shows a null value and cannot be edited.
    if (!dataSet_ || !dataSet_->isOpen() || dataSet_->fieldIndex(fieldName_) < 0)
        return nullptr;
    return &dataSet_->field(fieldName_);
}

void BoundControl::refresh()
{
    DataField* bound = field();
    // Setting a value makes some widgets emit change signals, for example dateChanged; the flag
    // makes userEdited() ignore them. Input not yet written is discarded here.
    showing_ = true;
    pending_ = false;
    try {
        showValue(bound ? dataSet_->value(fieldName_) : QVariant());
    } catch (...) {
        showing_ = false;
        throw;
    }
    // With auto edit the control stays open to typing while the data set is not in edit, since the
    // first change is what starts the edit.
    setEditable(bound && (dataSet_->isEditing() || autoEdit_) && !bound->isReadOnly());
    showing_ = false;
}

void BoundControl::setAutoEdit(bool autoEdit)
{
    autoEdit_ = autoEdit;
    refresh();
}

void BoundControl::userEdited()
{
    if (showing_)
        return;
    if (autoEdit_ && dataSet_ && !dataSet_->isEditing() && field()) {
        // Putting the data set in edit shows the field again: what was typed is shown back as it
        // was typed, the cursor where it was.
        auto* linha = qobject_cast<QLineEdit*>(&control_);
        const QVariant digitado = controlValue();
        const int cursor = linha ? linha->cursorPosition() : 0;
        const QString texto = linha ? linha->text() : QString();
        try {
            dataSet_->edit();
        } catch (const std::exception&) {
            refresh(); // the row cannot be edited: the control shows it as it is
            return;
        }
        showing_ = true;
        if (linha) {
            linha->setText(texto);
            linha->setCursorPosition(cursor);
        } else {
            showValue(digitado);
        }
        showing_ = false;
    }
    // Set last, because a refresh() caused by edit() clears it.
    pending_ = true;
}

void BoundControl::writePending()
{
    if (!pending_ || !dataSet_ || !dataSet_->isEditing() || !field())
        return;
    // Cleared before the write because the rowChanged handler skips a pending control; a refused
    // value sets it again, and what was typed stays.
    pending_ = false; // the value written is shown back formatted
    try {
        dataSet_->setValue(fieldName_, controlValue());
    } catch (...) {
        pending_ = true;
        throw;
    }
}

void BoundControl::commit()
{
    try {
        writePending();
    } catch (const std::exception&) {
        // Stays pending: the post reports it.
    }
}

bool BoundControl::sameValue(const QVariant& item, const QVariant& value) const
{
    if (item.isNull() || value.isNull())
        return item.isNull() && value.isNull();
    if (const DataField* bound = field()) {
        try {
            // The item goes through the field's own conversion first, so a choice given as the
            // text "1" can equal the number 1; with no field, both are compared as text.
            return bound->convert(item) == value;
        } catch (const std::exception&) {
            return false;
        }
    }
    return item.toString() == value.toString();
}

// ---- DbEdit ----

DbEdit::DbEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent)
    : QLineEdit(parent), BoundControl(*this, dataSet, fieldName)
{
    // textEdited fires for typing but not for setText(), so a refresh does not look like input.
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    refresh();
}

// The cast picks the constructor taking a widget; a bare *this would fit the BoundControl copy
// constructor just as well.
DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), BoundControl(static_cast<QWidget&>(*this))
{
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    refresh();
}

void DbEdit::showValue(const QVariant& value)
{
    const DataField* bound = field();
    // Caps typing at the field's size; text blobs and fields without a size keep the widget's own
    // limit.
    if (bound && bound->isText() && bound->type() != db::FieldType::TextBlob && bound->size() > 0)
        setMaxLength(bound->size());
    setText(bound ? bound->editText(value) : QString());
}

// ---- DbNumberEdit ----

DbNumberEdit::DbNumberEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent, int decimals)
    : QLineEdit(parent), BoundControl(*this, dataSet, fieldName), decimals_(decimals)
{
    setUp();
}

DbNumberEdit::DbNumberEdit(QWidget* parent) : QLineEdit(parent), BoundControl(static_cast<QWidget&>(*this))
{
    setUp();
}

void DbNumberEdit::setUp()
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every part is optional, so half-typed input such as "-" or "12," is already acceptable;
    // QLineEdit withholds editingFinished while its validator is not satisfied.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*(,[0-9]*)?")), this));
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    refresh();
}

void DbNumberEdit::setDecimals(int decimals)
{
    decimals_ = decimals;
    refresh();
}

void DbNumberEdit::showValue(const QVariant& value)
{
    const DataField* bound = field();
    if (!bound || value.isNull()) {
        clear();
        return;
    }
    setText(core::formatNumber(value.toDouble(), decimals_ >= 0 ? decimals_ : bound->decimals()));
}

QVariant DbNumberEdit::controlValue() const
{
    const QString typed = text().trimmed();
    if (typed.isEmpty())
        return {};
    return typed; // the field reads "1.234,56"; a text that is no number makes the write fail
}

// ---- DbMoneyEdit ----

DbMoneyEdit::DbMoneyEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent)
    : DbNumberEdit(dataSet, fieldName, parent, 2)
{
}

DbMoneyEdit::DbMoneyEdit(QWidget* parent) : DbNumberEdit(parent)
{
    setDecimals(2);
}

QVariant DbMoneyEdit::controlValue() const
{
    const QString typed = text().trimmed();
    if (typed.isEmpty())
        return {};
    // Text that cannot be read as an amount is passed on as typed, leaving the field to refuse or
    // convert it when it is written.
    const auto amount = core::tryParseAmount(typed);
    if (!amount)
        return typed;
    return core::Currency::fromDouble(*amount).toDouble();
}

// ---- DbDateEdit ----

namespace {
// Below every real date: stands for NULL and shows blank.
const QDate NoDate(1900, 1, 1);
} // namespace

DbDateEdit::DbDateEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent)
    : QDateEdit(parent), BoundControl(*this, dataSet, fieldName)
{
    setUp();
}

DbDateEdit::DbDateEdit(QWidget* parent) : QDateEdit(parent), BoundControl(static_cast<QWidget&>(*this))
{
    setUp();
}

void DbDateEdit::setUp()
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    // QDateEdit shows the special text only while the date equals the minimum, so NoDate has to be
    // that minimum. The text is a blank because an empty one switches the feature off.
    setMinimumDate(NoDate);
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateEdit::dateChanged, this, [this] { userEdited(); });
    connect(this, &QDateEdit::editingFinished, this, [this] { commit(); });
    refresh();
}

void DbDateEdit::showValue(const QVariant& value)
{
    const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    setDate(value.isNull() || !date.isValid() ? NoDate : date);
}

QVariant DbDateEdit::controlValue() const
{
    return date() == NoDate ? QVariant() : QVariant(date());
}

// ---- DbCheckBox ----

DbCheckBox::DbCheckBox(DataSet& dataSet, const QString& fieldName, const QString& caption, QWidget* parent,
                       const QVariant& checkedValue, const QVariant& uncheckedValue)
    : QCheckBox(caption, parent), BoundControl(*this, dataSet, fieldName), checked_(checkedValue),
      unchecked_(uncheckedValue)
{
    // clicked comes from the user, not from setChecked(). userEdited() must precede commit(),
    // which writes only a pending control; the combo box and the radio group follow the same
    // order.
    connect(this, &QCheckBox::clicked, this, [this] {
        userEdited();
        commit();
    });
    refresh();
}

DbCheckBox::DbCheckBox(QWidget* parent)
    : QCheckBox(parent), BoundControl(static_cast<QWidget&>(*this)), checked_(QStringLiteral("SIM")), unchecked_(QStringLiteral("NAO"))
{
    connect(this, &QCheckBox::clicked, this, [this] {
        userEdited();
        commit();
    });
    refresh();
}

void DbCheckBox::showValue(const QVariant& value)
{
    // A null, or a value other than checked_, shows as unchecked; showing it does not alter the
    // field.
    setChecked(!value.isNull() && sameValue(checked_, value));
}

// ---- DbComboBox ----

DbComboBox::DbComboBox(DataSet& dataSet, const QString& fieldName, QWidget* parent)
    : QComboBox(parent), BoundControl(*this, dataSet, fieldName)
{
    connect(this, &QComboBox::activated, this, [this] {
        userEdited();
        commit();
    });
    refresh();
}

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent), BoundControl(static_cast<QWidget&>(*this))
{
    connect(this, &QComboBox::activated, this, [this] {
        userEdited();
        commit();
    });
    refresh();
}

void DbComboBox::setItems(const ValueItems& items)
{
    clear();
    for (const ValueItem& item : items)
        addItem(item.first, item.second);
    // QComboBox selects the first item added to an empty list; the refresh puts the selection back
    // on the field's value.
    refresh();
}

void DbComboBox::setItems(const QStringList& texts)
{
    ValueItems items;
    for (const QString& text : texts)
        items.append({text, text});
    setItems(items);
}

void DbComboBox::setLookup(db::Transaction& transaction, const QString& sql, const QString& keyField,
                           const QString& textField)
{
    // Reads all rows once and keeps them as items: the text is shown, the key is stored. Rows
    // added to the table later appear only after another call.
    db::Query query(transaction.database(), transaction, sql);
    ValueItems items;
    for (query.open(); !query.eof(); query.next())
        items.append({query.field(textField).asString(), query.field(keyField).asVariant()});
    query.close();
    setItems(items);
}

void DbComboBox::showValue(const QVariant& value)
{
    // Without a match the index stays at -1, which shows nothing selected and reads back as null.
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (sameValue(itemData(i), value))
            found = i;
    setCurrentIndex(found);
}

QVariant DbComboBox::controlValue() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

// ---- DbRadioGroup ----

DbRadioGroup::DbRadioGroup(DataSet& dataSet, const QString& fieldName, const QString& title, const ValueItems& items,
                           QWidget* parent, int columns)
    : QGroupBox(title, parent), BoundControl(*this, dataSet, fieldName), items_(items), columns_(qMax(1, columns)),
      group_(new QButtonGroup(this))
{
    new QGridLayout(this);
    buildButtons();
    connect(group_, &QButtonGroup::idClicked, this, [this] {
        userEdited();
        commit();
    });
    refresh();
}

DbRadioGroup::DbRadioGroup(QWidget* parent) : QGroupBox(parent), BoundControl(static_cast<QWidget&>(*this)), group_(new QButtonGroup(this))
{
    new QGridLayout(this);
    connect(group_, &QButtonGroup::idClicked, this, [this] {
        userEdited();
        commit();
    });
    refresh();
}

void DbRadioGroup::buildButtons()
{
    for (QAbstractButton* button : group_->buttons()) {
        group_->removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // The button id is the item's index, which showValue() and controlValue() rely on. With 2
    // columns, item 3 lands in row 1, column 1, counting from 0.
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i].first, this);
        group_->addButton(button, i);
        grid->addWidget(button, i / columns_, i % columns_);
    }
}

void DbRadioGroup::setItems(const ValueItems& items)
{
    items_ = items;
    buildButtons();
    // The new buttons start enabled and unchecked; the refresh gives them the field's choice and
    // the editable state.
    refresh();
}

QStringList DbRadioGroup::choices() const
{
    QStringList lines;
    for (const ValueItem& item : items_)
        lines << item.first + QLatin1Char('|') + item.second.toString();
    return lines;
}

void DbRadioGroup::setChoices(const QStringList& choices)
{
    ValueItems items;
    for (const QString& line : choices) {
        // Splits at the last bar, so a caption may hold one: "A|B|1" gives caption "A|B" and value
        // "1". A line without a bar serves as both.
        const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
        items.append(bar < 0 ? ValueItem{line, line} : ValueItem{line.left(bar), line.mid(bar + 1)});
    }
    setItems(items);
}

void DbRadioGroup::setColumns(int columns)
{
    columns_ = qMax(1, columns);
    buildButtons();
    refresh();
}

QList<QAbstractButton*> DbRadioGroup::buttons() const
{
    return group_->buttons();
}

void DbRadioGroup::showValue(const QVariant& value)
{
    int found = -1;
    for (int i = 0; i < items_.size() && found < 0; ++i)
        if (sameValue(items_[i].second, value))
            found = i;
    if (found >= 0) {
        group_->button(found)->setChecked(true);
        return;
    }
    group_->setExclusive(false); // an exclusive group cannot show no choice
    for (QAbstractButton* button : group_->buttons())
        button->setChecked(false);
    group_->setExclusive(true);
}

QVariant DbRadioGroup::controlValue() const
{
    const int chosen = group_->checkedId();
    return chosen < 0 ? QVariant() : items_[chosen].second;
}

void DbRadioGroup::setEditable(bool editable)
{
    for (QAbstractButton* button : group_->buttons())
        button->setEnabled(editable);
}

// ---- DbMemo ----

DbMemo::DbMemo(DataSet& dataSet, const QString& fieldName, QWidget* parent)
    : QPlainTextEdit(parent), BoundControl(*this, dataSet, fieldName)
{
    // Unlike textEdited, textChanged also fires when the program sets the text, so here showing_
    // is what tells the two apart.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { userEdited(); });
    refresh();
}

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), BoundControl(static_cast<QWidget&>(*this))
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { userEdited(); });
    refresh();
}

void DbMemo::focusOutEvent(QFocusEvent* event)
{
    // QPlainTextEdit has no editingFinished signal, so losing the focus is what writes the text.
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace tolv::ui
