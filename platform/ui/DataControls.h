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
    // The bound field; nullptr while the data set is closed or its query lacks the field.
    DataField* field() const;
    // True when the user changed the control and the change is not yet in the field.
    bool isPending() const { return pending_; }
    // Shows the field's value again, dropping a pending change.
    void refresh();
    // Writes a pending change (PendingEdit); raises when the text does not convert.
    void writePending() override;

protected:
    BoundControl(QWidget& control, DataSet& dataSet, const QString& fieldName);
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
    QPointer<DataSet> dataSet_;
    QString fieldName_;
    bool pending_ = false;
    bool showing_ = false;
};

// Text (or any field, shown as the user types it). Text fields limit the length to the column's.
class DbEdit : public QLineEdit, public BoundControl
{
    Q_OBJECT
public:
    DbEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);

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
public:
    DbNumberEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr, int decimals = -1);

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override;
    void setEditable(bool editable) override { setReadOnly(!editable); }

private:
    int decimals_;
};

// An amount of money: two decimals shown, the typed value kept to four (the program's money).
class DbMoneyEdit : public DbNumberEdit
{
    Q_OBJECT
public:
    DbMoneyEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);

protected:
    QVariant controlValue() const override;
};

// A date "dd/MM/yyyy" with a calendar; a NULL date shows blank.
class DbDateEdit : public QDateEdit, public BoundControl
{
    Q_OBJECT
public:
    DbDateEdit(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override;
    void setEditable(bool editable) override { setReadOnly(!editable); }
};

// A check box over a 'SIM'/'NAO' text (or other pair of values, or a BOOLEAN column).
class DbCheckBox : public QCheckBox, public BoundControl
{
    Q_OBJECT
public:
    DbCheckBox(DataSet& dataSet, const QString& fieldName, const QString& caption, QWidget* parent = nullptr,
               const QVariant& checkedValue = QStringLiteral("SIM"),
               const QVariant& uncheckedValue = QStringLiteral("NAO"));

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
public:
    DbComboBox(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);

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
public:
    DbRadioGroup(DataSet& dataSet, const QString& fieldName, const QString& title, const ValueItems& items,
                 QWidget* parent = nullptr, int columns = 1);

    QList<QAbstractButton*> buttons() const;

protected:
    void showValue(const QVariant& value) override;
    QVariant controlValue() const override;
    void setEditable(bool editable) override;

private:
    ValueItems items_;
    QButtonGroup* group_;
};

// Free text of several lines (notes).
class DbMemo : public QPlainTextEdit, public BoundControl
{
    Q_OBJECT
public:
    DbMemo(DataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);

protected:
    void showValue(const QVariant& value) override { setPlainText(value.toString()); }
    QVariant controlValue() const override { return toPlainText(); }
    void setEditable(bool editable) override { setReadOnly(!editable); }
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tolv::ui
