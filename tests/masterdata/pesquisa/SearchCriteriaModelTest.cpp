/*
 * Checks the rules behind the search dialog without opening a window or running a query. The first
 * tests cover the vocabulary: the text, stored template and bound form of comparisons, and which
 * ones a field type offers. The next cover the field, criteria and preset collections. The
 * CriteriaLines tests then follow the model itself, from a field list through lines and presets to
 * the WHERE clause with its parameters. Two kinds of index run through them: a position in the
 * field list and a position in the sorted field box, with FieldEntries leading from the second to
 * the first.
 */
#include "masterdata/pesquisa/SearchFixture.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"

#include <QKeySequence>
#include <QObject>
#include <gtest/gtest.h>

using namespace tolv::masterdata;
using tolv::test::customerFields;
using C = TSearchComparison;
using O = TSearchOperator;

namespace {

// Each entry of FieldEntries is an index into the field list, so walking them gives the labels in
// the order the box shows them.
QStringList fieldBox(const SearchCriteriaModel& m)
{
    QStringList labels;
    for (int i : m.FieldEntries())
        labels << m.SearchDialogFieldList()[i].DisplayLabel;
    return labels;
}

// A line may have no field; it reads as an empty name here, so callers can compare without a null
// check.
QString lineField(const SearchCriteriaModel& m, int line)
{
    const TEstSearchDialogField* f = m.LineField(line);
    return f ? f->FieldName : QString();
}

TEST(SearchVocabulary, ComparisonsTheirTextsAndBoundForms)
{
    // A null op marks a comparison that takes no value and so has no bound form. The stored
    // templates are format strings in which %% yields one percent sign: LIKE '%s%%' filled with
    // ana reads LIKE 'ana%'.
    struct Case { C c; const char* shown; const char* stored; const char* op; const char* prefix; const char* suffix; };
    const Case cases[] = {
        {C::scLess, "<", "< %s", "<", "", ""},
        {C::scNotEqual, "<>", "<> %s", "<>", "", ""},
        {C::scBeginsWith, "inície com", "LIKE '%s%%'", "LIKE", "", "%"},
        {C::scNotBeginsWith, "não inicia com", "NOT LIKE '%s%%'", "NOT LIKE", "", "%"},
        {C::scContains, "contenha", "LIKE '%%%s%%'", "LIKE", "%", "%"},
        {C::scNotContains, "não deve conter", "NOT LIKE '%%%s%%'", "NOT LIKE", "%", "%"},
        {C::scEndsWith, "termina com", "LIKE '%%%s'", "LIKE", "%", ""},
        {C::scNotEndsWith, "não termina com", "NOT LIKE '%%%s'", "NOT LIKE", "%", ""},
        {C::scLessEqualString, "<=", "<= '%s'", "<=", "", ""},
        {C::scNotEqualString, "<>", "<> '%s'", "<>", "", ""},
        {C::scEmpty, "está vazio", "", nullptr, nullptr, nullptr},
        {C::scNotEmpty, "não está vazio", "", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ComparisonToStr(c.c), QString::fromUtf8(c.shown));
        EXPECT_EQ(ComparisonTemplate(c.c), QString::fromUtf8(c.stored));
        if (!c.op) {
            EXPECT_THROW(BoundComparison(c.c), EEstSearchDialogException);
            continue;
        }
        // The wildcards travel with the value, not in the SQL: scContains on ana is the operator
        // LIKE with the parameter %ana%.
        const TBoundComparison b = BoundComparison(c.c);
        EXPECT_EQ(b.SqlOperator, QString::fromUtf8(c.op));
        EXPECT_EQ(b.ValuePrefix, QString::fromUtf8(c.prefix));
        EXPECT_EQ(b.ValueSuffix, QString::fromUtf8(c.suffix));
    }
    EXPECT_EQ(ComparisonTemplate(C::scContains, QLatin1Char('"')), QStringLiteral("LIKE \"%%%s%%\""));
    // In the templates for empty values %s stands for the field name, whereas in the others it
    // stands for the value.
    EXPECT_EQ(EmptyComparisonTemplate(C::scEmpty, TSearchEmptyOperation::eoEmptyString, QLatin1Char('"')),
              QStringLiteral("%s = \"\""));

    try {
        // The cast makes a value outside the known comparisons, which must be refused rather than
        // given some text.
        ComparisonToStr(C(20));
        ADD_FAILURE();
    } catch (const EEstSearchDialogException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown SearchComparison"));
    }
    EXPECT_EQ(OperatorToStr(O::soOrAll), QStringLiteral("or all"));
    EXPECT_THROW(OperatorToStr(O(4)), EEstSearchDialogException);
    EXPECT_EQ(EstSearchDialogIntl().TooManyRecordsText(250, 100),
              QStringLiteral("O número de registros 250 excedeu o limite maximo de 100. "
                             "Use mais critérios específico de pesquisa."));
}

TEST(SearchVocabulary, ComparisonsOfferedPerFieldType)
{
    using F = TFieldType;
    // first is the top of the list offered, fallback the comparison a field of that type starts
    // with. They can differ: an integer's list begins with "<" but its default is "=", so the
    // default must not be taken from the list's head.
    struct Case { F type; int count; C first; C fallback; };
    const Case cases[] = {
        {F::ftString, 13, C::scBeginsWith, C::scBeginsWith},  {F::ftWideString, 13, C::scBeginsWith, C::scBeginsWith},
        {F::ftMemo, 13, C::scBeginsWith, C::scBeginsWith},    {F::ftInteger, 8, C::scLess, C::scEqual},
        {F::ftTimeStamp, 8, C::scLess, C::scEqual},           {F::ftCurrency, 8, C::scLess, C::scEqual},
        {F::ftBoolean, 4, C::scEqual, C::scEqual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        const QList<C> offered = ComparisonsForFieldType(c.type);
        ASSERT_EQ(offered.size(), c.count);
        EXPECT_EQ(offered.first(), c.first);
        EXPECT_EQ(offered.last(), C::scNotEmpty);
        EXPECT_EQ(DefaultComparisonForFieldType(c.type), c.fallback);
    }
    EXPECT_FALSE(ComparisonsForFieldType(F::ftString).contains(C::scNotEqualString));
    EXPECT_FALSE(ComparisonsForFieldType(F::ftInteger).contains(C::scBeginsWith));
    // These types cannot be searched, yet their default is still scEqual. Only the empty list
    // tells that a type offers nothing.
    for (F none : {F::ftUnknown, F::ftBlob, F::ftGraphic, F::ftFMTBcd}) {
        EXPECT_TRUE(ComparisonsForFieldType(none).isEmpty());
        EXPECT_EQ(DefaultComparisonForFieldType(none), C::scEqual);
    }
}

TEST(SearchCollections, FieldsAndCriteriaByName)
{
    // Field names are matched without regard to case, so "codigo" collides with the CODIGO already
    // in the list.
    TEstSearchDialogFieldList fields = customerFields();
    try {
        fields.Add("codigo", "CODIGO", "Código de novo");
        ADD_FAILURE();
    } catch (const EEstSearchDialogException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Duplicate searchdialog field"));
    }
    EXPECT_EQ(fields.IndexOf("cidade"), 2);
    ASSERT_NE(fields.ItemByFieldName("Nome"), nullptr);
    EXPECT_EQ(fields.ItemByFieldName("Nome")->EmptyOperation, TSearchEmptyOperation::eoNull);
    EXPECT_EQ(fields.ItemByFieldName("NADA"), nullptr);
    fields.Delete("cidade");
    EXPECT_EQ(fields.IndexOf("CIDADE"), -1);
    try {
        // Looking up a missing name is quiet, giving -1 or null, but deleting one throws.
        fields.Delete("CIDADE");
        ADD_FAILURE();
    } catch (const EEstSearchDialogException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Item with fieldname CIDADE not found"));
    }
    EXPECT_THROW(fields[99], tolv::core::ArgumentError);

    TEstSearchPresetCriteria criteria;
    criteria.Add("NOME", C::scContains, "a");
    criteria.Add("NOME", C::scEndsWith, "z"); // a preset may name a field twice
    EXPECT_EQ(criteria.Count(), 2);
    // With a name present twice, the first position is returned.
    EXPECT_EQ(criteria.IndexOf("nome"), 0);
    EXPECT_THROW(criteria.Delete("CIDADE"), EEstSearchDialogException);

    // Assigning a preset copies what it is, not the dialog's action nor the custom mark.
    TEstSearchPresetList presets;
    // Set before the criteria are handed to Add, so that the stored preset carries it.
    criteria.InitialFocusItemIndex = 1;
    // Add returns a reference to the stored item, so the mark set through it is in the list when
    // Assign runs.
    TEstSearchPresetItem& p = presets.Add("Nomes", 0, criteria);
    p.Custom = true;
    TEstSearchPresetList copy;
    copy.Assign(presets);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy[0].Name, QStringLiteral("Nomes"));
    EXPECT_EQ(copy[0].Criteria.Count(), 2);
    EXPECT_EQ(copy[0].Criteria.InitialFocusItemIndex, 1);
    EXPECT_FALSE(copy[0].Custom);
}

TEST(SearchCollections, SetStrPropIfExistsOnlyTouchesDeclaredTextProperties)
{
    // objectName is a property every QObject declares. Plain setProperty would add an undeclared
    // name such as DisplayFormat as a dynamic property, which is what the check below rules out.
    QObject o;
    SetStrPropIfExists(&o, "objectName", "grdResult");
    EXPECT_EQ(o.objectName(), QStringLiteral("grdResult"));
    SetStrPropIfExists(&o, "DisplayFormat", "#,##0.00");
    EXPECT_FALSE(o.property("DisplayFormat").isValid()); // no dynamic property created
    // A null object is accepted and ignored; the test passes by not crashing.
    SetStrPropIfExists(nullptr, "objectName", "x");
}

class CriteriaLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.Settings().MaxCriteria = 3;
        m.SetSearchDialogFieldList(customerFields());
    }
    SearchCriteriaModel m;
};

