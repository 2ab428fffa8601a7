// The lookup edit: the quick lookup as the user types, the search dialog behind its button and key,
// the chosen code written into the bound field, the chosen row's accessors, its refusals and the
// shared defaults.
#include "masterdata/pesquisa/LookupFixture.h"

#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "platform/core/Errors.h"

#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

using namespace tolv::masterdata;
using tolv::ui::AutoPresenter;

namespace {

class LookupEditTest : public tolv::test::LookupTest
{
protected:
    QList<AutoPresenter::Shown> messages() const { return presenter.shown(AutoPresenter::Kind::Message); }

    // Chooses the first row of the names beginning with `name` in the search dialog.
    void chooseByName(const QString& name, int rows, bool byKey = false)
    {
        whenSearching([name, rows, byKey](TFrmEstSearchDialog& d) {
            setLine(d, 0, "Nome", EstSearchDialogIntl().ComparisonBeginsWith, name);
            QTest::keyClick(d.ValueEdit(0), Qt::Key_Return); // search
            EXPECT_EQ(d.SearchDataSet->rowCount(), rows);
            if (byKey)
                QTest::keyClick(&d, Qt::Key_F2);
            else
                d.btnOK->click();
            EXPECT_FALSE(d.isVisible());
            return int(QDialog::Rejected); // not used: the dialog closed itself
        });
    }
};

TEST_F(LookupEditTest, QuickLookupShowsTheNameOfTheTypedCode)
{
    auto edit = customerLookup(false);
    struct Case { const char* name; QString typed; QString shown; };
    const Case cases[] = {
        {"a code", "7", "CLIENTE 007"},
        {"blanks around", "  250 ", "CLIENTE 250"},
        {"no such code", "999", "***"},
        {"cleared", "", "***"}, // " *** " shown trimmed
        {"not a number: the lookup fails quietly", "abc", "***"},
        {"a code again", "15", "ANA MARIA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nome.setText("previous");
        edit->Edit()->setText(c.typed);
        EXPECT_EQ(nome.text(), c.shown);
        EXPECT_EQ(nome.cursorPosition(), 0); // the name's start shows even when it is wider than the field
    }
    EXPECT_TRUE(messages().isEmpty());
    // The shared transaction is not left open by the lookup.
    EXPECT_FALSE(tr->isActive());

    // Text keys: the first SQLdbMaxLenght characters, upper-cased.
    edit->SetQuickLookup("SELECT CODIGO FROM CLIENTES WHERE NOME = :NOME", "nome", "codigo", &nome);
    edit->Edit()->setText("ana maria x"); // eleven characters: "ana maria " is looked up
    EXPECT_EQ(nome.text(), QStringLiteral("15"));
    edit->SQLdbMaxLenght = 11;
    edit->Edit()->setText("ana maria xy");
    EXPECT_EQ(nome.text(), QStringLiteral("***"));

    // A statement that does not run (its parameter is not the one named) shows "***", no message.
    edit->SetQuickLookup("SELECT NOME FROM CLIENTES WHERE CODIGO = :ID", "CODIGO", "NOME", &nome);
    edit->Edit()->setText("7");
    EXPECT_EQ(nome.text(), QStringLiteral("***"));
    EXPECT_TRUE(messages().isEmpty());

    // Without the lookup on, typing changes nothing beside.
    edit->SQLdbFazBusca = false;
    nome.setText("unchanged");
    edit->Edit()->setText("15");
    EXPECT_EQ(nome.text(), QStringLiteral("unchanged"));
}

TEST_F(LookupEditTest, ChosenRowGoesIntoTheBoundField)
{
    auto edit = customerLookup();
    edit->Edit()->setFocus();
    ASSERT_EQ(pedidos.state(), tolv::ui::DataSetState::Browse);

    // By the button.
    chooseByName("ana", 2); // ANA MARIA, ANALISE LTDA
    edit->Button()->click();
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    EXPECT_EQ(pedidos.state(), tolv::ui::DataSetState::Edit);
    EXPECT_EQ(pedidos.value("ID_CLIENTE"), QVariant(15));
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(nome.text(), QStringLiteral("ANA MARIA")); // the quick lookup followed
    EXPECT_TRUE(messages().isEmpty());

    // The chosen row.
    EXPECT_EQ(edit->ResultFieldAsString("nome"), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(edit->ResultFieldAsInteger("Codigo"), 15);
    EXPECT_DOUBLE_EQ(edit->ResultFieldAsFloat("LIMITE"), 157.5);
    EXPECT_TRUE(edit->ResultFieldIsNull("CADASTRO"));
    EXPECT_EQ(edit->ResultFieldAsInteger("CADASTRO", 0), 0);
    EXPECT_EQ(edit->ResultFieldAsString("NAO_HA", "padrão"), QStringLiteral("padrão"));
    EXPECT_TRUE(edit->ResultFieldIsNull("NAO_HA"));
    EXPECT_FALSE(edit->ResultFieldExists("NAO_HA"));
    EXPECT_TRUE(edit->ResultFieldExists("cidade"));
    EXPECT_THROW(edit->ResultFieldAsString("NAO_HA"), EEstSearchDialogException);
    EXPECT_THROW(edit->ResultFieldAsInteger("NOME"), tolv::core::ConversionError);
    EXPECT_TRUE(edit->ResultQuery().contains("UPPER(NOME) LIKE :P1"));

    // By the key, over a code the user was typing: the chosen one wins, also after a post.
    edit->Edit()->setText("9");
    QTest::keyClicks(edit->Edit(), "9");
    chooseByName("analise", 1, true);
    QTest::keyClick(edit->Edit(), Qt::Key_F8);
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("16"));
    EXPECT_EQ(nome.text(), QStringLiteral("ANALISE LTDA"));
    pedidos.post();
    tolv::db::Query q(*db, *tr, "SELECT ID_CLIENTE FROM PEDIDOS WHERE CODIGO = 1");
    q.open();
    EXPECT_EQ(q.field(0).asInt(), 16);
    q.close();
}

TEST_F(LookupEditTest, UnboundEditTakesTheCodeAsItsText)
{
    auto edit = customerLookup(false);
    int clicks = 0;
    edit->OnClickBtn = [&](QObject* sender) {
        EXPECT_EQ(sender, edit.get());
        ++clicks;
    };
    chooseByName("ana", 2); // ANA MARIA, ANALISE LTDA
    edit->Button()->click();
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(nome.text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(clicks, 1);

    // Cancelled: nothing changes, OnClickBtn still fires.
    presenter.answerCode(QDialog::Rejected);
    edit->Button()->click();
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(edit->ResultFieldExists("CODIGO")); // cleared by the new search

    // Without the search dialog the button only fires OnClickBtn; an inactive key does nothing.
    edit->ButtonSearchDialog = false;
    edit->Button()->click();
    EXPECT_EQ(clicks, 3);
    edit->ButtonKeyActive = false;
    QTest::keyClick(edit->Edit(), Qt::Key_F8);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(presenter.shown(AutoPresenter::Kind::Dialog).size() == 2);
}

TEST_F(LookupEditTest, ExecuteRefusesAnIncompleteSetUp)
{
    struct Case
    {
        const char* name;
        std::function<void(TIDBEditDialog&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"no connection", [](TIDBEditDialog& e) { e.SetConnection(nullptr); }, "Conexão Inválida"},
        {"no searchable field",
         [](TIDBEditDialog& e) {
             for (int i = 0; i < e.SearchDialogFieldList().Count(); ++i)
                 e.SearchDialogFieldList()[i].Search = false;
         },
         "No search fields are defined for the search dialog"},
        {"no search query", [](TIDBEditDialog& e) { e.SearchQuery = "  "; },
         "No search query is defined for the search dialog"},
        {"a limit without a count query",
         [](TIDBEditDialog& e) {
             e.Max = 10;
             e.CountQuery.clear();
         },
         "No count query is defined for the search dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.clear();
        auto edit = customerLookup();
        c.spoil(*edit);
        try {
            edit->Execute();
            ADD_FAILURE() << "no refusal";
        } catch (const EEstSearchDialogException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // The button shows the refusal instead.
        edit->Button()->click();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(presenter.shown(AutoPresenter::Kind::Dialog).isEmpty());
    }

    // A bound edit whose data set is gone tells the developer and opens nothing.
    presenter.clear();
    auto orphan = std::make_unique<tolv::ui::DataSet>();
    auto edit = std::make_unique<TIDBEditDialog>(*orphan, "ID_CLIENTE");
    edit->setObjectName("edtCliente");
    orphan.reset();
    edit->Button()->click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text,
              QStringLiteral("Programador(a), não foi definido um DataSource para o componente edtCliente"));
}

TEST_F(LookupEditTest, NonModalDialogTellsTheChoiceAndStaysOpen)
{
    auto edit = customerLookup(false);
    edit->SearchStyle = TSearchStyle::ssNormal;
    int selected = 0;
    int closed = 0;
    edit->OnSelect = [&](QObject*) { ++selected; };
    edit->OnClose = [&](QObject*) { ++closed; };
    EXPECT_FALSE(edit->Execute());
    TFrmEstSearchDialog* d = edit->Dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->btnCancel->text(), EstSearchDialogIntl().ButtonClose);
    EXPECT_EQ(presenter.shown(AutoPresenter::Kind::ShowWindow).size(), 1);
    EXPECT_FALSE(edit->Execute()); // only brings it forward
    EXPECT_EQ(edit->Dialog(), d);

    setLine(*d, 0, "Código", "=", "42");
    d->btnSearch->click();
    d->btnOK->click();
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(edit->ResultFieldAsInteger("CODIGO"), 42);
    EXPECT_EQ(edit->Dialog(), d); // still open

    QPointer<TFrmEstSearchDialog> watch(d);
    d->btnCancel->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(edit->Dialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()); // freed itself
}

TEST_F(LookupEditTest, DefaultsAndCountLimits)
{
    TEstSearchDialogDefaults defaults;
    defaults.CriteriaCount = 3;
    defaults.MaxCriteria = 2; // applied after: lowers CriteriaCount
    defaults.Max = 500;
    defaults.DialogCaption = "Clientes";
    defaults.Store = TEstSearchDialogStore::dsNone;
    defaults.ShowHint = true;

    TIDBEditDialog all;
    all.SetDefaults(&defaults);
    EXPECT_EQ(all.CriteriaCount(), 2);
    EXPECT_EQ(all.MaxCriteria(), 2);
    EXPECT_EQ(all.Max, 500);
    EXPECT_EQ(all.DialogCaption, QStringLiteral("Clientes"));
    EXPECT_EQ(all.Store, TEstSearchDialogStore::dsNone);
    EXPECT_TRUE(all.ShowHint);

    TIDBEditDialog some;
    some.DefaultSet = {TEstSearchDialogDefault::ddCriteriaCount, TEstSearchDialogDefault::ddMax};
    some.SetDefaults(&defaults);
    EXPECT_EQ(some.CriteriaCount(), 3);
    EXPECT_EQ(some.MaxCriteria(), 3); // raised by the criteria count
    EXPECT_EQ(some.Max, 500);
    EXPECT_EQ(some.DialogCaption, EstSearchDialogIntl().CaptionDialog);
    EXPECT_EQ(some.Store, TEstSearchDialogStore::dsFields);

    some.SetMaxCriteria(0);
    EXPECT_EQ(some.MaxCriteria(), 1);
    EXPECT_EQ(some.CriteriaCount(), 1);
    {
        TEstSearchDialogDefaults shortLived;
        some.SetDefaults(&shortLived);
        EXPECT_EQ(some.Defaults(), &shortLived);
    }
    EXPECT_EQ(some.Defaults(), nullptr);
}

TEST_F(LookupEditTest, StoredSearchIsKeyedByProgramScreenAndEdit)
{
    QDialog screen;
    screen.setObjectName("FrmPedidos");
    auto* edit = new TIDBEditDialog(&screen);
    edit->setObjectName("edtCliente");
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    EXPECT_EQ(edit->FullRegistryPath(), "Software\\Rerozuve\\" + program + "\\LastSearch\\QDialog\\edtCliente");
    edit->RegistryPath = "Software\\Loja";
    EXPECT_EQ(edit->FullRegistryPath(), QStringLiteral("Software\\Loja\\QDialog\\edtCliente"));
}

} // namespace
