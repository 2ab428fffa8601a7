// The condition with its bound values, run on an embedded Firebird table.
#include "masterdata/pesquisa/SearchFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace tolv::masterdata;
using tolv::test::LineSpec;
using C = TSearchComparison;
using O = TSearchOperator;

namespace {

// Each test gets a new database file in its own home, holding four rows chosen so that the cases
// below tell them apart.
class WhereClauseOnFirebird : public tolv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        tolv::db::ConnectionParams params;
        params.database = home.file("BUSCA.FDB");
        db = tolv::db::Database::create(params);
        // Each run commits on its own. Firebird makes a new table usable once its creation is
        // committed, so the inserts must not share its transaction.
        run("CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CIDADE VARCHAR(30), "
            "VALOR NUMERIC(15,2), NASCIMENTO DATE, CADASTRO TIMESTAMP, HORA TIME, OBS VARCHAR(20))");
        // Rows 1 and 2 differ in letter case for name and city, and in OBS: row 1 has NULL and row
        // 2 an empty string. A test for emptiness must find both.
        run("INSERT INTO CLIENTES VALUES (1, 'ANA MARIA', 'Rio', 10.50, '2025-02-10', '2025-02-10 08:00:00', "
            "'08:00:00', NULL)");
        run("INSERT INTO CLIENTES VALUES (2, 'ana lima', 'rio', 1000.00, '2025-02-11', '2025-02-11 00:00:00', "
            "'14:00:00', '')");
        run("INSERT INTO CLIENTES VALUES (3, 'O''BRIEN', 'São Paulo', 2500.75, '1990-05-01', "
            "'2024-12-31 23:59:59', '23:00:00', 'vip')");
        // Row 4 has NULL in its date and time columns, so no comparison on them returns it. Its
        // name holds a percent sign as plain data.
        run("INSERT INTO CLIENTES VALUES (4, 'JOÃO 50% OFF', 'Recife', 0, NULL, NULL, NULL, 'x')");

        m.Settings().MaxCriteria = 4;
        m.Settings().CaseFormatUpper = QStringLiteral("UPPER(%s)");
        m.Settings().CompareFormatDate = QStringLiteral("DDMMYYYY");
        m.Settings().CompareFormatTime = QStringLiteral("HHMMSS");
        // With no time part in this format a date-time value is cut to midnight. NOW therefore
        // becomes 11 February 00:00, which is exactly the CADASTRO of row 2.
        m.Settings().CompareFormatDateTime = QStringLiteral("DDMMYYYY");
        m.SetSearchDialogFieldList(tolv::test::customerFields());
        m.SetClock([] { return QDateTime(QDate(2025, 2, 11), QTime(14, 30, 45)); });
    }

    void run(const QString& sql)
    {
        tolv::db::Transaction t(*db);
        t.start();
        db->executeImmediate(sql, t);
        t.commit();
    }

    // Returns the CODIGO values that the lines select. The values go through BindTo, never into
    // the text, and have to be bound before the query is opened. ORDER BY 1 fixes the row order,
    // as the lists are compared element by element.
    QList<int> codes(const std::vector<LineSpec>& lines)
    {
        tolv::test::setLines(m, lines);
        const TSearchSql sql = m.PrepareQuery(QStringLiteral("SELECT CODIGO FROM CLIENTES WHERE %WHERE% ORDER BY 1"));
        tolv::db::Transaction t(*db);
        t.start();
        tolv::db::Query q(*db, t, sql.Sql);
        sql.BindTo(q);
        QList<int> found;
        for (q.open(); !q.eof(); q.next())
            found << q.field(0).asInt();
        // The cursor is closed before the commit that ends its transaction.
        q.close();
        t.commit();
        return found;
    }

    std::unique_ptr<tolv::db::Database> db;
    SearchCriteriaModel m;
};

TEST_F(WhereClauseOnFirebird, BoundValuesFindTheRows)
{
    struct Case { const char* name; std::vector<LineSpec> lines; QList<int> expected; };
    // Two cases share their lines and differ in the first operator. With soAndAll the text reads
    // VALOR > 5 AND (Rio OR Recife), which gives row 1, as row 4 has VALOR 0. With soAnd, SQL
    // binds AND before OR, so Recife alone is enough and row 4 joins it. The bounds are exact too:
    // 10,5 equals the 10.50 of row 1, so scLess leaves that row out.
    const Case cases[] = {
        {"text with a quote", {{"NOME", C::scBeginsWith, "o'b"}}, {3}},
        {"quote games stay data", {{"NOME", C::scEqualString, "X' OR '1'='1"}}, {}},
        {"contains, upper case on both sides", {{"NOME", C::scContains, "an"}}, {1, 2}},
        {"ends with", {{"NOME", C::scEndsWith, "lima"}}, {2}},
        {"not begins with", {{"NOME", C::scNotBeginsWith, "ana"}}, {3, 4}},
        {"the user's own wildcard", {{"NOME", C::scBeginsWith, "jo%off"}}, {4}},
        {"accents", {{"NOME", C::scContains, "joão"}}, {4}},
        {"mixed case compares as typed", {{"CIDADE", C::scEqualString, "Rio"}}, {1}},
        {"date formula", {{"NASCIMENTO", C::scEqual, "DAY-1"}}, {1}},
        {"typed date", {{"NASCIMENTO", C::scGreaterEqual, "01/01/2025"}}, {1, 2}},
        {"date-time at the date's precision", {{"CADASTRO", C::scGreaterEqual, "NOW"}}, {2}},
        {"date-time before a day", {{"CADASTRO", C::scLess, "11/02/2025"}}, {1, 3}},
        {"time", {{"HORA", C::scLess, "NOW"}}, {1, 2}},
        {"decimal comma", {{"VALOR", C::scGreaterEqual, "1.000,00"}}, {2, 3}},
        {"decimal below", {{"VALOR", C::scLess, "10,5"}}, {4}},
        {"integer", {{"CODIGO", C::scNotEqual, "2"}}, {1, 3, 4}},
        {"null or empty", {{"OBS", C::scEmpty, ""}}, {1, 2}},
        {"neither null nor empty", {{"OBS", C::scNotEmpty, ""}}, {3, 4}},
        {"and all encloses the rest",
         {{"VALOR", C::scGreater, "5", O::soAndAll}, {"CIDADE", C::scEqualString, "Rio", O::soOr},
          {"CIDADE", C::scEqualString, "Recife"}},
         {1}},
        {"plain and binds tighter",
         {{"VALOR", C::scGreater, "5", O::soAnd}, {"CIDADE", C::scEqualString, "Rio", O::soOr},
          {"CIDADE", C::scEqualString, "Recife"}},
         {1, 4}},
        {"no condition", {{"NOME", C::scBeginsWith, ""}}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codes(c.lines), c.expected);
    }
}

} // namespace
