// Statements, parameters, fields and types against a real embedded database.
#include "TempDatabase.h"
#include "platform/db/DatabaseError.h"

using namespace tolv::db;
using tolv::core::ArgumentError;
using tolv::core::ConversionError;
using tolv::core::InvalidOperation;

namespace {

// Exercises Query from binding parameters, through execution, to reading fields, against a table
// whose columns cover the SQL types under test. The fixture creates TIPOS and leaves tr() started,
// so a test writes and reads inside one open transaction and sees its own uncommitted rows.
// roundTrip() is the shared path: it inserts one value, selects it back and hands out the open
// query. The parameterised conversion cases reuse it through a derived fixture, while tests about
// statement life, transactions or server errors build their own queries.
class QueryTest : public tolv::test::TempDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the ddl() and tr() calls below work on the database it sets
        // up.
        TempDatabaseTest::SetUp();
        // The exact numeric columns lie on both sides of the four decimals a raw currency value
        // carries: PRECO and PESO have fewer, VALOR the same and TAXA more, so values get rescaled
        // in both directions. Only ID is NOT NULL, which lets a test insert just the columns it is
        // about.
        ddl(QStringLiteral(
            "CREATE TABLE TIPOS ("
            " ID INTEGER NOT NULL PRIMARY KEY,"
            " PEQ SMALLINT, INTEIRO INTEGER, GRANDE BIGINT,"
            " VALOR NUMERIC(15,4), PRECO DECIMAL(9,2), PESO NUMERIC(4,1), TAXA NUMERIC(18,6),"
            " REAL_S FLOAT, REAL_D DOUBLE PRECISION,"
            " FIXO CHAR(5), TEXTO VARCHAR(60), BINCHAR CHAR(4) CHARACTER SET OCTETS,"
            " DATA DATE, HORA TIME, MOMENTO TIMESTAMP, LOGICO BOOLEAN, SIMNAO CHAR(3),"
            " MEMO BLOB SUB_TYPE TEXT, DADOS BLOB SUB_TYPE BINARY)"));
        // Started after the DDL, so the transaction the tests work in can see the new table.
        tr().start();
    }

    // Writes one row with ID = id and the given column set to value, then reads it back.
    Query& roundTrip(const QString& column, const QVariant& value)
    {
        // A column name cannot be a statement parameter, so it is spliced into the text; the value
        // itself is bound as :V.
        Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID, %1) VALUES (:ID, :V)").arg(column));
        // A fresh key per call lets one test call this several times without a primary key clash,
        // and makes the SELECT below return just the row written here.
        ins.setInt(QStringLiteral("ID"), ++lastId_);
        ins.setParam(QStringLiteral("V"), value);
        ins.execute();
        // Replacing read_ destroys the query of the previous call, so a reference returned earlier
        // dangles after the next roundTrip(). Finish with one result before asking for another.
        read_ = std::make_unique<Query>(db(), tr(), QStringLiteral("SELECT %1 FROM TIPOS WHERE ID = :ID").arg(column));
        read_->setInt(QStringLiteral("ID"), lastId_);
        read_->open();
        return *read_;
    }

    // Last key handed out. Googletest builds a new fixture object for each test, so the first
    // roundTrip() of a test writes ID 1, the second ID 2; LargeBlobsRoundTripBothWays relies on
    // that order.
    int lastId_ = 0;
    // Owns the query behind the reference roundTrip() returns, so the row stays readable after the
    // call and tests can look at it again through read_->field(0).
    std::unique_ptr<Query> read_;
};

