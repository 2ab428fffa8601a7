// The criteria search dialog under offscreen Qt, opened by a lookup edit over a 250-row table.
#include "masterdata/pesquisa/LookupFixture.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "masterdata/pesquisa/FrmEstSearchDialogPresetCustomize.h"
#include "masterdata/pesquisa/SearchSettingsStore.h"
#include "platform/ui/DataGrid.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

using namespace tolv::masterdata;
using tolv::ui::AutoPresenter;

namespace {

// The tests queue a callback with whenSearching and then call Execute on the lookup edit. The
// callback receives the open dialog, works its controls and returns the dialog's result. Callbacks
// use EXPECT checks, which let them run on to that return value.
class SearchDialogTest : public tolv::test::LookupTest
{
protected:
    // Gives 0 for a missing or closed data set as well as for an empty result, so a test can ask
    // before the first search has run.
    static int rows(const TFrmEstSearchDialog& d)
    {
        return d.SearchDataSet && d.SearchDataSet->isOpen() ? d.SearchDataSet->rowCount() : 0;
    }
    // The presenter keeps what it has shown until clear() is called, so a count covers everything
    // since then.
    QList<AutoPresenter::Shown> messages() const { return presenter.shown(AutoPresenter::Kind::Message); }
};

TEST_F(SearchDialogTest, CtrlPlusAndCtrlMinusAddAndRemoveLines)
{
    auto edit = customerLookup();
    edit->SetMaxCriteria(3);
    // Must be set before Execute, which opens the dialog. Returning Rejected is what makes Execute
    // give false further down.
    whenSearching([](TFrmEstSearchDialog& d) {
        EXPECT_EQ(d.Criteria().LineCount(), 1);
        EXPECT_TRUE(d.lblOperator->isHidden());
        EXPECT_TRUE(d.btnMore->isEnabled());
        EXPECT_FALSE(d.btnLess->isEnabled());
        setLine(d, 0, "Nome", EstSearchDialogIntl().ComparisonContains, "ana");
        d.ValueEdit(0)->setFocus();

        QTest::keyClick(d.ValueEdit(0), Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(d.Criteria().LineCount(), 2);
        // Object names count lines from 1 while the accessors count from 0: cbxField02 belongs to
        // the same line as ValueEdit(1).
        QComboBox* field02 = d.findChild<QComboBox*>("cbxField02");
        EXPECT_NE(field02, nullptr);
        EXPECT_TRUE(d.ValueEdit(1)->isVisible());
        // The new line takes the line before's field, its third comparison and "and all"; the
        // focus follows to the new line's value.
        EXPECT_EQ(field02 ? field02->currentText() : QString(), QStringLiteral("Nome"));
        EXPECT_EQ(d.ComparisonBox(1)->currentText(), EstSearchDialogIntl().ComparisonContains);
        EXPECT_EQ(d.OperatorBox(0)->currentText(), QStringLiteral("and"));
        EXPECT_EQ(d.OperatorBox(1)->currentText(), QStringLiteral("and all"));
        EXPECT_EQ(QApplication::focusWidget(), d.ValueEdit(1));
        EXPECT_FALSE(d.lblOperator->isHidden());
        // An operator joins a line to the next one, so with two lines the first panel shows and
        // the last stays hidden.
        EXPECT_FALSE(d.findChild<QWidget*>("pnlOperator01")->isHidden());
        EXPECT_TRUE(d.findChild<QWidget*>("pnlOperator02")->isHidden());

        QTest::keyClick(d.ValueEdit(1), Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(d.ValueEdit(2), Qt::Key_Plus, Qt::ControlModifier); // MaxCriteria reached
        EXPECT_EQ(d.Criteria().LineCount(), 3);
        EXPECT_FALSE(d.btnMore->isEnabled());
        // Looks for the widget itself: a refused fourth line must leave no controls behind, not
        // just keep the count at 3.
        EXPECT_EQ(d.findChild<QComboBox*>("cbxField04"), nullptr);

        QTest::keyClick(d.ValueEdit(2), Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_EQ(d.Criteria().LineCount(), 2);
        // Removing a line destroys its panel at once; a panel merely hidden or awaiting deletion
        // would still be found here.
        EXPECT_EQ(d.findChild<QWidget*>("pnlCriteriaLine03"), nullptr);
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Minus, Qt::ControlModifier); // never the last line
        EXPECT_EQ(d.Criteria().LineCount(), 1);
        EXPECT_TRUE(d.lblOperator->isHidden());
        EXPECT_FALSE(d.btnLess->isEnabled());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(edit->Execute());
    // Nothing queued on the presenter may be left unused, which guards against a dialog that did
    // not open.
    EXPECT_EQ(presenter.pendingAnswers(), 0);
}

TEST_F(SearchDialogTest, LinesAndKeysOfTheValueEdit)
{
    auto edit = customerLookup();
    edit->SetMaxCriteria(2);
    edit->SetCriteriaCount(2);
    whenSearching([](TFrmEstSearchDialog& d) {
        EXPECT_EQ(d.Criteria().LineCount(), 2);
        // The field box is sorted by label: Cadastro, Cidade, Código, Nome.
        QStringList labels;
        for (int i = 0; i < d.FieldBox(0)->count(); ++i)
            labels << d.FieldBox(0)->itemText(i);
        EXPECT_EQ(labels, QStringList({"Cadastro", "Cidade", "Código", "Nome"}));
        EXPECT_EQ(d.FieldBox(0)->currentText(), QStringLiteral("Código")); // first of the list

        setLine(d, 0, "Nome", EstSearchDialogIntl().ComparisonBeginsWith, "cliente 00");
        d.ValueEdit(0)->setFocus();
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Return); // the search button is the default
        // The typed text is lower case and the names are upper case, as in CLIENTE 007, so the
        // match ignores case.
        EXPECT_EQ(rows(d), 9);
        EXPECT_TRUE(d.btnOK->isDefault());
        EXPECT_EQ(d.SearchDataSet->currentRow(), 0);
        // The keys go to the value edit yet move the current row of the result: two presses take
        // it from 0 to 2, and focus need not leave the edit.
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Down);
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Down);
        EXPECT_EQ(d.SearchDataSet->currentRow(), 2);
        QTest::keyClick(d.ValueEdit(0), Qt::Key_PageDown);
        QTest::keyClick(d.ValueEdit(0), Qt::Key_PageDown);
        // Nine rows end at index 8. The second press of each page key checks that the move stops
        // at the edge.
        EXPECT_EQ(d.SearchDataSet->currentRow(), 8); // not past the end
        QTest::keyClick(d.ValueEdit(0), Qt::Key_PageUp);
        QTest::keyClick(d.ValueEdit(0), Qt::Key_PageUp);
        EXPECT_EQ(d.SearchDataSet->currentRow(), 0);

        // Shift: the comparison; Ctrl: the field (wrapping); Ctrl+Shift: the operator.
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(d.ComparisonBox(0)->currentText(), EstSearchDialogIntl().ComparisonNotBeginsWith);
        // Nome is the last of the four sorted labels, so one step down wraps to Cadastro. That is
        // a date field, hence the change of comparison as well.
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(d.FieldBox(0)->currentText(), QStringLiteral("Cadastro"));
        EXPECT_EQ(d.ComparisonBox(0)->currentText(), QStringLiteral("=")); // the date's default
        EXPECT_TRUE(d.ValueEdit(0)->text().isEmpty());                    // cleared on field change
        QTest::keyClick(d.ValueEdit(0), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.OperatorBox(0)->currentText(), QStringLiteral("or all"));
        // Sent to the last line, whose operator joins it to nothing; the key must leave it at "and
        // all".
        QTest::keyClick(d.ValueEdit(1), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier); // last line: none
        EXPECT_EQ(d.OperatorBox(1)->currentText(), QStringLiteral("and all"));
        // A changed value hands Enter back to the search button.
        QTest::keyClicks(d.ValueEdit(0), "x");
        EXPECT_TRUE(d.btnSearch->isDefault());
        EXPECT_FALSE(d.btnOK->isDefault());
        return int(QDialog::Rejected);
    });
    edit->Execute();
}

TEST_F(SearchDialogTest, TooManyRowsShowTheMessageAndKeepTheGrid)
{
    auto edit = customerLookup();
    // The table has 250 rows, so a limit of 100 lets narrow searches through and stops broad ones.
    edit->Max = 100;
    whenSearching([this](TFrmEstSearchDialog& d) {
        // A first search within the limit puts nine rows in the grid; without them the later check
        // that the old result stays would prove nothing.
        setLine(d, 0, "Nome", EstSearchDialogIntl().ComparisonBeginsWith, "cliente 00");
        d.btnSearch->click();
        EXPECT_EQ(rows(d), 9);
        EXPECT_FALSE(d.IsTooManyRecordsShown());

        // A line with an empty value adds no condition, so the field and comparison still chosen
        // in it do not narrow the search.
        d.ValueEdit(0)->clear(); // no condition: all 250 rows
        d.btnSearch->click();
        EXPECT_TRUE(d.IsTooManyRecordsShown());
        EXPECT_EQ(d.StatusBar->currentMessage(),
                  QStringLiteral("O número de registros 250 excedeu o limite maximo de 100. Use mais critérios "
                                 "específico de pesquisa."));
        EXPECT_EQ(rows(d), 9); // the previous result stays
        // The grid's model is checked apart from the data set, since either could lose the rows
        // without the other.
        EXPECT_EQ(d.grdResult->model()->rowCount(), 9);
        // Too many rows is reported in the status bar alone; no message box may interrupt the
        // user.
        EXPECT_TRUE(messages().isEmpty());

        setLine(d, 0, "Cidade", EstSearchDialogIntl().ComparisonBeginsWith, "rio"); // 125 rows: still too many
        d.btnSearch->click();
        EXPECT_TRUE(d.IsTooManyRecordsShown());
        // Exactly 100 rows match, the same number as Max, so the limit is inclusive. The accepted
        // search must also clear the flag and the status text.
        setLine(d, 0, "Código", "<=", "100");
        d.btnSearch->click();
        EXPECT_FALSE(d.IsTooManyRecordsShown());
        EXPECT_TRUE(d.StatusBar->currentMessage().isEmpty());
        EXPECT_EQ(rows(d), 100);
        return int(QDialog::Rejected);
    });
    edit->Execute();
}

TEST_F(SearchDialogTest, ResultColumnsFollowTheFieldList)
{
    auto edit = customerLookup();
    // Appended after the fixture's fields, so it becomes the fifth column, index 4 in the grid
    // checks below.
    edit->SearchDialogFieldList().Add("LIMITE", "LIMITE", "Limite", 12, "###,##0.00", 0, TFieldType::ftCurrency, false);
    whenSearching([](TFrmEstSearchDialog& d) {
        EXPECT_EQ(d.FieldBox(0)->findText("Limite"), -1); // shown, not searched
        setLine(d, 0, "Código", "=", "7");
        d.btnSearch->click();
        EXPECT_EQ(rows(d), 1);
        QAbstractItemModel* grid = d.grdResult->model();
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, QStringList({"Código", "Nome", "Cidade", "Cadastro", "Limite"}));
        EXPECT_EQ(grid->index(0, 4).data().toString(), QStringLiteral("73,50"));
        // This list uses field names where the grid uses labels, and its order differs: LIMITE
        // comes before CADASTRO. Values are the formatted texts, such as 73,50.
        EXPECT_EQ(d.GetResultList(),
                  QStringList({"CODIGO=7", "NOME=CLIENTE 007", "CIDADE=Recife", "LIMITE=73,50", "CADASTRO=08/01/2025"}));
        // The value typed is bound as a parameter, so the query text holds :P1 and not the 7.
        EXPECT_TRUE(d.GetResultQuery().contains("CODIGO = :P1"));
        return int(QDialog::Rejected);
    });
    edit->Execute();
}

TEST_F(SearchDialogTest, FailuresAreShownAndTheDialogStaysOpen)
{
    // A null message means the search must pass without any message; focusedLine is then not
    // looked at.
    struct Case
    {
        const char* name;
        const char* field;
        QString comparison;
        const char* value;
        const char* message; // start of the message shown
        int focusedLine;
    };
    // 31/02/2025 has the right shape but no such day exists, and "doze" is not written in digits.
    // DAY-1 is no literal date either, yet a date field must accept it as a formula.
    const Case cases[] = {
        {"invalid date", "Cadastro", "=", "31/02/2025", "Data inválida", 0},
        {"invalid number", "Código", "=", "doze", "Número inválido", 0},
        {"date formula", "Cadastro", ">=", "DAY-1", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the messages of the case before, so that the size check below counts this case
        // alone.
        presenter.clear();
        auto edit = customerLookup();
        whenSearching([&](TFrmEstSearchDialog& d) {
            setLine(d, 0, c.field, c.comparison, c.value);
            d.btnSearch->click();
            EXPECT_TRUE(d.isVisible());
            const auto shown = messages();
            if (c.message) {
                EXPECT_EQ(shown.size(), 1);
                // A failed EXPECT_EQ does not stop the test, so the list is checked again before
                // its first element is read.
                EXPECT_TRUE(!shown.isEmpty() && shown[0].text.startsWith(QString::fromUtf8(c.message)))
                    << (shown.isEmpty() ? std::string() : shown[0].text.toStdString());
                // After a refused value the focus returns to the edit at fault, ready for
                // correction.
                EXPECT_EQ(QApplication::focusWidget(), d.ValueEdit(c.focusedLine));
            } else {
                EXPECT_TRUE(shown.isEmpty());
            }
            return int(QDialog::Rejected);
        });
        edit->Execute();
    }

    // A search statement the server refuses: the message names it, the grid stays empty.
    presenter.clear();
    auto edit = customerLookup();
    // With no condition entered, %WHERE% becomes 1=1, as the expected message shows. The unknown
    // column in ORDER BY then makes the statement fail at the server and not in the dialog's own
    // checks.
    edit->SearchQuery = "SELECT * FROM CLIENTES WHERE %WHERE% ORDER BY NAO_EXISTE";
    whenSearching([&](TFrmEstSearchDialog& d) {
        d.btnSearch->click();
        EXPECT_EQ(rows(d), 0);
        EXPECT_FALSE(d.btnOK->isEnabled());
        const auto shown = messages();
        EXPECT_EQ(shown.size(), 1);
        EXPECT_TRUE(!shown.isEmpty() && shown[0].text.startsWith("Cannot determine result, invalid search query "
                                                                  "(SELECT * FROM CLIENTES WHERE 1=1 ORDER BY "
                                                                  "NAO_EXISTE)\r\n"));
        return int(QDialog::Rejected);
    });
    edit->Execute();
}

TEST_F(SearchDialogTest, CustomPresetIsKeptAndComesBack)
{
    auto edit = customerLookup();
    edit->ShowPresetsCustomization = true;
    edit->SetMaxCriteria(2);
    // Held as one integer because the stored shortcut is compared in that form further down.
    const int ctrl1 = QKeyCombination(Qt::CTRL | Qt::Key_1).toCombined();
    whenSearching([&](TFrmEstSearchDialog& d) {
        EXPECT_TRUE(d.cbxPreset->isHidden()); // no presets yet
        EXPECT_FALSE(d.btnCustomize->isHidden());
        setLine(d, 0, "Nome", EstSearchDialogIntl().ComparisonContains, "ana");
        d.AddCriteriaLine();
        setLine(d, 1, "Cidade", "=", "Rio");
        d.OperatorBox(0)->setCurrentIndex(int(TSearchOperator::soOr));

        // The customise dialog: a description in use is refused and the dialog stays open.
        presenter.answerDialog([&](QDialog& shown) {
            // Casting to a reference throws if some other dialog was opened, so the wrong one
            // cannot be driven by mistake.
            auto& c = dynamic_cast<TFrmEstSearchDialogPresetCustomize&>(shown);
            EXPECT_FALSE(c.rbRemove->isEnabled()); // nothing of the user's to remove yet
            // Spaces alone count as no description: the message is shown and the dialog remains
            // for a second try.
            c.edtDescription->setText("   ");
            c.btnOK->click();
            EXPECT_TRUE(c.isVisible());
            // The outer spaces are there to be trimmed; both the preset box and the stored name
            // are expected without them.
            c.edtDescription->setText(" Clientes Ana ");
            c.edtShortcut->setKeySequence(QKeySequence(ctrl1));
            c.btnOK->click();
            EXPECT_FALSE(c.isVisible());
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        EXPECT_FALSE(d.cbxPreset->isHidden());
        EXPECT_EQ(d.cbxPreset->count(), 1);
        EXPECT_TRUE(d.cbxPreset->itemText(0).startsWith("Clientes Ana ("));
        return int(QDialog::Rejected);
    });
    ASSERT_FALSE(edit->Execute());
    const auto refused = presenter.shown(AutoPresenter::Kind::Message);
    // One message in all: the blank description was refused and the second try went through
    // quietly.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].text, QStringLiteral("Description must have a value"));

    // Stored in the user's settings under program, screen class and edit name.
    {
        QSettings settings(QSettings::UserScope, "Rerozuve");
        const QString group = SearchSettingsStore::SettingsGroup(edit->FullRegistryPath()) + "/Presets";
        EXPECT_EQ(settings.value(group + "/PresetCount").toInt(), 1);
        EXPECT_EQ(settings.value(group + "/Preset01/Name").toString(), QStringLiteral("Clientes Ana"));
        EXPECT_EQ(settings.value(group + "/Preset01/Shortcut").toInt(), ctrl1);
        // Stored line numbers count from 1, and the field is kept by its name, CIDADE, not by the
        // label Cidade.
        EXPECT_EQ(settings.value(group + "/Preset01/Field02").toString(), QStringLiteral("CIDADE"));
    }

    // A new dialog (a new edit of the same name) loads it; its shortcut applies it.
    edit.reset();
    auto again = customerLookup();
    again->ShowPresetsCustomization = true;
    whenSearching([&](TFrmEstSearchDialog& d) {
        EXPECT_FALSE(d.cbxPreset->isHidden());
        EXPECT_EQ(d.cbxPreset->count(), 1);
        EXPECT_EQ(d.Criteria().Settings().MaxCriteria, 2); // raised by the preset
        // Puts other criteria on the line first, so that each value checked after the shortcut
        // must come from the preset.
        setLine(d, 0, "Código", "=", "1");
        QTest::keyClick(d.ValueEdit(0), Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(d.cbxPreset->currentIndex(), 0);
        EXPECT_EQ(d.Criteria().LineCount(), 2);
        EXPECT_EQ(d.FieldBox(0)->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(d.ComparisonBox(0)->currentText(), EstSearchDialogIntl().ComparisonContains);
        EXPECT_EQ(d.ValueEdit(0)->text(), QStringLiteral("ana"));
        EXPECT_EQ(d.OperatorBox(0)->currentText(), QStringLiteral("or"));
        EXPECT_EQ(d.FieldBox(1)->currentText(), QStringLiteral("Cidade"));
        EXPECT_EQ(d.ValueEdit(1)->text(), QStringLiteral("Rio"));
        d.btnSearch->click();
        // The "or" adds the two sets without counting a row twice: 125 + 1 = 126.
        EXPECT_EQ(rows(d), 126); // the 125 of Rio (ANALISE LTDA among them) and ANA MARIA
        return int(QDialog::Rejected);
    });
    again->Execute();

    // Removing it empties the stored list.
    whenSearching([&](TFrmEstSearchDialog& d) {
        presenter.answerDialog([](QDialog& shown) {
            auto& c = dynamic_cast<TFrmEstSearchDialogPresetCustomize&>(shown);
            // The counterpart of the first visit: with a preset of the user's own present, removal
            // is on offer.
            EXPECT_TRUE(c.rbRemove->isEnabled());
            c.rbRemove->setChecked(true);
            // Nothing is selected by hand; the sole preset, at index 0, is already the one to be
            // removed.
            EXPECT_EQ(c.ItemToRemove(), 0);
            return int(QDialog::Accepted);
        });
        d.btnCustomize->click();
        EXPECT_EQ(d.cbxPreset->count(), 0);
        EXPECT_TRUE(d.cbxPreset->isHidden());
        return int(QDialog::Rejected);
    });
    again->Execute();
    // Reads the settings afresh, since an empty box alone would not show that the removal was
    // stored.
    QSettings settings(QSettings::UserScope, "Rerozuve");
    EXPECT_EQ(settings.value(SearchSettingsStore::SettingsGroup(again->FullRegistryPath()) + "/Presets/PresetCount")
                  .toInt(),
              0);
}

TEST_F(SearchDialogTest, LastSearchComesBackByStore)
{
    // Both passes use an edit of the same name, so the second opens with the lines stored by the
    // first. That is why the callback first cuts the dialog back to one line.
    for (TEstSearchDialogStore store : {TEstSearchDialogStore::dsFields, TEstSearchDialogStore::dsFieldsAndValues}) {
        SCOPED_TRACE(int(store));
        auto edit = customerLookup();
        edit->Store = store;
        edit->SetMaxCriteria(3);
        whenSearching([](TFrmEstSearchDialog& d) {
            while (d.Criteria().LineCount() > 1) // what the run before left
                d.RemoveCriteriaLine();
            setLine(d, 0, "Cidade", EstSearchDialogIntl().ComparisonEndsWith, "io");
            d.AddCriteriaLine();
            setLine(d, 1, "Código", ">", "200");
            // The dialog is cancelled without a search, and the criteria must still be stored for
            // the next opening.
            return int(QDialog::Rejected);
        });
        edit->Execute();
        whenSearching([store](TFrmEstSearchDialog& d) {
            EXPECT_EQ(d.Criteria().LineCount(), 2);
            EXPECT_EQ(d.FieldBox(0)->currentText(), QStringLiteral("Cidade"));
            EXPECT_EQ(d.ComparisonBox(0)->currentText(), EstSearchDialogIntl().ComparisonEndsWith);
            EXPECT_EQ(d.FieldBox(1)->currentText(), QStringLiteral("Código"));
            EXPECT_EQ(d.ComparisonBox(1)->currentText(), QStringLiteral(">"));
            // Both modes bring back fields and comparisons. The values return under
            // dsFieldsAndValues alone; under dsFields the edits open empty.
            const bool values = store == TEstSearchDialogStore::dsFieldsAndValues;
            EXPECT_EQ(d.ValueEdit(0)->text(), values ? QStringLiteral("io") : QString());
            EXPECT_EQ(d.ValueEdit(1)->text(), values ? QStringLiteral("200") : QString());
            return int(QDialog::Rejected);
        });
        edit->Execute();
    }
}

} // namespace

namespace {

TEST_F(SearchDialogTest, StartOpenListsAtOnce)
{
    // Opening lists by the additional condition alone (a stored value does not narrow it); a start
    // preset's criteria count.
    struct Case { const char* name; int startPreset; int rows; };
    // Alone, the condition on Rio lists 125 rows. The start preset is joined to it: of the names
    // beginning with "ana", ANALISE LTDA is in Rio and ANA MARIA is not, which leaves 1.
    const Case cases[] = {{"no preset", -1, 125}, {"start preset", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = customerLookup();
        edit->Store = TEstSearchDialogStore::dsFieldsAndValues;
        edit->StartOpen = true;
        // The value -1 means no start preset, and equals the current index of a combo box with
        // nothing selected, so one field serves both setup and check.
        edit->StartPreset = c.startPreset;
        edit->AdditionalWhere = "CIDADE = 'Rio'";
        TEstSearchPresetCriteria criteria;
        criteria.Add("NOME", TSearchComparison::scBeginsWith, "ana");
        edit->SearchPresetList().Add("Nomes com ANA", 0, criteria);
        whenSearching([](TFrmEstSearchDialog& d) {
            // If the opening applied this stored value, the next one would list at most one row
            // and not 125.
            setLine(d, 0, "Código", "=", "7"); // stored for the next opening
            return int(QDialog::Rejected);
        });
        edit->Execute();
        // The second opening is the one under test. No button is clicked in it, so the rows can
        // only come from the opening itself.
        whenSearching([&](TFrmEstSearchDialog& d) {
            EXPECT_EQ(rows(d), c.rows);
            EXPECT_EQ(d.btnOK->isEnabled(), c.rows > 0);
            EXPECT_EQ(d.cbxPreset->currentIndex(), c.startPreset);
            return int(QDialog::Rejected);
        });
        edit->Execute();
    }
}

} // namespace
