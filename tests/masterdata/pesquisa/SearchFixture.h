#pragma once
// The field list and line helpers the search tests share.
#include "masterdata/pesquisa/SearchCriteriaModel.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tolv::test {

using namespace tolv::masterdata;

// Customer search fields. NOME compares in upper case, CIDADE as typed.
inline TEstSearchDialogFieldList customerFields()
{
    using F = TFieldType;
    TEstSearchDialogFieldList f;
    f.Add("CODIGO", "CODIGO", "Código", 6, QString(), 0, F::ftInteger);
    f.Add("NOME", "NOME", "Nome", 40, QString(), 0, F::ftString, true, TSearchComparison::scBeginsWith,
          TSearchCase::scUpper);
    f.Add("CIDADE", "CIDADE", "Cidade", 30, QString(), 0, F::ftString, true, TSearchComparison::scEqualString,
          TSearchCase::scMixed);
    f.Add("VALOR", "VALOR", "Valor", 12, QString(), 0, F::ftCurrency);
    f.Add("NASCIMENTO", "NASCIMENTO", "Nascimento", 10, QString(), 0, F::ftDate);
    f.Add("CADASTRO", "CADASTRO", "Cadastro", 19, QString(), 0, F::ftDateTime);
    f.Add("HORA", "HORA", "Hora", 8, QString(), 0, F::ftTime);
    f.Add("OBS", "OBS", "Observação", 20, QString(), 0, F::ftString).EmptyOperation = TSearchEmptyOperation::eoBoth;
    f.Add("INTERNO", "", "Interno", 5, QString(), 0, F::ftInteger); // no where syntax: never a condition
    f.Add("FOTO", "FOTO", "Foto", 5, QString(), 0, F::ftBlob, false); // shown, not searched
    f.Add("ORGAO", "ORGAO", "Órgão", 10, QString(), 0, F::ftString);
    return f;
}

struct LineSpec
{
    const char* field;
    TSearchComparison comparison;
    QString value;
    TSearchOperator op = TSearchOperator::soAnd;
};

// Puts the lines on the model through the same calls the dialog's boxes make.
inline void setLines(SearchCriteriaModel& m, const std::vector<LineSpec>& lines)
{
    m.Settings().MaxCriteria = std::max<int>(m.Settings().MaxCriteria, int(lines.size()));
    while (m.LineCount() > 1)
        m.RemoveCriteriaLine();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(m.AddCriteriaLine());
        }
        const int line = int(i);
        const int fieldIndex = m.SearchDialogFieldList().IndexOf(QString::fromUtf8(lines[i].field));
        const int position = int(m.FieldEntries().indexOf(fieldIndex));
        ASSERT_GE(position, 0) << lines[i].field;
        m.SelectField(line, position);
        ASSERT_TRUE(m.SelectComparisonValue(line, lines[i].comparison)) << lines[i].field;
        m.SetValue(line, lines[i].value);
        m.SelectOperator(line, int(lines[i].op));
    }
}

} // namespace tolv::test
