// TUtilitarios: the standard formats of a data set's fields.
#include "app/utilitarios/Utilitarios.h"

#include "platform/ui/DataSet.h"

namespace tolv::app {

namespace {

// The edit mask of a text field by its name; empty when the name asks for none.
QString mascaraTexto(const QString& nome)
{
    const QString campo = nome.toUpper();
    if (campo.contains(QLatin1String("CPF")))
        return QStringLiteral("000\\.000\\.000\\-00;0;_");
    if (campo.contains(QLatin1String("CNPJ")))
        return QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_");
    if (campo.contains(QLatin1String("CEP")))
        return QStringLiteral("00000\\-000;0;_");
    if (campo.contains(QLatin1String("TELEFONE")) || campo.contains(QLatin1String("CELULAR")))
        return QStringLiteral("\\(00\\)00000\\-0000;0;_");
    return {};
}

} // namespace

void TUtilitarios::FormataCampo(ui::DataSet* aDataSet)
{
    if (!aDataSet || !aDataSet->isOpen())
        return;
    try {
        for (int i = 0; i < aDataSet->fieldCount(); ++i) {
            ui::DataField& campo = aDataSet->fieldAt(i);
            if (!campo.editMask().isEmpty())
                continue;
            switch (campo.type()) {
            case db::FieldType::Char:
            case db::FieldType::VarChar: campo.setEditMask(mascaraTexto(campo.name())); break;
            case db::FieldType::Date: campo.setEditMask(QStringLiteral("!99/99/0000;1;_")); break;
            default: break; // the display formats by type are the field's own
            }
        }
    } catch (...) {
        // formats are a nicety: a failure leaves the remaining fields as they are
    }
}

} // namespace tolv::app