TEST_F(QueryTest, NullZeroAndEmptyTextStayDistinct)
{
    Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID, INTEIRO, TEXTO) VALUES (:ID, :I, :T)"));
    struct Row { int id; QVariant i; QVariant t; };
    // Just the invalid QVariant of row 1 is stored as SQL NULL. A null QString, as in row 2,
    // counts as empty text, the same as "" in row 3.
    const Row rows[] = {{1, QVariant(), QVariant()}, {2, 0, QString()}, {3, 0, QStringLiteral("")}};
    for (const Row& r : rows) {
        ins.setInt(QStringLiteral("ID"), r.id);
        ins.setParam(QStringLiteral("I"), r.i);
        ins.setParam(QStringLiteral("T"), r.t);
        ins.execute();
    }
    Query q(db(), tr(), QStringLiteral("SELECT ID, INTEIRO, TEXTO, INTEIRO IS NULL, TEXTO IS NULL FROM TIPOS ORDER BY ID"));
    q.open();
    // open() already stands on the first row, so ID 1 is read here without a next().
    EXPECT_TRUE(q.field(QStringLiteral("INTEIRO")).isNull());
    EXPECT_TRUE(q.field(QStringLiteral("TEXTO")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("INTEIRO")).asInt(), 0);       // NULL reads as 0 ...
    EXPECT_EQ(q.field(QStringLiteral("TEXTO")).asString(), QString()); // ... and as ""
    EXPECT_FALSE(q.field(QStringLiteral("INTEIRO")).asVariant().isValid());
    // Column 3 is the server's own IS NULL answer. It proves that NULL was really stored,
    // independently of how isNull() works on the client.
    EXPECT_TRUE(q.field(3).asBool());
    for (int id : {2, 3}) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.field(0).asInt(), id);
        EXPECT_FALSE(q.field(1).isNull());
        EXPECT_EQ(q.field(1).asVariant(), QVariant(0));
        EXPECT_FALSE(q.field(2).isNull());
        EXPECT_EQ(q.field(2).asString(), QString());
        EXPECT_FALSE(q.field(3).asBool());
        EXPECT_FALSE(q.field(4).asBool());
    }
    // Moving past the third row returns false and sets eof(); reading a field then gives a null
    // field instead of raising.
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.field(0).isNull()); // no current row
}

TEST_F(QueryTest, AccentedTextRoundTripsInEveryTextType)
{
    const QString text = QStringLiteral("Ação ção ÇÃO");
    EXPECT_EQ(roundTrip(QStringLiteral("TEXTO"), text).field(0).asString(), text);
    EXPECT_EQ(roundTrip(QStringLiteral("MEMO"), text).field(0).asString(), text);
    EXPECT_EQ(read_->field(0).type(), FieldType::TextBlob);
    // CHAR(n) in UTF8: asString trims the padding, asStringRaw keeps n characters.
    auto& q = roundTrip(QStringLiteral("FIXO"), QStringLiteral("Ação"));
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Ação"));
    EXPECT_EQ(q.field(0).asStringRaw(), QStringLiteral("Ação "));
    // The size is in characters, not bytes: "Ação" alone takes 6 bytes in UTF-8, yet the column
    // reports its declared 5.
    EXPECT_EQ(q.field(0).size(), 5);
    // Found by text in a WHERE as well.
    Query find(db(), tr(), QStringLiteral("SELECT COUNT(*) FROM TIPOS WHERE TEXTO = :T"));
    // The lower-case name binds :T, so parameter names ignore case. The MEMO and FIXO rows have a
    // NULL TEXTO, which never equals the text, hence a count of 1.
    find.setString(QStringLiteral("t"), text);
    find.open();
    EXPECT_EQ(find.field(0).asInt(), 1);
}

TEST_F(QueryTest, LargeBlobsRoundTripBothWays)
{
    // The extra 7 bytes keep the length off a round block size, so the last piece transferred is a
    // partial one. The array can start uninitialised because the loop below fills it completely.
    QByteArray binary(1024 * 1024 + 7, Qt::Uninitialized);
    // i * 131 alone repeats every 256 bytes; adding i / 977 shifts the pattern as it goes on. Byte
    // 0 is 0 while byte 1024 is 1, so a block that is repeated or swapped in transfer does not
    // compare equal by chance.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 131 + i / 977) & 0xFF);
    EXPECT_EQ(roundTrip(QStringLiteral("DADOS"), binary).field(0).asBytes(), binary);
    EXPECT_EQ(read_->field(0).asVariant().toByteArray(), binary);

    // Each line carries the length reached so far, which makes the lines differ, and the accents
    // make the UTF-8 form longer than the character count.
    QString text;
    while (text.size() < 600 * 1024)
        text += QStringLiteral("Linha com acentuação: ÇÃO ção %1\n").arg(text.size());
    auto& q = roundTrip(QStringLiteral("MEMO"), text);
    EXPECT_EQ(q.field(0).asString(), text);
    EXPECT_GT(q.field(0).asBytes().size(), 1024 * 1024 / 2);

    // The two round trips wrote IDs 1 and 2, so row 1 holds the binary and row 2 the text.
    // CHAR_LENGTH can be compared with QString::size() because each character used here is a
    // single UTF-16 unit.
    Query len(db(), tr(), QStringLiteral("SELECT OCTET_LENGTH(DADOS), CHAR_LENGTH(MEMO) FROM TIPOS ORDER BY ID"));
    len.open();
    EXPECT_EQ(len.field(0).asInt64(), binary.size());
    len.next();
    EXPECT_EQ(len.field(1).asInt64(), text.size());
}

