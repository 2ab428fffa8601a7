/*
 * Builds the dialog that either takes a name and shortcut for a new preset or picks a listed
 * preset to remove. Existing presets have to be handed in through AddCustomPreset before OK is
 * pressed, because they fill the removal list and are also what a new name and shortcut are
 * checked against. After acceptance AddSelected tells which half of the dialog holds the answer:
 * NewName and NewShortCut, or ItemToRemove. Nothing is stored or removed here.
 */
#include "masterdata/pesquisa/FrmEstSearchDialogPresetCustomize.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "platform/ui/Presenter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tolv::masterdata {

TFrmEstSearchDialogPresetCustomize::TFrmEstSearchDialogPresetCustomize(QWidget* parent) : QDialog(parent)
{
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    setObjectName(QStringLiteral("FrmEstSearchDialogPresetCustomize"));
    setWindowTitle(t.CustomPresetCaption);

    rbAdd = new QRadioButton(t.CustomPresetAdd, this);
    rbAdd->setObjectName(QStringLiteral("rbAdd"));
    rbAdd->setChecked(true);
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtShortcut = new QKeySequenceEdit(this);
    edtShortcut->setObjectName(QStringLiteral("edtShortcut"));
    rbRemove = new QRadioButton(t.CustomPresetRemove, this);
    rbRemove->setObjectName(QStringLiteral("rbRemove"));
    // Stays disabled until AddCustomPreset lists something, so removal cannot be chosen with an
    // empty list.
    rbRemove->setEnabled(false);
    lstCustomized = new QListWidget(this);
    lstCustomized->setObjectName(QStringLiteral("lstCustomized"));
    lstCustomized->setSortingEnabled(true);

    auto* addFields = new QFormLayout;
    addFields->addRow(t.CustomPresetDescription, edtDescription);
    addFields->addRow(t.CustomPresetShortcut, edtShortcut);
    addFields->setContentsMargins(20, 0, 0, 0);

    auto* removeFields = new QVBoxLayout;
    removeFields->addWidget(new QLabel(t.CustomPresetCustomized, this));
    removeFields->addWidget(lstCustomized);
    removeFields->setContentsMargins(20, 0, 0, 0);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(t.ButtonOK, QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(t.ButtonCancel, QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmEstSearchDialogPresetCustomize::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmEstSearchDialogPresetCustomize::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbAdd);
    layout->addLayout(addFields);
    layout->addWidget(rbRemove);
    layout->addLayout(removeFields);
    layout->addWidget(buttons);

    // Both radio buttons share this dialog as parent and exclude each other, so the toggles of
    // rbAdd cover both directions.
    connect(rbAdd, &QRadioButton::toggled, this, [this] { updateChoice(); });
    // Needed once by hand, because rbAdd was checked before the signal was connected.
    updateChoice();
}

void TFrmEstSearchDialogPresetCustomize::AddCustomPreset(const TEstSearchPresetItem& preset, int index)
{
    presets_.append(Listed{preset.Name, preset.ShortCut, index});
    auto* item = new QListWidgetItem(preset.Name);
    // The list sorts itself, so a row number says nothing about the preset's index. If "Zeta"
    // comes with index 4 and then "Alfa" with index 7, row 0 is "Alfa" and must still yield 7.
    item->setData(Qt::UserRole, index);
    lstCustomized->addItem(item);
    rbRemove->setEnabled(true);
    // Keeps a row selected, so ItemToRemove has an answer even if the user never touches the list.
    lstCustomized->setCurrentRow(0);
}

bool TFrmEstSearchDialogPresetCustomize::AddSelected() const { return rbAdd->isChecked(); }

int TFrmEstSearchDialogPresetCustomize::ItemToRemove() const
{
    const QListWidgetItem* item = lstCustomized->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

QString TFrmEstSearchDialogPresetCustomize::NewName() const { return edtDescription->text().trimmed(); }

int TFrmEstSearchDialogPresetCustomize::NewShortCut() const
{
    const QKeySequence keys = edtShortcut->keySequence();
    // Only the first combination of a sequence counts: "Ctrl+K, Ctrl+P" is taken as Ctrl+K.
    return keys.isEmpty() ? 0 : keys[0].toCombined();
}

void TFrmEstSearchDialogPresetCustomize::Validate() const
{
    if (!AddSelected())
        return;
    const TEstSearchDialogIntl& t = EstSearchDialogIntl();
    const QString name = NewName();
    if (name.isEmpty())
        throw core::Error(t.CustomPresetErrorDescriptionEmpty);
    const int shortCut = NewShortCut();
    // Names are compared without regard to case, so "clientes" is refused when "Clientes" is
    // listed.
    for (const Listed& p : presets_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            throw core::Error(t.CustomPresetErrorDescriptionInUse);
    for (const Listed& p : presets_)
        if (shortCut != 0 && p.ShortCut == shortCut)
            throw core::Error(t.CustomPresetErrorShortcutInUse);
}

void TFrmEstSearchDialogPresetCustomize::accept()
{
    // QDialog::accept is reached only when Validate does not throw; a refusal returns early and
    // leaves the input as typed.
    try {
        Validate();
    } catch (const core::Error& e) {
        ui::presenter().message(ui::MessageIcon::Warning, windowTitle(), e.message());
        edtDescription->setFocus();
        return;
    }
    QDialog::accept();
}

void TFrmEstSearchDialogPresetCustomize::updateChoice()
{
    const bool adding = rbAdd->isChecked();
    edtDescription->setEnabled(adding);
    edtShortcut->setEnabled(adding);
    lstCustomized->setEnabled(!adding);
}

} // namespace tolv::masterdata