TEST_F(CriteriaLines, StartWithTheFirstSearchableFieldInASortedBox)
{
    // The sort follows the language, not the character codes: "Órgão" stands between "Observação"
    // and "Valor", though the code of Ó is above that of V. CODIGO, first in the list, is third in
    // this box.
    EXPECT_EQ(fieldBox(m), (QStringList{"Cadastro", "Cidade", "Código", "Hora", "Interno", "Nascimento", "Nome",
                                        "Observação", "Órgão", "Valor"}));
    ASSERT_EQ(m.LineCount(), 1);
    EXPECT_EQ(lineField(m, 0), QStringLiteral("CODIGO")); // first in list order, not in the box
    EXPECT_EQ(m.Line(0).comparison(), C::scEqual);
    EXPECT_EQ(m.Line(0).op(), O::soAnd);

    m.Settings().CriteriaCount = 3;
    m.InitLines();
    EXPECT_EQ(m.LineCount(), 3);
    m.Settings().CriteriaCount = 9; // never past MaxCriteria
    m.InitLines();
    EXPECT_EQ(m.LineCount(), 3);
}

TEST_F(CriteriaLines, FieldChangeOffersTheTypesComparisons)
{
    // SelectField takes a position in the box, so the list index from IndexOf is first looked up
    // among the entries.
    const int nome = int(m.FieldEntries().indexOf(m.SearchDialogFieldList().IndexOf("NOME")));
    const int cidade = int(m.FieldEntries().indexOf(m.SearchDialogFieldList().IndexOf("CIDADE")));
    // Typed before the field change, so that the empty value checked below shows it was cleared.
    m.SetValue(0, "12");
    m.SelectField(0, nome);
    EXPECT_EQ(m.Line(0).Comparisons.size(), 13);
    EXPECT_EQ(m.Line(0).comparison(), C::scBeginsWith); // the field's own default
    EXPECT_TRUE(m.Line(0).Value.isEmpty());
    m.SelectField(0, cidade);
    // The comparison NOME had is not carried over; the newly chosen field sets its own start.
    EXPECT_EQ(m.Line(0).comparison(), C::scEqualString);

    m.Settings().ClearValueOnFieldChange = false;
    m.SetValue(0, "Rio");
    m.SelectField(0, nome);
    EXPECT_EQ(m.Line(0).Value, QStringLiteral("Rio"));

    m.SelectField(0, 99); // past the box: no field, so no condition
    EXPECT_EQ(m.LineField(0), nullptr);
    EXPECT_TRUE(m.GetWhereClause().isEmpty());
}