// Raw currency is an integer holding the value times 10000, so the checks compare integers and a
// lost last decimal cannot hide behind floating-point tolerance.
TEST_F(QueryTest, NumericColumnsKeepTheirDecimalsExactly)
{
    Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID, VALOR, PRECO) VALUES (:ID, :V, :P)"));
    ins.setInt(QStringLiteral("ID"), 1);
    ins.setCurrencyRaw(QStringLiteral("V"), 12345678901234LL); // 1.234.567.890,1234
    ins.setCurrency(QStringLiteral("P"), tolv::core::Currency::fromRaw(19999));   // 1,9999 -> 2.00
    ins.execute();
    ins.setInt(QStringLiteral("ID"), 2);
    ins.setParam(QStringLiteral("V"), QStringLiteral("-0.0001"));
    ins.setDouble(QStringLiteral("P"), 2.675); // the shortest decimal, not 2.67499999...
    ins.execute();

    Query q(db(), tr(), QStringLiteral("SELECT VALOR, PRECO, VALOR * 2 AS DOBRO FROM TIPOS ORDER BY ID"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("VALOR")).asCurrencyRaw(), 12345678901234LL);
    EXPECT_EQ(q.field(QStringLiteral("VALOR")).asString(), QStringLiteral("1234567890.1234"));
    EXPECT_EQ(q.field(QStringLiteral("VALOR")).type(), FieldType::Numeric);
    EXPECT_EQ(q.field(QStringLiteral("VALOR")).scale(), 4);
    EXPECT_EQ(q.field(QStringLiteral("PRECO")).asCurrencyRaw(), 20000);
    // The product keeps scale 4: 12345678901234 * 2 = 24691357802468 in raw units, with no detour
    // through a double.
    EXPECT_EQ(q.field(QStringLiteral("DOBRO")).asCurrency(), tolv::core::Currency::fromRaw(24691357802468LL));
    q.next();
    // One raw unit below zero. The sign must survive in the text even though the integer part is
    // 0.
    EXPECT_EQ(q.field(QStringLiteral("VALOR")).asCurrencyRaw(), -1);
    EXPECT_EQ(q.field(QStringLiteral("VALOR")).asString(), QStringLiteral("-0.0001"));
    EXPECT_EQ(q.field(QStringLiteral("PRECO")).asString(), QStringLiteral("2.68"));
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("PRECO")).asDouble(), 2.68);
    // asInt() rounds instead of truncating: 2.68 gives 3.
    EXPECT_EQ(q.field(QStringLiteral("PRECO")).asInt(), 3);

    // More than four decimals round half away from zero into currency.
    Query six(db(), tr(), QStringLiteral("SELECT CAST(1.23455 AS NUMERIC(18,6)), CAST(-1.23455 AS NUMERIC(18,6)) FROM RDB$DATABASE"));
    six.open();
    // At scale 6 the value is 1234550; bringing it to scale 4 divides by 100, and 12345.5 goes to
    // 12346. The negative twin goes to -12346, away from zero and not up towards it.
    EXPECT_EQ(six.field(0).asCurrencyRaw(), 12346);
    EXPECT_EQ(six.field(1).asCurrencyRaw(), -12346);
}

// Parameters convert from what the caller has to the type the statement declares.
struct ConversionCase
{
    const char* column;
    QVariant value;
    const char* expected; // asString of the stored value
};

// Googletest finds this by argument-dependent lookup and uses it to name the failing case; without
// it the struct would be printed as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.column << " <- " << c.value.typeName() << " " << c.value.toString().toStdString();
}

