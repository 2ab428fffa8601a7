// The point-of-sale data module's queries: the open sale, the cash shift, the totals, the card
// payments and the product search read on demand.
#include "pos/PDVFixture.h"

#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/db/Rows.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"

namespace tolv::test {
namespace {

using ModuloPDVTest = PDVFixture;

// The fixture has already built pdv when the body runs, so pdv is the first module. A later module
// must neither take its place nor be needed for the lookups to work.
TEST_F(ModuloPDVTest, FirstModuleIsTheProcessWideOne)
{
    EXPECT_EQ(&pos::ModuloPDV(), pdv.get());
    {
        // The second module lives only inside this block. It is gone before pdv is released, so no
        // other module exists when Atual() is expected to be null.
        pos::TModuloPDV segundo;
        EXPECT_EQ(pos::TModuloPDV::Atual(), pdv.get());
    }
    // With the registered module destroyed, the two lookups differ: Atual() reports the absence
    // with a null pointer, while ModuloPDV(), which returns a reference, has to throw.
    pdv.reset();
    EXPECT_EQ(pos::TModuloPDV::Atual(), nullptr);
    EXPECT_THROW(pos::ModuloPDV(), core::InvalidOperation);
}

// Three decoy sales each miss one condition: 10 has another user, 11 another terminal, 12 another
// status. Only 13, created with the fixture's defaults, may be opened, so dropping any one
// condition from the query raises the row count above 1.
TEST_F(ModuloPDVTest, OpenSaleIsTheTerminalsAndTheUsers)
{
    criarUsuario(6, QStringLiteral("joao"), QStringLiteral("outra"));
    criarVenda(10, 6);                                       // another user on this terminal
    criarVenda(11, 5, QStringLiteral("CAIXA02"));            // this user on another terminal
    criarVenda(12, 5, QStringLiteral("CAIXA01"), QStringLiteral("FECHADO"));
    criarVenda(13);
    pdv->AbrirVenda();
    ASSERT_EQ(pdv->QryVenda().rowCount(), 1);
    EXPECT_EQ(pdv->QryVenda().value(QStringLiteral("CODIGO")).toInt(), 13);

    // the sale row is written by its key
    pdv->QryVenda().edit();
    // The change goes through the dataset's edit, set and post sequence, then both sales are read
    // back by SQL. Sale 10 still holding 0 shows that the update touched the open row alone.
    pdv->QryVenda().setValue(QStringLiteral("VALORRECEBIDO"), 12.5);
    pdv->QryVenda().post();
    EXPECT_EQ(valor(QStringLiteral("SELECT VALORRECEBIDO FROM VENDAS WHERE CODIGO = 13")), QStringLiteral("12.5"));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALORRECEBIDO FROM VENDAS WHERE CODIGO = 10")), QStringLiteral("0"));
}

// DADOS is a text put together from the shift's ID and status. A four-digit ID must appear in it
// whole and without a thousands separator.
TEST_F(ModuloPDVTest, CashShiftTextHoldsLargeIds)
{
    inserir(QStringLiteral("CAIXA"), {{"ID", 1234},
                                      {"EMPRESA", 1},
                                      {"ID_USUARIO", 5},
                                      {"NOME_TERMINAL", "CAIXA01"},
                                      {"STATUS", "ABERTO"},
                                      {"DATA_ABRE_CAIXA", QDate(2026, 3, 2)}});
    // This shift differs from the first only in ID and terminal, so the single row expected below
    // depends on the terminal condition.
    inserir(QStringLiteral("CAIXA"), {{"ID", 1235},
                                      {"EMPRESA", 1},
                                      {"ID_USUARIO", 5},
                                      {"NOME_TERMINAL", "CAIXA02"},
                                      {"STATUS", "ABERTO"},
                                      {"DATA_ABRE_CAIXA", QDate(2026, 3, 2)}});
    pdv->AbrirMovimento();
    ASSERT_EQ(pdv->QryMovimento().rowCount(), 1);
    EXPECT_EQ(pdv->QryMovimento().value(QStringLiteral("ID")).toInt(), 1234);
    EXPECT_EQ(pdv->QryMovimento().value(QStringLiteral("DADOS")).toString(), QStringLiteral("CAIXA Nº 1234 | Status: ABERTO"));
}

// Three items, one plain, one cancelled and one weighed, give every counter a different source.
// The same totals are first read through the query and then written into the sale, and both ways
// must agree.
TEST_F(ModuloPDVTest, SaleTotalsCountCancelledAndWeighedItemsApart)
{
    criarVenda(5);
    // STATUS "C" marks the cancelled item and BALANCA "SIM" the weighed one. VLR_BRUTO is derived
    // on insertion as quantity times unit price, giving 20, 5 and 10.
    const struct
    {
        int item;
        const char* status;
        const char* balanca;
        double quantidade, unitario, desconto, icms, custo;
    } itens[] = {
        {1, "", "NAO", 2, 10, 1, 3, 4},
        {2, "C", "NAO", 1, 5, 0, 1, 2},
        {3, "", "SIM", 0.5, 20, 0, 2, 10},
    };
    for (const auto& i : itens)
        inserir(QStringLiteral("VENDAS_ITENS"), {{"CODIGO", 5},
                                                 {"ITEM", i.item},
                                                 {"STATUS", i.status},
                                                 {"BALANCA", i.balanca},
                                                 {"QUANTIDADE", i.quantidade},
                                                 {"VLR_UNIT", i.unitario},
                                                 {"VLR_BRUTO", i.quantidade * i.unitario},
                                                 {"VLR_DESCONTO", i.desconto},
                                                 {"VLR_ICMS", i.icms},
                                                 {"VPIS", 0.5},
                                                 {"VCOFINS", 1.5},
                                                 {"VLR_CUSTO_PRODUTO", i.custo}});
    pdv->AbrirCalcularVenda(5);
    const ui::DataSet& t = pdv->QryCalcularVenda();
    // The weighed item counts twice, here and in QTDITENSBALANCA: items 1 and 3 make 2. The
    // cancelled item is left out of this count and appears only in QTDITENSCANCELADOS.
    EXPECT_EQ(t.value(QStringLiteral("QTDITENS")).toInt(), 2);
    EXPECT_EQ(t.value(QStringLiteral("QTDITENSCANCELADOS")).toInt(), 1);
    EXPECT_EQ(t.value(QStringLiteral("QTDITENSBALANCA")).toInt(), 1);
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("VLRDESCONTO")).toDouble(), 1);
    // The amounts add up all three rows, the cancelled one included: 20 + 5 + 10 = 35. The taxes
    // follow the same rule, for example ICMS 3 + 1 + 2 = 6 and PIS 3 × 0.5 = 1.5.
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("VALORPRODUTOS")).toDouble(), 35);
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("VALORICMS")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("VALORPIS")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("VALORCOFINS")).toDouble(), 4.5);
    // Cost is multiplied by quantity before it is added: 2 × 4 + 1 × 2 + 0.5 × 10 = 15. Adding the
    // bare costs would give 16.
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("VLR_CUSTO")).toDouble(), 15);

    // Sale 6 has no items. The totals must then read as zero, so callers can use them without a
    // special case for an empty sale.
    pdv->AbrirCalcularVenda(6);
    EXPECT_EQ(pdv->QryCalcularVenda().value(QStringLiteral("QTDITENS")).toInt(), 0);
    EXPECT_DOUBLE_EQ(pdv->QryCalcularVenda().value(QStringLiteral("VALORPRODUTOS")).toDouble(), 0);

    // Written into the sale, the total with its surcharge: 35,00 + 2,50 − 1,00.
    executar(QStringLiteral("UPDATE VENDAS SET VALORACRESCIMO = 2.5 WHERE CODIGO = 5"));
    // GravarTotaisVenda works inside the transaction it is handed, which the caller starts and
    // commits. That lets a caller store the totals together with other changes of the same sale.
    db::Transaction tr(banco());
    tr.start();
    pos::TModuloPDV::GravarTotaisVenda(tr, 5);
    tr.commit();
    // The helper returns each row as one text with its columns joined by "|", in the order of the
    // SELECT. Changing the column list therefore means reordering the expected text too.
    EXPECT_EQ(linhas(QStringLiteral("SELECT QTDE_PRODUTOS, QTDITENSCANCELADOS, QTDITENSBALANCA, VALOR_PRODUTOS, "
                                    "VLR_DESCONTO, TOTAL_NF, VLR_CUSTO_PRODUTO, VLR_PIS, VLR_COFINS, ICMS_VALOR "
                                    "FROM VENDAS WHERE CODIGO = 5")),
              QStringList{QStringLiteral("2|1|1|35|1|36.5|15|1.5|4.5|6")});
}