TEST_F(CriteriaLines, AddedLinesCopyTheLineBefore)
{
    const int nome = int(m.FieldEntries().indexOf(m.SearchDialogFieldList().IndexOf("NOME")));
    m.SelectField(0, nome);
    m.SetValue(0, "ana");
    ASSERT_TRUE(m.AddCriteriaLine());
    EXPECT_EQ(lineField(m, 1), QStringLiteral("NOME"));
    EXPECT_EQ(ComparisonToStr(*m.Line(1).comparison()), QStringLiteral("contenha"));
    EXPECT_TRUE(m.Line(1).Value.isEmpty());
    EXPECT_EQ(m.Line(1).op(), O::soAndAll);

    // a numeric field: "="
    ASSERT_TRUE(m.RemoveCriteriaLine());
    m.SelectField(0, int(m.FieldEntries().indexOf(m.SearchDialogFieldList().IndexOf("VALOR"))));
    ASSERT_TRUE(m.AddCriteriaLine());
    EXPECT_EQ(ComparisonToStr(*m.Line(1).comparison()), QStringLiteral("="));

    // a field of its own brings its own comparisons
    ASSERT_TRUE(m.AddCriteriaLine(m.SearchDialogFieldList().IndexOf("NOME")));
    EXPECT_EQ(lineField(m, 2), QStringLiteral("NOME"));
    EXPECT_EQ(m.Line(2).comparison(), C::scBeginsWith);

    EXPECT_FALSE(m.AddCriteriaLine()); // MaxCriteria 3
    // Two removals take the lines from three to one. The last line cannot be removed, so the third
    // call returns false.
    EXPECT_TRUE(m.RemoveCriteriaLine());
    EXPECT_TRUE(m.RemoveCriteriaLine());
    EXPECT_FALSE(m.RemoveCriteriaLine());
    EXPECT_EQ(m.LineCount(), 1);
}