// Inherits the table, the transaction and roundTrip() from QueryTest; the interface adds only
// GetParam(), so each case runs in a fixture of its own.
class ParamConversionTest : public QueryTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ParamConversionTest, StoresTheConvertedValue)
{
    const ConversionCase& c = GetParam();
    // The value is bound, stored and read back, so the expected text reflects both conversions.
    // DATA given "2026-01-05" comes back as "05/01/2026", the form asString() uses for dates.
    auto& q = roundTrip(QString::fromLatin1(c.column), c.value);
    EXPECT_EQ(q.field(0).asString(), QString::fromUtf8(c.expected));
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so it proves that 64-bit integers do
// not pass through floating point; the next case is the lowest 64-bit value. 12.34565 becomes
// 12.3457 and -0.05 becomes -0.1, both rounding half away from zero. A date bound to TEXTO is
// written in ISO form, whereas DATA columns read back day first. A date in MOMENTO gets midnight,
// and a date with time in DATA loses its time.
INSTANTIATE_TEST_SUITE_P(
    Types, ParamConversionTest,
    ::testing::Values(
        ConversionCase{"PEQ", QStringLiteral(" 123 "), "123"},
        ConversionCase{"INTEIRO", 2.5, "3"},
        ConversionCase{"INTEIRO", true, "1"},
        ConversionCase{"GRANDE", QVariant::fromValue<qlonglong>(9007199254740993LL), "9007199254740993"},
        ConversionCase{"GRANDE", QStringLiteral("-9223372036854775808"), "-9223372036854775808"},
        ConversionCase{"VALOR", QStringLiteral("12.34565"), "12.3457"},
        ConversionCase{"VALOR", 7, "7.0000"},
        ConversionCase{"PESO", -0.05, "-0.1"},
        ConversionCase{"TAXA", QStringLiteral("1e-6"), "0.000001"},
        ConversionCase{"REAL_D", QStringLiteral("0.1"), "0.1"},
        ConversionCase{"REAL_D", 12, "12"},
        ConversionCase{"REAL_S", 0.5, "0.5"},
        ConversionCase{"TEXTO", 3.25, "3.25"},
        ConversionCase{"TEXTO", true, "SIM"},
        ConversionCase{"TEXTO", QDate(2026, 1, 5), "2026-01-05"},
        ConversionCase{"SIMNAO", false, "NAO"},
        ConversionCase{"DATA", QDate(2026, 1, 5), "05/01/2026"},
        ConversionCase{"DATA", QStringLiteral("2026-01-05"), "05/01/2026"},
        ConversionCase{"DATA", QStringLiteral("31/12/1899"), "31/12/1899"},
        ConversionCase{"DATA", QDateTime(QDate(2026, 2, 3), QTime(23, 59)), "03/02/2026"},
        ConversionCase{"HORA", QTime(13, 45, 30), "13:45:30"},
        ConversionCase{"HORA", QStringLiteral("08:05"), "08:05:00"},
        ConversionCase{"MOMENTO", QDateTime(QDate(2026, 1, 5), QTime(10, 20, 30)), "05/01/2026 10:20:30"},
        ConversionCase{"MOMENTO", QDate(2026, 1, 5), "05/01/2026 00:00:00"},
        ConversionCase{"MOMENTO", QStringLiteral("2026-01-05T10:20:30"), "05/01/2026 10:20:30"},
        ConversionCase{"LOGICO", true, "True"},
        ConversionCase{"LOGICO", QStringLiteral("nao"), "False"},
        ConversionCase{"LOGICO", 1, "True"},
        ConversionCase{"MEMO", 42, "42"}));

TEST_F(QueryTest, UnconvertibleParametersRaiseBeforeReachingTheServer)
{
    struct Case { const char* column; QVariant value; };
    // The cases fail for different reasons: text that is no number, integers beyond 32 bits and
    // beyond the SMALLINT limit of 32767, a decimal comma, a thirteenth month, a time where a date
    // is needed and the reverse, an unknown word for a boolean, and a number too large for 64 bits
    // even before scaling.
    const Case cases[] = {
        {"INTEIRO", QStringLiteral("doze")},
        {"INTEIRO", QVariant::fromValue<qlonglong>(1LL << 40)},
        {"PEQ", 40000},
        {"VALOR", QStringLiteral("1,5")},
        {"DATA", QStringLiteral("2026-13-01")},
        {"DATA", QTime(10, 0)},
        {"HORA", QDate(2026, 1, 1)},
        {"LOGICO", QStringLiteral("talvez")},
        {"PRECO", QStringLiteral("99999999999999999999")},
    };
    Query ins(db(), tr());
    for (const Case& c : cases) {
        // New SQL discards the values set before it, so the parameter has to be set after
        // setSql(). The fixed ID 1 does not clash between cases because none of the inserts is
        // expected to go through.
        ins.setSql(QStringLiteral("INSERT INTO TIPOS (ID, %1) VALUES (1, :V)").arg(QLatin1String(c.column)));
        ins.setParam(QStringLiteral("V"), c.value);
        // setParam() accepts the value, since the statement is not prepared yet and the column
        // type is not known; the conversion, and so the error, belongs to execute().
        EXPECT_THROW(ins.execute(), ConversionError) << c.column << " " << c.value.toString().toStdString();
    }
}

TEST_F(QueryTest, TextLongerThanTheColumnIsRefusedByTheServer)
{
    Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID, TEXTO, FIXO) VALUES (:ID, :T, :F)"));
    ins.setInt(QStringLiteral("ID"), 1);
    ins.setString(QStringLiteral("T"), QString(61, QChar(0x00C7))); // 61 'Ç' = 122 bytes, column holds 60
    ins.setString(QStringLiteral("F"), QStringLiteral("abc"));
    // The failure leaves the query usable: the lines below set new values and run the same object
    // again, with ID still bound to 1.
    EXPECT_THROW(ins.execute(), DatabaseError);
    // The widened parameter still takes values that fit, even after a longer one.
    ins.setString(QStringLiteral("T"), QString(60, QChar(0x00C7)));
    ins.setString(QStringLiteral("F"), QString(5000, QLatin1Char('x')));
    // T fits this time, so the refusal comes from FIXO, given 5000 characters for a column of 5.
    EXPECT_THROW(ins.execute(), DatabaseError);
    ins.setString(QStringLiteral("F"), QStringLiteral("abcde"));
    // Succeeding with ID 1 also shows that the two refused attempts left no row behind, or the
    // primary key would be violated.
    EXPECT_EQ(ins.execute(), 1);
    Query q(db(), tr(), QStringLiteral("SELECT TEXTO, FIXO FROM TIPOS"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QString(60, QChar(0x00C7)));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("abcde"));
}