// Of the six payments, 333 drops out because it is settled, 444 because its kind is not a card,
// and 555 because it belongs to sale 6. The two rows of 111 merge into one with count 2 and total
// 30 + 20 = 50.
TEST_F(ModuloPDVTest, CardPaymentsGroupedByNsuWithoutSettledOnes)
{
    const struct
    {
        const char* especie;
        const char* nsu;
        double valor;
        const char* quitado;
        int venda;
    } cartoes[] = {
        {"CARTAO CREDITO", "111", 30, "NAO", 5}, {"CARTAO CREDITO", "111", 20, "NAO", 5},
        {"CARTAO DEBITO", "222", 15, "NAO", 5},  {"CARTAO DEBITO", "333", 9, "SIM", 5},
        {"CREDITOLOJA", "444", 7, "NAO", 5},     {"CARTAO DEBITO", "555", 8, "NAO", 6},
    };
    for (const auto& c : cartoes)
        inserir(QStringLiteral("FIN_CARTAO"), {{"EMPRESA", 1},
                                               {"IDVENDA", c.venda},
                                               {"ESPECIE", c.especie},
                                               {"CARTAO_NSU", c.nsu},
                                               {"CARTAO_CNPJ", "01.027.058/0001-91"},
                                               {"CARTAO_BANDEIRA", 1},
                                               {"FORMA_PAGTO", 3},
                                               {"VALOR", c.valor},
                                               {"QUITADO", c.quitado}});
    pdv->AbrirGetCartao(5);
    QStringList linhasCartao;
    for (int r = 0; r < pdv->QryGetCartao().rowCount(); ++r) {
        // value() with a field name alone reads the current row, so the cursor has to move before
        // each line is built.
        pdv->QryGetCartao().setCurrentRow(r);
        linhasCartao << pdv->QryGetCartao().value(QStringLiteral("CARTAO_NSU")).toString() + QLatin1Char('|') +
                            pdv->QryGetCartao().value(QStringLiteral("QTDE")).toString() + QLatin1Char('|') +
                            pdv->QryGetCartao().value(QStringLiteral("TOTAL")).toString();
    }
    // Sorting keeps the order in which the groups come back out of the comparison; only their
    // contents are checked.
    linhasCartao.sort();
    EXPECT_EQ(linhasCartao, (QStringList{QStringLiteral("111|2|50"), QStringLiteral("222|1|15")}));
}

