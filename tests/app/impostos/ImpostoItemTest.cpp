// The taxes of one sale item, computed without a database: one row per case, every output column.
#include "app/impostos/ImpostoItem.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>

using tolv::app::CalcularImpostosItem;
using tolv::app::TImpostoItemEntrada;
using tolv::app::TImpostoItemResultado;
using tolv::core::Currency;

namespace {

// Expected figures are written as decimal texts and parsed, so no binary floating-point value such
// as 0.1 enters the tables.
Currency v(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

// base x rate %, rounded half up to the cent, in whole cents apart from the money type's helpers.
Currency porcentoEmCentavos(Currency base, Currency taxa)
{
    // Works for amounts of zero or more. 94,30 at 1,65 % gives 9430 x 165 = 1555950; adding 5000
    // and dividing by 10000 gives 156 cents, 1,56. llround removes the noise of the double product
    // before the integer division.
    const long long centesimosDeCentavo = llround(base.toDouble() * 100 * taxa.toDouble() * 100); // cents x (rate x 100)
    const long long centavos = (centesimosDeCentavo + 5000) / 10000;
    // The cents are padded to two digits: 105 cents must become 1,05, not 1,5.
    return Currency::parse(QString::number(centavos / 100) + QLatin1Char(',') + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0')));
}

// An item of one unit at 100,00, ICMS 18 % under CST 00, nothing else taxed.
TImpostoItemEntrada itemPadrao()
{
    // Each test changes only the fields its case is about, so the figures stay easy to follow:
    // base 100,00 and ICMS 18,00 unless something moves them. A change here shifts the expected
    // values of nearly every table below.
    TImpostoItemEntrada e;
    e.Item = 1;
    e.Quantidade = 1;
    e.ValorUnitario = 100;
    e.AliquotaICMS = 18;
    e.CST = QStringLiteral("0");
    return e;
}

// Both functions edit an object prepared by the loop: the input starts from itemPadrao() and the
// expected result from zeros. A column that a case does not mention is therefore expected to be
// zero.
struct Caso
{
    const char* nome;
    std::function<void(TImpostoItemEntrada&)> entrada;
    std::function<void(TImpostoItemResultado&)> esperado; // over a result of zeros
};

// Columns are compared as texts with four decimals, so an amount left unrounded shows even when it
// agrees to the cent. The macro puts the column name in the failure message. A column outside this
// list goes unchecked by the case table.
void compararTudo(const TImpostoItemResultado& obtido, const TImpostoItemResultado& esperado)
{
#define TOLV_COLUNA(c) EXPECT_EQ(obtido.c.formatBR(4), esperado.c.formatBR(4)) << #c
    TOLV_COLUNA(ICMS);
    TOLV_COLUNA(BASE_ICMS);
    TOLV_COLUNA(VLR_ICMS);
    TOLV_COLUNA(PREDBC_ICMS);
    TOLV_COLUNA(VBC_FCP);
    TOLV_COLUNA(PFCP);
    TOLV_COLUNA(VLR_FCP);
    EXPECT_EQ(obtido.ST, esperado.ST) << "ST";
    TOLV_COLUNA(MVA_ST);
    TOLV_COLUNA(ICMS_ST);
    TOLV_COLUNA(BICMS_ST);
    TOLV_COLUNA(VLR_ICMS_ST);
    TOLV_COLUNA(BASE_PIS_ICMS);
    TOLV_COLUNA(VPIS);
    TOLV_COLUNA(BASE_COFINS_ICMS);
    TOLV_COLUNA(VCOFINS);
    TOLV_COLUNA(BASE_IPI);
    TOLV_COLUNA(VLR_IPI);
    EXPECT_EQ(obtido.Reforma, esperado.Reforma) << "Reforma";
    TOLV_COLUNA(VLR_BASE_IBS_CBS);
    TOLV_COLUNA(VLR_IBS_UF);
    TOLV_COLUNA(VLR_IBS_MUN);
    TOLV_COLUNA(VLR_CBS);
    TOLV_COLUNA(VLR_BASE_IS);
    TOLV_COLUNA(VLR_IS);
#undef TOLV_COLUNA
}

TEST(ImpostoItem, EachCaseSetsEveryColumn)
{
    const Caso casos[] = {
        {"Simples Nacional",
         [](auto& e) {
             // PIS, COFINS and IPI rates are all set, yet the empty expectation demands zero
             // everywhere: the Simples item states none of them.
             e.SimplesNacional = true;
             e.PISTributavel = e.COFINSTributavel = true;
             e.AliquotaPIS = v("1,65");
             e.AliquotaCOFINS = v("7,6");
             e.AliquotaIPI = 10;
         },
         [](auto&) {}},
        {"CST 00",
         [](auto&) {},
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = 100;
             s.VLR_ICMS = 18;
         }},
        {"CST 20 with reduction",
         [](auto& e) {
             e.CST = QStringLiteral("20");
             e.ReducaoBaseICMS = v("33,33");
         },
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = v("66,67");
             // 66,67 x 18 % = 12,0006, which must come out as 12,00 because the amount is rounded
             // to the cent.
             s.VLR_ICMS = 12;
             s.PREDBC_ICMS = v("33,33");
         }},
        {"CST 00 at rate 0",
         [](auto& e) { e.AliquotaICMS = 0; },
         [](auto&) {}},
        {"CST 20 at rate 0 keeps the rate column as it is",
         [](auto& e) {
             e.CST = QStringLiteral("20");
             // A negative rate counts as no rate for the amounts, so base and value stay zero, but
             // the rate itself is copied to the result. Under CST 00 at rate 0, the case above,
             // nothing is filled in.
             e.AliquotaICMS = v("-1");
         },
         [](auto& s) { s.ICMS = v("-1"); }},
        {"CST 60",
         [](auto& e) { e.CST = QStringLiteral("60"); },
         [](auto&) {}},
        {"CST 10: ST from its margin and its rate, less the own ICMS",
         [](auto& e) {
             e.CST = QStringLiteral("10");
             e.MargemST = 40;
             e.AliquotaST = 18;
         },
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = 100;
             s.VLR_ICMS = 18;
             s.ST = true;
             s.MVA_ST = 40;
             s.ICMS_ST = 18;
             s.BICMS_ST = 140;
             s.VLR_ICMS_ST = v("7,2"); // 140,00 x 18 % - 18,00
         }},
        {"CST 10: the ST base holds the IPI, freight and insurance",
         [](auto& e) {
             e.CST = QStringLiteral("10");
             e.MargemST = 40;
             e.AliquotaST = 20;
             e.AliquotaIPI = 10;
             e.ValorFrete = 5;
             e.ValorSeguro = 5;
         },
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = 110; // the operation with its freight and insurance
             s.VLR_ICMS = v("19,8");
             // 10 % of the same 110,00, product plus freight and insurance. For this item the IPI
             // stays out of the own ICMS base but enters the ST base below.
             s.BASE_IPI = 110;
             s.VLR_IPI = 11;
             s.ST = true;
             s.MVA_ST = 40;
             s.ICMS_ST = 20;
             s.BICMS_ST = v("169,4"); // (100 + 11 + 5 + 5) x 1,4
             s.VLR_ICMS_ST = v("14,08"); // 169,40 x 20 % - 19,80
         }},
        {"CST 70: reduced own ICMS deducted from the ST",
         [](auto& e) {
             e.CST = QStringLiteral("70");
             e.ReducaoBaseICMS = 40;
             e.MargemST = 40;
             e.AliquotaST = 18;
         },
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = 60;
             s.VLR_ICMS = v("10,8");
             s.PREDBC_ICMS = 40;
             s.ST = true;
             s.MVA_ST = 40;
             s.ICMS_ST = 18;
             // The 40 % reduction touches the own base only, so the ST base is still 100,00 x 1,4.
             // The tax is 140,00 x 18 % = 25,20 less the reduced own ICMS of 10,80.
             s.BICMS_ST = 140;
             s.VLR_ICMS_ST = v("14,4");
         }},
        {"CST 30: no ICMS of its own, ICMS-ST on the whole",
         [](auto& e) {
             e.CST = QStringLiteral("30");
             e.MargemST = 40;
             e.AliquotaST = 18;
         },
         [](auto& s) {
             s.ST = true;
             s.MVA_ST = 40;
             s.ICMS_ST = 18;
             s.BICMS_ST = 140;
             // 140,00 x 18 % with nothing to deduct, since CST 30 has no own ICMS.
             s.VLR_ICMS_ST = v("25,2");
         }},
        {"CST 10 without an ST rate",
         [](auto& e) {
             e.CST = QStringLiteral("10");
             e.MargemST = 40;
         },
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = 100;
             s.VLR_ICMS = 18;
             // The situation is still marked as ST, but without a rate every ST figure stays zero,
             // the margin of 40 included.
             s.ST = true;
         }},
        {"Simples CSOSN 202: the ST less the ICMS the operation would carry, no ICMS of its own",
         [](auto& e) {
             e.SimplesNacional = true;
             e.CSOSN = QStringLiteral("202");
             e.MargemST = 40;
             e.AliquotaST = 18;
         },
         [](auto& s) {
             s.ST = true;
             s.MVA_ST = 40;
             s.ICMS_ST = 18;
             s.BICMS_ST = 140;
             // 25,20 less 18,00. The 18,00 is worked out only to be deducted and does not appear
             // in the ICMS columns of a Simples item.
             s.VLR_ICMS_ST = v("7,2");
         }},
        {"Simples CSOSN 102 computes no ST",
         [](auto& e) {
             e.SimplesNacional = true;
             e.CSOSN = QStringLiteral("102");
             e.MargemST = 40;
             e.AliquotaST = 18;
         },
         [](auto&) {}},
        {"weighed item: the quantity as stored",
         [](auto& e) {
             e.Quantidade = v("0,535");
             e.ValorUnitario = v("9,99");
         },
         [](auto& s) {
             s.ICMS = 18;
             // 0,535 x 9,99 = 5,34465, so 5,34. With the quantity first cut to two decimals, 0,54
             // x 9,99 would give 5,39.
             s.BASE_ICMS = v("5,34");
             s.VLR_ICMS = v("0,96");
         }},
        {"weighed in grams: the whole quantity, never its two decimals",
         [](auto& e) { e.Quantidade = v("0,125"); },
         [](auto& s) {
             s.ICMS = 18;
             // Exactly 0,125 x 100,00. A quantity rounded to 0,12 or 0,13 would move the base to
             // 12,00 or 13,00.
             s.BASE_ICMS = v("12,5");
             s.VLR_ICMS = v("2,25");
         }},
        {"CST 00 with a discount: the base is the operation's value, not a per-unit discount multiplied back",
         [](auto& e) {
             e.Quantidade = 3;
             e.ValorUnitario = 10;
             e.ValorDesconto = 1; // 3,33 % of 30,00
         },
         [](auto& s) {
             s.ICMS = 18;
             // 30,00 - 1,00. Spreading the discount over the units would give 0,33 each, 0,99 in
             // all, and a base of 29,01.
             s.BASE_ICMS = 29;
             s.VLR_ICMS = v("5,22");
         }},
        {"CST 20 with a discount and other charges",
         [](auto& e) {
             e.CST = QStringLiteral("20");
             e.Quantidade = 3;
             e.ValorUnitario = 10;
             e.ValorDesconto = 1;
             e.ValorOutros = 1;
             e.ReducaoBaseICMS = 10;
         },
         [](auto& s) {
             s.ICMS = 18;
             // 30,00 - 1,00 + 1,00 = 30,00, and only then the 10 % reduction, giving 27,00.
             s.BASE_ICMS = 27;
             s.VLR_ICMS = v("4,86");
             s.PREDBC_ICMS = 10;
         }},
        {"a price times a quantity on an exact half: one rounding to the even cent",
         [](auto& e) {
             e.Quantidade = v("0,75");
             e.ValorUnitario = v("2,7");
         },
         [](auto& s) {
             s.ICMS = 18;
             // 0,75 x 2,70 = 2,025 goes to the even cent, 2,02. Rounding half up would give 2,03
             // and an ICMS of 0,37 instead of 0,36.
             s.BASE_ICMS = v("2,02");
             s.VLR_ICMS = v("0,36");
         }},
        {"PIS and COFINS situations not taxed",
         [](auto& e) {
             // The rates alone charge nothing: PISTributavel and COFINSTributavel are not set, so
             // the PIS and COFINS bases stay zero as well.
             e.AliquotaPIS = v("1,65");
             e.AliquotaCOFINS = v("7,6");
         },
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = 100;
             s.VLR_ICMS = 18;
         }},
        {"reform: each tax's own reduction on its rate, over the whole base",
         [](auto& e) {
             // CST 41 carries no ICMS, which keeps the reform base at the full 100,00. Each
             // reduction lowers its rate: 0,1 % x 0,4 = 0,04 % for IBS and 0,9 % x 0,6 = 0,54 %
             // for CBS. The IS rate of 1 % is reduced by neither.
             e.CST = QStringLiteral("41");
             e.ReformaTributaria = true;
             e.CSTIBSCBS = QStringLiteral("200");
             e.ReducaoIBS = 60;
             e.ReducaoCBS = 40;
             e.AliquotaIBSUF = v("0,1");
             e.AliquotaCBS = v("0,9");
             e.AliquotaIS = 1;
         },
         [](auto& s) {
             s.Reforma = true;
             s.VLR_BASE_IBS_CBS = 100;
             s.VLR_IBS_UF = v("0,04");  // 100,00 x 0,04 %
             s.VLR_CBS = v("0,54");     // 100,00 x 0,54 %
             s.VLR_BASE_IS = 100;
             s.VLR_IS = 1;
         }},
        {"reform with one reduction and a municipal rate",
         [](auto& e) {
             e.CST = QStringLiteral("41");
             e.ReformaTributaria = true;
             e.ReducaoCBS = 30;
             e.AliquotaIBSMun = v("0,05");
         },
         [](auto& s) {
             s.Reforma = true;
             s.VLR_BASE_IBS_CBS = 100;
             // 100,00 x 0,05 %. The reduction set here belongs to the CBS, which has no rate in
             // this case, so it must not lower the municipal IBS.
             s.VLR_IBS_MUN = v("0,05");
         }},
        {"reform: a 100 % reduction leaves the base and no amount",
         [](auto& e) {
             e.CST = QStringLiteral("41");
             e.ReformaTributaria = true;
             e.CSTIBSCBS = QStringLiteral("200");
             e.ReducaoIBS = e.ReducaoCBS = 100;
             e.AliquotaIBSUF = v("0,1");
             e.AliquotaCBS = v("0,9");
         },
         [](auto& s) {
             s.Reforma = true;
             // The base stays although both taxes come to nothing: the reductions act on the
             // rates, never on the base.
             s.VLR_BASE_IBS_CBS = 100;
         }},
        {"reform: the base without the ICMS, PIS and COFINS the item carries",
         [](auto& e) {
             e.ReformaTributaria = true;
             e.CSTIBSCBS = QStringLiteral("000");
             e.AliquotaIBSUF = v("0,1");
             e.AliquotaCBS = v("0,9");
             e.PISTributavel = e.COFINSTributavel = true;
             e.AliquotaPIS = v("1,65");
             e.AliquotaCOFINS = v("7,6");
         },
         [](auto& s) {
             s.ICMS = 18;
             s.BASE_ICMS = 100;
             s.VLR_ICMS = 18;
             // 100,00 - 18,00 of ICMS. PIS is 82,00 x 1,65 % = 1,353 and COFINS 82,00 x 7,6 % =
             // 6,232, each rounded to the cent.
             s.BASE_PIS_ICMS = 82;
             s.VPIS = v("1,35");
             s.BASE_COFINS_ICMS = 82;
             s.VCOFINS = v("6,23");
             s.Reforma = true;
             // 100,00 - 18,00 - 1,35 - 6,23, using the amounts already rounded. The ICMS, PIS and
             // COFINS must therefore be known before the reform taxes: 74,42 x 0,9 % = 0,66978
             // gives 0,67.
             s.VLR_BASE_IBS_CBS = v("74,42");
             s.VLR_IBS_UF = v("0,07");
             s.VLR_CBS = v("0,67");
         }},
        {"reform: freight and insurance are part of the operation",
         [](auto& e) {
             e.CST = QStringLiteral("41");
             e.ReformaTributaria = true;
             e.CSTIBSCBS = QStringLiteral("000");
             e.AliquotaIBSUF = v("0,1");
             e.AliquotaCBS = v("0,9");
             e.ValorFrete = 10;
             e.ValorSeguro = 5;
         },
         [](auto& s) {
             s.Reforma = true;
             s.VLR_BASE_IBS_CBS = 115;
             // 115,00 x 0,1 % = 0,115 and 115,00 x 0,9 % = 1,035, both exact halves of a cent,
             // which come out as 0,12 and 1,04.
             s.VLR_IBS_UF = v("0,12");
             s.VLR_CBS = v("1,04");
         }},
        {"reform: an immune item (410) states its situation and carries no amounts",
         [](auto& e) {
             e.CST = QStringLiteral("41");
             e.ReformaTributaria = true;
             // Rates are given so that zero amounts can only come from the situation. The item
             // keeps its Reforma mark while even the base stays zero.
             e.CSTIBSCBS = QStringLiteral("410");
             e.AliquotaIBSUF = v("0,1");
             e.AliquotaCBS = v("0,9");
         },
         [](auto& s) { s.Reforma = true; }},
        {"reform: a monophasic item (620) carries no ad valorem amounts",
         [](auto& e) {
             e.CST = QStringLiteral("41");
             e.ReformaTributaria = true;
             e.CSTIBSCBS = QStringLiteral("620");
             e.AliquotaIBSUF = v("0,1");
             e.AliquotaCBS = v("0,9");
         },
         [](auto& s) { s.Reforma = true; }},
        {"reform: CST 550 has no group in an NFC-e",
         [](auto& e) {
             e.CST = QStringLiteral("41");
             e.ReformaTributaria = true;
             e.CSTIBSCBS = QStringLiteral("550");
             // The expectation depends on the document model, so it is set here; the other cases
             // of this table leave it at its default.
             e.Modelo = 65;
             e.AliquotaCBS = v("0,9");
         },
         [](auto& s) { s.Reforma = true; }},
    };
    for (const Caso& caso : casos) {
        // All comparisons happen inside compararTudo(), where a failure reports the same source
        // lines for every case; the trace tells which case it was.
        SCOPED_TRACE(caso.nome);
        // Input and expected result are built anew for each case, so nothing one case sets reaches
        // the next.
        TImpostoItemEntrada entrada = itemPadrao();
        caso.entrada(entrada);
        TImpostoItemResultado esperado;
        caso.esperado(esperado);
        compararTudo(CalcularImpostosItem(entrada), esperado);
    }
}

