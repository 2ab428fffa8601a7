// Display masks of numbers, and the spreadsheet export read back with unzip as a spreadsheet
// program would read it.
#include "platform/core/Errors.h"
#include "platform/report/NumberMask.h"
#include "platform/report/Spreadsheet.h"
#include "support/ExportedFiles.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tolv::report {
namespace {

// Checks number masks, both as text for the reports and as the format stored in a spreadsheet, and
// then a whole exported workbook. Each MaskCase is one row of a table: a mask, a value, the text
// shown and the spreadsheet format, all texts being UTF-8. The workbook tests write with writeXlsx
// and read the cells back by address, checking text, kind and format. Masks tie the two halves
// together, since a column's mask becomes the format of its cells.
struct MaskCase
{
    const char* mask;
    double value;
    const char* text;
    const char* spreadsheet;
};

// The masks are written with a comma for thousands and a point for decimals, while the shown text
// has them the other way round. The table covers the edges: 12.5 under 0 gives 13, so halves round
// away from zero; -0.001 rounds to zero and loses its sign; the minus goes before the prefix, as
// in -R$ 5,00; and fixed text is put in quotes for the spreadsheet.
TEST(NumberMask, FormatsAsTheReportsShowAndAsTheSpreadsheetStores)
{
    const MaskCase cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89", "#,##0.00"},
        {"#,##0.00", 0.005, "0,01", "#,##0.00"},
        {"#,##0.00", -1234.5, "-1.234,50", "#,##0.00"},
        {"#,##0.00", -0.001, "0,00", "#,##0.00"},
        {"R$ #,##0.00", 1500.5, "R$ 1.500,50", "\"R$ \"#,##0.00"},
        {"R$ #,##0.00", -5, "-R$ 5,00", "\"R$ \"#,##0.00"},
        {"#0.00", 1234.5, "1234,50", "0.00"},
        {"#0.00", 80, "80,00", "0.00"},
        {"0", 12.5, "13", "0"},
        {"#,##0.000 kg", 2.25, "2,250 kg", "#,##0.000\" kg\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const NumberMask m = NumberMask::parse(QString::fromUtf8(c.mask));
        EXPECT_TRUE(m.valid);
        EXPECT_EQ(m.format(c.value), QString::fromUtf8(c.text));
        EXPECT_EQ(m.spreadsheetFormat(), QString::fromUtf8(c.spreadsheet));
    }
    EXPECT_FALSE(NumberMask::parse(QStringLiteral("texto")).valid);
    // An empty mask shows the number plainly, with a decimal comma and no added zeros.
    EXPECT_EQ(formatNumberMask(2.5, QString()), QStringLiteral("2,5"));
}

class SpreadsheetTest : public ::testing::Test
{
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(SpreadsheetTest, CaptionsInTheFirstRowThenValuesKeepingTheirKind)
{
    const QList<SheetColumn> columns{{QStringLiteral("Código"), {}},
                                     {QStringLiteral("Descrição"), {}},
                                     {QStringLiteral("Estoque"), QStringLiteral("#,##0.00")},
                                     {QStringLiteral("Valor Estoque"), QStringLiteral("R$ #,##0.00")},
                                     {QStringLiteral("Última Venda"), {}}};
    const QList<QVariantList> rows{
        {7, QStringLiteral("ÁGUA D'OURO <500ml> & cia"), 12.5, 1234.56, QDate(2026, 3, 9)},
        {8, QStringLiteral("0012"), -3.0, 0.0, QVariant()},
    };
    // The folder sub does not exist yet, so writeXlsx has to create it.
    const QString name = file(QStringLiteral("sub/posicao.xlsx"));
    writeXlsx(name, QStringLiteral("Relatório - Posição em 14/12/2026: [todos]"), columns, rows);

    const auto cells = test::readXlsx(name);
    EXPECT_EQ(cells.value("A1").text, QStringLiteral("Código"));
    EXPECT_EQ(cells.value("B1").text, QStringLiteral("Descrição"));
    EXPECT_EQ(cells.value("D1").text, QStringLiteral("Valor Estoque"));
    EXPECT_EQ(cells.value("E1").text, QStringLiteral("Última Venda"));
    EXPECT_FALSE(cells.value("A1").number);

    EXPECT_TRUE(cells.value("A2").number);
    EXPECT_EQ(cells.value("A2").text, QStringLiteral("7"));
    EXPECT_FALSE(cells.value("B2").number);
    // The apostrophe, angle brackets and ampersand have a meaning in XML, so this text comes back
    // whole only if they were escaped when written.
    EXPECT_EQ(cells.value("B2").text, QStringLiteral("ÁGUA D'OURO <500ml> & cia"));
    EXPECT_TRUE(cells.value("C2").number);
    EXPECT_EQ(cells.value("C2").text.toDouble(), 12.5);
    EXPECT_EQ(cells.value("C2").format, QStringLiteral("#,##0.00"));
    EXPECT_EQ(cells.value("D2").text.toDouble(), 1234.56);
    // The mask given for the column arrives as the cell's format, with its fixed text in quotes.
    EXPECT_EQ(cells.value("D2").format, QStringLiteral("\"R$ \"#,##0.00"));
    // A date is the spreadsheet's day number shown as a date.
    EXPECT_TRUE(cells.value("E2").number);
    // Day 46023 is 1 January 2026, and 31 + 28 + 8 = 67 days later is 9 March, day 46090.
    EXPECT_EQ(cells.value("E2").text.toDouble(), 46090.0);
    EXPECT_EQ(cells.value("E2").format, QStringLiteral("dd/mm/yyyy"));

    // A text of digits stays a text; a negative number a number; a null leaves the cell empty.
    EXPECT_FALSE(cells.value("B3").number);
    EXPECT_EQ(cells.value("B3").text, QStringLiteral("0012"));
    EXPECT_EQ(cells.value("C3").text.toDouble(), -3.0);
    EXPECT_FALSE(cells.contains("E3"));
    // Captions and two records fill rows 1 to 3, so nothing may follow.
    EXPECT_FALSE(cells.contains("A4"));

    // The sheet's name loses what a sheet name cannot hold.
    const QString workbook = test::xlsxPart(name, QStringLiteral("xl/workbook.xml"));
    // The slashes become hyphens, and the name is cut at the 31 characters a sheet name can have.
    // The cut falls inside the year, so the colon and the brackets are already gone with the rest.
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Relatório - Posição em 14-12-20\""))) << workbook.toStdString();
}

TEST_F(SpreadsheetTest, AnUnwritablePlaceIsAFileError)
{
    QFile blocker(file(QStringLiteral("arquivo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent of the target is a plain file, so the folder can neither be used nor created.
    // There are no rows either, so the error comes from the place and not from the data.
    EXPECT_THROW(writeXlsx(file(QStringLiteral("arquivo/dentro.xlsx")), QStringLiteral("x"), {{QStringLiteral("A"), {}}}, {}),
                 core::FileError);
}

} // namespace
} // namespace tolv::report