TEST_F(CriteriaLines, PresetsApplyAndRaiseTheLineLimit)
{
    TEstSearchPresetList presets;
    TEstSearchPresetCriteria four;
    // Four criteria against a limit of three: handing over the list lifts the limit to 4, so
    // applying the preset drops none of them.
    four.Add("nome", C::scContains, "silva", O::soOr);
    four.Add("CIDADE", C::scBeginsWith, "Rio", O::soAndAll);
    four.Add("SUMIU", C::scEqual, "x", O::soAnd);   // not a field: the line gets none
    four.Add("CODIGO", C::scContains, "5", O::soOr); // not offered for a number: the first entry
    four.InitialFocusItemIndex = 1;
    // The shortcut is stored as one integer holding key and modifiers; 0 stands for a preset
    // without one.
    presets.Add("Quatro", QKeyCombination(Qt::CTRL, Qt::Key_4).toCombined(), four);
    presets.Add("Vazio", 0, TEstSearchPresetCriteria());
    m.SetSearchPresetList(presets);
    EXPECT_EQ(m.Settings().MaxCriteria, 4);
    EXPECT_EQ(m.PresetEntryText(0), QStringLiteral("Quatro (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_4).toString(
                                                                        QKeySequence::NativeText)));
    // This preset has neither a shortcut nor criteria, and registering it is refused.
    EXPECT_FALSE(m.RegisterPreset(1));

    // Returns the line that should get the focus, taken from InitialFocusItemIndex; the one-line
    // preset further down leaves it unset and gets 0.
    EXPECT_EQ(m.ApplyPreset(0), 1);
    ASSERT_EQ(m.LineCount(), 4);
    EXPECT_EQ(lineField(m, 0), QStringLiteral("NOME"));
    EXPECT_EQ(m.Line(0).comparison(), C::scContains);
    EXPECT_EQ(m.Line(0).Value, QStringLiteral("silva"));
    EXPECT_EQ(m.Line(0).op(), O::soOr);
    EXPECT_EQ(lineField(m, 1), QStringLiteral("CIDADE"));
    EXPECT_EQ(m.Line(1).op(), O::soAndAll);
    EXPECT_EQ(m.LineField(2), nullptr);
    EXPECT_EQ(m.Line(3).comparison(), C::scLess);
    EXPECT_EQ(m.Line(3).Value, QStringLiteral("5"));

    // the skipped line's operator joins the line after it
    const TSearchSql sql = m.GetWhereClause();
    EXPECT_EQ(sql.Sql, QStringLiteral("(NOME LIKE :P1) \r\nOR (CIDADE LIKE :P2) \r\nAND (CODIGO < :P3) \r\n"));
    ASSERT_EQ(sql.Params.size(), 3);
    // The field decides the case of the value: "silva" is upper-cased for NOME, while "Rio" stays
    // as typed for CIDADE. The text "5" is bound as a number because CODIGO is numeric.
    EXPECT_EQ(sql.Params[0].Value, QVariant(QStringLiteral("%SILVA%")));
    EXPECT_EQ(sql.Params[1].Value, QVariant(QStringLiteral("Rio%")));
    EXPECT_EQ(sql.Params[2].Value, QVariant(qint64(5)));

    // a preset of one line takes the lines back to one
    TEstSearchPresetCriteria one;
    one.Add("CODIGO", C::scEqual, "1");
    // Added straight to the model's own list, behind "Quatro" and "Vazio", hence index 2 below.
    m.SearchPresetList().Add("Um", 0, one);
    EXPECT_EQ(m.ApplyPreset(2), 0);
    EXPECT_EQ(m.LineCount(), 1);
}