// PIS and COFINS on the revenue, the operation less the ICMS the item carries, for every ICMS
// situation; the Simples Nacional states none.
TEST(ImpostoItem, PISCOFINSOnTheRevenueWhateverTheICMSSituation)
{
    struct CasoPIS { const char* nome; const char* cst; const char* reducao; bool simples; const char* base; const char* pis; const char* cofins; };
    // CST 20 shows that the ICMS really charged is what leaves the base: 100,00 less 60 % of it at
    // 18 %, 10,80, gives 89,20. PIS is then 1,4718, so 1,47, and COFINS 6,7792, so 6,78.
    // Situations without ICMS keep the whole 100,00.
    const CasoPIS casos[] = {
        {"CST 00", "0", "0", false, "82", "1,35", "6,23"},
        {"CST 20 reduced 40 %", "20", "40", false, "89,2", "1,47", "6,78"},
        {"CST 40", "40", "0", false, "100", "1,65", "7,6"},
        {"CST 41", "41", "0", false, "100", "1,65", "7,6"},
        {"CST 60", "60", "0", false, "100", "1,65", "7,6"},
        {"CSOSN under the Simples", "0", "0", true, "0", "0", "0"},
    };
    // The same table runs for both document models, since the figures must not depend on which one
    // carries the item.
    for (const int modelo : {55, 65}) {
        for (const CasoPIS& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " model " + std::to_string(modelo));
            TImpostoItemEntrada e = itemPadrao();
            e.Modelo = modelo;
            e.CST = QString::fromLatin1(c.cst);
            e.ReducaoBaseICMS = v(c.reducao);
            e.SimplesNacional = c.simples;
            e.PISTributavel = e.COFINSTributavel = true;
            e.AliquotaPIS = v("1,65");
            e.AliquotaCOFINS = v("7,6");
            const TImpostoItemResultado r = CalcularImpostosItem(e);
            EXPECT_EQ(r.BASE_PIS_ICMS.formatBR(2), v(c.base).formatBR(2));
            EXPECT_EQ(r.BASE_COFINS_ICMS.formatBR(2), v(c.base).formatBR(2));
            EXPECT_EQ(r.VPIS.formatBR(2), v(c.pis).formatBR(2));
            EXPECT_EQ(r.VCOFINS.formatBR(2), v(c.cofins).formatBR(2));
        }
    }
}

