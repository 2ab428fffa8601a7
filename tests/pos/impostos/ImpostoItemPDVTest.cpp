// The taxes of a point-of-sale item computed from its row and the product, and written back.
#include "pos/PDVFixture.h"

#include "platform/core/Errors.h"
#include "platform/ui/DataSet.h"

namespace tolv::test {
namespace {

// Runs CalcularImpostoItem on items of one sale and compares the tax columns it leaves in
// VENDAS_ITENS with amounts worked out by hand. The fixture registers a product and a sale, a test
// adds items and changes product, company or terminal rows as it needs, and the results are read
// back with SQL as one text per row. Company or terminal settings have to be updated before the
// session is told which company or terminal is active, and the calculation comes last. Failures
// are checked on two paths: errors that reach the caller, and messages shown while the calculation
// goes on.
const char* const ColunasImpostos =
    "SELECT ICMS, BASE_ICMS, VLR_ICMS, BASE_PIS_ICMS, VPIS, BASE_COFINS_ICMS, VCOFINS, BASE_IPI, VLR_IPI "
    "FROM VENDAS_ITENS WHERE CODIGO = 5 AND ITEM = %1";

// Product 40 and sale 5 are the fixed ground of the tests; items differ by number, so one test can
// hold several cases in the same sale.
class ImpostoItemPDVTest : public PDVFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the inserts below need what it prepares.
        PDVFixture::SetUp();
        // CST 20 with a base reduction of 33,33 %
        inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 40},
                                                 {"EMPRESA", 1},
                                                 {"REFERENCIA", "ARROZ"},
                                                 {"DESCRICAO", "ARROZ 5KG"},
                                                 {"ID_CST_ICMS", 20},
                                                 {"REDBC_ICMS", 33.33}});
        criarVenda(5);
    }

    // One unit at 100,00, ICMS 18 %, PIS and COFINS of situation 1 ('BASICA') at 1,65 and 7,60,
    // the PIS/COFINS columns holding stale values.
    void criarItem(int item, int pis = 1, int cofins = 1, double quantidade = 1)
    {
        // VLR_TOTAL stays 100,00 whatever the quantity passed. The stale 9s tell the outcomes
        // apart: a 9 read back means the column was not written, a 0 means it was cleared.
        inserir(QStringLiteral("VENDAS_ITENS"), {{"CODIGO", 5},
                                                 {"ITEM", item},
                                                 {"EMPRESA", 1},
                                                 {"ID_PRODUTO", 40},
                                                 {"REFERENCIA_PRODUTO", "ARROZ"},
                                                 {"QUANTIDADE", quantidade},
                                                 {"VLR_UNIT", 100.0},
                                                 {"VLR_TOTAL", 100.0},
                                                 {"ICMS", 18.0},
                                                 {"IDCSTPIS", pis},
                                                 {"IDCSTCOFINS", cofins},
                                                 {"PPIS", 1.65},
                                                 {"PCOFINS", 7.6},
                                                 {"BASE_PIS_ICMS", 9.0},
                                                 {"VPIS", 9.0},
                                                 {"BASE_COFINS_ICMS", 9.0},
                                                 {"VCOFINS", 9.0}});
    }

    // The columns come joined by '|' in the order of the SELECT, so
    // "18|66.67|12|88|1.45|88|6.69|0|0" reads as rate 18, ICMS base 66,67, ICMS 12,00, then base
    // and value of PIS, COFINS and IPI.
    QString impostos(int item) { return linhas(QString::fromLatin1(ColunasImpostos).arg(item)).value(0); }
};

TEST_F(ImpostoItemPDVTest, WritesTheTaxesIntoTheItemRow)
{
    criarItem(1);
    criarItem(2);
    // Base 100,00 less 33,33 % is 66,67, and 18 % of it is 12,00. On the remaining 88,00, PIS is
    // 1,452 and COFINS 6,688, kept as 1,45 and 6,69.
    pdv->CalcularImpostoItem(5, 2);
    // PIS and COFINS on the revenue: the operation 100,00 less the ICMS 12,00
    EXPECT_EQ(impostos(2), QStringLiteral("18|66.67|12|88|1.45|88|6.69|0|0"));
    EXPECT_EQ(impostos(1), QStringLiteral("18|0|0|9|9|9|9|0|0")) << "another item of the sale";
    // The dataset is left on the computed item with the new values in it, so a caller can read
    // them without another query.
    EXPECT_EQ(pdv->QryVendaItem().value(QStringLiteral("ITEM")).toInt(), 2);
    EXPECT_EQ(pdv->QryVendaItem().value(QStringLiteral("VLR_ICMS")).toDouble(), 12.0);
    EXPECT_EQ(pdv->QryVendaItem().value(QStringLiteral("ID_CST_ICMS")).toInt(), 20) << "the product's columns";
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();
}