// One document number is shared by one store credit title and two cheques, and each query must
// pick its own kind. The fourth title has the same number but belongs to company 2, so it would
// make three cheques if the company were ignored.
TEST_F(ModuloPDVTest, StoreCreditAndChequeTitlesOfADocument)
{
    for (const char* especie : {"CREDITOLOJA", "CHEQUE", "CHEQUE"})
        inserir(QStringLiteral("FIN_CTARECEBER"),
                {{"EMPRESA", 1}, {"NOTAFISCAL", "77"}, {"ESPECIE", especie}, {"VALOR", 10.0}});
    inserir(QStringLiteral("FIN_CTARECEBER"), {{"EMPRESA", 2}, {"NOTAFISCAL", "77"}, {"ESPECIE", "CHEQUE"}});
    pdv->AbrirCtaReceberParcela(QStringLiteral("77"));
    pdv->AbrirCtaReceberCheque(QStringLiteral("77"));
    EXPECT_EQ(pdv->QryCtaReceberParcela().rowCount(), 1);
    EXPECT_EQ(pdv->QryCtaReceberCheque().rowCount(), 2);
}

class ModuloPDVPesquisaTest : public PDVFixture
{
protected:
    // Products "AGUA 000" ... in one transaction; odd codes without stock.
    void criarProdutos(int quantos)
    {
        db::Transaction t(banco());
        t.start();
        // One statement serves all products: its parameters are bound again on each pass. Every
        // parameter set in the loop must therefore be given a value for each product.
        db::Query q(banco(), t,
                    QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO) "
                                   "VALUES (:CODIGO, 1, :REFERENCIA, :DESCRICAO, :ESTOQUE)"));
        for (int i = 1; i <= quantos; ++i) {
            q.setInt(QStringLiteral("CODIGO"), i);
            // Padding to three digits makes text order equal code order up to 999: 7 becomes
            // "R007". The paging test relies on this when it expects row 30 to be "AGUA 030".
            q.setString(QStringLiteral("REFERENCIA"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
            q.setString(QStringLiteral("DESCRICAO"), QStringLiteral("AGUA %1").arg(i, 3, 10, QLatin1Char('0')));
            // Even codes get a stock of 5 and odd ones 0, so half the products vanish when the
            // search is limited to those in stock.
            q.setInt(QStringLiteral("ESTOQUE"), i % 2 == 0 ? 5 : 0);
            q.execute();
        }
        t.commit();
    }

    // Reads the row the search dataset stands on, so the result depends on the last search and on
    // any setCurrentRow since. Right after a search that is the first row.
    QString descricao() const { return pdv->QryPesqProd().value(QStringLiteral("DESCRICAO")).toString(); }
};