// IPI on the operation whatever the ICMS situation; inside the ICMS base of a final consumer.
TEST(ImpostoItem, IPIOnTheOperationAndInTheConsumersICMSBase)
{
    struct CasoIPI { const char* nome; const char* cst; const char* reducao; bool consumidor; const char* frete;
                     const char* baseIPI; const char* ipi; const char* baseICMS; const char* icms; };
    // A consumer's ICMS base takes in the IPI before the reduction: (100 + 10) x 60 % = 66,00.
    // With freight, the IPI is 10 % of 110,00 and the base 110 + 11 = 121,00. CST 40 still owes
    // IPI though it has no ICMS base.
    const CasoIPI casos[] = {
        {"CST 00 to a contributor", "0", "0", false, "0", "100", "10", "100", "18"},
        {"CST 00 to a consumer", "0", "0", true, "0", "100", "10", "110", "19,8"},
        {"CST 20 reduced 40 %", "20", "40", false, "0", "100", "10", "60", "10,8"},
        {"CST 20 reduced 40 % to a consumer", "20", "40", true, "0", "100", "10", "66", "11,88"},
        {"CST 40", "40", "0", false, "0", "100", "10", "0", "0"},
        {"CST 40 to a consumer", "40", "0", true, "0", "100", "10", "0", "0"},
        {"with its share of the freight", "0", "0", false, "10", "110", "11", "110", "19,8"},
        {"with its share of the freight to a consumer", "0", "0", true, "10", "110", "11", "121", "21,78"},
    };
    for (const CasoIPI& c : casos) {
        SCOPED_TRACE(c.nome);
        TImpostoItemEntrada e = itemPadrao();
        e.CST = QString::fromLatin1(c.cst);
        e.ReducaoBaseICMS = v(c.reducao);
        e.ConsumidorFinal = c.consumidor;
        e.ValorFrete = v(c.frete);
        e.AliquotaIPI = 10;
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        EXPECT_EQ(r.BASE_IPI.formatBR(2), v(c.baseIPI).formatBR(2));
        EXPECT_EQ(r.VLR_IPI.formatBR(2), v(c.ipi).formatBR(2));
        EXPECT_EQ(r.BASE_ICMS.formatBR(2), v(c.baseICMS).formatBR(2));
        EXPECT_EQ(r.VLR_ICMS.formatBR(2), v(c.icms).formatBR(2));
    }
    // A separate item, because the table has no column for the Simples; the IPI rate is set and
    // must have no effect.
    TImpostoItemEntrada simples = itemPadrao();
    simples.SimplesNacional = true;
    simples.AliquotaIPI = 10;
    EXPECT_TRUE(CalcularImpostosItem(simples).VLR_IPI.isZero()) << "the Simples states no IPI";
}

