#pragma once
// The last search and the user's own presets of one lookup edit, kept in the user's settings
// (organisation "Rerozuve") per program, form and edit. A registry-style path
// "Software\Rerozuve\<program>\LastSearch\<form class>\<edit>" becomes the settings group
// "<program>/LastSearch/<form class>/<edit>"; the presets live in its sub-group "Presets".
//
// Value names end in the line, preset or criterion number as two digits from 01. The last search
// stores box positions ("Field01" is the position in the sorted field box); the presets store the
// field name and the comparison and operator values.
#include <QString>

#include <memory>

class QSettings;

namespace tolv::masterdata {

class SearchCriteriaModel;

class SearchSettingsStore
{
public:
    // The settings must outlive the store.
    SearchSettingsStore(QSettings& settings, const QString& registryPath);

    // "Software\Rerozuve\<program>\LastSearch\<owner class>\<component>" with an empty registry path,
    // else "<registry path>\<owner class>\<component>".
    static QString FullRegistryPath(const QString& registryPath, const QString& programName,
                                    const QString& ownerClassName, const QString& componentName);
    // The settings group of a registry-style path ("Software\Rerozuve\" left out, '/' between parts).
    static QString SettingsGroup(const QString& registryPath);
    // The current user's settings of the organisation.
    static std::unique_ptr<QSettings> OpenUserSettings();

    const QString& group() const { return group_; }

    // Replaces the group's values (not its sub-groups) by the lines: StoreVersion, CriteriaCount,
    // and per line Field/Comparison positions, the Value (withValues) and, but for the last line,
    // the Operator position (-1: nothing selected).
    void SaveLastSearch(const SearchCriteriaModel& model, bool withValues);
    // Puts the stored lines back (at most MaxCriteria) when the stored StoreVersion is missing or
    // equal to the model's and CriteriaCount is present. A stored position outside its box leaves
    // that box without a selection.
    void LoadLastSearch(SearchCriteriaModel& model, bool withValues);
    // Replaces the "Presets" sub-group by the custom presets.
    void SavePresets(const SearchCriteriaModel& model);
    // Adds the stored presets to the model as custom presets and registers them.
    void LoadPresets(SearchCriteriaModel& model);

private:
    QSettings& settings_;
    QString group_;
};

} // namespace tolv::masterdata
