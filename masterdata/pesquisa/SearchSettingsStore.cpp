/*
 * Keeps a criteria model's lines and its custom presets as values in one QSettings group, derived
 * from a registry-style path. Saving clears the old values, then writes the model's state with a
 * version number. Loading leaves the model as it is when the group is empty, the version differs
 * or the count is missing. Loaded lines go back through the model's own selection methods, so its
 * rules for boxes and limits apply, while presets are added to its list and then registered.
 */
#include "masterdata/pesquisa/SearchSettingsStore.h"

#include "masterdata/pesquisa/SearchCriteriaModel.h"

#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace tolv::masterdata {

namespace {

const QString kOrganisation = QStringLiteral("Rerozuve");
const QString kRoot = QStringLiteral("Software\\Rerozuve");
const QString kPresets = QStringLiteral("Presets");

// Pads to two digits without cutting longer numbers: 3 gives "Field03", 100 gives "Field100".
// Saving and loading both build their keys here, so a new format would lose what is already
// stored.
QString numbered(const char* name, int number) { return QString::asprintf("%s%.2d", name, number); }

// Ties endGroup to the scope, so an early return still leaves the shared settings object in the
// group it was in before. Scopes nest; a copy would end the same group twice, hence none is
// allowed.
class GroupScope
{
public:
    GroupScope(QSettings& s, const QString& group) : s_(s) { s_.beginGroup(group); }
    ~GroupScope() { s_.endGroup(); }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

private:
    QSettings& s_;
};

std::optional<int> readInt(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A group without a version is accepted, while a version that is present but not a number is
// refused like a different one.
bool versionMatches(const QSettings& s, int storeVersion)
{
    const QVariant v = s.value(QStringLiteral("StoreVersion"));
    if (!v.isValid())
        return true;
    const std::optional<int> stored = readInt(s, QStringLiteral("StoreVersion"));
    return stored && *stored == storeVersion;
}

} // namespace

SearchSettingsStore::SearchSettingsStore(QSettings& settings, const QString& registryPath)
    : settings_(settings), group_(SettingsGroup(registryPath))
{
}

QString SearchSettingsStore::FullRegistryPath(const QString& registryPath, const QString& programName,
                                              const QString& ownerClassName, const QString& componentName)
{
    if (!registryPath.isEmpty())
        return QStringLiteral("%1\\%2\\%3").arg(registryPath, ownerClassName, componentName);
    return QStringLiteral("%1\\%2\\LastSearch\\%3\\%4").arg(kRoot, programName, ownerClassName, componentName);
}

QString SearchSettingsStore::SettingsGroup(const QString& registryPath)
{
    QStringList parts = registryPath.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    // Both leading parts must match, in any letter case: "Software\Other\Edit" keeps all three. A
    // path of the prefix alone gives an empty group, which the save and load methods ignore.
    if (parts.size() >= 2 && parts[0].compare(QStringLiteral("Software"), Qt::CaseInsensitive) == 0
        && parts[1].compare(kOrganisation, Qt::CaseInsensitive) == 0)
        parts.remove(0, 2);
    return parts.join(QLatin1Char('/'));
}

std::unique_ptr<QSettings> SearchSettingsStore::OpenUserSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, kOrganisation);
}

void SearchSettingsStore::SaveLastSearch(const SearchCriteriaModel& model, bool withValues)
{
    if (group_.isEmpty())
        return; // never the whole settings file
    GroupScope scope(settings_, group_);
    // Keys from an earlier save would mix with the new ones, such as Field03 after a search of two
    // lines or Value01 after a save without values.
    for (const QString& key : settings_.childKeys())
        settings_.remove(key);
    const int count = model.LineCount();
    settings_.setValue(QStringLiteral("StoreVersion"), model.Settings().StoreVersion);
    settings_.setValue(QStringLiteral("CriteriaCount"), count);
    for (int i = 0; i < count; ++i) {
        const TSearchCriteriaLine& line = model.Line(i);
        const int n = i + 1;
        // A position has meaning only with the same field list, so a changed list needs a new
        // StoreVersion for old searches to be passed over.
        settings_.setValue(numbered("Field", n), model.FieldPosition(i));
        settings_.setValue(numbered("Comparison", n), line.comparison() ? line.ComparisonIndex : -1);
        if (withValues)
            settings_.setValue(numbered("Value", n), line.Value);
        if (i < count - 1)
            settings_.setValue(numbered("Operator", n), line.op() ? line.OperatorIndex : -1);
    }
}

void SearchSettingsStore::LoadLastSearch(SearchCriteriaModel& model, bool withValues)
{
    if (group_.isEmpty())
        return;
    GroupScope scope(settings_, group_);
    if (!versionMatches(settings_, model.Settings().StoreVersion))
        return;
    const std::optional<int> stored = readInt(settings_, QStringLiteral("CriteriaCount"));
    if (!stored)
        return;
    // With 5 stored and MaxCriteria 3, three lines come back. Registering presets can raise
    // MaxCriteria, so LoadPresets has to run first for a longer search to return whole.
    const int wanted = std::min(*stored, model.Settings().MaxCriteria);
    // The second test ends the loop when the model refuses: a stored 0 still leaves one line.
    while (model.LineCount() > wanted && model.RemoveCriteriaLine()) {
    }
    while (model.LineCount() < wanted && model.AddCriteriaLine()) {
    }
    const int count = model.LineCount();
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        // The field goes first because selecting it refills the comparisons, picks a default and
        // may clear the value, which would undo the steps below.
        model.SelectField(i, readInt(settings_, numbered("Field", n)).value_or(-1));
        model.SelectComparison(i, readInt(settings_, numbered("Comparison", n)).value_or(-1));
        if (withValues)
            model.SetValue(i, settings_.value(numbered("Value", n)).toString());
        if (i < count - 1)
            model.SelectOperator(i, readInt(settings_, numbered("Operator", n)).value_or(-1));
    }
}