// The search first loads a short page and reads more when asked. The test separates
// fetchedRowCount(), the rows loaded so far, from rowCount(), which must reach all 450 matches.
TEST_F(ModuloPDVPesquisaTest, ReadsFurtherRowsOnDemandWithoutCappingThem)
{
    criarProdutos(450);
    pdv->PesquisarProdutos(QStringLiteral("AGUA"));
    ui::DataSet& q = pdv->QryPesqProd();
    EXPECT_EQ(q.fetchedRowCount(), pos::TModuloPDV::PrimeiraPaginaPesquisa);
    ASSERT_TRUE(q.canFetchMore());
    // Rows are counted from 0, so the last loaded one is the count minus 1. The description
    // expected next also fixes the first page at 30 rows.
    q.setCurrentRow(q.fetchedRowCount() - 1);
    EXPECT_EQ(descricao(), QStringLiteral("AGUA 030"));

    // One call adds one page of PaginaPesquisa rows. It must leave the current row alone, or the
    // user's selection would jump while scrolling.
    q.fetchMore();
    EXPECT_EQ(q.fetchedRowCount(), pos::TModuloPDV::PrimeiraPaginaPesquisa + pos::TModuloPDV::PaginaPesquisa);
    EXPECT_EQ(descricao(), QStringLiteral("AGUA 030")) << "the row the user stood on";
    EXPECT_EQ(q.rowCount(), 450) << "every match can be reached";
    q.setCurrentRow(449);
    EXPECT_EQ(descricao(), QStringLiteral("AGUA 450"));

    // q was taken before this second search and is read after it, so the module must refill the
    // same dataset object rather than replace it.
    pdv->PesquisarProdutos(QStringLiteral("AGUA"));
    EXPECT_EQ(q.fetchedRowCount(), pos::TModuloPDV::PrimeiraPaginaPesquisa) << "a new search starts over";
}

