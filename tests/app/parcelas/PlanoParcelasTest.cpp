// The instalment plan: the instalment cut to the cent with the cents left on the instalment the
// form's "Centavos" names, the surcharge and the discount applied once, the minimum instalment and
// the due day of the form.
#include "app/parcelas/PlanoParcelas.h"

#include <QStringList>
#include <gtest/gtest.h>

using tolv::app::GerarPlanoParcelas;
using tolv::app::TCentavosParcela;
using tolv::app::TFormaParcelamento;
using tolv::app::TSituacaoPlano;
using tolv::core::Currency;

namespace {

// Table amounts use the decimal comma, as in "0,05", or have no decimals at all.
Currency dinheiro(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

// Joins the values into one string, so a single comparison covers the number of instalments, their
// order and their amounts.
QString valores(const tolv::app::TPlanoParcelas& plano)
{
    QStringList lista;
    for (const auto& p : plano.Parcelas)
        lista << p.Valor.formatBR(2);
    return lista.join(QLatin1String(" / "));
}

// The dates get the same treatment, in the order of the plan.
QString vencimentos(const tolv::app::TPlanoParcelas& plano)
{
    QStringList lista;
    for (const auto& p : plano.Parcelas)
        lista << p.Vencimento.toString(QStringLiteral("dd/MM/yyyy"));
    return lista.join(QLatin1String(" "));
}

// Rates are percentages applied to the total before it is divided. For 100 at +10 % in three: 110
// / 3 is cut to 36,66, two of them make 73,32, and the last takes the remaining 36,68.
TEST(PlanoParcelas, ValuesAddUpToTheTotal)
{
    const struct
    {
        const char* valor;
        QList<int> dias;
        const char* acrescimo;
        const char* desconto;
        const char* esperado;
        const char* total;
    } casos[] = {
        {"100", {0, 30, 60}, "0", "0", "33,33 / 33,33 / 33,34", "100,00"},
        {"100", {0, 30, 60}, "10", "0", "36,66 / 36,66 / 36,68", "110,00"},
        {"1000", {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360}, "50", "0",
         "125,00 / 125,00 / 125,00 / 125,00 / 125,00 / 125,00 / 125,00 / 125,00 / 125,00 / 125,00 / 125,00 / 125,00",
         "1.500,00"},
        {"100", {30, 60}, "0", "10", "45,00 / 45,00", "90,00"},
        {"10", {0, 30, 60, 90, 120, 150, 180}, "33", "0", "1,90 / 1,90 / 1,90 / 1,90 / 1,90 / 1,90 / 1,90", "13,30"},
        {"0,05", {0, 30, 60}, "0", "0", "0,01 / 0,01 / 0,03", "0,05"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        TFormaParcelamento forma;
        // The expected values leave the spare cents on the last instalment, so the choice is made
        // here and not left to a default.
        forma.Centavos = TCentavosParcela::cpUltima;
        forma.Dias = c.dias;
        forma.Acrescimo = dinheiro(c.acrescimo);
        forma.Desconto = dinheiro(c.desconto);
        const auto plano = GerarPlanoParcelas(dinheiro(c.valor), forma, QDate(2026, 3, 25));
        ASSERT_EQ(plano.Situacao, TSituacaoPlano::spGerado);
        EXPECT_EQ(valores(plano), QLatin1String(c.esperado));
        Currency soma;
        for (const auto& p : plano.Parcelas) {
            // Cutting must not produce an empty instalment even for tiny sales: 0,05 in three
            // gives 0,01, 0,01 and 0,03.
            EXPECT_GT(p.Valor, Currency(0));
            soma += p.Valor;
        }
        // Added up from the rows and compared apart from plano.Total, so the two figures cannot
        // drift from each other unnoticed.
        EXPECT_EQ(soma.formatBR(2), QLatin1String(c.total));
        EXPECT_EQ(plano.Total.formatBR(2), QLatin1String(c.total));
    }
}

// The whole remainder goes to one instalment and is not spread. 34 / 3 is cut to 11,33, which
// leaves 0,01; 0,05 / 3 is cut to 0,01, which leaves 0,02 and makes the first 0,03.
TEST(PlanoParcelas, CentsGoWhereTheFormSays)
{
    const struct
    {
        const char* arredondar;
        const char* valor;
        int parcelas;
        const char* esperado;
    } casos[] = {
        {"P", "34", 3, "11,34 / 11,33 / 11,33"},
        {"U", "34", 3, "11,33 / 11,33 / 11,34"},
        {"", "34", 3, "11,34 / 11,33 / 11,33"}, // the register's default
        {"u", "34", 3, "11,33 / 11,33 / 11,34"},
        {"P", "100", 3, "33,34 / 33,33 / 33,33"},
        {"P", "0,05", 3, "0,03 / 0,01 / 0,01"},
        {"P", "34", 1, "34,00"},
        // A quotient whose third decimal is 5: the cent goes where the form says, whatever the
        // digit before it.
        {"P", "21,15", 2, "10,58 / 10,57"},
        {"U", "21,15", 2, "10,57 / 10,58"},
        {"P", "21,13", 2, "10,57 / 10,56"},
        {"U", "21,13", 2, "10,56 / 10,57"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.arredondar) + " " + c.valor);
        TFormaParcelamento forma;
        // The letter is translated by CentavosDaForma, so the table also covers lower case and the
        // empty setting.
        forma.Centavos = tolv::app::CentavosDaForma(QLatin1String(c.arredondar));
        // Just the number of days matters here: three parcels give 0, 30 and 60, and the dates are
        // not compared.
        for (int i = 0; i < c.parcelas; ++i)
            forma.Dias << 30 * i;
        const auto plano = GerarPlanoParcelas(dinheiro(c.valor), forma, QDate(2026, 3, 25));
        EXPECT_EQ(valores(plano), QLatin1String(c.esperado));
    }
}

// With dia 0 the days are counted from the issue: 25/03 plus 30 is 24/04. Otherwise the counted
// date gives the month and dia the day, so 20/12 plus 30 lands on 19/01 and becomes 05/01. A day
// the month lacks falls back to its last, 31 to 30/04. The result may precede the issue, as 10/03
// does for a sale of 25/03.
TEST(PlanoParcelas, DueDatesFollowTheDaysAndTheDueDay)
{
    const struct
    {
        QDate emissao;
        QList<int> dias;
        int dia;
        const char* esperado;
    } casos[] = {
        {QDate(2026, 3, 25), {0, 30, 60}, 0, "25/03/2026 24/04/2026 24/05/2026"},
        {QDate(2026, 3, 25), {0, 30, 60}, 10, "10/03/2026 10/04/2026 10/05/2026"},
        {QDate(2026, 4, 15), {0}, 31, "30/04/2026"},
        {QDate(2028, 1, 31), {29, 60}, 31, "29/02/2028 31/03/2028"},
        {QDate(2026, 12, 20), {30}, 5, "05/01/2027"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        TFormaParcelamento forma;
        forma.Dias = c.dias;
        forma.VencimentoDia = c.dia;
        const auto plano = GerarPlanoParcelas(Currency(100), forma, c.emissao);
        EXPECT_EQ(vencimentos(plano), QLatin1String(c.esperado));
    }
}

TEST(PlanoParcelas, RefusesBelowTheMinimumAndWithoutDays)
{
    TFormaParcelamento forma;
    forma.Dias = {30, 60};
    forma.ParcelaMinima = Currency(50);
    // 90 in two instalments gives 45, below the minimum of 50. The plan has no rows, but
    // plano.Parcela still carries the 45 that the message shows.
    auto plano = GerarPlanoParcelas(Currency(90), forma, QDate(2026, 3, 25));
    EXPECT_EQ(plano.Situacao, TSituacaoPlano::spAbaixoMinima);
    EXPECT_TRUE(plano.Parcelas.isEmpty());
    EXPECT_EQ(tolv::app::MensagemParcelaMinima(forma.ParcelaMinima, plano.Parcela),
              QStringLiteral("Não atingiu parcela minima exigida pelo sistema. \r\n\r\nParcela minima exigida...: R$ "
                             "50,00\r\nParcela do cliente.......: R$ 45,00"));

    // 100 in two gives exactly 50: an instalment equal to the minimum is accepted.
    plano = GerarPlanoParcelas(Currency(100), forma, QDate(2026, 3, 25));
    EXPECT_EQ(plano.Situacao, TSituacaoPlano::spGerado);

    // Without days there is nothing to divide by, and the plan reports that state although the
    // minimum is still set.
    forma.Dias.clear();
    EXPECT_EQ(GerarPlanoParcelas(Currency(100), forma, QDate(2026, 3, 25)).Situacao, TSituacaoPlano::spSemParcelas);
}

// The instalment is padded to three digits and the number before the slash is left as it is.
TEST(PlanoParcelas, DocumentNumbersAreZeroFilled)
{
    EXPECT_EQ(tolv::app::DocumentoParcela(57, 1), QStringLiteral("57/001"));
    EXPECT_EQ(tolv::app::DocumentoParcela(1234, 12), QStringLiteral("1234/012"));
}

} // namespace