void SearchSettingsStore::SavePresets(const SearchCriteriaModel& model)
{
    if (group_.isEmpty())
        return;
    GroupScope scope(settings_, group_ + QLatin1Char('/') + kPresets);
    settings_.remove(QString()); // every value and sub-group of "Presets"
    settings_.setValue(QStringLiteral("StoreVersion"), model.Settings().StoreVersion);
    const TEstSearchPresetList& presets = model.SearchPresetList();
    int written = 0;
    for (int p = 0; p < presets.Count(); ++p) {
        const TEstSearchPresetItem& preset = presets[p];
        if (!preset.Custom)
            continue;
        // Counts written presets, not list positions: custom presets at 0 and 2 become Preset01
        // and Preset02, with no gap.
        ++written;
        GroupScope presetScope(settings_, numbered("Preset", written));
        settings_.setValue(QStringLiteral("Name"), preset.Name);
        settings_.setValue(QStringLiteral("Shortcut"), preset.ShortCut);
        settings_.setValue(QStringLiteral("CriteriaCount"), preset.Criteria.Count());
        for (int c = 0; c < preset.Criteria.Count(); ++c) {
            const TEstSearchDialogCriterium& criterium = preset.Criteria[c];
            const int n = c + 1;
            settings_.setValue(numbered("Field", n), criterium.FieldName);
            // Stored as enum numbers, so reordering TSearchComparison or TSearchOperator changes
            // the meaning of saved presets unless StoreVersion changes too.
            settings_.setValue(numbered("Comparison", n), int(criterium.Comparison));
            settings_.setValue(numbered("Value", n), criterium.Value);
            settings_.setValue(numbered("Operator", n), int(criterium.Operator));
        }
    }
    settings_.setValue(QStringLiteral("PresetCount"), written);
}

void SearchSettingsStore::LoadPresets(SearchCriteriaModel& model)
{
    if (group_.isEmpty())
        return;
    GroupScope scope(settings_, group_ + QLatin1Char('/') + kPresets);
    if (!versionMatches(settings_, model.Settings().StoreVersion))
        return;
    const std::optional<int> presetCount = readInt(settings_, QStringLiteral("PresetCount"));
    if (!presetCount)
        return;

    // The sub-groups numbered 1 to PresetCount that exist, in number order.
    static const QRegularExpression presetName(QStringLiteral("^Preset(\\d+)$"));
    QList<std::pair<int, QString>> numberedGroups;
    for (const QString& g : settings_.childGroups()) {
        const QRegularExpressionMatch m = presetName.match(g);
        bool ok = false;
        const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        // Comparing with the rebuilt name turns away other spellings such as "Preset1" or
        // "Preset001", so each number occurs once. A number too large for int leaves ok false.
        if (ok && n >= 1 && n <= *presetCount && g == numbered("Preset", n))
            numberedGroups.append({n, g});
    }
    // Pairs sort by number first; by name, "Preset100" would come before "Preset99".
    std::sort(numberedGroups.begin(), numberedGroups.end());

    for (const auto& [number, group] : numberedGroups) {
        GroupScope presetScope(settings_, group);
        // Every criterion has values of its own, so the keys bound a damaged count.
        const int criteriaCount =
            std::clamp(readInt(settings_, QStringLiteral("CriteriaCount")).value_or(0), 0,
                       int(settings_.childKeys().size()));
        TEstSearchPresetCriteria criteria;
        for (int c = 1; c <= criteriaCount; ++c) {
            // scLess is only a start value; it stays when the stored comparison is missing or out
            // of range, and the operator likewise keeps what Add gave it.
            TEstSearchDialogCriterium& criterium =
                criteria.Add(settings_.value(numbered("Field", c)).toString(), TSearchComparison::scLess,
                             settings_.value(numbered("Value", c)).toString());
            const int comparison = readInt(settings_, numbered("Comparison", c)).value_or(-1);
            if (comparison >= 0 && comparison < SearchComparisonCount)
                criterium.Comparison = TSearchComparison(comparison);
            const int op = readInt(settings_, numbered("Operator", c)).value_or(-1);
            if (op >= 0 && op < SearchOperatorCount)
                criterium.Operator = TSearchOperator(op);
        }
        TEstSearchPresetList& presets = model.SearchPresetList();
        TEstSearchPresetItem& item = presets.Add(settings_.value(QStringLiteral("Name")).toString(),
                                                 readInt(settings_, QStringLiteral("Shortcut")).value_or(0), criteria);
        // Without this mark SavePresets would skip the preset, and the next save would drop it
        // from the settings.
        item.Custom = true;
        model.RegisterPreset(presets.Count() - 1);
    }
}

} // namespace tolv::masterdata
