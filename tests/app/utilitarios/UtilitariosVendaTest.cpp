// The toolbox's sale writers on the program's database: item insert with prices, discounts and
// taxes, the item discount, item cancellation and numbering, sale and order status, the
// customer's last purchase and the return of a cancelled sale's stock.
#include "app/UtilitariosTestSupport.h"

#include "app/estoque/MovimentadorEstoque.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

using tolv::app::TUtilitarios;
using tolv::core::Currency;

namespace {

// The text may carry a sign, as in "-3", and a decimal comma. Discounts, prices and quantities all
// pass through here, which keeps binary fractions out of the expected amounts.
Currency dinheiro(const char* texto)
{
    return Currency::parse(QString::fromLatin1(texto));
}

// The tests work on two open sales, 900 and 901, and three products that take different paths
// through the item insert. Writing and reading back both run in the fixture's transaction, so a
// test sees its own rows without a commit.
class UtilitariosVendaTest : public tolv::test::UtilitariosFixture
{
protected:
    void configurarEmpresa() override
    {
        // These settings come back in the item rows: series 7, CFOP 5102 for a product without its
        // own, and the CSOSN in place of the ICMS CST because the tax regime is 1.
        executar("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '7', NFCE_CFOP_DENTRO_ET = 5102, REGIME_TRIB = 1 "
                 "WHERE EMPRESA = 1");
        // The rates are stored as text with a decimal comma and have to be converted before use.
        // EXTIPI is empty here but null in product 200, which still finds this row through its
        // NCM.
        executar("INSERT INTO CAD_IBPT (ID, EXTIPI, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, ALIQ_MUNICIPAL) "
                 "VALUES ('22021000', '', '13,45', '20,10', '18,00', '0,5')");
        // 100: on promotion (10 %), every tax column filled, origin 0 (national).
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, UNIDADE, PRC_VENDA, PRC_CUSTO, "
                 "CODIGO_BARRA, ID_NCM, EXTIPI, ID_CEST, CFOP_DENTRO_ESTADO, ID_CST_ORIGEM, ID_CST_ICMS, ID_CSOSN_ICMS, "
                 "ID_CST_IPI, ID_CST_PIS, ID_CST_COFINS, ALIQ_ICMS, ALIQ_IPI, ALIQ_PIS, ALIQ_COFINS, PROMOCAO, "
                 "PROMOCAODESCONTO, BALANCA, ESTOQUESALDO) "
                 "VALUES (100, 1, 'REFRI', 'Refrigerante 2L', 'UN', 10, 6.5, '7891000100103', '22021000', '', "
                 "'0300700', 0, 0, 0, 102, 99, 49, 49, 18, 0, 1.65, 7.6, 'SIM', 10, 'NAO', 50)");
        // 200: no barcode, imported (origin 1), own CFOP, no promotion.
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ID_NCM, EXTIPI, "
                 "CFOP_DENTRO_ESTADO, ID_CST_ORIGEM, ID_CST_ICMS, ID_CSOSN_ICMS, PROMOCAO, ESTOQUESALDO) "
                 "VALUES (200, 1, 'PAO', 'Pão francês', 2.2999, '22021000', NULL, 5405, 1, 60, 500, 'NAO', 10)");
        // 300: without an IBPT row.
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, CODIGO_BARRA, ID_NCM, "
                 "ESTOQUESALDO) VALUES (300, 1, 'BALA', 'Bala', 0.3333, '789300', '17049020', 0)");
        executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (900, 1, 'ABERTO')");
        // A second sale lets a test show that work on sale 900 leaves other sales alone.
        executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (901, 1, 'ABERTO')");
    }

    // The product row as the point of sale reads it.
    std::unique_ptr<tolv::db::Query> produto(int codigo)
    {
        // The query is returned open on the product's row because the item insert reads the
        // product's columns from it. The caller owns it and must keep it alive during the insert.
        auto q = std::make_unique<tolv::db::Query>(banco(), tr(), "SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :C");
        q->setInt("C", codigo);
        q->open();
        return q;
    }

    // A unit price of "0" means the product's own price, and a discount of "0" leaves the
    // promotion in force. The product is read again on each call, so changes made to it between
    // two inserts are seen.
    bool inserir(int venda, int item, int codigoProduto, const char* qtde, const char* unitario = "0",
                 const char* desconto = "0")
    {
        auto p = produto(codigoProduto);
        return TUtilitarios::SQLInserirItemVenda(tr(), 1, venda, item, dinheiro(qtde), *p, false, dinheiro(unitario),
                                                 dinheiro(desconto));
    }

    // The columns come back joined by '|' and without trailing zeros, so an item reads as
    // "2|10|20|5|1|19" in the order of the SELECT.
    QString valores(int venda, int item)
    {
        return lerUm(QStringLiteral("SELECT QUANTIDADE, VLR_UNIT, VLR_BRUTO, DESCONTO, VLR_DESCONTO, VLR_TOTAL "
                                    "FROM VENDAS_ITENS WHERE CODIGO = %1 AND ITEM = %2")
                         .arg(venda)
                         .arg(item));
    }
};

