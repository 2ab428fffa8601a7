/*
 * Builds the whole world a lookup test needs, then offers helpers to drive it. SetUp seeds the
 * tables through short committed transactions, opens the order row on a longer-lived one and
 * installs the scripted presenter last; TearDown undoes this in reverse. A test takes an edit from
 * customerLookup, queues its dialog work with whenSearching, and only then presses the button or
 * key that opens the dialog. Inside that work, setLine fills the criteria the way a user would.
 */
#pragma once
// A customer table of 250 rows on an embedded database, an order row whose customer a lookup edit
// fills, the user's settings under the test's base folder, and a scripted presenter.
#include "masterdata/pesquisa/FrmEstSearchDialog.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "platform/ui/DataSet.h"
#include "support/TempHome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tolv::test {

using namespace tolv::masterdata;

class LookupTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The stored searches go to <home>/Rerozuve.conf.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        // The path is process-wide and kept per format, so both formats are redirected and
        // TearDown has to put both back.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());

        db::ConnectionParams params;
        params.database = home.file(QStringLiteral("BUSCA.FDB"));
        db = db::Database::create(params);
        run("CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CIDADE VARCHAR(30), "
            "LIMITE NUMERIC(15,2), CADASTRO DATE)");
        run("CREATE TABLE PEDIDOS (CODIGO INTEGER NOT NULL PRIMARY KEY, ID_CLIENTE INTEGER)");
        // Row 7 becomes 'CLIENTE 007', 'Recife', 73.5, 2025-01-08; row 250 becomes 'CLIENTE 250',
        // 'Rio', 2625. Tests rely on these computed values.
        run("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
            "WHILE (I <= 250) DO BEGIN "
            "INSERT INTO CLIENTES VALUES (:I, 'CLIENTE ' || LPAD(:I, 3, '0'), IIF(MOD(:I, 2) = 0, 'Rio', 'Recife'), "
            ":I * 10.5, DATEADD(:I DAY TO DATE '2025-01-01')); I = I + 1; END END");
        // Codes 15 and 16 both begin with "ANA", so that prefix finds two rows and "ANALISE" one.
        // The null date gives the row accessors a null column to read.
        run("UPDATE CLIENTES SET NOME = 'ANA MARIA', CADASTRO = NULL WHERE CODIGO = 15");
        run("UPDATE CLIENTES SET NOME = 'ANALISE LTDA' WHERE CODIGO = 16");
        // The customer starts null, so a code found here later must have come from the lookup.
        run("INSERT INTO PEDIDOS VALUES (1, NULL)");

        db::TransactionOptions screens;
        screens.autoCommit = true;
        tr = std::make_unique<db::Transaction>(*db, screens);
        pedidos.setTransaction(*tr);
        pedidos.setSql(QStringLiteral("SELECT * FROM PEDIDOS"));
        pedidos.setUpdateTable(QStringLiteral("PEDIDOS"), QStringLiteral("CODIGO"));
        pedidos.open();
        previous = ui::setPresenter(&presenter);
    }

    void TearDown() override
    {
        // The presenter is a member of this fixture, so the global pointer must leave it before
        // the fixture is destroyed.
        ui::setPresenter(previous);
        // The data set works on the transaction and the transaction on the database, so they go in
        // that order.
        pedidos.close();
        tr.reset();
        db.reset();
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }

    // Commits before returning, so a table created by one call is there for the next and the rows
    // are visible to transactions started later.
    void run(const char* sql)
    {
        db::Transaction t(*db);
        t.start();
        db->executeImmediate(QString::fromUtf8(sql), t);
        t.commit();
    }

    // The customer lookup of an order screen: code bound to PEDIDOS.ID_CLIENTE, name shown beside.
    std::unique_ptr<TIDBEditDialog> customerLookup(bool bound = true)
    {
        auto edit = bound ? std::make_unique<TIDBEditDialog>(pedidos, QStringLiteral("ID_CLIENTE"))
                          : std::make_unique<TIDBEditDialog>();
        edit->setObjectName(QStringLiteral("edtCliente"));
        edit->SetConnections(*tr);
        edit->ButtonKeyClickBtn = Qt::Key_F8;
        // The edit keeps writing to nome, so it must not outlive the fixture.
        edit->SetQuickLookup(QStringLiteral("SELECT NOME FROM CLIENTES WHERE CODIGO = :CODIGO"),
                             QStringLiteral("CODIGO"), QStringLiteral("NOME"), &nome);
        // The fixed order makes "the first row" predictable: a search for "ana" lists 15 before
        // 16.
        edit->SearchQuery = QStringLiteral("SELECT * FROM CLIENTES WHERE %WHERE% ORDER BY CODIGO");
        edit->CountQuery = QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE %WHERE%");
        // The %s takes the field name, giving conditions such as UPPER(NOME) LIKE :P1.
        edit->CaseFormatUpper = QStringLiteral("UPPER(%s)");
        edit->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger);
        edit->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                             TSearchComparison::scBeginsWith);
        edit->AddSearchField(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), TFieldType::ftString);
        edit->AddSearchField(QStringLiteral("CADASTRO"), QStringLiteral("Cadastro"), TFieldType::ftDate);
        return edit;
    }

    // Works the search dialog the next Execute shows.
    void whenSearching(std::function<int(TFrmEstSearchDialog&)> work)
    {
        // The work runs later, when the dialog is shown, so it is captured by value.
        presenter.answerDialog([work](QDialog& shown) {
            auto* dialog = qobject_cast<TFrmEstSearchDialog*>(&shown);
            if (!dialog) {
                ADD_FAILURE() << "not the search dialog: " << shown.metaObject()->className();
                return int(QDialog::Rejected);
            }
            // Keyboard focus and shortcuts depend on the active window, so the work waits for it.
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                ADD_FAILURE() << "the search dialog did not become active";
            return work(*dialog);
        });
    }

    // Puts a line on a field (by its label), a comparison (by its text) and a typed value.
    static void setLine(TFrmEstSearchDialog& d, int line, const QString& field, const QString& comparison,
                        const QString& value)
    {
        // The field goes first because changing it replaces the comparisons on offer and may clear
        // the value. A label that is not found gives index -1 and an empty current text, which the
        // assertion below catches.
        QComboBox* fields = d.FieldBox(line);
        ASSERT_NE(fields, nullptr);
        fields->setCurrentIndex(fields->findText(field));
        ASSERT_EQ(fields->currentText(), field);
        QComboBox* comparisons = d.ComparisonBox(line);
        comparisons->setCurrentIndex(comparisons->findText(comparison));
        ASSERT_EQ(comparisons->currentText(), comparison);
        d.ValueEdit(line)->clear();
        QTest::keyClicks(d.ValueEdit(line), value);
    }

    // Members are destroyed in reverse order, so the data set goes before its transaction and the
    // transaction before the database.
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Transaction> tr;
    ui::DataSet pedidos;
    QLineEdit nome; // the name shown beside the code
    ui::AutoPresenter presenter;
    ui::Presenter* previous = nullptr;
};

} // namespace tolv::test