TEST_F(QueryTest, FieldsByNameAreCaseInsensitiveAndUnknownNamesRaise)
{
    Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID, TEXTO) VALUES (1, 'x')"));
    ins.execute();
    Query q(db(), tr(), QStringLiteral("SELECT ID, TEXTO AS \"Apelido\", 1 + 1 FROM TIPOS"));
    q.open();
    EXPECT_EQ(q.fieldCount(), 3);
    // The quoted alias keeps its mixed case and the server names the unnamed sum ADD. fieldNames()
    // gives the names as spelled there, while the lookups below ignore case.
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "Apelido", "ADD"}));
    EXPECT_EQ(q.field(QStringLiteral("id")).asInt(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("APELIDO")).asString(), QStringLiteral("x"));
    EXPECT_TRUE(q.hasField(QStringLiteral("apelido")));
    EXPECT_THROW(q.field(QStringLiteral("NAO_EXISTE")), ArgumentError);
    // Indexes start at 0, so with three fields 3 is the first one out of range.
    EXPECT_THROW(q.field(3), ArgumentError);
    EXPECT_THROW(q.setInt(QStringLiteral("NAO_EXISTE"), 1), ArgumentError);
    EXPECT_THROW(q.field(QStringLiteral("APELIDO")).asDate(), ConversionError);
}

TEST_F(QueryTest, FieldReadersConvertBetweenTypes)
{
    Query q(db(), tr(),
            QStringLiteral("SELECT 'SIM' AS S, 'NAO' AS N, ' 42 ' AS T, '2026-01-05 10:20:30' AS M, "
                           "CAST('2026-01-05 10:20:30.1234' AS TIMESTAMP) AS TS, TRUE AS B, "
                           "CAST(3000000000 AS BIGINT) AS BIG, CAST(0.1 AS DOUBLE PRECISION) AS D "
                           "FROM RDB$DATABASE"));
    q.open();
    EXPECT_TRUE(q.field(QStringLiteral("S")).asBool());
    EXPECT_FALSE(q.field(QStringLiteral("N")).asBool());
    EXPECT_EQ(q.field(QStringLiteral("T")).asInt(), 42);
    EXPECT_EQ(q.field(QStringLiteral("M")).asDateTime(), QDateTime(QDate(2026, 1, 5), QTime(10, 20, 30)));
    // The server keeps ten-thousandths of a second and QTime milliseconds, so .1234 reads as 123
    // ms.
    EXPECT_EQ(q.field(QStringLiteral("TS")).asDateTime(), QDateTime(QDate(2026, 1, 5), QTime(10, 20, 30, 123)));
    EXPECT_EQ(q.field(QStringLiteral("TS")).asDate(), QDate(2026, 1, 5));
    EXPECT_EQ(q.field(QStringLiteral("TS")).asTime(), QTime(10, 20, 30, 123));
    EXPECT_EQ(q.field(QStringLiteral("B")).asVariant(), QVariant(true));
    EXPECT_EQ(q.field(QStringLiteral("BIG")).asInt64(), 3000000000LL);
    // 3000000000 is above the 32-bit limit of 2147483647; the reader raises instead of wrapping to
    // a negative number.
    EXPECT_THROW(q.field(QStringLiteral("BIG")).asInt(), ConversionError);
    EXPECT_EQ(q.field(QStringLiteral("D")).asCurrencyRaw(), 1000);
    EXPECT_EQ(q.field(QStringLiteral("D")).asString(), QStringLiteral("0.1"));
    // The same 'SIM' that asBool() accepts above is not a number, so asInt() raises instead of
    // giving 1.
    EXPECT_THROW(q.field(QStringLiteral("S")).asInt(), ConversionError);
}

