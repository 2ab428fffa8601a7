/*
 * Runs finance::CalcularValores over a table of titles and checks the amounts it writes back. Each
 * row holds the inputs and the expected results as text, which c() turns into Currency. The single
 * parameterised test fills a TValoresTitulo, calls the function once on it and reads the results
 * from the same object.
 */
#include "finance/titulos/CalculoTitulo.h"

#include <gtest/gtest.h>

namespace tolv::test {
namespace {

using core::Currency;
using finance::TValoresTitulo;

Currency c(const char* texto) { return Currency::parse(QString::fromUtf8(texto)); }

struct CasoCalculo
{
    const char* nome;
    const char* valor;
    const char* desconto;
    const char* juros;
    const char* multa;
    const char* boleto;
    const char* descontoValor; // expected
    const char* jurosValor;
    const char* total;
    const char* pago;
};

class CalculoTituloTest : public ::testing::TestWithParam<CasoCalculo>
{
};

TEST_P(CalculoTituloTest, CalcularValores)
{
    const CasoCalculo& caso = GetParam();
    TValoresTitulo v;
    v.Valor = c(caso.valor);
    v.Desconto = c(caso.desconto);
    v.Juros = c(caso.juros);
    v.Multa = c(caso.multa);
    v.Boleto = c(caso.boleto);
    // These three start with values no row expects, so a row passes only if the call overwrites
    // them.
    v.Cartorio = c("-3");
    v.DescontoValor = c("-1");
    v.ValorPago = c("1");
    finance::CalcularValores(v);
    EXPECT_EQ(v.DescontoValor, c(caso.descontoValor));
    EXPECT_EQ(v.JurosValor, c(caso.jurosValor));
    EXPECT_EQ(v.DespesasTotal, c(caso.total));
    EXPECT_EQ(v.ValorPago, c(caso.pago));
    EXPECT_EQ(v.Cartorio, Currency());
    // The percentages and the fine are corrected in the structure itself: a typed -10 must not
    // still be there afterwards.
    EXPECT_GE(v.Desconto, Currency());
    EXPECT_GE(v.Juros, Currency());
    EXPECT_GE(v.Multa, Currency());
}

// Paid is value minus discount plus expenses. In "BoletoSoma", 2% of 200 is 4, expenses are 4 + 5
// + 1.5 = 10.5 and paid is 210.5. A percentage above 100 counts as 100, so 150% of 80 gives 80.
INSTANTIATE_TEST_SUITE_P(
    Casos, CalculoTituloTest,
    ::testing::Values(CasoCalculo{"Desconto", "100", "10", "0", "0", "0", "10", "0", "0", "90"},
                      CasoCalculo{"JurosEMulta", "200", "0", "2", "5", "0", "0", "4", "9", "209"},
                      CasoCalculo{"BoletoSoma", "200", "0", "2", "5", "1.5", "0", "4", "10.5", "210.5"},
                      CasoCalculo{"PercentualAcimaDeCem", "80", "150", "0", "0", "0", "80", "0", "0", "0"},
                      CasoCalculo{"JurosAcimaDeCem", "80", "0", "150", "0", "0", "0", "80", "80", "160"},
                      CasoCalculo{"NegativosViramZero", "50", "-10", "-2", "-5", "-1", "0", "0", "0", "50"},
                      // Every amount in whole cents, rounded once by ABNT: 1,0999 and 0,6666 are not money.
                      CasoCalculo{"DescontoEmCentavos", "33.33", "3.3", "0", "0", "0", "1.1", "0", "0", "32.23"},
                      CasoCalculo{"JurosEmCentavos", "33.33", "0", "2", "0", "0", "0", "0.67", "0.67", "34"},
                      CasoCalculo{"CustosDigitadosEmCentavos", "100", "0", "0", "1.005", "2.015", "0", "0", "3.02",
                                  "103.02"}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace tolv::test