TEST_F(UtilitariosVendaTest, ItemPricesAndDiscounts)
{
    // DESCONTO keeps the percentage as typed, while VLR_DESCONTO holds the amount taken off, so a
    // promotion shows up just in the second. In the row "2|10|20|150|20|0", 150 % of 20 would be
    // 30; it is held at 20 so that the total stops at 0. A quantity of 0 is kept, unlike a
    // negative one.
    const struct
    {
        int produto;
        const char* qtde;
        const char* unitario;
        const char* desconto;
        const char* esperado; // QUANTIDADE|VLR_UNIT|VLR_BRUTO|DESCONTO|VLR_DESCONTO|VLR_TOTAL
    } casos[] = {
        // A typed discount replaces the promotion: 5 % of 20, not 10 %.
        {100, "2", "10", "5", "2|10|20|5|1|19"},
        {100, "2", "0", "0", "2|10|20|0|2|18"},       // price of the product, promotion 10 %
        {100, "2", "10", "150", "2|10|20|150|20|0"},  // a discount above the gross is the gross
        {100, "-3", "7,5", "0", "1|7.5|7.5|0|0.75|6.75"}, // a negative quantity counts as 1
        {100, "0", "10", "0", "0|10|0|0|0|0"},
        // 5 % of 2.2999 is 0.114995: 0.11 to two decimals (rounding to four first would give 0.12).
        {200, "1", "0", "5", "1|2.2999|2.3|5|0.11|2.19"},
        // Gross 0.9999; VLR_BRUTO 1.00; 0.9999 - 0.05 = 0.9499, stored 0.95.
        {300, "3", "0", "5", "3|0.3333|1|5|0.05|0.95"},
    };
    // The counter gives each case its own item number, so the rows stay side by side in sale 900
    // and are read back one by one.
    int item = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        ASSERT_TRUE(inserir(900, ++item, c.produto, c.qtde, c.unitario, c.desconto));
        EXPECT_EQ(valores(900, item), c.esperado);
    }
    EXPECT_TRUE(errosSql().isEmpty());
}

