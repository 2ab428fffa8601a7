// The price chain: each edit left recomputes what the trigger table names, on four-decimal values
// rounded by ABNT NBR 5891, and the guard keeps a write from starting another calculation.
#include "masterdata/produtos/CalculadoraPrecos.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using tolv::masterdata::TCalculadoraPrecos;
using tolv::masterdata::TCampoPreco;

namespace {

using Valores = std::map<TCampoPreco, double>;

// Checks TCalculadoraPrecos against an in-memory record instead of a form. The calculator reaches
// the record only through a read and a write callback, so a map of five values can stand in for
// the fields. Each Caso fills the map, leaves one edit through SairDoCampo and compares all five
// values. Separate tests cover the rounding helper and the guard behind Calculando, which must
// hold during a write and be released afterwards, even when the write throws.
struct Caso
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest requires.
    std::string nome;
    Valores antes;     // what the record holds (0 for the rest)
    TCampoPreco saiu;  // the edit left
    Valores esperado;  // every value afterwards
};

// Adds a zero for each field not listed and leaves the listed ones alone. Applied to the expected
// values as well, it makes an unlisted field an assertion: it must end at zero.
Valores completo(Valores v)
{
    for (TCampoPreco c : {TCampoPreco::PrcCompras, TCampoPreco::MgCusto, TCampoPreco::PrcCusto, TCampoPreco::MgLucro,
                          TCampoPreco::PrcVenda})
        v.try_emplace(c, 0.0);
    return v;
}

class CalculadoraPrecosTest : public testing::TestWithParam<Caso> {};

TEST_P(CalculadoraPrecosTest, EditLeftGivesTheStoredValues)
{
    Valores registro = completo(GetParam().antes);
    // Both callbacks hold registro by reference, so the calculator sees its own earlier writes:
    // the sale is worked out from the cost just stored.
    TCalculadoraPrecos precos([&](TCampoPreco c) { return registro[c]; },
                              [&](TCampoPreco c, double v) { registro[c] = v; });
    precos.SairDoCampo(GetParam().saiu);
    const Valores esperado = completo(GetParam().esperado);
    for (const auto& [campo, valor] : esperado)
        EXPECT_DOUBLE_EQ(registro[campo], valor) << "campo " << int(campo);
    EXPECT_FALSE(precos.Calculando());
}

using C = TCampoPreco;

// A margin is a percentage over the value before it: a purchase of 10 with 10% costs 11, and 50%
// more sells at 16.5. Typing a sale of 15 works backwards, 15 / 11 - 1 giving 36.3636. A result
// below its base gives a margin of 0, not a negative one, and a zero purchase or cost leaves the
// dependent value as it was. In the tie case 1.0003 x 1.5 is 1.50045, stored as 1.5004. In the
// last case 2.00005 is read as 2.0000, giving 4.0, while the record keeps what was typed.
INSTANTIATE_TEST_SUITE_P(
    Cadeia, CalculadoraPrecosTest,
    testing::Values(
        Caso{"CompraEMargemDeCustoDaoOCusto", {{C::PrcCompras, 10.00}, {C::MgCusto, 10}}, C::MgCusto,
             {{C::PrcCompras, 10}, {C::MgCusto, 10}, {C::PrcCusto, 11.0}, {C::PrcVenda, 11.0}}},
        Caso{"MargemDeLucroDaAVenda", {{C::PrcCompras, 10}, {C::MgCusto, 10}, {C::PrcCusto, 11}, {C::MgLucro, 50}},
             C::MgLucro, {{C::PrcCompras, 10}, {C::MgCusto, 10}, {C::PrcCusto, 11}, {C::MgLucro, 50}, {C::PrcVenda, 16.5}}},
        Caso{"VendaDigitadaDaAMargemDeLucro",
             {{C::PrcCompras, 10}, {C::MgCusto, 10}, {C::PrcCusto, 11}, {C::MgLucro, 50}, {C::PrcVenda, 15.00}},
             C::PrcVenda,
             {{C::PrcCompras, 10}, {C::MgCusto, 10}, {C::PrcCusto, 11}, {C::MgLucro, 36.3636}, {C::PrcVenda, 15}}},
        Caso{"CompraZeroNaoMexeNoCustoNemNaMargem", {{C::MgCusto, 25}, {C::PrcCusto, 7}}, C::PrcCompras,
             {{C::MgCusto, 25}, {C::PrcCusto, 7}, {C::PrcVenda, 7}}},
        Caso{"CustoZeroNaoCalculaAVenda", {{C::MgLucro, 30}, {C::PrcVenda, 9}}, C::MgLucro,
             {{C::MgLucro, 30}, {C::PrcVenda, 9}}},
        Caso{"CustoAbaixoDaCompraZeraAMargemDeCusto", {{C::PrcCompras, 10}, {C::MgCusto, 20}, {C::PrcCusto, 8}},
             C::PrcCusto, {{C::PrcCompras, 10}, {C::MgCusto, 0}, {C::PrcCusto, 8}, {C::PrcVenda, 8}}},
        Caso{"CustoDigitadoDaAMargemEAVenda",
             {{C::PrcCompras, 10}, {C::PrcCusto, 12.5}, {C::MgLucro, 20}}, C::PrcCusto,
             {{C::PrcCompras, 10}, {C::MgCusto, 25}, {C::PrcCusto, 12.5}, {C::MgLucro, 20}, {C::PrcVenda, 15}}},
        Caso{"VendaAbaixoDoCustoZeraAMargemDeLucro", {{C::PrcCusto, 11}, {C::MgLucro, 50}, {C::PrcVenda, 9}},
             C::PrcVenda, {{C::PrcCusto, 11}, {C::MgLucro, 0}, {C::PrcVenda, 9}}},
        Caso{"NovaCompraRecalculaCustoEVendaComAsMargensGuardadas",
             {{C::PrcCompras, 20}, {C::MgCusto, 10}, {C::PrcCusto, 11}, {C::MgLucro, 50}, {C::PrcVenda, 16.5}},
             C::PrcCompras,
             {{C::PrcCompras, 20}, {C::MgCusto, 10}, {C::PrcCusto, 22}, {C::MgLucro, 50}, {C::PrcVenda, 33}}},
        Caso{"EmpateNaQuintaCasaVaiParaOPar", {{C::PrcCompras, 1.0003}, {C::MgCusto, 50}}, C::MgCusto,
             {{C::PrcCompras, 1.0003}, {C::MgCusto, 50}, {C::PrcCusto, 1.5004}, {C::PrcVenda, 1.5004}}},
        Caso{"EntradasArredondadasAQuatroCasas", {{C::PrcCompras, 2.00005}, {C::MgCusto, 100}}, C::PrcCompras,
             {{C::PrcCompras, 2.00005}, {C::MgCusto, 100}, {C::PrcCusto, 4.0}, {C::PrcVenda, 4.0}}}),
    [](const testing::TestParamInfo<Caso>& info) { return info.param.nome; });