TEST_F(QueryTest, ReturningGivesTheNewRowThroughExecuteAndOpen)
{
    ddl(QStringLiteral("CREATE TABLE AUTO (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, NOME VARCHAR(10))"));
    Query ins(db(), tr(), QStringLiteral("INSERT INTO AUTO (NOME) VALUES (:NOME) RETURNING ID, NOME"));
    ins.setString(QStringLiteral("NOME"), QStringLiteral("um"));
    // execute() keeps the RETURNING row, so the fields can be read right after it without open().
    EXPECT_EQ(ins.execute(), 1);
    EXPECT_EQ(ins.field(QStringLiteral("ID")).asInt(), 1);
    EXPECT_EQ(ins.field(QStringLiteral("NOME")).asString(), QStringLiteral("um"));

    ins.setString(QStringLiteral("NOME"), QStringLiteral("dois"));
    // open() runs the INSERT again, which is why the ID is now 2. The result behaves like a cursor
    // of one row: not at the end at first, and at the end after one next().
    ins.open();
    EXPECT_FALSE(ins.eof());
    EXPECT_EQ(ins.field(QStringLiteral("ID")).asInt(), 2);
    EXPECT_FALSE(ins.next());
    EXPECT_TRUE(ins.eof());

    Query upd(db(), tr(), QStringLiteral("UPDATE AUTO SET NOME = 'x' WHERE ID = :ID RETURNING OLD.NOME"));
    upd.setInt(QStringLiteral("ID"), 99);
    // No row has ID 99, so nothing is returned. That is no error: the count is 0 and the returned
    // field reads as null.
    EXPECT_EQ(upd.execute(), 0);
    EXPECT_EQ(upd.rowsAffected(), 0);
    EXPECT_TRUE(upd.field(0).isNull());
}

TEST_F(QueryTest, RowsAffectedAndSelectThroughExecuteIsRefused)
{
    Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID) VALUES (:ID)"));
    for (int id = 1; id <= 3; ++id) {
        ins.setInt(QStringLiteral("ID"), id);
        ins.execute();
    }
    Query upd(db(), tr(), QStringLiteral("UPDATE TIPOS SET INTEIRO = 1 WHERE ID >= :MIN"));
    upd.setInt(QStringLiteral("MIN"), 2);
    // IDs 1 to 3 exist and the condition takes 2 and 3, so two rows are counted; the DELETE
    // without a condition then counts three.
    EXPECT_EQ(upd.execute(), 2);
    Query del(db(), tr(), QStringLiteral("DELETE FROM TIPOS"));
    EXPECT_EQ(del.execute(), 3);
    Query sel(db(), tr(), QStringLiteral("SELECT * FROM TIPOS"));
    // Each call refuses the other's kind of statement: execute() a SELECT, open() a DELETE that
    // returns nothing. An INSERT with RETURNING is accepted by both, as the test above shows.
    EXPECT_THROW(sel.execute(), InvalidOperation);
    EXPECT_THROW(del.open(), InvalidOperation);
}