TEST_F(UtilitariosVendaTest, ItemTakesTheProductsCodesAndTaxes)
{
    // The 5 % discount tells the two possible tax bases apart. On the gross of 20 the federal tax
    // is 13.45 % = 2.69; on the net 19 it would be 2.56.
    ASSERT_TRUE(inserir(900, 1, 100, "2", "10", "5"));
    ASSERT_TRUE(inserir(900, 2, 200, "1"));
    ASSERT_TRUE(inserir(900, 3, 300, "1"));
    // STATUS and EXTIPI are expected as empty text, which reads differently from a null column,
    // shown as "<null>". With tax regime 1 the IDCSTCSOSN column holds the CSOSN 102 and not the
    // product's ICMS CST of 0.
    EXPECT_EQ(lerUm("SELECT CODIGO, EMPRESA, ITEM, STATUS, ID_PRODUTO, REFERENCIA_PRODUTO, BALANCA, DESCRICAO, UND, "
                    "NCM, EXTIPI, CEST, CFOP, SERIE, MODELO, CODIGOBARRA, VLR_CUSTO_PRODUTO, ICMS, IPI, PPIS, PCOFINS, "
                    "IDCSTCSOSN, IDCSTORIGEM, IDCSTIPI, IDCSTPIS, IDCSTCOFINS FROM VENDAS_ITENS "
                    "WHERE CODIGO = 900 AND ITEM = 1"),
              "900|1|1||100|REFRI|NAO|Refrigerante 2L|UN|22021000||0300700|5102|7|65|7891000100103|6.5|18|0|1.65|7.6|"
              "102|0|99|49|49");
    // Approximate taxes of the gross (20) before the discount: national federal rate for origin 0.
    EXPECT_EQ(lerUm("SELECT IN_ALIQ_FEDERAL, IN_VL_FEDERAL, IN_ALIQ_ESTADUAL, IN_VL_ESTADUAL, IN_ALIQ_MUNICIPAL, "
                    "IN_VL_MUNICIPAL FROM VENDAS_ITENS WHERE CODIGO = 900 AND ITEM = 1"),
              "13.45|2.69|18|3.6|0.5|0.1");
    // Product 200: own CFOP, imported federal rate (20.10 % of 2.2999 = 0.4623 -> 0.46), CSOSN.
    EXPECT_EQ(lerUm("SELECT CFOP, IDCSTCSOSN, IDCSTORIGEM, CODIGOBARRA, IN_ALIQ_FEDERAL, IN_VL_FEDERAL "
                    "FROM VENDAS_ITENS WHERE CODIGO = 900 AND ITEM = 2"),
              "5405|500|1|<null>|20.1|0.46");
    // No IBPT row: 0.
    EXPECT_EQ(lerUm("SELECT IN_ALIQ_FEDERAL, IN_VL_FEDERAL, IN_ALIQ_ESTADUAL, IN_VL_MUNICIPAL "
                    "FROM VENDAS_ITENS WHERE CODIGO = 900 AND ITEM = 3"),
              "0|0|0|0");
    // Without the tax reform the IBS/CBS columns stay empty.
    EXPECT_EQ(lerUm("SELECT ID_CST_IBS_CBS, CST_IBS_CBS, ALIQ_IBS_UF, ALIQ_IBS_MUN, ALIQ_CBS, ALIQ_IS, CCLASS_TRIB "
                    "FROM VENDAS_ITENS WHERE CODIGO = 900 AND ITEM = 1"),
              "<null>|<null>|<null>|<null>|<null>|<null>|<null>");
}

// The CFOP is looked for in three places, in this order: product, company, terminal. A company
// value of 0 or below counts as not set, as the row with -1 shows, and the last row shows that a
// product's own code needs neither of the others.
TEST_F(UtilitariosVendaTest, ItemWithoutProductCFOPTakesTheCompanysElseTheTerminals)
{
    // Product 100 has no CFOP of its own, product 200 has 5405.
    const struct
    {
        int produto;
        int cfopEmpresa;  // CONFIG_EMPRESAS.NFCE_CFOP_DENTRO_ET
        int cfopTerminal; // CONFIG_TERMINAIS.NFCE_CFOP
        const char* esperado;
    } casos[] = {
        {200, 5102, 5929, "5405"}, // the product's own
        {100, 5102, 5929, "5102"}, // the company's NFC-e CFOP
        {100, 0, 5929, "5929"},    // no company setting: the terminal's
        {100, -1, 5405, "5405"},
        {200, 0, 0, "5405"},
    };
    int item = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.produto << " " << c.cfopEmpresa << " " << c.cfopTerminal);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_CFOP_DENTRO_ET = :P0 WHERE EMPRESA = 1"), {c.cfopEmpresa});
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_CFOP = :P0 WHERE NOME = 'CAIXA01'"), {c.cfopTerminal});
        // The company and the terminal are made active again after the updates so that the session
        // holds the new settings when the item is written. Without this the insert could still
        // work with the CFOP of the row before.
        tolv::app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        tolv::app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        ASSERT_TRUE(inserir(901, ++item, c.produto, "1"));
        EXPECT_EQ(lerUm(QStringLiteral("SELECT CFOP FROM VENDAS_ITENS WHERE CODIGO = 901 AND ITEM = %1").arg(item)),
                  c.esperado);
    }
}

class UtilitariosVendaRegimeNormalTest : public UtilitariosVendaTest
{
protected:
    // The base setup has to run first: it creates the rows and sets the tax regime to 1, which the
    // update here then replaces with 3. In the other order the base would put the 1 back.
    void configurarEmpresa() override
    {
        UtilitariosVendaTest::configurarEmpresa();
        executar("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 3, GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1");
    }
};