// Each search reaches a product by a different field. Descriptions match anywhere in the text, as
// "A 002" shows, while "789123" finds a barcode by its beginning.
TEST_F(ModuloPDVPesquisaTest, FindsByDescriptionReferenceOrBarcode)
{
    criarProdutos(4);
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 1}, {"ID_PRODUTO", 3}, {"COD_BARRAS", "7891234567895"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 2}, {"ID_PRODUTO", 3}, {"COD_BARRAS", "7890000000001"}});
    pdv->PesquisarProdutos(QStringLiteral("A 002"));
    ASSERT_EQ(pdv->QryPesqProd().rowCount(), 1);
    EXPECT_EQ(descricao(), QStringLiteral("AGUA 002"));
    pdv->PesquisarProdutos(QStringLiteral("R004"));
    ASSERT_EQ(pdv->QryPesqProd().rowCount(), 1);
    EXPECT_EQ(descricao(), QStringLiteral("AGUA 004"));
    // Product 3 has two barcodes but only one begins with 789123. A match by barcode lists that
    // barcode's row and not the product's other one.
    pdv->PesquisarProdutos(QStringLiteral("789123"));
    ASSERT_EQ(pdv->QryPesqProd().rowCount(), 1);
    EXPECT_EQ(pdv->QryPesqProd().value(QStringLiteral("COD_BARRAS")).toString(), QStringLiteral("7891234567895"));
    // Here the description matches, so both barcodes of product 3 qualify and the product is
    // listed twice.
    pdv->PesquisarProdutos(QStringLiteral("AGUA 003"));
    EXPECT_EQ(pdv->QryPesqProd().rowCount(), 2) << "once per barcode";
    // The typed text must reach the statement as a value, quotes included. No field holds these
    // characters, so the list is empty.
    pdv->PesquisarProdutos(QStringLiteral("' OR 1=1 --"));
    EXPECT_EQ(pdv->QryPesqProd().rowCount(), 0);
}

// The search takes one of two ways to the rows, depending on how many descriptions match. Each odd
// product here is reachable by one field only, so a way that forgets a field loses a row.
TEST_F(ModuloPDVPesquisaTest, FewAndManyMatchesListTheSameKindOfRows)
{
    criarProdutos(pos::TModuloPDV::LimiteDescricoesPoucas + 50); // every description holds "AGUA"
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 9001}, {"EMPRESA", 1}, {"REFERENCIA", "AGUAX"}});
    inserir(QStringLiteral("CAD_PRODUTOS"),
            {{"CODIGO", 9002}, {"EMPRESA", 1}, {"REFERENCIA", "Z9"}, {"DESCRICAO", "SUCO"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 1}, {"ID_PRODUTO", 9002}, {"COD_BARRAS", "AGUA77"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 2}, {"ID_PRODUTO", 9002}, {"COD_BARRAS", "5555"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 3}, {"ID_PRODUTO", 7}, {"COD_BARRAS", "AGUA7"}});
    ui::DataSet& q = pdv->QryPesqProd();
    // Counts the rows listed for a product code. It holds q by reference, so it always answers for
    // the latest search.
    auto linhasDe = [&q](int codigo) {
        int n = 0;
        for (int linha = 0; linha < q.rowCount(); ++linha)
            n += q.value(linha, q.fieldIndex(QStringLiteral("CODIGO"))).toInt() == codigo ? 1 : 0;
        return n;
    };

    // Many descriptions: the index walk.
    pdv->PesquisarProdutos(QStringLiteral("AGUA"));
    // Rows are ordered by description and a missing one sorts first: 9001 takes row 0 and "AGUA
    // 001" row 1.
    EXPECT_EQ(q.value(1, q.fieldIndex(QStringLiteral("DESCRICAO"))).toString(), QStringLiteral("AGUA 001"))
        << "after the product without a description";
    // The 2 extra rows are 9001, found by its reference, and 9002, found by barcode AGUA77.
    // Product 7 adds none, because its single barcode still gives one row.
    EXPECT_EQ(q.rowCount(), pos::TModuloPDV::LimiteDescricoesPoucas + 50 + 2);
    EXPECT_EQ(linhasDe(9001), 1) << "by reference, without a description";
    EXPECT_EQ(linhasDe(9002), 1) << "by one of its barcodes, that one only";

    // Few descriptions: the same rules in one pass.
    pdv->PesquisarProdutos(QStringLiteral("AGUA 007"));
    EXPECT_EQ(q.rowCount(), 1);
    // No description contains "AGUA7", since the generated ones have a space after AGUA. Only the
    // barcodes AGUA77 and AGUA7 can match.
    pdv->PesquisarProdutos(QStringLiteral("AGUA7"));
    EXPECT_EQ(q.rowCount(), 2) << "two products whose barcode starts with it";
    EXPECT_EQ(linhasDe(9002), 1);
    EXPECT_EQ(linhasDe(7), 1);
    pdv->PesquisarProdutos(QStringLiteral("AGUAX"));
    EXPECT_EQ(linhasDe(9001), 1);
    pdv->PesquisarProdutos(QStringLiteral("SUCO"));
    EXPECT_EQ(linhasDe(9002), 2) << "by description: once per barcode";
    // Each underscore stands for exactly one character, so the text covers "AGUA 001" to "AGUA
    // 009" and stops before "AGUA 010".
    pdv->PesquisarProdutos(QStringLiteral("A_UA 00_"));
    EXPECT_EQ(q.rowCount(), 9) << "the typed wildcards still match";
}