TEST_F(QueryTest, SelectableAndExecutableProcedures)
{
    // PSQL bodies go through executeImmediate untouched (":N" there is a PSQL variable).
    db().executeImmediate(QStringLiteral(
        "CREATE PROCEDURE SP_SEQ (N INTEGER) RETURNS (I INTEGER, DESCR VARCHAR(20)) AS\n"
        "BEGIN\n"
        "  I = 1;\n"
        "  WHILE (I <= :N) DO BEGIN\n"
        "    DESCR = 'Nº ' || :I || ': ok';\n"
        "    SUSPEND;\n"
        "    I = I + 1;\n"
        "  END\n"
        "END"), tr());
    db().executeImmediate(QStringLiteral(
        "CREATE PROCEDURE SP_SOMA (A NUMERIC(15,4), B NUMERIC(15,4)) RETURNS (TOTAL NUMERIC(15,4)) AS\n"
        "BEGIN\n"
        "  TOTAL = :A + :B;\n"
        "END"), tr());
    // The procedures were created in tr(), so the commit puts them in place before they are
    // called; the queries below need a running transaction again.
    tr().commit();
    tr().start();

    Query sel(db(), tr(), QStringLiteral("SELECT I, DESCR FROM SP_SEQ(:N)"));
    sel.setInt(QStringLiteral("N"), 3);
    QStringList got;
    // The usual loop: open() stands on the first row, so eof() is tested before reading and next()
    // comes last. An empty result would skip the body.
    for (sel.open(); !sel.eof(); sel.next())
        got << sel.field(QStringLiteral("DESCR")).asString();
    EXPECT_EQ(got, (QStringList{"Nº 1: ok", "Nº 2: ok", "Nº 3: ok"}));

    Query exec(db(), tr(), QStringLiteral("EXECUTE PROCEDURE SP_SOMA(:A, :B)"));
    exec.setCurrencyRaw(QStringLiteral("A"), 15000);
    exec.setParam(QStringLiteral("B"), QStringLiteral("2.2501"));
    exec.execute();
    // 1.5000 + 2.2501 = 3.7501, raw 37501. The output value of an EXECUTE PROCEDURE is read like a
    // RETURNING row, straight after execute().
    EXPECT_EQ(exec.field(QStringLiteral("TOTAL")).asCurrencyRaw(), 37501);
}

