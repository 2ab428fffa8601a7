/*
 * Checks the text and the bound values that SearchCriteriaModel makes from its search lines,
 * without a database. A test sets the model's formats and fields, puts lines on it with setLines,
 * and compares the outcome of GetWhereClause or PrepareQuery with an expected text and parameter
 * list. The clock is fixed, so formulas such as NOW and DAY-1 give known values. The texts are
 * compared to the last space and line break, so a change in layout fails here even if the SQL
 * means the same.
 */
#include "masterdata/pesquisa/SearchFixture.h"

#include <gtest/gtest.h>

using namespace tolv::masterdata;
using tolv::test::LineSpec;
using C = TSearchComparison;
using O = TSearchOperator;

namespace {

// The 123 milliseconds show where precision is lost: they survive only with an empty compare
// format.
const QDateTime kNow(QDate(2025, 2, 11), QTime(14, 30, 45, 123));

struct Expected
{
    QString sql;
    QVariantList params; // P1, P2, ... in order
};

// Compares text, parameter count, names, types and values. Names run P1, P2 and so on without
// gaps, even when a line between them adds no condition.
void expectSql(const TSearchSql& got, const Expected& want)
{
    EXPECT_EQ(got.Sql, want.sql);
    // ASSERT leaves this function when the counts differ, so the loop cannot index past the end of
    // the expected list.
    ASSERT_EQ(got.Params.size(), want.params.size());
    for (int i = 0; i < got.Params.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.Params[i].Name, QStringLiteral("P%1").arg(i + 1));
        // The type is checked apart from the value because QVariant compares numbers across types:
        // an int 7 equals a qint64 7, and a changed bind type would pass unseen.
        EXPECT_EQ(got.Params[i].Value.typeId(), want.params[i].typeId());
        EXPECT_EQ(got.Params[i].Value, want.params[i]);
    }
}

// The model is set up anew for each test but shared by the cases within one, so a setting changed
// in a loop stays for the next round.
class WhereClause : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.Settings().MaxCriteria = 5;
        m.Settings().CaseFormatUpper = QStringLiteral("UPPER(%s)");
        m.Settings().CaseFormatLower = QStringLiteral("LOWER(%s)");
        m.Settings().CompareFormatDate = QStringLiteral("DDMMYYYY");
        m.Settings().CompareFormatTime = QStringLiteral("HHMMSS");
        m.Settings().CompareFormatDateTime = QStringLiteral("DDMMYYYY");
        m.SetSearchDialogFieldList(tolv::test::customerFields());
        m.SetClock([] { return kNow; });
    }
    // Replaces all lines of the model before building the clause, so calls in a row do not add up.
    TSearchSql where(const std::vector<LineSpec>& lines)
    {
        tolv::test::setLines(m, lines);
        return m.GetWhereClause();
    }
    SearchCriteriaModel m;
};

