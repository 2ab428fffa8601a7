// The ":NAME" parser: what becomes a positional parameter and what is left alone.
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using tolv::db::parseSqlParams;

namespace {

struct ParamCase
{
    const char* sql;
    const char* expectedSql;
    QStringList positions;
    QStringList names;
};

class SqlParamsTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(SqlParamsTest, SplitsNamedParameters)
{
    const ParamCase& c = GetParam();
    const auto parsed = parseSqlParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.sql, QString::fromUtf8(c.expectedSql));
    EXPECT_EQ(parsed.positions, c.positions);
    EXPECT_EQ(parsed.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParamsTest,
    ::testing::Values(
        ParamCase{"SELECT 1 FROM RDB$DATABASE", "SELECT 1 FROM RDB$DATABASE", {}, {}},
        ParamCase{"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = ? AND B = ?",
                  {"A", "B"}, {"A", "b"}},
        // A repeated name is one parameter bound to every place it appears (any case).
        ParamCase{"UPDATE T SET X = :V WHERE Y = :v OR Z = :V", "UPDATE T SET X = ? WHERE Y = ? OR Z = ?",
                  {"V", "V", "V"}, {"V"}},
        // Names with digits, underscore and dollar; a parameter at the very end.
        ParamCase{"VALUES (:DT_ATUALIZACAO,:P1,:A$B)", "VALUES (?,?,?)",
                  {"DT_ATUALIZACAO", "P1", "A$B"}, {"DT_ATUALIZACAO", "P1", "A$B"}},
        // ':' inside literals (with escaped quotes), quoted identifiers and comments stays.
        ParamCase{"SELECT 'a:b', 'it''s :X', \"C:D\" FROM T WHERE K = :K",
                  "SELECT 'a:b', 'it''s :X', \"C:D\" FROM T WHERE K = ?", {"K"}, {"K"}},
        ParamCase{"SELECT Q'{x :Y '}' FROM T WHERE K = :K", "SELECT Q'{x :Y '}' FROM T WHERE K = ?", {"K"}, {"K"}},
        ParamCase{"SELECT A -- :NOT_A_PARAM\nFROM T /* :NOR_THIS */ WHERE B = :B",
                  "SELECT A -- :NOT_A_PARAM\nFROM T /* :NOR_THIS */ WHERE B = ?", {"B"}, {"B"}},
        // "::" is not a parameter; neither is a lone ':' or ':' before a digit.
        ParamCase{"SELECT X::INT, ': ', 1 : 2, :3 FROM T", "SELECT X::INT, ': ', 1 : 2, :3 FROM T", {}, {}},
        // Accented text around the parameter survives untouched.
        ParamCase{"SELECT 'Ação' FROM T WHERE N = :NOME", "SELECT 'Ação' FROM T WHERE N = ?", {"NOME"}, {"NOME"}},
        // An unterminated literal or comment swallows the rest without inventing parameters.
        ParamCase{"SELECT 'open :X", "SELECT 'open :X", {}, {}},
        ParamCase{"SELECT 1 /* open :X", "SELECT 1 /* open :X", {}, {}}));

} // namespace
