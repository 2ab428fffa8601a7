/*
 * Takes search models through SearchSettingsStore and an INI file, and checks what a second model
 * reads back. One model is filled and saved under a path, then a new model loads that path, so
 * only the settings carry state between the two. Some tests write the keys by hand instead, which
 * fixes the key names and shows how values out of range are taken. A model gets its field list
 * before any load, because a last search stores positions in the boxes built from that list, while
 * presets store field names.
 */
#include "masterdata/pesquisa/SearchFixture.h"

#include "masterdata/pesquisa/SearchSettingsStore.h"
#include "support/TempHome.h"

#include <QKeySequence>
#include <QSettings>
#include <gtest/gtest.h>

using namespace tolv::masterdata;
using tolv::test::customerFields;
using C = TSearchComparison;
using O = TSearchOperator;

namespace {

// This is what FullRegistryPath gives for an empty base. SettingsGroup drops the first two parts
// of it, so the keys land under Tolv/LastSearch/TFrmClientes/edtCidade.
const QString kPath = QStringLiteral("Software\\Rerozuve\\Tolv\\LastSearch\\TFrmClientes\\edtCidade");

// The INI file lies in the test's own home, so keys written by one test are not there for the
// next.
class SearchSettings : public tolv::test::TempHomeTest
{
protected:
    // Each call opens a new QSettings on the same file. A QSettings writes its pending changes
    // when it is destroyed, so closing a scope and calling this again stands for a program
    // restart.
    std::unique_ptr<QSettings> openSettings() const
    {
        return std::make_unique<QSettings>(home.file("search.ini"), QSettings::IniFormat);
    }
    // A fresh model with one line on CODIGO and no case formats. Loading into a new one proves
    // that a result came from the settings and not from lines set earlier.
    static std::unique_ptr<SearchCriteriaModel> newModel()
    {
        auto m = std::make_unique<SearchCriteriaModel>();
        // The limit of 4 is what a stored line count is held against on loading.
        m->Settings().MaxCriteria = 4;
        m->SetSearchDialogFieldList(customerFields());
        return m;
    }
};

TEST(SearchSettingsPath, RegistryPathsAndTheirGroups)
{
    // An empty base gives the default root followed by program, LastSearch, form and edit names. A
    // base of its own, as in the next check, replaces everything before the form, so the program
    // name does not appear in it.
    EXPECT_EQ(SearchSettingsStore::FullRegistryPath("", "Tolv", "TFrmClientes", "edtCidade"), kPath);
    EXPECT_EQ(SearchSettingsStore::FullRegistryPath("Software\\Loja\\Busca", "Tolv", "TFrmClientes", "edtCidade"),
              QStringLiteral("Software\\Loja\\Busca\\TFrmClientes\\edtCidade"));
    EXPECT_EQ(SearchSettingsStore::SettingsGroup(kPath), QStringLiteral("Tolv/LastSearch/TFrmClientes/edtCidade"));
    // Under another root all parts are kept. The doubled and the trailing backslash leave no empty
    // part, so the group is Software/Loja/Busca.
    EXPECT_EQ(SearchSettingsStore::SettingsGroup("Software\\Loja\\\\Busca\\"), QStringLiteral("Software/Loja/Busca"));
    EXPECT_EQ(SearchSettingsStore::SettingsGroup(""), QString());
}

TEST_F(SearchSettings, LastSearchReloadsWithOrWithoutValues)
{
    auto settings = openSettings();
    {
        auto m = newModel();
        // The first line carries a joining operator that is not the default, so reading soOrAll
        // back shows that it was really stored.
        tolv::test::setLines(*m, {{"NOME", C::scContains, "ana", O::soOrAll}, {"CIDADE", C::scEqualString, "Rio"}});
        SearchSettingsStore(*settings, kPath).SaveLastSearch(*m, true);
    }
    // Both rounds read the same stored search. With false the fields, comparisons and operators
    // still come back, and just the values stay empty.
    for (bool withValues : {true, false}) {
        SCOPED_TRACE(withValues);
        auto m = newModel();
        SearchSettingsStore(*settings, kPath).LoadLastSearch(*m, withValues);
        ASSERT_EQ(m->LineCount(), 2);
        EXPECT_EQ(m->LineField(0)->FieldName, QStringLiteral("NOME"));
        EXPECT_EQ(m->Line(0).comparison(), C::scContains);
        EXPECT_EQ(m->Line(0).op(), O::soOrAll);
        EXPECT_EQ(m->LineField(1)->FieldName, QStringLiteral("CIDADE"));
        EXPECT_EQ(m->Line(1).comparison(), C::scEqualString);
        EXPECT_EQ(m->Line(0).Value, withValues ? QStringLiteral("ana") : QString());
        EXPECT_EQ(m->Line(1).Value, withValues ? QStringLiteral("Rio") : QString());
    }
    // only its own group was written
    EXPECT_EQ(settings->childGroups(), QStringList{"Tolv"});
}

TEST_F(SearchSettings, StoredPositionsOutsideTheBoxesSelectNothing)
{
    auto settings = openSettings();
    const QString group = SearchSettingsStore::SettingsGroup(kPath);
    settings->beginGroup(group);
    // The count is cut to MaxCriteria, so 9 stored lines become 4. The fourth has no keys at all.
    settings->setValue("CriteriaCount", 9); // more than MaxCriteria (4)
    // The box is sorted by title and leaves out Foto, which is not searchable: Cadastro 0, Cidade
    // 1, Código 2, Hora 3, Interno 4, Nascimento 5, Nome 6. Adding a searchable field to the
    // fixture with a title before Nome moves this number.
    settings->setValue("Field01", 6);       // "Nome" in the sorted box
    settings->setValue("Comparison01", 2);  // "contenha"
    settings->setValue("Value01", "ana");
    settings->setValue("Operator01", 7);
    settings->setValue("Field02", 99);
    // Text that is not a number counts like a position outside the box: the line exists but has no
    // field.
    settings->setValue("Field03", "lixo");
    settings->endGroup();

    auto m = newModel();
    SearchSettingsStore(*settings, kPath).LoadLastSearch(*m, true);
    ASSERT_EQ(m->LineCount(), 4);
    EXPECT_EQ(m->LineField(0)->FieldName, QStringLiteral("NOME"));
    EXPECT_EQ(m->Line(0).comparison(), C::scContains);
    // Operator 7 lies outside the box and leaves the line without an operator, although its field
    // and comparison were loaded.
    EXPECT_FALSE(m->Line(0).op().has_value());
    EXPECT_EQ(m->LineField(1), nullptr);
    EXPECT_EQ(m->LineField(2), nullptr);
    // lines without a field add nothing
    const TSearchSql sql = m->GetWhereClause();
    // newModel sets no CaseFormatUpper, so NOME stands bare here. The first line's missing
    // operator does no harm, as no later line adds a condition to join.
    EXPECT_EQ(sql.Sql, QStringLiteral("(NOME LIKE :P1) \r\n"));
}

TEST_F(SearchSettings, AnotherStoreVersionIsIgnored)
{
    auto settings = openSettings();
    {
        auto m = newModel();
        m->Settings().StoreVersion = 1;
        tolv::test::setLines(*m, {{"NOME", C::scContains, "ana"}, {"CIDADE", C::scEqualString, "Rio"}});
        SearchSettingsStore(*settings, kPath).SaveLastSearch(*m, true);
        TEstSearchPresetCriteria c;
        c.Add("NOME", C::scContains, "x");
        // Custom has to be set, because SavePresets leaves out presets without it and the load
        // below would then find nothing to ignore.
        m->SearchPresetList().Add("Velha", 0, c).Custom = true;
        SearchSettingsStore(*settings, kPath).SavePresets(*m);
    }
    auto m = newModel();
    // Stored version 1 against 2 in the model: both loads leave the model as newModel made it,
    // with one line on CODIGO and no presets.
    m->Settings().StoreVersion = 2;
    SearchSettingsStore store(*settings, kPath);
    store.LoadLastSearch(*m, true);
    store.LoadPresets(*m);
    EXPECT_EQ(m->LineCount(), 1);
    EXPECT_EQ(m->LineField(0)->FieldName, QStringLiteral("CODIGO"));
    EXPECT_EQ(m->SearchPresetList().Count(), 0);
}

TEST_F(SearchSettings, CustomPresetsSurviveARestart)
{
    // ShortCut is an int, so key and modifiers are packed into one number that must come back
    // unchanged.
    const int f5 = QKeyCombination(Qt::NoModifier, Qt::Key_F5).toCombined();
    {
        auto settings = openSettings();
        auto m = newModel();
        TEstSearchPresetList fixed; // the program's own preset is not written
        TEstSearchPresetCriteria c;
        c.Add("CODIGO", C::scEqual, "1");
        fixed.Add("Do programa", 0, c);
        m->SetSearchPresetList(fixed);
        // Three values that could suffer in storage: a quote, a date formula and a number with
        // thousands point and decimal comma. They are stored as typed, not as evaluated values.
        tolv::test::setLines(*m, {{"NOME", C::scContains, "O'Brien", O::soOr},
                                  {"NASCIMENTO", C::scGreaterEqual, "DAY-30", O::soAnd},
                                  {"VALOR", C::scLess, "1.000,00"}});
        // StorePreset takes the lines as they are at this moment. Setting other lines afterwards
        // does not change the stored preset, which still has three criteria below.
        m->StorePreset("Clientes antigos", f5);
        tolv::test::setLines(*m, {{"CIDADE", C::scEqualString, "Rio"}});
        m->StorePreset("Do Rio", 0);
        SearchSettingsStore store(*settings, kPath);
        store.SaveLastSearch(*m, false);
        store.SavePresets(*m);
        // saving the last search again keeps the presets' sub-group
        store.SaveLastSearch(*m, false);
    }
    auto settings = openSettings();
    auto m = newModel();
    SearchSettingsStore(*settings, kPath).LoadPresets(*m);
    // Three presets were in the list, but the one without Custom was not saved, so two come back.
    ASSERT_EQ(m->SearchPresetList().Count(), 2);
    const TEstSearchPresetItem& first = m->SearchPresetList()[0];
    EXPECT_TRUE(first.Custom);
    EXPECT_EQ(first.Name, QStringLiteral("Clientes antigos"));
    EXPECT_EQ(first.ShortCut, f5);
    ASSERT_EQ(first.Criteria.Count(), 3);
    EXPECT_EQ(first.Criteria[0].Value, QStringLiteral("O'Brien"));
    EXPECT_EQ(first.Criteria[0].Operator, O::soOr);
    EXPECT_EQ(first.Criteria[1].FieldName, QStringLiteral("NASCIMENTO"));
    EXPECT_EQ(first.Criteria[1].Comparison, C::scGreaterEqual);
    EXPECT_EQ(first.Criteria[2].Value, QStringLiteral("1.000,00"));
    EXPECT_EQ(m->Settings().MaxCriteria, 4);
    EXPECT_EQ(m->SearchPresetList()[1].Name, QStringLiteral("Do Rio"));

    // applied, the reloaded preset searches as it did
    m->SetClock([] { return QDateTime(QDate(2025, 3, 31), QTime(10, 0)); });
    // The preset puts back the text DAY-30, and the clock set above decides its date: 31 March
    // 2025 less 30 days is 1 March. A stored preset thus moves with the day on which it is used.
    m->ApplyPreset(0);
    const TSearchSql sql = m->GetWhereClause();
    EXPECT_EQ(sql.Sql, QStringLiteral("(NOME LIKE :P1) \r\nOR (NASCIMENTO >= :P2) \r\nAND (VALOR < :P3) \r\n"));
    ASSERT_EQ(sql.Params.size(), 3);
    EXPECT_EQ(sql.Params[1].Value, QVariant(QDate(2025, 3, 1)));
    EXPECT_EQ(sql.Params[2].Value, QVariant(1000.0));

    // removing one and saving rewrites the sub-group
    m->RemovePreset(0);
    SearchSettingsStore(*settings, kPath).SavePresets(*m);
    // Another new model is needed, since m has already lost the removed preset in memory and would
    // prove nothing about the file.
    auto again = newModel();
    SearchSettingsStore(*settings, kPath).LoadPresets(*again);
    ASSERT_EQ(again->SearchPresetList().Count(), 1);
    EXPECT_EQ(again->SearchPresetList()[0].Name, QStringLiteral("Do Rio"));
}

TEST_F(SearchSettings, DamagedPresetValuesStayHarmless)
{
    auto settings = openSettings();
    settings->beginGroup(SearchSettingsStore::SettingsGroup(kPath) + "/Presets");
    // The stored count must not drive the loop or an allocation. Preset01 is absent, so the single
    // preset found is Preset02, and it becomes entry 0.
    settings->setValue("PresetCount", 2000000000);
    settings->setValue("Preset02/Name", "Estranho");
    settings->setValue("Preset02/CriteriaCount", 2000000000);
    settings->setValue("Preset02/Field01", "NOME");
    settings->setValue("Preset02/Comparison01", 77);
    settings->setValue("Preset02/Operator01", -3);
    settings->setValue("Preset02/Value01", "a");
    settings->endGroup();

    auto m = newModel();
    SearchSettingsStore(*settings, kPath).LoadPresets(*m);
    ASSERT_EQ(m->SearchPresetList().Count(), 1);
    const TEstSearchPresetItem& p = m->SearchPresetList()[0];
    EXPECT_EQ(p.Name, QStringLiteral("Estranho"));
    // Preset02 holds six values: Name, CriteriaCount, Field01, Comparison01, Operator01 and
    // Value01. That is the upper bound for its criteria, however large the stored count.
    EXPECT_LE(p.Criteria.Count(), 6); // bounded by the values present, not the stored count
    // In a preset, a comparison of 77 falls back to scLess and an operator of -3 to soAnd. This
    // differs from the last search, where an operator outside the box is left without a value.
    EXPECT_EQ(p.Criteria[0].Comparison, C::scLess);
    EXPECT_EQ(p.Criteria[0].Operator, O::soAnd);
}

TEST_F(SearchSettings, AnEmptyPathWritesNothing)
{
    auto settings = openSettings();
    // A foreign key at another place. An empty path gives an empty group, and keys written there
    // would land at the root of the settings beside this one, so the full key list is compared.
    settings->setValue("Outro/Valor", 1);
    auto m = newModel();
    SearchSettingsStore store(*settings, QString());
    store.SaveLastSearch(*m, true);
    store.SavePresets(*m);
    EXPECT_EQ(settings->allKeys(), QStringList{"Outro/Valor"});
}

} // namespace