TEST_F(CriteriaLines, CustomPresetsAreCheckedAndStored)
{
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    tolv::test::setLines(m, {{"NOME", C::scContains, "ana", O::soOr}, {"CODIGO", C::scGreater, "10"}});
    // Position -1 takes the field away but leaves the line in place, so two lines yield one stored
    // criterion.
    m.SelectField(1, -1); // a line without a field is not stored
    const int ctrl1 = QKeyCombination(Qt::CTRL, Qt::Key_1).toCombined();
    const int index = m.StorePreset("  Minha busca ", ctrl1);
    const TEstSearchPresetItem& stored = m.SearchPresetList()[index];
    EXPECT_TRUE(stored.Custom);
    EXPECT_EQ(stored.Name, QStringLiteral("Minha busca"));
    ASSERT_EQ(stored.Criteria.Count(), 1);
    EXPECT_EQ(stored.Criteria[0].FieldName, QStringLiteral("NOME"));
    EXPECT_EQ(stored.Criteria[0].Comparison, C::scContains);
    EXPECT_EQ(stored.Criteria[0].Operator, O::soOr);

    struct Case { const char* name; int shortcut; QString message; };
    // One case for each refusal. A name of blanks counts as empty, and "MINHA BUSCA" collides with
    // the stored "Minha busca" because names are compared without regard to case. The third name
    // is free, so only its shortcut can be the cause.
    const Case cases[] = {
        {"   ", 0, t.CustomPresetErrorDescriptionEmpty},
        {"MINHA BUSCA", 0, t.CustomPresetErrorDescriptionInUse},
        {"Outra", ctrl1, t.CustomPresetErrorShortcutInUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            m.ValidateNewPreset(c.name, c.shortcut);
            ADD_FAILURE();
        } catch (const tolv::core::Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_NO_THROW(m.ValidateNewPreset("Outra", 0));
    m.RemovePreset(index);
    // Removing the preset frees both its name and its shortcut, so the same pair passes again.
    EXPECT_NO_THROW(m.ValidateNewPreset("Minha busca", ctrl1));
}

} // namespace
