#pragma once
// Edit controls bound to a field of a DataSet's current row. Each shows the field's value whenever
// the row, the record or the data set changes, lets the user change it only while the data set is
// inserting or editing (and the field is not read-only), and writes what the user changed back to
// the field: at once for choices (check box, combo, radio group), when the user leaves the control
// for typed text, and in any case before a post (DataSet::updateRecord). Typed text that does not
// convert stays in the control and makes the post fail with the field's name.
//
//   auto* descricao = new ui::DbEdit(cadastro, "DESCRICAO", area);
//   auto* ativo = new ui::DbRadioGroup(cadastro, "ATIVO", "Status", {{"Ativado", "SIM"}, {"Desativado", "NAO"}}, area);
//
// Late binding, for layouts made in Designer: every control also has a constructor taking only the
// parent (what uic calls) and a `fieldName` property set in the .ui file; the screen then binds
// them to its data set in one call:
//
//   <widget class="tolv::ui::DbEdit" name="EditNome">
//     <property name="fieldName"><string>NOME</string></property>
//   </widget>
//   FUi->setupUi(AreaCadastro());
//   ui::bindControls(QryCadastro, *AreaCadastro()); // each control named by its fieldName
//
// A radio group's choices may come from the .ui too (`choices`: "Text|VALUE" per line, `columns`).
// Until bound a control shows nothing and takes no typing.
#include "platform/ui/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <utility>

class QButtonGroup;

namespace tolv::db { class Transaction; }

namespace tolv::ui {

// A text shown and the value it stands for (combo boxes and radio groups).
using ValueItem = std::pair<QString, QVariant>;
using ValueItems = QList<ValueItem>;

// What every bound control shares: following the data set and writing the user's changes.
class BoundControl : public PendingEdit
{
public:
    BoundControl(const BoundControl&) = delete;
    BoundControl& operator=(const BoundControl&) = delete;

    DataSet* dataSet() const { return dataSet_; }
    const QString& fieldName() const { return fieldName_; }
    // The field to bind to later (the `fieldName` property of the .ui files); ignored once bound.
    void setFieldName(const QString& fieldName);
    bool isBound() const { return dataSet_ != nullptr; }
    // Binds the control to a field of the data set (the one set by setFieldName when `fieldName` is
    // empty) and shows its value. A control binds once; binding again raises InvalidOperation.
    void bind(DataSet& dataSet, const QString& fieldName = {});
    // The bound field; nullptr while the data set is closed or its query lacks the field.
    DataField* field() const;
    // True when the user changed the control and the change is not yet in the field.
    bool isPending() const { return pending_; }
    // Shows the field's value again, dropping a pending change.
    void refresh();
    // Writes a pending change (PendingEdit); raises when the text does not convert.
    void writePending() override;
    // A control that edits on its own: typed into while its data set is browsing, it puts the
    // data set in edit and keeps what was typed (a lookup of a dialog whose row is not in edit).
    void setAutoEdit(bool autoEdit);

protected:
    BoundControl(QWidget& control, DataSet& dataSet, const QString& fieldName);
    explicit BoundControl(QWidget& control); // unbound until bind()
    ~BoundControl();

    virtual void showValue(const QVariant& value) = 0;
    virtual QVariant controlValue() const = 0;
    virtual void setEditable(bool editable) = 0;

    // The user changed the control (ignored while the control is being filled from the field).
    void userEdited();
    // Writes a pending change now; one that does not convert stays pending.
    void commit();
    // True when `item` stands for the same value as `value` in the bound field.
    bool sameValue(const QVariant& item, const QVariant& value) const;

private:
    void attach(DataSet& dataSet, const QString& fieldName);

    QWidget& control_;
    QPointer<DataSet> dataSet_;
    QString fieldName_;
    bool pending_ = false;
    bool showing_ = false;
    bool autoEdit_ = false;
};

// Text (or any field, shown as the user types it). Text fields limit the length to the column's.
class DbEdit : public QLineEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
public:
    DbEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);
    explicit DbEdit(QWidget* parent = nullptr);

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override { return text(); }
    void setEditable(bool editable) override { setReadOnly(!editable); }
};