// The ICMS base is the value of the operation: the product less its discount with its share of the
// freight and insurance and its other charges; the revenue PIS and COFINS are taxed on is that
// value less the ICMS it carries. Each figure is computed apart from the routine: rate x base, rounded.
TEST(ImpostoItem, ICMSBaseHoldsFreightInsuranceAndOtherCharges)
{
    struct CasoBase { const char* nome; const char* cst; const char* reducao; bool simples; const char* frete;
                      const char* seguro; const char* outros; const char* desconto;
                      const char* baseICMS; const char* icms; const char* basePIS; const char* bcST; const char* st; };
    const CasoBase casos[] = {
        // 100 + 10 + 5 = 115; 115 x 18 % = 20,70; PIS on 115 - 20,70 = 94,30
        {"CST 00 with freight and insurance", "0", "0", false, "10", "5", "0", "0", "115", "20,7", "94,3", "0", "0"},
        // 100 - 4 + 3 + 6 = 105; 18,90; 86,10
        {"CST 00 with discount, other charges and freight", "0", "0", false, "6", "0", "3", "4", "105", "18,9", "86,1", "0", "0"},
        // 115 reduced 40 %: 69,00; 12,42; 102,58
        {"CST 20 reduced 40 %", "20", "40", false, "10", "5", "0", "0", "69", "12,42", "102,58", "0", "0"},
        // 115; 20,70; ST base 115 x 1,4 = 161,00; 161 x 18 % - 20,70 = 8,28
        {"CST 10 with ST", "10", "0", false, "10", "5", "0", "0", "115", "20,7", "94,3", "161", "8,28"},
        // ST base 161,00 x 18 % = 28,98, less the 115 x 18 % = 20,70 the operation would carry: 8,28
        {"CSOSN 201 under the Simples", "0", "0", true, "10", "5", "0", "0", "0", "0", "0", "161", "8,28"},
    };
    for (const CasoBase& c : casos) {
        SCOPED_TRACE(c.nome);
        TImpostoItemEntrada e = itemPadrao();
        e.CST = QString::fromLatin1(c.cst);
        e.ReducaoBaseICMS = v(c.reducao);
        e.SimplesNacional = c.simples;
        // Set on every row but read only for the Simples item: the CST 00 and CST 20 rows expect
        // no ST although 201 would charge it.
        e.CSOSN = QStringLiteral("201");
        e.ValorFrete = v(c.frete);
        e.ValorSeguro = v(c.seguro);
        e.ValorOutros = v(c.outros);
        e.ValorDesconto = v(c.desconto);
        // Margin and ST rate are also given to every row, so the zero ST of CST 00 and CST 20
        // comes from the situation and not from missing data.
        e.MargemST = 40;
        e.AliquotaST = 18;
        e.PISTributavel = e.COFINSTributavel = true;
        e.AliquotaPIS = v("1,65");
        e.AliquotaCOFINS = v("7,6");
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        EXPECT_EQ(r.BASE_ICMS.formatBR(2), v(c.baseICMS).formatBR(2));
        EXPECT_EQ(r.VLR_ICMS.formatBR(2), v(c.icms).formatBR(2));
        EXPECT_EQ(r.BASE_PIS_ICMS.formatBR(2), v(c.basePIS).formatBR(2));
        // The expected tax is worked out from the table's base in integer cents, so an error in
        // the money type's own rounding cannot hide on both sides. For 94,30 that is 1,56 of PIS
        // and 7,17 of COFINS.
        EXPECT_EQ(r.VPIS.formatBR(2), porcentoEmCentavos(v(c.basePIS), v("1,65")).formatBR(2));
        EXPECT_EQ(r.VCOFINS.formatBR(2), porcentoEmCentavos(v(c.basePIS), v("7,6")).formatBR(2));
        EXPECT_EQ(r.BICMS_ST.formatBR(2), v(c.bcST).formatBR(2));
        EXPECT_EQ(r.VLR_ICMS_ST.formatBR(2), v(c.st).formatBR(2));
    }
}

