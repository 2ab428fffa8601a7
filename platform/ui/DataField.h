#pragma once
// One column of a DataSet: what the query says about it (name, SQL type, size) and how the screens
// treat it (label, required, read-only, shown in grids, display format, value of a new record).
// The set-up is chainable and survives reopening the data set:
//
//   cadastro.field("DESCRICAO").setLabel("Descrição").setRequired();
//   cadastro.field("ATIVO").setDefault("SIM").setFormat(ui::DisplayFormat::YesNo);
#include "platform/db/Field.h"

#include <QString>
#include <QVariant>

namespace tolv::ui {

// How a value is shown. Auto follows the column's type: integers "#,##0" (64-bit ones plain),
// decimals "#,##0.00", dates "dd/MM/yyyy", times "hh:mm:ss", timestamps "dd/MM/yyyy hh:mm:ss",
// text as it is. Money is "R$ #,##0.00"; YesNo shows the texts 'SIM'/'NAO' as "Sim"/"Não".
// Quantity: two decimals, or up to four when the value has them (a weighed 0,456 shows whole); a
// quantity column given a decimals field shows each row with the decimals that row's field holds.
enum class DisplayFormat { Auto, Plain, Integer, Decimal, Money, Date, Time, DateTime, YesNo, Quantity };

class DataField
{
public:
    explicit DataField(const QString& name) : name_(name) {}

    const QString& name() const { return name_; }
    db::FieldType type() const { return type_; }
    int size() const { return size_; }   // characters of a text column
    int scale() const { return scale_; } // decimals of a NUMERIC/DECIMAL column

    DataField& setLabel(const QString& label) { label_ = label; return *this; }
    QString label() const { return label_.isEmpty() ? name_ : label_; }
    // A required field must hold a value (a text one, more than blanks) before a post.
    DataField& setRequired(bool required = true) { required_ = required; return *this; }
    bool isRequired() const { return required_; }
    // Bound controls show a read-only field without letting the user change it.
    DataField& setReadOnly(bool readOnly = true) { readOnly_ = readOnly; return *this; }
    bool isReadOnly() const { return readOnly_; }
    // Grids show the visible fields (unless they are given their own column list).
    DataField& setVisible(bool visible) { visible_ = visible; return *this; }
    bool isVisible() const { return visible_; }
    DataField& setFormat(DisplayFormat format) { format_ = format; return *this; }
    DisplayFormat format() const;  // Auto resolved by the type
    // A quantity shown with its own row's decimals, read from the named column of the same row
    // (3 for a product sold by weight, 2 for the others): 8,745 kg shows "8,745", 10 units "10,00".
    // Sets the Quantity format; grids ask rowText with the row's decimals.
    DataField& setDecimalsField(const QString& field)
    {
        decimalsField_ = field;
        format_ = DisplayFormat::Quantity;
        return *this;
    }
    const QString& decimalsField() const { return decimalsField_; }
    // The value as grids show it on a row whose decimals field holds that many.
    QString rowText(const QVariant& value, int decimals) const;
    // An edit mask in the notation of EditMask.h ("000\.000\.000\-00;0;_"). A text field shown
    // plainly displays its value through the mask (maskedText: a value that does not fit the mask
    // shows as stored). Bound edit controls do not enforce it.
    DataField& setEditMask(const QString& mask) { editMask_ = mask; return *this; }
    const QString& editMask() const { return editMask_; }
    // The value a new record starts with (converted to the field's type when it is appended).
    DataField& setDefault(const QVariant& value) { default_ = value; return *this; }
    const QVariant& defaultValue() const { return default_; }

    bool isText() const;
    bool isNumeric() const;
    bool isInteger() const;
    // Decimals of a number as shown and edited: the column's scale, 2 for floats, 0 for integers.
    int decimals() const;

    // The value as grids show it (display format).
    QString displayText(const QVariant& value) const;
    // The value as an edit control shows it: numbers with a decimal comma and no thousands dots,
    // dates and times in the display formats, text as it is.
    QString editText(const QVariant& value) const;
    // A value converted to the field's type: int (SMALLINT, INTEGER), qint64 (BIGINT), double
    // (NUMERIC, FLOAT, DOUBLE), QString (text, text blobs), QDate, QTime, QDateTime, bool, QByteArray.
    // Texts are read as the user types them ("1.234,56", "31/12/2024"); an empty text is NULL for
    // every type but text. A value that does not convert raises ConversionError naming the label.
    QVariant convert(const QVariant& value) const;
    // True when the value counts as missing for a required field.
    bool isBlank(const QVariant& value) const;

private:
    friend class DataSet;
    QString name_;
    db::FieldType type_ = db::FieldType::Unknown;
    int size_ = 0;
    int scale_ = 0;
    QString label_;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    DisplayFormat format_ = DisplayFormat::Auto;
    QString editMask_;
    QString decimalsField_;
    QVariant default_;
    bool inQuery_ = false; // a column of the open query
};

} // namespace tolv::ui