// A long enough number that equals a barcode or reference lists just that product. The other rows
// are near misses: product 1 has the code inside its description, and product 3 has a barcode that
// is one digit longer.
TEST_F(ModuloPDVPesquisaTest, AScannedCodeListsOnlyTheProductsItNames)
{
    criarProdutos(3);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = 'CAIXA 7891234567895' WHERE CODIGO = 1"));
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 1}, {"ID_PRODUTO", 2}, {"COD_BARRAS", "7891234567895"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 2}, {"ID_PRODUTO", 3}, {"COD_BARRAS", "78912345678951"}});
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 4}, {"EMPRESA", 1}, {"REFERENCIA", "12345678"},
                                             {"DESCRICAO", "PESO 12345678"}});
    ui::DataSet& q = pdv->QryPesqProd();

    pdv->PesquisarProdutos(QStringLiteral("7891234567895"));
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.value(QStringLiteral("CODIGO")).toInt(), 2);
    // Eight digits are enough for the exact rule. The ordinary search would also list product 1,
    // whose description contains 12345678 within its longer number.
    pdv->PesquisarProdutos(QStringLiteral("12345678"));
    ASSERT_EQ(q.rowCount(), 1) << "a reference";
    EXPECT_EQ(q.value(QStringLiteral("CODIGO")).toInt(), 4);

    // Twelve digits equal to no code fall back to the partial search: product 1 matches by
    // description, products 2 and 3 by the start of their barcodes.
    pdv->PesquisarProdutos(QStringLiteral("789123456789")); // names no product: the usual search
    EXPECT_EQ(q.rowCount(), 3);
    // The two rows are product 1, by its description, and product 4, by reference and description.
    // Matching in both fields still gives one row.
    pdv->PesquisarProdutos(QStringLiteral("1234567")); // too short for a scanned code
    EXPECT_EQ(q.rowCount(), 2);
}

TEST_F(ModuloPDVPesquisaTest, WithoutNegativeStockOnlyProductsInStock)
{
    criarProdutos(4);
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO' WHERE EMPRESA = 1"));
    // The company is made active again after the UPDATE so that the session works with the new
    // setting. Reversing the two steps could leave the search using the old one.
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    pdv->PesquisarProdutos(QStringLiteral("AGUA"));
    // Of the four products only codes 2 and 4 have stock, and "AGUA 002" comes first by
    // description.
    ASSERT_EQ(pdv->QryPesqProd().rowCount(), 2);
    EXPECT_EQ(descricao(), QStringLiteral("AGUA 002"));
}

TEST_F(ModuloPDVPesquisaTest, ProductBeingAddedByReference)
{
    criarProdutos(2);
    pdv->AbrirFBProduto(QStringLiteral("R002"));
    ASSERT_EQ(pdv->QryFBProduto().rowCount(), 1);
    EXPECT_EQ(pdv->QryFBProduto().value(QStringLiteral("CODIGO")).toInt(), 2);
}

} // namespace
} // namespace tolv::test