TEST(ImpostoItem, InterstateRateFromTheSettingsOrTheSenatesTable)
{
    struct CasoUF { const char* origem; const char* destino; int mercadoria; const char* configurada; const char* aliquota; };
    // A configured rate wins between two states, as PR to SP with 7 shows. Without one, SP to BA
    // or ES gives 7 and the other ordinary pairs 12, while goods of origin 1 or 8 give 4. A sale
    // inside the state or to EX gives 0 even with 12 configured. Case and surrounding spaces in
    // the state code do not matter.
    const CasoUF casos[] = {
        {"PR", "SP", 0, "0", "12"},  {"PR", "SP", 0, "7", "7"},   {"SP", "BA", 0, "0", "7"},
        {"SP", "ES", 0, "0", "7"},   {"BA", "SP", 0, "0", "12"},  {"ES", "BA", 0, "0", "12"},
        {"PR", "SP", 1, "0", "4"},   {"PR", "SP", 8, "0", "4"},   {"PR", "PR", 0, "12", "0"},
        {"PR", "EX", 0, "12", "0"},  {"pr", "sp ", 0, "0", "12"},
    };
    for (const CasoUF& c : casos)
        EXPECT_EQ(tolv::app::AliquotaInterestadual(QString::fromLatin1(c.origem), QString::fromLatin1(c.destino),
                                                   c.mercadoria, v(c.configurada))
                      .formatBR(2),
                  v(c.aliquota).formatBR(2))
            << c.origem << "->" << c.destino << " origin " << c.mercadoria;
}

TEST(ImpostoItem, DestinationsShareOfAnInterstateSaleToAConsumer)
{
    // 100,00 at 12 % from Paraná, the destination's 18 % and a 2 % poverty fund.
    tolv::app::TPartilhaICMSUFDest p = tolv::app::CalcularPartilhaUFDest(100, 12, 12, 18, 2, 0);
    EXPECT_EQ(p.vBCUFDest.formatBR(2), QStringLiteral("100,00"));
    EXPECT_EQ(p.vBCFCPUFDest.formatBR(2), QStringLiteral("100,00"));
    EXPECT_EQ(p.pICMSInter.formatBR(2), QStringLiteral("12,00"));
    EXPECT_EQ(p.pICMSInterPart.formatBR(2), QStringLiteral("100,00"));
    // The destination gets the difference between its rate and the interstate one, 18 % - 12 % of
    // 100,00. The fund is apart from it, 2 % of the same base.
    EXPECT_EQ(p.vICMSUFDest.formatBR(2), QStringLiteral("6,00"));
    EXPECT_EQ(p.vFCPUFDest.formatBR(2), QStringLiteral("2,00"));
    EXPECT_TRUE(p.vICMSUFRemet.isZero());

    // A destination rate below the interstate one owes nothing; no fund, no fund base.
    p = tolv::app::CalcularPartilhaUFDest(100, 12, 12, 7, 0, 100);
    // 7 % - 12 % would give -5,00; the share stops at zero instead of turning into a credit.
    EXPECT_TRUE(p.vICMSUFDest.isZero());
    EXPECT_TRUE(p.vBCFCPUFDest.isZero());

    // An item without ICMS base (exempt, or its ST already paid) shares nothing but keeps the rates.
    p = tolv::app::CalcularPartilhaUFDest(0, 12, 0, 18, 2, 100);
    EXPECT_TRUE(p.vBCUFDest.isZero() && p.vICMSUFDest.isZero() && p.vFCPUFDest.isZero());
    // The amounts are zero but the destination's rate must still be filled in.
    EXPECT_EQ(p.pICMSUFDest.formatBR(2), QStringLiteral("18,00"));
}

TEST(ImpostoItem, ZeroQuantityNamesTheItem)
{
    TImpostoItemEntrada e = itemPadrao();
    e.Item = 7;
    e.Quantidade = 0;
    // A discount is present, so the item has something to spread over its quantity, and zero units
    // must be refused before any figure is returned.
    e.ValorDesconto = 1;
    // A try block instead of EXPECT_THROW, because the text matters too: it must name item 7.
    // FAIL() is reached only if the call returns normally.
    try {
        CalcularImpostosItem(e);
        FAIL() << "no error";
    } catch (const tolv::core::ArgumentError& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Item 7 com quantidade zero"));
    }
}

} // namespace

namespace {

// The one difference of the NF-e editor: it sells at the unit price rounded to two decimals (the
// point of sale keeps four), and every situation reads the one value of the operation.
TEST(ImpostoItem, PrecoDoICMSArredondadoParaANFe)
{
    struct CasoPreco { const char* cst; const char* pdv; const char* nfe; };
    // 3 x 10,006 = 30,018 gives 30,02 at the full price. With the price first rounded to 10,01 the
    // base is 30,03. The three situations must agree, so none of them may work out the operation's
    // value by a path of its own.
    const CasoPreco casos[] = {{"10", "30,0200", "30,0300"}, {"20", "30,0200", "30,0300"}, {"0", "30,0200", "30,0300"}};
    for (const CasoPreco& c : casos) {
        TImpostoItemEntrada e = itemPadrao();
        e.Quantidade = 3;
        e.ValorUnitario = v("10,006");
        e.CST = QString::fromLatin1(c.cst);
        e.MargemST = 40; // a CST 10 item of an NF-e has its margin
        EXPECT_EQ(CalcularImpostosItem(e).BASE_ICMS.formatBR(4), QString::fromLatin1(c.pdv)) << c.cst;
        // The same item is computed again with only this flag changed, so the cent of difference
        // can come from nothing else.
        e.PrecoICMSArredondado = true;
        EXPECT_EQ(CalcularImpostosItem(e).BASE_ICMS.formatBR(4), QString::fromLatin1(c.nfe)) << c.cst;
    }
}

} // namespace