TEST_F(UtilitariosVendaRegimeNormalTest, TaxReformNeedsTheProductsIbsCbsCode)
{
    // Without its code the item is refused, with a message, and nothing is written.
    EXPECT_FALSE(inserir(900, 1, 100, "1"));
    // The count covers the whole table, so a half-written item would show up under any sale
    // number.
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM VENDAS_ITENS"), "0");
    // The refusal goes two ways: to the user as a dialog, recorded as "title|text", and to the SQL
    // error report with the name of the operation in front.
    ASSERT_EQ(avisos().size(), 1);
    // The dialog shows the message's CR LF line breaks as plain line breaks.
    EXPECT_EQ(avisos().first(), "Configuração Obrigatória|Produto \"Refrigerante 2L\" sem configuração de IBS/CBS.\n"
                                "Configure em: Cadastros > Produtos > Aba Reforma Tributária\n"
                                "A venda não pode prosseguir.")
        << avisos().first().toStdString();
    ASSERT_EQ(errosSql().size(), 1);
    EXPECT_TRUE(errosSql().first().startsWith("Erro em SQLInserirItemVenda: Produto \"Refrigerante 2L\""));

    // The code is taken from the active rows of the table and not from a fixed number, so the test
    // does not depend on which IDs the database was filled with. It does need at least one active
    // row.
    const QStringList cst = ler("SELECT FIRST 1 ID, CST_CODIGO, CCLASSTRIB FROM CAD_CST_IBS_CBS WHERE ATIVO = 'SIM' "
                                "ORDER BY ID");
    ASSERT_EQ(cst.size(), 1);
    // The parts are the ID, the CST code and the classification, in the order of the SELECT. The
    // product stores just the ID; the other two must reach the item through it.
    const QStringList partes = cst.first().split('|');
    gravar(QStringLiteral("UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = %1, CUSTOM_ALIQ_IBS_UF = 0.1, "
                          "CUSTOM_ALIQ_IBS_MUN = 0.05, CUSTOM_ALIQ_CBS = 0.9, CUSTOM_ALIQ_IS = 0 WHERE CODIGO = 100")
               .arg(partes[0]));
    // Item number 1 can be used again because the refused insert left no row behind.
    ASSERT_TRUE(inserir(900, 1, 100, "1"));
    // The last value is IDCSTCSOSN. It is 0, the product's ICMS CST, because the tax regime is now
    // 3; under regime 1 the same product gives its CSOSN 102.
    EXPECT_EQ(lerUm("SELECT ID_CST_IBS_CBS, CST_IBS_CBS, CCLASS_TRIB, ALIQ_IBS_UF, ALIQ_IBS_MUN, ALIQ_CBS, ALIQ_IS, "
                    "IDCSTCSOSN FROM VENDAS_ITENS WHERE CODIGO = 900 AND ITEM = 1"),
              QStringList({partes[0], partes[1], partes[2], "0.1", "0.05", "0.9", "0", "0"}).join('|'));
}

// This update follows another rule than the insert. There a typed 5 % replaces the 10 % promotion
// and takes 1 off a gross of 20; here the two are added, 2 + 1 = 3.
TEST_F(UtilitariosVendaTest, ItemDiscountAddsPromotionAndTypedPercentOnTheItemsOwnPrice)
{
    ASSERT_TRUE(inserir(900, 1, 100, "2", "10", "5"));
    // The product's price changes after the sale: the item keeps its own.
    gravar("UPDATE CAD_PRODUTOS SET PRC_VENDA = 50 WHERE CODIGO = 100");

    EXPECT_TRUE(TUtilitarios::SQLUpdateDescontoItem(tr(), 900, 1, "REFRI", dinheiro("5")));
    EXPECT_EQ(valores(900, 1), "2|10|20|5|3|17"); // 2.00 promotion + 1.00 typed
    EXPECT_TRUE(TUtilitarios::SQLUpdateDescontoItem(tr(), 900, 1, "REFRI", dinheiro("0")));
    // The discount is worked out afresh from the gross on each call and does not build on the last
    // result. With 0 typed, the earlier 1.00 is gone and just the promotion's 2.00 remains.
    EXPECT_EQ(valores(900, 1), "2|10|20|0|2|18");
    EXPECT_TRUE(TUtilitarios::SQLUpdateDescontoItem(tr(), 900, 1, "REFRI", dinheiro("95")));
    EXPECT_EQ(valores(900, 1), "2|10|20|95|20|0"); // 2 + 19 capped at the gross
    EXPECT_TRUE(avisos().isEmpty());

    // Unknown product: false, nothing shown. Unknown item: the error is shown.
    EXPECT_FALSE(TUtilitarios::SQLUpdateDescontoItem(tr(), 900, 1, "NENHUM", dinheiro("5")));
    EXPECT_TRUE(avisos().isEmpty());
    // The product is found but sale 900 has no item 7. The answer is false as before, but this
    // time the user is told.
    EXPECT_FALSE(TUtilitarios::SQLUpdateDescontoItem(tr(), 900, 7, "REFRI", dinheiro("5")));
    EXPECT_EQ(avisos(), QStringList{"Erro|Item não encontrado na venda"});
    // Neither of the failed calls changed the item that does exist.
    EXPECT_EQ(valores(900, 1), "2|10|20|95|20|0");
}

