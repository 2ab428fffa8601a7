// The item dialogs: the discount's limits and the field each one fills, the weight's key filter
// and the item number.
#include "pos/PDVFixture.h"

#include "pos/dialogos/DialogosItem.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tolv::test {
namespace {

using DialogosItemTest = PDVFixture;

// Each case types into one field and leaves it with Return, then reads both fields and the
// messages. On a sale of 20,00, 10 % fills the value with 2,00, and a value of 5 fills the
// percentage with 5 / 20 = 25,00. Input over a limit is refused with a message and the typed field
// ends empty.
TEST_F(DialogosItemTest, DiscountKeepsItsLimitsAndFillsTheOtherField)
{
    const struct
    {
        const char* percentual; // typed in the percentage (empty: in the value)
        const char* valor;
        const char* aviso;      // message shown, empty for none
        const char* percentualFinal;
        const char* valorFinal;
    } casos[] = {
        {"10", "", "", "10", "2,00"},
        {"150", "", "Aviso|Limite é 100%", "", ""},
        {"", "30,00", "Aviso|Limite é R$ 20,00", "0,00", ""},
        {"", "5", "", "25,00", "5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.percentual) + "/" + c.valor);
        // The messages are compared as a whole list below, so those of the previous case must be
        // gone.
        presenter.clear();
        pos::TFrmDescontoVenda dialogo(core::Currency::fromInteger(20), core::Currency());
        dialogo.show();
        EXPECT_EQ(dialogo.lblReceber->text(), QStringLiteral("A Receber: R$ 20,00"));
        QLineEdit* campo = *c.percentual ? dialogo.EditDesconto : dialogo.EditDescontoValor;
        campo->setFocus();
        campo->clear();
        QTest::keyClicks(campo, QLatin1String(*c.percentual ? c.percentual : c.valor));
        QTest::keyClick(campo, Qt::Key_Return); // leaves the field
        // The messages carry accented letters and need UTF-8; the typed texts and the figures are
        // plain ASCII, so Latin-1 is enough for them.
        EXPECT_EQ(avisos(), *c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList{});
        EXPECT_EQ(dialogo.EditDesconto->text(), QLatin1String(c.percentualFinal));
        EXPECT_EQ(dialogo.EditDescontoValor->text(), QLatin1String(c.valorFinal));
    }
}

// F5 is pressed with the cursor still in the value field, so the dialog has to work out the
// percentage before it accepts.
TEST_F(DialogosItemTest, DiscountConfirmedWithF5GivesThePercentage)
{
    // The second argument is the percentage the dialog opens with, shown with two decimals.
    pos::TFrmDescontoVenda dialogo(core::Currency::fromInteger(100), core::Currency::fromInteger(5));
    dialogo.show();
    EXPECT_EQ(dialogo.EditDesconto->text(), QStringLiteral("5,00"));
    dialogo.EditDescontoValor->setFocus();
    QTest::keyClicks(dialogo.EditDescontoValor, QStringLiteral("12,345"));
    QTest::keyClick(dialogo.EditDescontoValor, Qt::Key_F5);
    EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
    // 12,345 on 100,00 is exactly 12,345 %, a tie at the third decimal: the digit before it, 4, is
    // even and stays. Rounding half up would give 12,35.
    EXPECT_EQ(dialogo.EditDesconto->text(), QStringLiteral("12,34")) << "12,345 rounded by ABNT NBR 5891";
    EXPECT_EQ(dialogo.Percentual(), core::Currency::parse(QStringLiteral("12,34")));
}

// On a promotion item the dialog shows what it charges (18,00 of a gross of 20,00) and fills each
// field with what the sale will give: a percentage of the gross, a value as typed, to the cent.
TEST_F(DialogosItemTest, DiscountShowsWhatTheSaleGivesForIt)
{
    struct Caso
    {
        bool percentual;
        const char* digitado;
        const char* outro; // the other field after leaving
        pos::TFrmDescontoVenda::TModo modo;
        const char* valor;
    } casos[] = {
        {true, "10", "2,00", pos::TFrmDescontoVenda::TModo::Percentual, "2,00"},
        {false, "1,23", "6,15", pos::TFrmDescontoVenda::TModo::Valor, "1,23"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        pos::TFrmDescontoVenda dialogo(core::Currency::fromInteger(18), core::Currency());
        // Without this base the percentages would be taken on 18,00: 10 % would give 1,80 instead
        // of 2,00, and 1,23 would give 6,83 instead of 1,23 / 20,00 = 6,15.
        dialogo.DefinirBase(core::Currency::fromInteger(20));
        dialogo.show();
        EXPECT_EQ(dialogo.lblReceber->text(), QStringLiteral("A Receber: R$ 18,00"));
        QLineEdit* campo = c.percentual ? dialogo.EditDesconto : dialogo.EditDescontoValor;
        campo->setFocus();
        campo->clear();
        QTest::keyClicks(campo, QLatin1String(c.digitado));
        QTest::keyClick(campo, Qt::Key_F5);
        EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
        EXPECT_EQ((c.percentual ? dialogo.EditDescontoValor : dialogo.EditDesconto)->text(), QLatin1String(c.outro));
        // The mode follows the field that was typed in, while the value below is filled in both
        // modes.
        EXPECT_EQ(dialogo.Modo(), c.modo);
        EXPECT_EQ(dialogo.Valor().formatBR(2), QLatin1String(c.valor));
    }
}

TEST_F(DialogosItemTest, WeightTakesOnlyDigitsAndSeparators)
{
    pos::TFrmInformarPesoManual dialogo;
    dialogo.show();
    // The letter, the percent sign, the bracket and the minus are dropped one key at a time; the
    // digits and the comma stay.
    QTest::keyClicks(dialogo.EditPeso, QStringLiteral("1a%,2(5-0"));
    EXPECT_EQ(dialogo.EditPeso->text(), QStringLiteral("1,250"));
    // The cursor goes between the 5 and the 0, so Backspace removes the 5: the filter must let the
    // editing keys through.
    QTest::keyClick(dialogo.EditPeso, Qt::Key_Left);
    QTest::keyClick(dialogo.EditPeso, Qt::Key_Backspace);
    EXPECT_EQ(dialogo.EditPeso->text(), QStringLiteral("1,20"));
    QTest::keyClick(dialogo.EditPeso, Qt::Key_Return);
    EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
    EXPECT_DOUBLE_EQ(dialogo.Peso(), 1.2);
    // Setting the text bypasses the key filter. Separators alone are no number and the weight
    // reads as 0, taken from the field at the time of the call.
    dialogo.EditPeso->setText(QStringLiteral(".."));
    EXPECT_DOUBLE_EQ(dialogo.Peso(), 0);
}

TEST_F(DialogosItemTest, ItemNumberIsDigitsOnly)
{
    pos::TFrmExcluirItem dialogo;
    dialogo.show();
    // The x is dropped as it is typed, so the digits on both sides of it join into 12.
    QTest::keyClicks(dialogo.EditNumItem, QStringLiteral("1x2"));
    EXPECT_EQ(dialogo.Numero(), 12);
    QTest::keyClick(dialogo.EditNumItem, Qt::Key_Escape);
    EXPECT_EQ(dialogo.result(), int(QDialog::Rejected));
}

} // namespace
} // namespace tolv::test
