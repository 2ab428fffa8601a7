#pragma once
// The small dialog behind "Personalizar..." of the criteria search: store the current criteria as a
// new preset of the user (a description and an optional shortcut key), or remove one of the user's
// presets. OK refuses an empty description, a description or a shortcut already in use, and stays
// open with the message.
#include "masterdata/pesquisa/EstSearchDialogTypes.h"

#include <QDialog>
#include <QList>

class QKeySequenceEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tolv::masterdata {

class TFrmEstSearchDialogPresetCustomize : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmEstSearchDialogPresetCustomize(QWidget* parent = nullptr);

    // Lists one of the user's presets; `index` is its place in the search's preset list.
    void AddCustomPreset(const TEstSearchPresetItem& preset, int index);
    // True when "store the current criteria" is chosen.
    bool AddSelected() const;
    // The preset list index of the preset chosen for removal; -1 when none.
    int ItemToRemove() const;
    QString NewName() const; // the description, trimmed
    int NewShortCut() const; // the key combination (QKeyCombination::toCombined()); 0 = none

    // Raises core::Error with the refusal of OK ("Description must have a value", ...).
    void Validate() const;

    QRadioButton* rbAdd;
    QLineEdit* edtDescription;
    QKeySequenceEdit* edtShortcut;
    QRadioButton* rbRemove;
    QListWidget* lstCustomized;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    // OK: checks the input first; a refusal is shown and the dialog stays open.
    void accept() override;

private:
    void updateChoice();

    struct Listed
    {
        QString Name;
        int ShortCut = 0;
        int Index = -1;
    };
    QList<Listed> presets_;
};

} // namespace tolv::masterdata