TEST_F(ImpostoItemPDVTest, TheSituationAndReductionAreThoseOfTheProductOfTheItemsReference)
{
    // Item 2 names the rice by reference while its product id is another product (no reduction);
    // item 3's product id is gone.
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 41}, {"EMPRESA", 1}, {"REFERENCIA", "FEIJAO"}, {"ID_CST_ICMS", 0}});
    criarItem(1);
    criarItem(2);
    criarItem(3);
    // Were the product found by its id, item 2 would have no reduction: base 100,00, ICMS 18,00,
    // and PIS/COFINS on 82,00 instead of 88,00.
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET ID_PRODUTO = 41 WHERE CODIGO = 5 AND ITEM = 2"));
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET ID_PRODUTO = 99 WHERE CODIGO = 5 AND ITEM = 3"));
    for (int item : {1, 2, 3}) {
        SCOPED_TRACE(item);
        pdv->CalcularImpostoItem(5, item);
        EXPECT_EQ(impostos(item), QStringLiteral("18|66.67|12|88|1.45|88|6.69|0|0"));
    }
}

TEST_F(ImpostoItemPDVTest, MissingItemIsNamed)
{
    criarItem(1);
    try {
        pdv->CalcularImpostoItem(5, 9);
        // Without this the test would pass when nothing is thrown, since the only other check sits
        // in the catch.
        FAIL() << "no error";
    } catch (const core::Error& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Item 9 não encontrado na venda 5"));
    }
}

TEST_F(ImpostoItemPDVTest, ZeroQuantityFailsAndLeavesTheRow)
{
    criarItem(1, 1, 1, 0);
    try {
        pdv->CalcularImpostoItem(5, 1);
        FAIL() << "no error";
    } catch (const core::Error& erro) {
        // Unlike the missing item's message, this one carries the prefix of the calculation.
        EXPECT_EQ(erro.message(), QStringLiteral("Erro ao calcular impostos do item: Item 1 com quantidade zero"));
    }
    // The 9s are still there: the failure comes before any of these columns is written.
    EXPECT_EQ(impostos(1), QStringLiteral("18|0|0|9|9|9|9|0|0"));
}

TEST_F(ImpostoItemPDVTest, PisCofinsSituationErrorsAreShownAndZeroThemOnly)
{
    const struct
    {
        // One bad situation is enough to zero both taxes: in the second case PIS has the valid 1,
        // yet its columns end at 0 too.
        int pis;
        int cofins;
        QString mensagem;
    } casos[] = {
        {0, 1, QStringLiteral("ID de CST inválido: 0")},
        {1, 100, QStringLiteral("ID de CST inválido: 100")},
        {3, 1, QStringLiteral("CST com alíquota por UNIDADE requer implementação específica. "
                              "Entre em contato com o suporte técnico.")},
        {1, 97, QStringLiteral("CST 97 não encontrado na tabela CAD_CST_COFINS")},
    };
    int item = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensagem.toStdString());
        // Drops the previous case's message, so that the list compared below holds this case's
        // alone.
        presenter.clear();
        criarItem(++item, caso.pis, caso.cofins);
        EXPECT_NO_THROW(pdv->CalcularImpostoItem(5, item));
        EXPECT_EQ(avisos(), QStringList{QStringLiteral("Erro|Erro ao calcular PIS/COFINS: ") + caso.mensagem});
        EXPECT_EQ(impostos(item), QStringLiteral("18|66.67|12|0|0|0|0|0|0"));
    }
}

TEST_F(ImpostoItemPDVTest, SituationsWithoutPercentageAreNotTaxed)
{
    // The stale 9s must become 0 here as well, but with no message: these situations are valid,
    // just without a charge.
    criarItem(1, 4, 6); // 'MONOFASICA', 'ZERO'
    pdv->CalcularImpostoItem(5, 1);
    EXPECT_EQ(impostos(1), QStringLiteral("18|66.67|12|0|0|0|0|0|0"));
    EXPECT_TRUE(avisos().isEmpty());
}