TEST_F(WhereClause, ConditionsAndTheirJoins)
{
    struct Case { const char* name; std::vector<LineSpec> lines; Expected want; };
    // Each condition is bracketed and ends in a space and a line break. An operator joins its own
    // line to the next one. The All forms also open a bracket around everything that follows, and
    // these close together at the very end: two of them give "))". In the case with an empty
    // middle line, CODIGO carries soAnd and the skipped NOME carries soOr, and the result has OR,
    // so the operator of the line just before wins and the AND is dropped.
    const Case cases[] = {
        {"name and city",
         {{"NOME", C::scBeginsWith, "ana", O::soAnd}, {"CIDADE", C::scEqualString, "RIO"}},
         {"(UPPER(NOME) LIKE :P1) \r\nAND (CIDADE = :P2) \r\n", {QString("ANA%"), QString("RIO")}}},
        {"and all encloses the rest",
         {{"CODIGO", C::scEqual, "1", O::soAndAll}, {"CODIGO", C::scGreater, "5", O::soOr},
          {"NOME", C::scContains, "x"}},
         {"(CODIGO = :P1) \r\nAND (\r\n(CODIGO > :P2) \r\nOR (UPPER(NOME) LIKE :P3) \r\n)",
          {qint64(1), qint64(5), QString("%X%")}}},
        {"two all joins close twice at the very end",
         {{"CODIGO", C::scEqual, "1", O::soOrAll}, {"CODIGO", C::scEqual, "2", O::soAndAll},
          {"CODIGO", C::scEqual, "3"}},
         {"(CODIGO = :P1) \r\nOR (\r\n(CODIGO = :P2) \r\nAND (\r\n(CODIGO = :P3) \r\n))",
          {qint64(1), qint64(2), qint64(3)}}},
        {"a quote is only data",
         {{"NOME", C::scBeginsWith, "O'BRIEN"}},
         {"(UPPER(NOME) LIKE :P1) \r\n", {QString("O'BRIEN%")}}},
        {"an empty line adds nothing; the next is joined by that line's operator",
         {{"CODIGO", C::scEqual, "1", O::soAnd}, {"NOME", C::scBeginsWith, "", O::soOr},
          {"CIDADE", C::scEqualString, "Rio"}},
         {"(CODIGO = :P1) \r\nOR (CIDADE = :P2) \r\n", {qint64(1), QString("Rio")}}},
        {"no where syntax, no condition",
         {{"INTERNO", C::scEqual, "7"}},
         {"", {}}},
        {"only empty values", {{"NOME", C::scBeginsWith, ""}, {"CODIGO", C::scEqual, ""}}, {"", {}}},
        {"emptiness needs no value and is always added",
         {{"OBS", C::scEmpty, ""}, {"OBS", C::scNotEmpty, "ignored"}},
         {"((OBS IS NULL) OR (OBS = '')) \r\nAND ((OBS IS NOT NULL) AND (OBS <> '')) \r\n", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSql(where(c.lines), c.want);
    }
}

TEST_F(WhereClause, EveryComparisonWithItsBoundValue)
{
    // sql is written without the outer brackets and line break that GetWhereClause puts around a
    // condition. An invalid param means that the comparison binds nothing.
    struct Case { const char* field; C comparison; const char* value; const char* sql; QVariant param; };
    // The value takes the field's letter case first and the wildcards after: jo%o becomes JO%O and
    // then JO%O% for begins with. A percent sign typed by the user is kept and still acts as a
    // wildcard. Numbers are trimmed, so " -7 " binds -7. RHOUR+1 at 14:30:45 gives 15:30:45, one
    // hour later with minutes and seconds kept and the milliseconds gone.
    const Case cases[] = {
        {"CODIGO", C::scLess, "7", "CODIGO < :P1", qint64(7)},
        {"CODIGO", C::scLessEqual, "7", "CODIGO <= :P1", qint64(7)},
        {"CODIGO", C::scEqual, " -7 ", "CODIGO = :P1", qint64(-7)},
        {"CODIGO", C::scGreater, "7", "CODIGO > :P1", qint64(7)},
        {"CODIGO", C::scGreaterEqual, "7", "CODIGO >= :P1", qint64(7)},
        {"CODIGO", C::scNotEqual, "7", "CODIGO <> :P1", qint64(7)},
        {"NOME", C::scBeginsWith, "jo%o", "UPPER(NOME) LIKE :P1", QString("JO%O%")},
        {"NOME", C::scNotBeginsWith, "jo", "UPPER(NOME) NOT LIKE :P1", QString("JO%")},
        {"NOME", C::scContains, "jo", "UPPER(NOME) LIKE :P1", QString("%JO%")},
        {"NOME", C::scNotContains, "jo", "UPPER(NOME) NOT LIKE :P1", QString("%JO%")},
        {"NOME", C::scEndsWith, "jo", "UPPER(NOME) LIKE :P1", QString("%JO")},
        {"NOME", C::scNotEndsWith, "jo", "UPPER(NOME) NOT LIKE :P1", QString("%JO")},
        {"NOME", C::scLessString, "jo", "UPPER(NOME) < :P1", QString("JO")},
        {"NOME", C::scLessEqualString, "jo", "UPPER(NOME) <= :P1", QString("JO")},
        {"NOME", C::scEqualString, "joão", "UPPER(NOME) = :P1", QString("JOÃO")},
        {"NOME", C::scGreaterString, "jo", "UPPER(NOME) > :P1", QString("JO")},
        {"NOME", C::scGreaterEqualString, "jo", "UPPER(NOME) >= :P1", QString("JO")},
        {"CIDADE", C::scEqualString, "Rio's", "CIDADE = :P1", QString("Rio's")},
        {"VALOR", C::scGreaterEqual, "1.234,5", "VALOR >= :P1", 1234.5},
        {"NASCIMENTO", C::scEqual, "10/02/2025", "NASCIMENTO = :P1", QDate(2025, 2, 10)},
        {"NASCIMENTO", C::scEqual, "DAY-1", "NASCIMENTO = :P1", QDate(2025, 2, 10)},
        // a date-time compared at the compare format's precision ("DDMMYYYY": the date alone)
        {"CADASTRO", C::scGreaterEqual, "NOW", "CADASTRO >= :P1", QDateTime(QDate(2025, 2, 11), QTime(0, 0))},
        {"HORA", C::scLess, "RHOUR+1", "HORA < :P1", QTime(15, 30, 45)},
        {"OBS", C::scEmpty, "", "(OBS IS NULL) OR (OBS = '')", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.field, ComparisonToStr(c.comparison)).toStdString());
        const TSearchSql got = where({{c.field, c.comparison, QString::fromUtf8(c.value)}});
        Expected want{QStringLiteral("(%1) \r\n").arg(QString::fromUtf8(c.sql)), {}};
        // Appending an invalid QVariant would make the list one too long, and the count check
        // would fail for the emptiness case.
        if (c.param.isValid())
            want.params << c.param;
        expectSql(got, want);
    }
}

TEST_F(WhereClause, EmptinessFollowsTheFieldsRule)
{
    struct Case { TSearchEmptyOperation op; const char* empty; const char* notEmpty; };
    // For eoBoth the negation turns OR into AND: a value is not empty when it is neither NULL nor
    // an empty string.
    const Case cases[] = {
        {TSearchEmptyOperation::eoNull, "OBS IS NULL", "OBS IS NOT NULL"},
        {TSearchEmptyOperation::eoEmptyString, "OBS = ''", "OBS <> ''"},
        {TSearchEmptyOperation::eoBoth, "(OBS IS NULL) OR (OBS = '')", "(OBS IS NOT NULL) AND (OBS <> '')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        // Each round starts from a new field list, so the rule of the round before cannot leak in.
        // The rule is set before the model gets the list, and the lines are put on after that.
        TEstSearchDialogFieldList fields = tolv::test::customerFields();
        fields.ItemByFieldName("OBS")->EmptyOperation = c.op;
        m.SetSearchDialogFieldList(fields);
        expectSql(where({{"OBS", C::scEmpty, ""}}), {QStringLiteral("(%1) \r\n").arg(QLatin1String(c.empty)), {}});
        expectSql(where({{"OBS", C::scNotEmpty, ""}}),
                  {QStringLiteral("(%1) \r\n").arg(QLatin1String(c.notEmpty)), {}});
    }
}

TEST_F(WhereClause, CaseHandlingOfTheColumnAndTheValue)
{
    TEstSearchDialogFieldList fields = tolv::test::customerFields();
    fields.ItemByFieldName("NOME")->SearchCase = TSearchCase::scLower;
    m.SetSearchDialogFieldList(fields);
    // Column and value are folded in two places: the database applies the LOWER format to the
    // column, and the program turns ÁNA into ána before binding it.
    expectSql(where({{"NOME", C::scBeginsWith, "ÁNA"}}), {"(LOWER(NOME) LIKE :P1) \r\n", {QString("ána%")}});

    // Clearing the format affects the column alone. The value is still bound in lower case, so
    // such a search relies on how the column itself compares or is stored.
    m.Settings().CaseFormatLower.clear(); // no format: the column as it is
    expectSql(where({{"NOME", C::scBeginsWith, "ÁNA"}}), {"(NOME LIKE :P1) \r\n", {QString("ána%")}});

    EXPECT_EQ(m.ApplySearchCase("C.NOME", TSearchCase::scUpper), QStringLiteral("UPPER(C.NOME)"));
    EXPECT_EQ(m.ApplySearchCase("C.NOME", TSearchCase::scMixed), QStringLiteral("C.NOME"));
    // A case outside the enumeration throws instead of quietly returning the bare column.
    EXPECT_THROW(m.ApplySearchCase("C.NOME", TSearchCase(7)), EEstSearchDialogException);
}

TEST_F(WhereClause, DateTimePrecisionFollowsTheCompareFormat)
{
    struct Case { const char* format; QDateTime expected; };
    // Parts that the format lacks are set to zero. From 14:30:45.123, a format without a time
    // gives 00:00, one ending in minutes gives 14:30, and one with seconds gives 14:30:45. Minutes
    // may be written NN, or MM after HH, while MM between day and year is the month.
    const Case cases[] = {
        {"DDMMYYYY", QDateTime(QDate(2025, 2, 11), QTime(0, 0))},
        {"DD.MM.YYYY HH:NN", QDateTime(QDate(2025, 2, 11), QTime(14, 30))},
        {"DD.MM.YYYY HH:MM:SS", QDateTime(QDate(2025, 2, 11), QTime(14, 30, 45))},
        {"", kNow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        m.Settings().CompareFormatDateTime = QString::fromUtf8(c.format);
        expectSql(where({{"CADASTRO", C::scLess, "NOW"}}), {"(CADASTRO < :P1) \r\n", {c.expected}});
    }
}

TEST_F(WhereClause, ValuesThatDoNotReadNameTheirLine)
{
    struct Case { const char* field; const char* value; const char* message; };
    // The message depends on the field's type, and the text must be a possible value: 31 February
    // has the right form but no such day exists, and 1,5 is refused for an integer field although
    // VALOR takes decimals.
    const Case cases[] = {
        {"NASCIMENTO", "31/02/2025", "Data inválida"},
        {"HORA", "DAYS", "Hora inválida"},
        {"CADASTRO", "ontem", "data/hora inválida"},
        {"CODIGO", "12a", "Número inválido"},
        {"CODIGO", "1,5", "Número inválido"},
        {"VALOR", "1.2.3,x", "Número inválido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The faulty value stands on the second line behind a good one, so the line number 1 in
        // the exception shows that lines count from 0.
        tolv::test::setLines(m, {{"NOME", C::scBeginsWith, "a"}, {c.field, C::scEqual, QString::fromUtf8(c.value)}});
        try {
            m.GetWhereClause();
            // Without this, a call that does not throw would let the case pass without a single
            // check.
            ADD_FAILURE() << "no exception";
        } catch (const EEstSearchDialogException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.line(), 1);
        }
    }
}

TEST_F(WhereClause, EmptyValuesCountWhenNotIgnored)
{
    m.Settings().IgnoreEmptyValues = false;
    // An empty text becomes the pattern % alone, which in SQL matches every name that is not NULL.
    // An integer field has no such reading of an empty value, so the next line expects an
    // exception.
    expectSql(where({{"NOME", C::scBeginsWith, ""}}), {"(UPPER(NOME) LIKE :P1) \r\n", {QString("%")}});
    EXPECT_THROW(where({{"CODIGO", C::scEqual, ""}}), EEstSearchDialogException);
}

TEST_F(WhereClause, AdditionalWhereAndThePreparedStatement)
{
    // The marker is in lower case here and in upper case further down; both are found.
    const QString select = QStringLiteral("SELECT CODIGO, NOME FROM CLIENTES WHERE %where% ORDER BY NOME");

    // no condition: the true expression
    tolv::test::setLines(m, {{"NOME", C::scBeginsWith, ""}});
    // The statement already contains WHERE, so something must stand there when no line gives a
    // condition.
    expectSql(m.PrepareQuery(select), {"SELECT CODIGO, NOME FROM CLIENTES WHERE 1=1 ORDER BY NOME", {}});

    m.Settings().AdditionalWhere = QStringLiteral("ATIVO = 'SIM'");
    // Alone, the additional condition takes the place of 1=1 and gets no brackets.
    expectSql(m.PrepareQuery(select), {"SELECT CODIGO, NOME FROM CLIENTES WHERE ATIVO = 'SIM' ORDER BY NOME", {}});

    tolv::test::setLines(m, {{"CODIGO", C::scEqual, "3"}});
    // Once both are present each side is bracketed, so an OR among the user's lines cannot get
    // around the additional condition.
    expectSql(m.GetWhereClause(), {"((CODIGO = :P1) \r\n) AND (ATIVO = 'SIM')", {qint64(3)}});
    // a dialog still opening without a preset searches by the additional condition alone
    expectSql(m.PrepareQuery(select, true),
              {"SELECT CODIGO, NOME FROM CLIENTES WHERE ATIVO = 'SIM' ORDER BY NOME", {}});

    // only the first marker is replaced
    m.Settings().AdditionalWhere.clear();
    // The line on CODIGO set above is still in force. Without an additional condition its clause
    // goes in with no outer brackets, and the second marker stays as text.
    expectSql(m.PrepareQuery(QStringLiteral("%WHERE% / %WHERE%")), {"(CODIGO = :P1) \r\n / %WHERE%", {qint64(3)}});
}

} // namespace