namespace {

// The reduction the product keeps is applied wherever the situation reduces its base (20, 51, 70,
// 90) and kept beside it, so the document never writes a reduced base beside a zero pRedBC.
// 1 x 100,00 at 18 %, reduction 40 %, margin 40 % at 18 %.
TEST(ImpostoItem, ReductionKeptWhereverTheBaseIsReduced)
{
    struct CasoReducao { const char* cst; const char* reducao; const char* margem; const char* base; const char* icms;
                         const char* pRedBC; bool st; const char* vST; };
    // CST 00 and CST 10 ignore the reduction in both the base and PREDBC_ICMS. In CST 90 the
    // margin decides whether there is ST, while the reduction applies with or without it. The ST
    // base is never reduced: 140,00 also for CST 70.
    const CasoReducao casos[] = {
        {"0", "40", "0", "100", "18", "0", false, "0"},
        {"10", "40", "40", "100", "18", "0", true, "7,2"},        // 140 x 18 % - 18
        {"20", "40", "0", "60", "10,8", "40", false, "0"},
        {"20", "0", "0", "100", "18", "0", false, "0"},
        {"51", "40", "0", "60", "10,8", "40", false, "0"},
        {"70", "40", "40", "60", "10,8", "40", true, "14,4"},     // 140 x 18 % - 10,80
        {"90", "40", "40", "60", "10,8", "40", true, "14,4"},
        {"90", "40", "0", "60", "10,8", "40", false, "0"},        // no margin: 90 without ST
        {"40", "40", "0", "0", "0", "0", false, "0"},
    };
    for (const CasoReducao& c : casos) {
        SCOPED_TRACE(std::string("CST ") + c.cst + " reduction " + c.reducao + " margin " + c.margem);
        TImpostoItemEntrada e = itemPadrao();
        e.CST = QString::fromLatin1(c.cst);
        e.ReducaoBaseICMS = v(c.reducao);
        e.MargemST = v(c.margem);
        // The ST rate is the same on every row, so whether ST appears depends on the situation and
        // the margin only.
        e.AliquotaST = 18;
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        EXPECT_EQ(r.BASE_ICMS.formatBR(2), v(c.base).formatBR(2));
        // Checked twice: against the rate applied to the expected base, so the document's base and
        // amount agree, and against the figure written in the table, so an error in the helper
        // would show.
        EXPECT_EQ(r.VLR_ICMS.formatBR(2), porcentoEmCentavos(v(c.base), v("18")).formatBR(2));
        EXPECT_EQ(r.VLR_ICMS.formatBR(2), v(c.icms).formatBR(2));
        EXPECT_EQ(r.PREDBC_ICMS.formatBR(4), v(c.pRedBC).formatBR(4));
        EXPECT_EQ(r.ST, c.st);
        EXPECT_EQ(r.VLR_ICMS_ST.formatBR(2), v(c.vST).formatBR(2));
    }
}

// The ST margin is the product's, the terminal's only when the product keeps none; the rate the
// destination's, the terminal's only when there is none; CST 90 and CSOSN 900 carry ST when the
// product keeps a margin of its own. A situation that charges ST cannot go into an NF-e without a
// margin: refused naming the product's field. 1 x 100,00 at 18 %.
TEST(ImpostoItem, STFromTheProductsMarginWithTheTerminalsAsDefault)
{
    // The columns after recusado hold the expected result and are not read on rows that must be
    // refused; their zeros there only fill the table.
    struct CasoST { const char* nome; const char* cst; const char* csosn; int modelo; const char* margem;
                    const char* margemPadrao; const char* aliquota; const char* aliquotaPadrao;
                    bool recusado; bool st; const char* mva; const char* pST; const char* bcST; const char* vST; };
    // A margin of 30 gives 130,00 x 18 % - 18,00 = 5,40, and a fallback rate of 20 gives 140,00 x
    // 20 % - 18,00 = 10,00. The terminal's margin serves CST 10 but must not start ST in CST 90.
    // Model 65 accepts the missing margin that model 55 refuses, keeping the ST mark with zero
    // figures.
    const CasoST casos[] = {
        {"the product's margin wins over the terminal's", "10", "", 55, "40", "30", "18", "12", false, true, "40", "18", "140", "7,2"},
        {"the terminal's margin for a product without one", "10", "", 55, "0", "30", "18", "12", false, true, "30", "18", "130", "5,4"},
        {"the terminal's rate without the destination's", "10", "", 55, "40", "0", "0", "20", false, true, "40", "20", "140", "10"},
        {"CST 10 without any margin", "10", "", 55, "0", "0", "18", "0", true, false, "0", "0", "0", "0"},
        {"CST 30 without any margin", "30", "", 55, "0", "0", "18", "0", true, false, "0", "0", "0", "0"},
        {"CST 70 without any margin", "70", "", 55, "0", "0", "18", "0", true, false, "0", "0", "0", "0"},
        {"CSOSN 201 without any margin", "", "201", 55, "0", "0", "18", "0", true, false, "0", "0", "0", "0"},
        {"CSOSN 203 with the product's margin", "", "203", 55, "40", "0", "18", "0", false, true, "40", "18", "140", "7,2"},
        {"an NFC-e item computes no ST without a margin", "10", "", 65, "0", "0", "18", "0", false, true, "0", "0", "0", "0"},
        {"CST 90 without a margin carries no ST", "90", "", 55, "0", "0", "18", "0", false, false, "0", "0", "0", "0"},
        {"CST 90 with the product's margin", "90", "", 55, "40", "30", "18", "0", false, true, "40", "18", "140", "7,2"},
        {"CST 90 carries no ST on the terminal's margin alone", "90", "", 55, "0", "40", "18", "0", false, false, "0", "0", "0", "0"},
        {"CSOSN 900 with the product's margin", "", "900", 55, "40", "0", "18", "0", false, true, "40", "18", "140", "7,2"},
        {"CSOSN 900 without a margin", "", "900", 55, "0", "0", "18", "0", false, false, "0", "0", "0", "0"},
    };
    for (const CasoST& c : casos) {
        SCOPED_TRACE(c.nome);
        TImpostoItemEntrada e = itemPadrao();
        e.Item = 3;
        e.CST = QString::fromLatin1(c.cst);
        // The row's tax regime follows from the table: a CSOSN means an item under the Simples, an
        // empty one means the CST applies.
        e.SimplesNacional = *c.csosn != '\0';
        e.CSOSN = QString::fromLatin1(c.csosn);
        e.Modelo = c.modelo;
        e.MargemST = v(c.margem);
        e.MargemSTPadrao = v(c.margemPadrao);
        e.AliquotaST = v(c.aliquota);
        e.AliquotaSTPadrao = v(c.aliquotaPadrao);
        if (c.recusado) {
            try {
                CalcularImpostosItem(e);
                // ADD_FAILURE() notes the error and lets the loop go on, where FAIL() would leave
                // the test and skip the remaining rows.
                ADD_FAILURE() << "not refused";
            } catch (const tolv::core::Error& erro) {
                // The message must point to the item, 3 as set above, and to the field of the
                // product form the user has to fill in.
                EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Item 3: "))) << erro.message().toStdString();
                EXPECT_TRUE(erro.message().contains(QStringLiteral("\"MVA (%)\" na aba \"Alíquotas\" do cadastro do produto")))
                    << erro.message().toStdString();
            }
            continue;
        }
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        EXPECT_EQ(r.ST, c.st);
        EXPECT_EQ(r.MVA_ST.formatBR(4), v(c.mva).formatBR(4));
        EXPECT_EQ(r.ICMS_ST.formatBR(4), v(c.pST).formatBR(4));
        EXPECT_EQ(r.BICMS_ST.formatBR(2), v(c.bcST).formatBR(2));
        EXPECT_EQ(r.VLR_ICMS_ST.formatBR(2), v(c.vST).formatBR(2));
        // Only the first character is looked at, so an expected base in the table must not begin
        // with 0 unless it is zero.
        if (c.st && *c.bcST != '0') // the base apart: 100 raised by the margin; the ST less 18,00 of own ICMS
            EXPECT_EQ(r.VLR_ICMS_ST.formatBR(2), (porcentoEmCentavos(v(c.bcST), v(c.pST)) - Currency(18)).formatBR(2));
    }
}

// The product's poverty fund on the item's own ICMS base, as the base is reduced or raised by
// freight; nothing where the item has no ICMS of its own or under the Simples Nacional.
TEST(ImpostoItem, PovertyFundOnTheOwnICMSBase)
{
    struct CasoFCP { const char* nome; const char* cst; bool simples; const char* aliquota; const char* reducao;
                     const char* frete; const char* fcp; const char* base; const char* valor; };
    // The fund uses the own ICMS base as finally computed: 110,00 x 2 % = 2,20 with freight and
    // 60,00 x 2 % = 1,20 after the reduction. Rows without own ICMS still have a fund rate of 2,
    // to show that the rate alone charges nothing.
    const CasoFCP casos[] = {
        {"CST 00 at 2 %", "0", false, "18", "0", "0", "2", "100", "2"},
        {"CST 00 with freight", "0", false, "18", "0", "10", "2", "110", "2,2"},
        {"CST 20 on the reduced base", "20", false, "18", "40", "0", "2", "60", "1,2"},
        {"CST 10 on the own base", "10", false, "18", "0", "0", "2", "100", "2"},
        {"CST 00 at 1,5 %", "0", false, "18", "0", "0", "1,5", "100", "1,5"},
        {"CST 40 has no ICMS of its own", "40", false, "18", "0", "0", "2", "0", "0"},
        {"CST 00 at rate 0", "0", false, "0", "0", "0", "2", "0", "0"},
        {"Simples Nacional", "0", true, "18", "0", "0", "2", "0", "0"},
        {"no fund", "0", false, "18", "0", "0", "0", "0", "0"},
    };
    for (const CasoFCP& c : casos) {
        SCOPED_TRACE(c.nome);
        TImpostoItemEntrada e = itemPadrao();
        e.CST = QString::fromLatin1(c.cst);
        e.SimplesNacional = c.simples;
        e.CSOSN = QStringLiteral("102");
        e.AliquotaICMS = v(c.aliquota);
        e.ReducaoBaseICMS = v(c.reducao);
        e.ValorFrete = v(c.frete);
        // Margin and ST rate matter to the CST 10 row, whose own fund must stay on 100,00 and not
        // move to the ST base of 140,00.
        e.MargemST = 40;
        e.AliquotaST = 18;
        e.AliquotaFCP = v(c.fcp);
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        EXPECT_EQ(r.VBC_FCP.formatBR(2), v(c.base).formatBR(2));
        EXPECT_EQ(r.VLR_FCP.formatBR(2), v(c.valor).formatBR(2));
        EXPECT_EQ(r.VLR_FCP.formatBR(2), porcentoEmCentavos(v(c.base), v(c.fcp)).formatBR(2));
        // The rate may appear only beside a base: where VBC_FCP is zero, PFCP must be zero too,
        // even with a fund kept by the product.
        EXPECT_EQ(r.PFCP.formatBR(4), (r.VBC_FCP > 0 ? v(c.fcp) : Currency()).formatBR(4));
    }
}

} // namespace