TEST_F(ImpostoItemPDVTest, ReformCompanyWritesIbsCbsWithTheSituationsReductionOfTheRates)
{
    const int situacao = valor(QStringLiteral("SELECT FIRST 1 ID FROM CAD_CST_IBS_CBS WHERE ATIVO = 'SIM' ORDER BY ID")).toInt();
    // A query without a row would give 0, and the updates below would then match no situation.
    ASSERT_GT(situacao, 0);
    // The two shares differ so that a swap shows: with them exchanged, IBS would be 0,05 and CBS
    // 0,29 instead of 0,03 and 0,43.
    executar(QStringLiteral("UPDATE CAD_CST_IBS_CBS SET PRED_IBS = 60, PRED_CBS = 40 WHERE ID = :P0"), {situacao});
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    criarItem(1);
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET ID_CST_IBS_CBS = :P0, ALIQ_IBS_UF = 0.1, ALIQ_CBS = 0.9, "
                            "ALIQ_IS = 1 WHERE CODIGO = 5"),
             {situacao});
    pdv->CalcularImpostoItem(5, 1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_BASE_IBS_CBS, VLR_IBS_UF, VLR_IBS_MUN, VLR_CBS, VLR_BASE_IS, VLR_IS "
                                    "FROM VENDAS_ITENS WHERE CODIGO = 5")),
              // the base without the item's ICMS 12,00, PIS 1,45 and COFINS 6,69; each rate reduced by
              // its own share: 0,1 % x 40 % and 0,9 % x 60 %
              QStringList{QStringLiteral("79.86|0.03|0|0.43|100|1")});
}

TEST_F(ImpostoItemPDVTest, SimplesNacionalCompanyZeroesIcmsAndPisCofins)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 1 WHERE EMPRESA = 1"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    // Situation 0 raises a message under the normal regime, so the empty list of messages below
    // proves it was not looked up.
    criarItem(1, 0, 0); // no situation lookup under the Simples Nacional
    pdv->CalcularImpostoItem(5, 1);
    EXPECT_EQ(impostos(1), QStringLiteral("0|0|0|0|0|0|0|0|0"));
    EXPECT_TRUE(avisos().isEmpty());
}

// The checkout computes the ICMS-ST the NF-e computes: the operation raised by the product's margin
// (the terminal's when the product keeps none, whatever CALCULA_ST says), at the state's rate, less
// the item's own ICMS. One unit at 100,00, ICMS 18 %, margin 40 %, ST rate 18 %: the ST base 140,00
// and 25,20 of ST before the deduction.
TEST_F(ImpostoItemPDVTest, CheckoutComputesTheSTFromTheProductsMarginOrTheTerminals)
{
    const struct
    {
        const char* caso;
        int regime;
        int cst;
        int csosn;
        const char* calcula;
        // Goes to ALIQ_ICMS1; 0 means the product keeps no margin, and the terminal's 40 applies.
        double margemProduto;
        const char* esperado; // VLR_ICMS, MVA_ST, ICMS_ST, BICMS_ST, VLR_ICMS_ST
    } casos[] = {
        {"CST 10", 3, 10, 0, "SIM", 0, "18|40|18|140|7.2"},            // 25,20 - 18,00
        {"CST 70 reduced 33,33 %", 3, 70, 0, "SIM", 0, "12|40|18|140|13.2"}, // 25,20 - 12,00
        {"CST 30", 3, 30, 0, "SIM", 0, "0|40|18|140|25.2"},
        {"CSOSN 201", 1, 0, 201, "SIM", 0, "0|40|18|140|7.2"},         // less the 18,00 it would carry
        {"CST 10 whatever CALCULA_ST says", 3, 10, 0, "NAO", 0, "18|40|18|140|7.2"},
        {"CST 10 at the product's own margin", 3, 10, 0, "SIM", 30, "18|30|18|130|5.4"}, // 23,40 - 18,00
    };
    int item = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case rewrites the company, terminal and product settings it depends on, so none
        // inherits them from the case before.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = :P0 WHERE EMPRESA = 1"), {c.regime});
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET CALCULA_ST = :P0, IVA_ST = 40, ICMS_ST = 18 WHERE NOME = 'CAIXA01'"),
                 {QString::fromLatin1(c.calcula)});
        // REDBC_ICMS keeps the 33,33 of SetUp in every case, yet only CST 70 shows it: its own
        // ICMS falls to 12,00 while CST 10 stays at 18,00. The ST base is 140,00 in both.
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = :P0, ID_CSOSN_ICMS = :P1, ALIQ_ICMS1 = :P2 WHERE CODIGO = 40"),
                 {c.cst, c.csosn, c.margemProduto});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        criarItem(++item);
        pdv->CalcularImpostoItem(5, item);
        EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_ICMS, MVA_ST, ICMS_ST, BICMS_ST, VLR_ICMS_ST FROM VENDAS_ITENS "
                                        "WHERE CODIGO = 5 AND ITEM = :P0"),
                         {item}),
                  QStringList{QString::fromLatin1(c.esperado)});
    }
}

} // namespace
} // namespace tolv::test