namespace tolv::test {
namespace {

// The search as one plain statement, as it was before the index of the descriptions' fragments
// (descriptions compared in capitals): what the search must keep listing, row for row.
const char* const PesquisaDeReferencia =
    "SELECT PRO.CODIGO, PRO.DESCRICAO, CB.COD_BARRAS FROM CAD_PRODUTOS PRO\n"
    "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
    "WHERE (PRO.EMPRESA = :EMP) %1\n"
    "  AND ((UPPER(PRO.DESCRICAO) LIKE :DESCRICAO) OR (PRO.REFERENCIA LIKE :REF) OR (CB.COD_BARRAS LIKE :REF))\n"
    "ORDER BY PRO.DESCRICAO";

// A row as "description|code|barcode".
QString linhaPesquisa(const QVariant& descricao, const QVariant& codigo, const QVariant& barras)
{
    // A null value turns into empty text, so product 10, which has no description, gives a line
    // beginning with "|". The description stays first because the order check cuts it off at the
    // first "|".
    return descricao.toString() + u'|' + codigo.toString() + u'|' + barras.toString();
}

// The plain statement serves as the yardstick: for each text, each stock setting and both search
// ways, the module must list the same rows in the same description order.
TEST_F(ModuloPDVPesquisaTest, ListsWhatThePlainStatementListsForEveryKindOfText)
{
    // The products mix accents in both cases, a literal percent sign, a double space, descriptions
    // of one and two letters and one that is missing. Number 100 appears both inside descriptions
    // and as a whole reference.
    const struct
    {
        int codigo;
        const char* referencia;
        const char* descricao; // nullptr: none
        double estoque;
    } produtos[] = {
        {1, "R1", "AÇÚCAR CRISTAL 1KG", 5},     {2, "R2", "açúcar mascavo", 0},
        {3, "R3", "Pão de Queijo", 2},          {4, "R4", "PÃO FRANCÊS", 1},
        {5, "R5", "DESCONTO 10% OFF", 1},       {6, "R6", "CABO 2,5MM 100M", 0},
        {7, "12345678", "PARAFUSO 100", 3},     {8, "R8", "AB", 1},
        {9, "R9", "X", 1},                      {10, "R10", nullptr, 1},
        {11, "R11", "PORCA  SEXTAVADA", 1},     {12, "100", "ARRUELA LISA", 1},
        {13, "R13", "agua mineral 500ml", 1},   {14, "R14", "ÁGUA TÔNICA", 1},
        {15, "R15", "MAÇÃ GALA", 1},            {16, "R16", "CAFÉ 100% ARÁBICA", 1},
    };
    // A null pointer becomes a null QVariant, so product 10 is stored without a description rather
    // than with an empty one.
    for (const auto& p : produtos)
        inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", p.codigo},
                                                 {"EMPRESA", 1},
                                                 {"REFERENCIA", QString::fromUtf8(p.referencia)},
                                                 {"DESCRICAO", p.descricao ? QVariant(QString::fromUtf8(p.descricao)) : QVariant()},
                                                 {"ESTOQUESALDO", p.estoque}});
    // This product matches "PÃO" but belongs to company 2, so its appearance in a result would
    // show a lost company condition.
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 17}, {"EMPRESA", 2}, {"REFERENCIA", "R17"}, {"DESCRICAO", "PÃO DOCE"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 1}, {"ID_PRODUTO", 3}, {"COD_BARRAS", "7891234567895"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 2}, {"ID_PRODUTO", 3}, {"COD_BARRAS", "7890000001002"}});
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 3}, {"ID_PRODUTO", 8}, {"COD_BARRAS", "1002"}});

    // The two long numbers each match just one row here, even partially. The exact-code rule and
    // the plain statement therefore agree on them, although the statement knows no such rule.
    const char* textos[] = {
        "ÇÚC", "çúc", "açú", "AÇÚ", "Pão", "PÃO", "pão", "ÃO ", "ção", "MAÇ", "Ç", "ç", "Ã", "ã",   // accents and case
        "a", "A", "ab", "AB", "B", "X", "x", "de Q", "DE Q", "agua", "AGUA", "ÁGUA", "água",   // short texts and case
        "%", "10%", "% OFF", "100%", "%%", "O%F", "_", "A_", "_A", "C_B", "R_", "PA_AF", "%Ç%", // typed wildcards
        "1", "10", "100", "1002", "12345678", "7891234567895", "78900", "2,5", "500",             // digits only
        "  ", "A  S", "Z", "QQQ", "R1", "R10", " ", "PRODUTO INEXISTENTE",                       // spaces, nothing found
    };
    // Both ways to the rows: the candidates of the fragments' index when few, and the walk on
    // DESCRICAO (with or without the barcode condition) as for texts many descriptions hold.
    for (const int limite : {pos::TModuloPDV::LimiteDescricoesPoucas, 0})
    for (const bool somenteComEstoque : {false, true}) {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = '%1' WHERE EMPRESA = 1")
                     .arg(somenteComEstoque ? "NAO" : "SIM"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        // A limit of 0 sends the texts along the walk on the description, even though this small
        // table would never exceed the normal limit.
        pdv->DefinirLimiteDescricoesPoucas(limite);
        const QString referencia = QString::fromLatin1(PesquisaDeReferencia)
                                       .arg(somenteComEstoque ? QStringLiteral("AND (PRO.ESTOQUESALDO > 0)") : QString());
        for (const char* t : textos) {
            const QString texto = QString::fromUtf8(t);
            SCOPED_TRACE(texto.toStdString() + (somenteComEstoque ? " (only in stock)" : "")
                         + (limite == 0 ? " (walk on the description)" : ""));
            QStringList esperado;
            // The description is compared in capitals and anywhere in the text; reference and
            // barcode are compared as typed and from the start. That pattern has at most 19 typed
            // characters plus the percent sign.
            for (const db::Row& r : db::readRows(banco(), referencia,
                                                 {{QStringLiteral("EMP"), 1},
                                                  {QStringLiteral("DESCRICAO"), u'%' + texto.toUpper() + u'%'},
                                                  {QStringLiteral("REF"), texto.left(19) + u'%'}}))
                esperado << linhaPesquisa(r.value(QStringLiteral("DESCRICAO")), r.value(QStringLiteral("CODIGO")),
                                          r.value(QStringLiteral("COD_BARRAS")));

            pdv->PesquisarProdutos(texto);
            ui::DataSet& q = pdv->QryPesqProd();
            QStringList achado;
            for (int l = 0; l < q.rowCount(); ++l)
                achado << linhaPesquisa(q.value(l, q.fieldIndex(QStringLiteral("DESCRICAO"))),
                                        q.value(l, q.fieldIndex(QStringLiteral("CODIGO"))),
                                        q.value(l, q.fieldIndex(QStringLiteral("COD_BARRAS"))));
            // Rows of one description (one per barcode) may come in any order, in both.
            auto descricoes = [](const QStringList& linhas) {
                QStringList d;
                for (const QString& l : linhas)
                    d << l.section(u'|', 0, 0);
                return d;
            };
            // This check fixes the order of the descriptions alone. The sorted comparison below
            // then fixes codes and barcodes, so product 3's two barcodes may swap places but
            // neither may be missing.
            EXPECT_EQ(descricoes(achado), descricoes(esperado));
            QStringList a = achado, e = esperado;
            a.sort();
            e.sort();
            EXPECT_EQ(a, e);
        }
    }
}