// A number, right-aligned, with thousands dots and a decimal comma ("1.234,50"). `decimals` < 0
// takes the field's (the column's scale, 2 for floating point, 0 for integers).
class DbNumberEdit : public QLineEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
public:
    DbNumberEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr, int decimals = -1);
    explicit DbNumberEdit(QWidget* parent = nullptr);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override;
    void setEditable(bool editable) override { setReadOnly(!editable); }

private:
    void setUp();

    int decimals_ = -1;
};

// An amount of money: two decimals shown, the typed value kept to four (the program's money).
class DbMoneyEdit : public DbNumberEdit
{
    Q_OBJECT
public:
    DbMoneyEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);
    explicit DbMoneyEdit(QWidget* parent = nullptr);

protected:
    QVariant controlValue() const override;
};

// A date "dd/MM/yyyy" with a calendar; a NULL date shows blank.
class DbDateEdit : public QDateEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
public:
    DbDateEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);
    explicit DbDateEdit(QWidget* parent = nullptr);

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override;
    void setEditable(bool editable) override { setReadOnly(!editable); }

private:
    void setUp();
};

// A check box over a 'SIM'/'NAO' text (or other pair of values, or a BOOLEAN column).
class DbCheckBox : public QCheckBox, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
public:
    DbCheckBox(DataSet& dataSet, const QString& fieldName, const QString& caption, QWidget* parent = nullptr,
               const QVariant& checkedValue = QStringLiteral("SIM"),
               const QVariant& uncheckedValue = QStringLiteral("NAO"));
    explicit DbCheckBox(QWidget* parent = nullptr); // 'SIM' / 'NAO'

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override { return isChecked() ? checked_ : unchecked_; }
    void setEditable(bool editable) override { setEnabled(editable); }

private:
    QVariant checked_;
    QVariant unchecked_;
};

// A list to choose from: fixed items, or the rows of a lookup query. A value not in the list
// shows nothing chosen.
class DbComboBox : public QComboBox, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
public:
    DbComboBox(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);
    explicit DbComboBox(QWidget* parent = nullptr);

    void setItems(const ValueItems& items);
    void setItems(const QStringList& texts); // each text is its own value
    // Fills the list from a query: `keyField` is the value, `textField` the text shown.
    void setLookup(db::Transaction& transaction, const QString& sql, const QString& keyField,
                   const QString& textField);

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override;
    void setEditable(bool editable) override { setEnabled(editable); }
};

// Radio buttons under a title, one per value, laid out in `columns` columns.
class DbRadioGroup : public QGroupBox, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(QStringList choices READ choices WRITE setChoices)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
public:
    DbRadioGroup(DataSet& dataSet, const QString& fieldName, const QString& title, const ValueItems& items,
                 QWidget* parent = nullptr, int columns = 1);
    explicit DbRadioGroup(QWidget* parent = nullptr);

    QList<QAbstractButton*> buttons() const;
    // The choices (one button each, in `columns` columns); replaces the buttons there were.
    void setItems(const ValueItems& items);
    const ValueItems& items() const { return items_; }
    // The choices as "Text|VALUE" lines (a line without "|" is its own value).
    QStringList choices() const;
    void setChoices(const QStringList& choices);
    int columns() const { return columns_; }
    void setColumns(int columns);

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override;
    void setEditable(bool editable) override;

private:
    void buildButtons();

    ValueItems items_;
    int columns_ = 1;
    QButtonGroup* group_;
};

// Free text of several lines (notes).
class DbMemo : public QPlainTextEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
public:
    DbMemo(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);
    explicit DbMemo(QWidget* parent = nullptr);

protected:
    void showValue(const QVariant& value) override { setPlainText(value.toString()); }
    QVariant controlValue() const override { return toPlainText(); }
    void setEditable(bool editable) override { setReadOnly(!editable); }
    void focusOutEvent(QFocusEvent* event) override;
};

// Binds every control under `root` that has a field name and is not bound yet to `dataSet`.
// Returns how many were bound.
int bindControls(DataSet& dataSet, QWidget& root);

} // namespace tolv::ui