// A product whose GTIN is among its barcodes and not its own (as the product register saves it):
// its item carries that GTIN and is taken out by it.
TEST_F(UtilitariosVendaTest, ItemOfAProductWhoseGtinIsAmongItsBarcodesCarriesItAndIsCancelledByIt)
{
    // Product 200 has no barcode in its own row, so this is the one place from which the item can
    // take it.
    executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (200, '7891000100103')");
    ASSERT_TRUE(inserir(900, 1, 200, "1"));
    EXPECT_EQ(lerUm("SELECT CODIGOBARRA FROM VENDAS_ITENS WHERE CODIGO = 900 AND ITEM = 1"), "7891000100103");
    // The barcode passed here is compared with the one stored on the item, so the insert and the
    // cancellation have to agree on where it comes from.
    TUtilitarios::SQLCancelarItemVenda(tr(), 900, 1, "7891000100103", "Pão francês");
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 900"), "0");
}

TEST_F(UtilitariosVendaTest, CancelledItemWithoutBarcodeAndRenumbering)
{
    ASSERT_TRUE(inserir(900, 1, 100, "1"));
    ASSERT_TRUE(inserir(900, 2, 200, "1")); // no barcode
    ASSERT_TRUE(inserir(900, 3, 300, "1"));
    ASSERT_TRUE(inserir(900, 4, 100, "2"));
    ASSERT_TRUE(inserir(901, 1, 200, "1"));

    // The item number alone is not enough: item 3 exists, but its barcode is 789300, so it stays.
    TUtilitarios::SQLCancelarItemVenda(tr(), 900, 3, "999", "Bala"); // wrong barcode: nothing
    // The item's barcode is null, and in SQL a null equals nothing, not even empty text. An empty
    // barcode therefore has to be matched to null on purpose, or such an item could not be
    // cancelled.
    TUtilitarios::SQLCancelarItemVenda(tr(), 900, 2, "", "Pão francês");
    TUtilitarios::SQLCancelarItemVenda(tr(), 900, 1, "7891000100103", "Refrigerante 2L");
    // Cancelling leaves gaps: items 3 and 4 keep their numbers until the sale is renumbered.
    EXPECT_EQ(ler("SELECT ITEM, ID_PRODUTO FROM VENDAS_ITENS WHERE CODIGO = 900 ORDER BY ITEM"),
              QStringList({"3|300", "4|100"}));

    // Renumbering closes the gaps and keeps the order, so 3 becomes 1 and 4 becomes 2. The call
    // for sale 0 that follows must change nothing, and item 1 of sale 901 stays as it is.
    TUtilitarios::SQLUpdateNumItem(tr(), 900);
    TUtilitarios::SQLUpdateNumItem(tr(), 0);
    EXPECT_EQ(ler("SELECT CODIGO, ITEM, ID_PRODUTO, QUANTIDADE FROM VENDAS_ITENS ORDER BY CODIGO, ITEM"),
              QStringList({"900|1|300|1", "900|2|100|2", "901|1|200|1"}));
}