// Stored and typed letters may differ in case either way: "TIPO 1" finds "Arroz Tipo 1" and
// "feijão" finds "FEIJÃO". The text "A" must give only product 1, because Ã counts as another
// letter.
TEST_F(ModuloPDVPesquisaTest, FindsADescriptionKeptInSmallLettersByWhatTheFieldTypes)
{
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 1}, {"EMPRESA", 1}, {"REFERENCIA", "R1"},
                                             {"DESCRICAO", "Arroz Tipo 1"}, {"ESTOQUESALDO", 1}});
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 2}, {"EMPRESA", 1}, {"REFERENCIA", "R2"},
                                             {"DESCRICAO", "FEIJÃO"}, {"ESTOQUESALDO", 1}});
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    for (const int limite : {pos::TModuloPDV::LimiteDescricoesPoucas, 0})
        for (const char* texto : {"ARR", "arr", "TIPO 1", "A", "feijão"}) {
            SCOPED_TRACE(std::string(texto) + (limite == 0 ? " (walk on the description)" : ""));
            pdv->DefinirLimiteDescricoesPoucas(limite);
            pdv->PesquisarProdutos(QString::fromUtf8(texto));
            ui::DataSet& q = pdv->QryPesqProd();
            // A wrong count ends the whole test here, which keeps the next line from reading row 0
            // of an empty list.
            ASSERT_EQ(q.rowCount(), 1);
            EXPECT_EQ(q.value(0, q.fieldIndex(QStringLiteral("CODIGO"))).toInt(), QByteArray(texto) == "feijão" ? 2 : 1);
        }
}

} // namespace
} // namespace tolv::test