TEST_F(QueryTest, PreparedOnceAndExecutedManyTimes)
{
    Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID, TEXTO) VALUES (:ID, :ID || '-' || :T)"));
    // :ID occurs twice in the SQL but is one parameter, listed once and set once for both places.
    EXPECT_EQ(ins.paramNames(), (QStringList{"ID", "T"}));
    EXPECT_TRUE(ins.hasParam(QStringLiteral("t")));
    // Parameter names are known from the text alone; the statement is prepared by the first
    // execute().
    EXPECT_FALSE(ins.isPrepared());
    ins.setString(QStringLiteral("T"), QStringLiteral("a")); // stays set across executions
    ins.setInt(QStringLiteral("ID"), 1);
    ins.execute();
    ASSERT_TRUE(ins.isPrepared());

    // Lists the server's ids for this connection's INSERT statements. Its own SELECT is not
    // counted, because the filter wants text starting with the INSERT.
    auto statementId = [&] {
        Transaction own(db()); // monitoring snapshots last as long as their transaction
        own.start();
        Query mon(db(), own, QStringLiteral("SELECT MON$STATEMENT_ID FROM MON$STATEMENTS "
                                             "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                             "AND MON$SQL_TEXT STARTING WITH 'INSERT INTO TIPOS'"));
        QList<qint64> ids;
        for (mon.open(); !mon.eof(); mon.next())
            ids << mon.field(0).asInt64();
        return ids;
    };
    const QList<qint64> before = statementId();
    ASSERT_EQ(before.size(), 1);
    for (int id = 2; id <= 50; ++id) {
        ins.setInt(QStringLiteral("ID"), id);
        ins.execute();
    }
    tr().commitRetaining();
    EXPECT_EQ(statementId(), before); // the same server statement throughout

    // Setting the same SQL again keeps the statement; new SQL replaces it and clears the values.
    ins.setSql(ins.sql());
    EXPECT_TRUE(ins.isPrepared());
    ins.setSql(QStringLiteral("SELECT TEXTO FROM TIPOS WHERE ID = :ID"));
    EXPECT_FALSE(ins.isPrepared());
    // Comparing ID with NULL matches no row, so an empty result shows that the old value 50 was
    // dropped along with the old SQL.
    ins.open(); // ID is NULL now
    EXPECT_TRUE(ins.eof());
    ins.setInt(QStringLiteral("ID"), 50);
    ins.open();
    // The text was built by the server from :ID and :T; T was set once, before the first
    // execution, and still applied to the fiftieth.
    EXPECT_EQ(ins.field(0).asString(), QStringLiteral("50-a"));
}

// A query moved to another transaction keeps its statement and its values and runs in the new
// transaction from then on (what it writes is that transaction's to commit or undo), survives the
// end of the one it left, and refuses a transaction of another database.
TEST_F(QueryTest, MovedToAnotherTransactionItRunsThereStillPrepared)
{
    // Counts in a transaction of its own, so rows that the other transactions have not committed
    // are left out.
    auto contar = [&] {
        Transaction t(db());
        t.start();
        Query q(db(), t, QStringLiteral("SELECT COUNT(*) FROM TIPOS"));
        q.open();
        return q.field(0).asInt();
    };
    Query ins(db(), tr(), QStringLiteral("INSERT INTO TIPOS (ID, TEXTO) VALUES (:ID, :T)"));
    ins.setString(QStringLiteral("T"), QStringLiteral("a"));
    ins.setInt(QStringLiteral("ID"), 1);
    ins.execute();
    ASSERT_TRUE(ins.isPrepared());
    {
        // The block ends the life of outra while ins still points at it, which sets up the move
        // away from a vanished transaction further down.
        Transaction outra(db());
        outra.start();
        ins.setTransaction(outra);
        EXPECT_EQ(&ins.transaction(), &outra);
        EXPECT_TRUE(ins.isPrepared());
        ins.setInt(QStringLiteral("ID"), 2); // T is still "a"
        ins.execute();
        outra.rollback(); // takes row 2 away, row 1 stays the first transaction's
    }
    tr().commit();
    EXPECT_EQ(contar(), 1);

    Transaction terceira(db());
    terceira.start();
    ins.setTransaction(terceira); // from a transaction already gone
    ins.setInt(QStringLiteral("ID"), 3);
    ins.execute();
    terceira.commit();
    // Rows 1 and 3 are committed; row 2 went with the rollback.
    EXPECT_EQ(contar(), 2);

    // a cursor open in the transaction left is closed by the move
    Query sel(db(), terceira, QStringLiteral("SELECT ID FROM TIPOS ORDER BY ID"));
    // The query was built on terceira while it was not running; it has to be started before
    // open().
    terceira.start();
    sel.open();
    Transaction quarta(db());
    quarta.start();
    sel.setTransaction(quarta);
    EXPECT_FALSE(sel.isOpen());
    sel.open();
    // Opening again runs the SELECT from the start in quarta, so the first row is ID 1.
    EXPECT_EQ(sel.field(0).asInt(), 1);
    sel.close();
    quarta.commit();
    terceira.commit();

    auto outroBanco = Database::create(tolv::test::embeddedParams(home, QStringLiteral("OUTRO.FDB")));
    Transaction deOutro(*outroBanco);
    EXPECT_THROW(ins.setTransaction(deOutro), ArgumentError);
    // A refused move changes nothing: the query stays with the transaction it had.
    EXPECT_EQ(&ins.transaction(), &terceira);
}

TEST_F(QueryTest, ColonsInLiteralsReachTheServerAndPositionalMarksAreRefused)
{
    // Just :X is a parameter; the colons inside quotes are plain text. The CAST gives the
    // parameter a type, which the server could not work out from the concatenation alone.
    Query q(db(), tr(), QStringLiteral("SELECT 'a:b' || CAST(:X AS VARCHAR(5)) || ':Y' FROM RDB$DATABASE"));
    q.setString(QStringLiteral("X"), QStringLiteral("-"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("a:b-:Y"));

    Query bad(db(), tr(), QStringLiteral("SELECT * FROM TIPOS WHERE ID = ? AND TEXTO = :T"));
    // Building the query raises nothing; the mark is refused at prepare().
    EXPECT_THROW(bad.prepare(), ArgumentError);
}

TEST_F(QueryTest, StatementErrorsCarryTheServerText)
{
    Query q(db(), tr(), QStringLiteral("SELECT NADA FROM TABELA_INEXISTENTE"));
    try {
        q.open();
        // Without this, an open() that succeeded would skip the catch block and the test would
        // pass unnoticed.
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_EQ(e.sqlState(), QStringLiteral("42S02"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("TABELA_INEXISTENTE")));
        EXPECT_FALSE(e.codes().isEmpty());
    }
    // A failed prepare leaves the query unprepared but does not end the transaction, so the caller
    // can go on working in it.
    EXPECT_FALSE(q.isPrepared());
    EXPECT_TRUE(tr().isActive());
}

} // namespace