TEST_F(UtilitariosVendaTest, SaleAndOrderRows)
{
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS) VALUES (50, 1, 'ABERTO')");

    // The exact word CANCELADO also sets OPERACAO. The comparison is case-sensitive, so sale 901
    // keeps the operation SAIDA although its status reads "cancelado".
    TUtilitarios::SQLUpdateVendaStatus(tr(), 900, "CANCELADO");
    TUtilitarios::SQLUpdateVendaStatus(tr(), 901, "cancelado"); // not exactly CANCELADO: status only
    TUtilitarios::SQLUpdateVendaIDCliente(tr(), 900, 7, "123.456.789-09");
    // A customer number of 0 and an empty document leave both columns null instead of storing a 0
    // and a blank.
    TUtilitarios::SQLUpdateVendaIDCliente(tr(), 901, 0, "");
    // The apostrophe would end the literal if the status were pasted into the SQL text unescaped.
    TUtilitarios::SQLUpdatePedidoStatus(tr(), 50, "FATURADO D'OESTE");
    EXPECT_EQ(ler("SELECT CODIGO, STATUS, OPERACAO, ID_CLIENTE, CLIENTE_CPFCNPJ FROM VENDAS ORDER BY CODIGO"),
              QStringList({"900|CANCELADO|CANCELADO|7|123.456.789-09", "901|cancelado|SAIDA|<null>|<null>"}));
    EXPECT_EQ(lerUm("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 50"), "FATURADO D'OESTE");

    // The sale gets an item first, so that the last check can show that the items are deleted
    // along with their sale. The call with code 0 must delete nothing.
    ASSERT_TRUE(inserir(900, 1, 100, "1"));
    TUtilitarios::SQLExcluirVenda(tr(), 0);
    TUtilitarios::SQLExcluirVenda(tr(), 900);
    EXPECT_EQ(ler("SELECT CODIGO FROM VENDAS"), QStringList{"901"});
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM VENDAS_ITENS"), "0");
}

TEST_F(UtilitariosVendaTest, CustomersLastPurchase)
{
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (7, 'Cliente')");
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA) VALUES (1, 1, 7, '2024-03-10')");
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA) VALUES (2, 1, 7, '2024-05-02')");
    // This is the customer's latest order of all, but it belongs to company 2. If it counted, the
    // first check would find 30/09/2024 and not 02/05/2024.
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA) VALUES (3, 2, 7, '2024-09-30')"); // other company
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, EMISSAO) VALUES (10, 1, 7, '2024-06-15')");

    TUtilitarios::prcRegistrarUltimaVenda(tr(), 7, "PEDIDO");
    EXPECT_EQ(lerUm("SELECT ULTIMAVENDA_DATA, ULTIMAVENDA_ORIGEM FROM CAD_CLIENTES WHERE CODIGO = 7"),
              "02/05/2024|PEDIDO");
    // The origin chooses the table: PEDIDO takes the latest order's date and NFE the latest sale's
    // issue date. The call replaces both the date and the origin stored before.
    TUtilitarios::prcRegistrarUltimaVenda(tr(), 7, "NFE");
    EXPECT_EQ(lerUm("SELECT ULTIMAVENDA_DATA, ULTIMAVENDA_ORIGEM FROM CAD_CLIENTES WHERE CODIGO = 7"), "15/06/2024|NFE");

    try {
        // The origin is compared with its case, so "Pedido" is refused, and the customer's row
        // must keep what the call before it stored.
        TUtilitarios::prcRegistrarUltimaVenda(tr(), 7, "Pedido");
        ADD_FAILURE() << "an origin other than PEDIDO or NFE must fail";
    } catch (const tolv::core::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Erro em prcRegistrarUltimaVenda: "));
    }
    // The failure is both reported and raised, and it is reported just once.
    EXPECT_EQ(errosSql().size(), 1);
    EXPECT_EQ(lerUm("SELECT ULTIMAVENDA_ORIGEM FROM CAD_CLIENTES WHERE CODIGO = 7"), "NFE");
}