TEST(QuatroCasas, RoundsTypedValuesTiesToEven)
{
    // The raw value counts ten-thousandths, so 2.675 is 26750. The ties 1.00005 and 1.00015 go to
    // the even neighbours 10000 and 10002, although neither is exact in binary; 1.000051 is past
    // the half and goes up. Negative values mirror positive ones.
    const std::vector<std::pair<double, qint64>> casos = {
        {1.00005, 10000}, {1.00015, 10002}, {1.000051, 10001}, {-1.00015, -10002}, {2.675, 26750}, {0.1, 1000}};
    for (const auto& [valor, raw] : casos)
        EXPECT_EQ(TCalculadoraPrecos::QuatroCasas(valor).raw(), raw) << valor;
}

TEST(CalculadoraPrecosGuarda, AWriteDuringACalculationStartsNoOther)
{
    Valores registro = completo({{C::PrcCompras, 10}, {C::MgCusto, 10}, {C::MgLucro, 50}});
    int execucoes = 0;
    // The write callback needs the calculator, which does not exist yet while its callbacks are
    // being built. The pointer is captured by reference and must be set before the first
    // calculation.
    TCalculadoraPrecos* ref = nullptr;
    TCalculadoraPrecos precos([&](TCampoPreco c) { return registro[c]; },
                              [&](TCampoPreco c, double v) {
                                  ++execucoes;
                                  registro[c] = v;
                                  EXPECT_TRUE(ref->Calculando());
                                  // With the guard up this call must return without writing. If it
                                  // started a calculation, the nested writes would come through
                                  // this callback too and push execucoes above two.
                                  ref->SairDoCampo(c); // the field event the write fires
                              });
    ref = &precos;
    precos.SairDoCampo(C::PrcCompras);
    // Leaving the purchase price writes 11 as the cost and 16.5 as the sale; the margins are only
    // read.
    EXPECT_EQ(execucoes, 2); // cost, then sale: nothing nested
    EXPECT_DOUBLE_EQ(registro[C::PrcVenda], 16.5);
    EXPECT_FALSE(precos.Calculando());
}

TEST(CalculadoraPrecosGuarda, AFailedWriteClearsTheGuard)
{
    Valores registro = completo({{C::PrcCompras, 10}});
    // Captured by reference, so the same calculator can go from failing to working writes.
    bool falhar = true;
    TCalculadoraPrecos precos([&](TCampoPreco c) { return registro[c]; },
                              [&](TCampoPreco c, double v) {
                                  if (falhar)
                                      throw std::runtime_error("campo recusou");
                                  registro[c] = v;
                              });
    EXPECT_THROW(precos.CalcularPrecoCusto(), std::runtime_error);
    // A guard left up by the exception would make the calculator ignore later edits.
    EXPECT_FALSE(precos.Calculando());
    falhar = false;
    // Running again on the same object shows that it recovered: with a cost margin of zero, the
    // cost equals the purchase price of 10.
    precos.CalcularPrecoCusto();
    EXPECT_DOUBLE_EQ(registro[C::PrcCusto], 10);
}

} // namespace