namespace {

// The poverty fund of a product that keeps one goes on the ST base too, less the item's own fund:
// CST 10, margin 40 %, fund 2 %, 1 x 100,00 at 18 %: vBCFCPST 140,00, vFCPST 140,00 x 2 % - 2,00 =
// 0,80. Worked out here apart from the calculator.
TEST(ImpostoItem, PovertyFundOnTheSTBaseLessTheOwnFund)
{
    struct CasoFCPST { const char* nome; const char* cst; bool simples; const char* reducao; const char* fcp;
                       const char* baseST; const char* fundoProprio; };
    // fundoProprio is what leaves the fund on the ST base of 140,00. CST 70 gives 2,80 - 1,20 =
    // 1,60, and CST 30 keeps the whole 2,80. CSOSN 201 deducts 2,00 although the item states no
    // own fund.
    const CasoFCPST casos[] = {
        {"CST 10", "10", false, "0", "2", "140", "2"},
        {"CST 10 at 1,5 %", "10", false, "0", "1,5", "140", "1,5"},
        {"CST 70: the own fund on the reduced base", "70", false, "40", "2", "140", "1,2"},
        {"CST 30: no own fund", "30", false, "0", "2", "140", "0"},
        {"CSOSN 201: less the fund the operation would carry", "", true, "0", "2", "140", "2"},
        {"no fund", "10", false, "0", "0", "140", "0"},
    };
    for (const CasoFCPST& c : casos) {
        SCOPED_TRACE(c.nome);
        TImpostoItemEntrada e = itemPadrao();
        e.CST = QString::fromLatin1(c.cst);
        e.SimplesNacional = c.simples;
        e.CSOSN = QStringLiteral("201");
        e.ReducaoBaseICMS = v(c.reducao);
        e.MargemST = 40;
        e.AliquotaST = 18;
        e.AliquotaFCP = v(c.fcp);
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        // Fatal on purpose: without ST the comparisons below would only repeat the same failure in
        // every column.
        ASSERT_TRUE(r.ST);
        EXPECT_EQ(r.BICMS_ST.formatBR(2), v(c.baseST).formatBR(2));
        // Without a fund the three columns must be exactly zero, the base included, although the
        // item has an ST base of 140,00.
        if (v(c.fcp) <= 0) {
            EXPECT_EQ(r.VBC_FCPST, Currency());
            EXPECT_EQ(r.PFCPST, Currency());
            EXPECT_EQ(r.VLR_FCPST, Currency());
            continue;
        }
        EXPECT_EQ(r.VBC_FCPST.formatBR(2), v(c.baseST).formatBR(2));
        EXPECT_EQ(r.PFCPST.formatBR(4), v(c.fcp).formatBR(4));
        EXPECT_EQ(r.VLR_FCPST.formatBR(2),
                  (porcentoEmCentavos(v(c.baseST), v(c.fcp)) - v(c.fundoProprio)).formatBR(2));
        // A Simples item deducts the 2,00 without stating it, so its VLR_FCP cannot be compared
        // with fundoProprio.
        if (!c.simples)
            EXPECT_EQ(r.VLR_FCP.formatBR(2), v(c.fundoProprio).formatBR(2));
    }
    // The example worked out above the test, compared with a literal so that it does not lean on
    // porcentoEmCentavos().
    TImpostoItemEntrada e = itemPadrao();
    e.CST = QStringLiteral("10");
    e.MargemST = 40;
    e.AliquotaST = 18;
    e.AliquotaFCP = 2;
    const TImpostoItemResultado r = CalcularImpostosItem(e);
    EXPECT_EQ(r.VLR_FCPST, v("0,8"));
}

// Between states ST takes the adjusted margin when the interstate rate is below the destination's
// internal one: [(1 + MVA) x (1 - inter) / (1 - internal)] - 1, worked out here in doubles.
TEST(ImpostoItem, AdjustedMarginBetweenStates)
{
    struct CasoMVA { const char* nome; double mva; double inter; double interna; bool ajusta; };
    // ajusta says whether the formula applies. Inside the state the interstate rate is 0, and the
    // formula would wrongly raise 40 % to about 70,73 %. With both rates at 12 % it would change
    // nothing.
    const CasoMVA casos[] = {
        {"7 % to an internal 20,5 %", 40, 7, 20.5, true},
        {"12 % to an internal 18 %", 40, 12, 18, true},
        {"4 % (imported) to an internal 17 %", 35.5, 4, 17, true},
        {"12 % to an internal 12 %", 40, 12, 12, false},
        {"inside the state", 40, 0, 18, false},
    };
    for (const CasoMVA& c : casos) {
        SCOPED_TRACE(c.nome);
        // For 12 % to 18 %: 1,4 x 0,88 / 0,82 = 1,502439, an adjusted margin of 50,2439 %.
        const double esperada = c.ajusta ? ((1 + c.mva / 100) * (1 - c.inter / 100) / (1 - c.interna / 100) - 1) * 100 : c.mva;
        const Currency margem = tolv::app::MargemSTAjustada(Currency::fromDouble(c.mva), Currency::fromDouble(c.inter),
                                                            Currency::fromDouble(c.interna));
        // The tolerance is half a unit of the fourth decimal, the precision the margin is rounded
        // to; the next check makes sure that nothing is left beyond it.
        EXPECT_NEAR(margem.toDouble(), esperada, 0.00005);
        EXPECT_EQ(margem, margem.rounded(4));

        // The item: 1 x 100,00 with the interstate rate as its own, ST at the internal rate.
        TImpostoItemEntrada e = itemPadrao();
        e.CST = QStringLiteral("10");
        // A sale inside the state has no interstate rate, so the item falls back to 18 % for its
        // own ICMS.
        e.AliquotaICMS = Currency::fromDouble(c.inter > 0 ? c.inter : 18);
        e.AliquotaInterestadual = Currency::fromDouble(c.inter);
        e.MargemST = Currency::fromDouble(c.mva);
        e.AliquotaST = Currency::fromDouble(c.interna);
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        // The result must state the adjusted margin, the one its ST base was built with, and not
        // the margin given in the input.
        EXPECT_EQ(r.MVA_ST, margem);
        // On a product of 100,00 the margin in percent is also the amount added: 63,7736 % gives a
        // base of 163,77. The ST is then 163,77 x 20,5 % = 33,57 less the 7,00 of own ICMS, 26,57.
        const double base = std::round((100 + esperada) * 100) / 100;
        EXPECT_EQ(r.BICMS_ST.formatBR(2), Currency::fromDouble(base).formatBR(2));
        EXPECT_EQ(r.VLR_ICMS_ST.formatBR(2),
                  (porcentoEmCentavos(Currency::fromDouble(base), Currency::fromDouble(c.interna)) - r.VLR_ICMS).formatBR(2));
    }
    // 40 % from 7 % to 20,5 %: 63,7736 %.
    EXPECT_EQ(tolv::app::MargemSTAjustada(40, 7, v("20,5")), v("63,7736"));
}

// A consumer in another state who pays no ICMS owes the destination's share, not ST: the item is
// taxed in the situation without ST (10 as 00, 70 as 20, 30 as 40; CSOSN 201 to 203 as 101 to
// 103), whatever margin the product keeps.
TEST(ImpostoItem, ConsumerOfAnotherStateBearsNoST)
{
    struct CasoSemST { const char* codigo; const char* semST; };
    // Codes outside the six pairs come back unchanged, an empty one too. 90 and 900 keep their
    // code, since they can stand with or without ST.
    const CasoSemST situacoes[] = {{"10", "0"},   {"70", "20"},  {"30", "40"},  {"201", "101"}, {"202", "102"},
                                   {"203", "103"}, {"0", "0"},   {"60", "60"},  {"90", "90"},   {"900", "900"}, {"", ""}};
    for (const CasoSemST& c : situacoes)
        EXPECT_EQ(tolv::app::SituacaoSemST(QString::fromLatin1(c.codigo)), QString::fromLatin1(c.semST)) << c.codigo;

    struct CasoConsumidor { const char* cst; const char* csosn; const char* reducao; const char* base; };
    // The own ICMS stays as in the situation without ST: 70 keeps its 40 % reduction and a base of
    // 60,00, while 30 and the Simples item have none. CST 90 has a margin here and would otherwise
    // carry ST.
    const CasoConsumidor casos[] = {
        {"10", "", "0", "100"}, {"70", "", "40", "60"}, {"30", "", "0", "0"}, {"90", "", "0", "100"}, {"", "201", "0", "0"},
    };
    for (const CasoConsumidor& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + c.csosn);
        TImpostoItemEntrada e = itemPadrao();
        e.CST = QString::fromLatin1(c.cst);
        e.SimplesNacional = *c.csosn != '\0';
        e.CSOSN = QString::fromLatin1(c.csosn);
        e.AliquotaICMS = 7;
        e.AliquotaInterestadual = 7;
        e.ReducaoBaseICMS = v(c.reducao);
        // Margin, ST rate and fund are all set, so each zero below is owed to
        // VendaConsumidorOutraUF and not to missing data.
        e.MargemST = 40;
        e.AliquotaST = v("20,5");
        e.AliquotaFCP = 2;
        e.VendaConsumidorOutraUF = true;
        const TImpostoItemResultado r = CalcularImpostosItem(e);
        EXPECT_FALSE(r.ST);
        EXPECT_EQ(r.BICMS_ST, Currency());
        EXPECT_EQ(r.VLR_ICMS_ST, Currency());
        EXPECT_EQ(r.VLR_FCPST, Currency());
        EXPECT_EQ(r.BASE_ICMS.formatBR(2), v(c.base).formatBR(2));
        // The item's own ICMS is still charged, at the interstate 7 %: 7,00 on 100,00 and 4,20 on
        // the reduced 60,00.
        EXPECT_EQ(r.VLR_ICMS.formatBR(2), porcentoEmCentavos(v(c.base), Currency(7)).formatBR(2));
    }
}

} // namespace