// The writers that raise report first and raise the report's text.
TEST_F(UtilitariosVendaTest, FailingWritesRaiseTheReportedText)
{
    tr().rollback(); // a transaction that is not running: every statement fails
    // The calls are kept as functions so that they run inside the try below and not while the
    // table is built. The name in front must match the prefix of the message.
    const struct
    {
        const char* operacao;
        std::function<void()> chamada;
    } casos[] = {
        {"SQLCancelarItemVenda", [&] { TUtilitarios::SQLCancelarItemVenda(tr(), 900, 1, "1", ""); }},
        {"SQLUpdateNumItem", [&] { TUtilitarios::SQLUpdateNumItem(tr(), 900); }},
        {"SQLUpdateVendaIDCliente", [&] { TUtilitarios::SQLUpdateVendaIDCliente(tr(), 900, 1, ""); }},
        {"SQLExcluirVenda", [&] { TUtilitarios::SQLExcluirVenda(tr(), 900); }},
        {"SQLUpdateVendaStatus", [&] { TUtilitarios::SQLUpdateVendaStatus(tr(), 900, "X"); }},
        {"SQLUpdatePedidoStatus", [&] { TUtilitarios::SQLUpdatePedidoStatus(tr(), 1, "X"); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        try {
            c.chamada();
            ADD_FAILURE() << "no exception";
        } catch (const tolv::core::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro em %1: ").arg(c.operacao))) << e.what();
            // The list must not be empty before last() is called on it. The comparison after it
            // then shows that the text reported and the text raised are the same.
            ASSERT_FALSE(errosSql().isEmpty());
            EXPECT_EQ(errosSql().last(), e.message());
        }
    }
    // The item writers answer false instead.
    EXPECT_FALSE(TUtilitarios::SQLUpdateDescontoItem(tr(), 900, 1, "REFRI", dinheiro("5")));
    EXPECT_TRUE(errosSql().last().startsWith("Erro em SQLUpdateDescontoItem: "));
    // The transaction has to run while the product is read, and is rolled back again before the
    // insert. The failure therefore comes from the insert and not from opening the product query.
    tr().start();
    auto p = produto(100);
    tr().rollback();
    EXPECT_FALSE(TUtilitarios::SQLInserirItemVenda(tr(), 1, 900, 1, 1, *p, false, 0, 0));
    EXPECT_TRUE(errosSql().last().startsWith("Erro em SQLInserirItemVenda: "));
    // The transaction is left running, as the test found it.
    tr().start();
}

TEST_F(UtilitariosVendaTest, CancelledSaleReturnsItsStockOnceToTheSalesCompany)
{
    // The sale belongs to company 2 while the session works for company 1, so the expected
    // movements show whose company is booked. Of the five items three move stock: those of product
    // 100, booked one after the other as 50 + 2 = 52 and 52 + 1 = 53, and that of product 200, 10
    // + 1.5 = 11.5.
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (950, 2, 'FECHADO')");
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_UNIT) "
             "VALUES (950, 1, 2, 100, 2, 10)");
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_UNIT) "
             "VALUES (950, 2, 2, 200, 1.5, 2.2999)");
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_UNIT) "
             "VALUES (950, 3, 2, 12345, 1, 1)"); // the product no longer exists
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_UNIT) "
             "VALUES (950, 4, 2, 300, 0, 1)"); // nothing left the stock
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_UNIT) "
             "VALUES (950, 5, 2, 100, 1, 10)");

    // The origin is passed in lower case. The document number and the origin column turn it into
    // PDV, while the note keeps it as typed.
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(tr(), 950, "pdv", "Venda cancelada"));
    EXPECT_TRUE(avisos().isEmpty());
    EXPECT_EQ(ler("SELECT EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, "
                  "SALDO_ATUAL, VALOR_UNITARIO, VALOR_TOTAL, DOCUMENTO, NUMERO_DOCUMENTO, USUARIO_ID, "
                  "ORIGEM_MOVIMENTO, REFERENCIA_ID, CANCELADO FROM MOV_ESTOQUE ORDER BY ID"),
              // by product (the order every terminal locks them in), each product's items in their order
              QStringList({"2|100|E|DEVOLUCAO|2|50|52|10|20|CANCEL-PDV-950|950|5|PDV|950|SIM",
                           "2|100|E|DEVOLUCAO|1|52|53|10|10|CANCEL-PDV-950|950|5|PDV|950|SIM",
                           "2|200|E|DEVOLUCAO|1.5|10|11.5|2.2999|3.44985|CANCEL-PDV-950|950|5|PDV|950|SIM"}));
    // The note ends with the date, which changes from run to run, so just its beginning is
    // compared.
    const QString nota = lerUm("SELECT FIRST 1 OBSERVACAO FROM MOV_ESTOQUE");
    EXPECT_TRUE(nota.startsWith("Venda cancelada - pdv (ID: 950) - Terminal: CAIXA01 - Usuario: Maria Caixa - Data: "))
        << nota.toStdString();
    EXPECT_EQ(ler("SELECT CODIGO, ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO"),
              QStringList({"100|53", "200|11.5", "300|0"}));

    // Cancelled again (here by the NFC-e list): the stock is not returned a second time.
    EXPECT_TRUE(TUtilitarios::CancelarEstoqueVenda(tr(), 950, "NFCE", "Venda cancelada"));
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM MOV_ESTOQUE"), "3");
    EXPECT_EQ(lerUm("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 100"), "53");

    // A sale without items: false, nothing shown.
    EXPECT_FALSE(TUtilitarios::CancelarEstoqueVenda(tr(), 901, "PDV", "Venda cancelada"));
    EXPECT_TRUE(avisos().isEmpty());

    // A failure is shown and answered with false.
    tr().rollback();
    // The answer is false as for a sale without items; what tells the two apart is the message
    // shown.
    EXPECT_FALSE(TUtilitarios::CancelarEstoqueVenda(tr(), 950, "PDV", "Venda cancelada"));
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().startsWith("Erro|Erro ao cancelar estoque: ")) << avisos().first().toStdString();
    tr().start();
}

// A stock service that records what it was asked, or refuses.
class MovimentadorGravador : public tolv::app::IMovimentadorEstoque
{
public:
    void Movimentar(tolv::db::Transaction&, const tolv::app::TMovimentoEstoqueVenda& m) override
    {
        // A refusal is thrown before the request is stored, so a refused movement does not appear
        // in the list.
        if (!recusa.isEmpty())
            throw tolv::core::Error(recusa);
        movimentos.append(m);
    }
    QList<tolv::app::TMovimentoEstoqueVenda> movimentos;
    // While this is empty, movements are accepted; any other text becomes the message of the error
    // raised.
    QString recusa;
};

TEST_F(UtilitariosVendaTest, SaleStockGoesThroughTheInstalledStockService)
{
    // With no service installed, the call must answer false and show a message instead of using a
    // null pointer.
    tolv::app::DefinirMovimentadorEstoque(nullptr);
    EXPECT_FALSE(TUtilitarios::MovimentarEstoqueVenda(tr(), 100, 2, 10, "900", 5, "PDV"));
    EXPECT_EQ(avisos(), QStringList{"Erro|Erro ao movimentar estoque: Serviço de estoque não registrado"});

    // The test keeps its own pointer to the service, so it can read the recorded requests and
    // switch to refusing after the service is installed.
    auto servico = std::make_shared<MovimentadorGravador>();
    tolv::app::DefinirMovimentadorEstoque(servico);
    EXPECT_TRUE(TUtilitarios::MovimentarEstoqueVenda(tr(), 100, 2, 10, "900", 5, "PDV"));
    // The document "ABC" is not a number, so the movement gets reference 0, whereas the "900" of
    // the sale becomes reference 900.
    EXPECT_TRUE(TUtilitarios::EstornarEstoque(tr(), 100, 1, 10, "ABC", 3, 5));
    // The size is asserted before the list is indexed, since a missing movement would otherwise be
    // read past its end.
    ASSERT_EQ(servico->movimentos.size(), 2);
    const auto& saida = servico->movimentos[0];
    EXPECT_EQ(saida.Movimento, tolv::app::TMovimentoVenda::mvSaidaVenda);
    EXPECT_EQ(saida.ReferenciaID, 900);
    // An unset permission is not the same as false: the sale leaves the decision to the service,
    // while the reversal below passes the company's setting along.
    EXPECT_FALSE(saida.PermiteEstoqueNegativo.has_value()); // the service reads the company's setting
    const auto& estorno = servico->movimentos[1];
    EXPECT_EQ(estorno.Movimento, tolv::app::TMovimentoVenda::mvEstornoItem);
    EXPECT_EQ(estorno.ReferenciaID, 0); // not a number
    EXPECT_EQ(estorno.PermiteEstoqueNegativo, std::optional<bool>(false)); // CONF_ESTOQUENEGATIVO 'NAO'

    servico->recusa = "Estoque insuficiente. Disponível: 1.0000, Solicitado: 2.0000";
    // The message from the call without a service is still recorded and has to go before the next
    // comparison of the whole list.
    presenter.clear();
    EXPECT_FALSE(TUtilitarios::EstornarEstoque(tr(), 100, 2, 10, "900", 1, 5));
    EXPECT_EQ(avisos(), QStringList{"Erro|Erro ao estornar estoque: Estoque insuficiente. Disponível: 1.0000, "
                                    "Solicitado: 2.0000"});
    // The service was installed through a free function and not in the fixture, so it has to be
    // taken out here, or later tests could still reach this recorder.
    tolv::app::DefinirMovimentadorEstoque(nullptr);
}

} // namespace
