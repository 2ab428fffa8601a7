// The toolbox's query helpers, SQL error routine and lookups, on a database with the program's
// schema and a few rows of products, customers, suppliers and tables.
#include "app/LogTestSupport.h"

#include "app/log/LogComum.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

#include <gtest/gtest.h>

using tolv::app::TUtilitarios;
using tolv::core::Currency;
using tolv::db::Query;

namespace {

// Amount from text with a decimal comma, as in "5,5", so expected values are exact decimals and
// not binary fractions.
Currency dinheiro(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

// Fixture whose rows live only in the transaction tr(): SetUp starts it and seeds through it, the
// helpers under test read through the same one and so see the uncommitted rows, and TearDown rolls
// everything back. The second channel is the daily log: most helpers answer a failure with a
// neutral value, so tests read errosSql() to tell "nothing found" (no line) from "failed" (one
// line per call).
class UtilitariosConsultasTest : public tolv::test::AppDatabaseTest
{
protected:
    // The order matters: the base set-up comes before the first use of tr(), and the transaction
    // must be running before semear, since a statement on an inactive one fails.
    void SetUp() override
    {
        tolv::test::AppDatabaseTest::SetUp();
        tr().start();
        semear();
    }

    void TearDown() override
    {
        // Some tests roll back themselves to provoke failures, so the transaction may already have
        // ended here.
        if (tr().isActive())
            tr().rollback();
        tolv::test::AppDatabaseTest::TearDown();
    }

    // Runs one statement in tr() without committing, so its effect is visible to the helpers at
    // once and disappears with the rollback.
    void executar(const QString& sql)
    {
        Query q(db(), tr(), sql);
        q.execute();
    }

    // The toolbox's SQL error lines of the daily message log.
    QStringList errosSql() const
    {
        QStringList erros;
        // The day comes from the test environment's clock, so the file read is the one for the
        // date the log is given. Other lines of the log are skipped, and the order of the calls is
        // kept, which lets tests address errors by index.
        for (const QString& linha : tolv::test::linhasDoArquivo(tolv::app::TLogComum::ArquivoLogDiario(*ambiente.agora)))
            if (linha.contains(QLatin1String("SQL_ERRO: ")))
                erros << linha;
        return erros;
    }

    // Seeds rows chosen for their edge cases: padded texts, nulls, codes that collide between
    // registers, and references that look like codes. Many expected values below depend on them,
    // so a change here must be traced through the tests.
    void semear()
    {
        executar("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (7, 'Fornecedor', 'J', '11.222.333/0001-81')");
        // A customer with the supplier's code, holding another document: the supplier's document
        // must come from the supplier register.
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO) "
                 "VALUES (7, 'Cliente sete', '999.999.999-99', 'SP', 'NAO')");
        // The padded name shows that text fields are returned trimmed, and the null CFOP that a
        // null reads as "" or 0.
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO, CFOP) "
                 "VALUES (101, '  Maria  ', '123.456.789-09', 'SP', 'NAO', NULL)");
        // The next three rows cover the forms of BLOQUEADO beyond 'NAO': 'SIM' and 'S' both count
        // as blocked, null does not.
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, BLOQUEADO) VALUES (102, 'João', 'RJ', 'SIM')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, BLOQUEADO, CFOP) VALUES (103, 'Ana', 'SP', 'S', 5405)");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, BLOQUEADO) VALUES (104, 'Sem UF', NULL, NULL)");

        // Products hold the NCM code as text in ID_NCM ('22021000'), while the tax-reform table
        // refers to this row's ID, 9001.
        executar("INSERT INTO CAD_NCM (ID, CODIGO) VALUES (9001, '22021000')");
        // The main product: padded description, supplier 7, and a supplier code stored with blanks
        // around it that purchase items hold without them.
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, CFOP_DENTRO_ESTADO, "
                 "CFOP_FORA_ESTADO, ID_NCM, FORNECEDOR, CODIGO_FABRICANTE) "
                 "VALUES (100, 1, 'ABC1', '  Refrigerante  ', 5.5, 5102, 6102, '22021000', 7, ' F-100 ')");
        // Its reference is the code of product 300.
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA) "
                 "VALUES (200, 1, '300', 'Referência 300', 2)");
        // Supplier 0 stands for a product without a supplier, and no supplier code is given.
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ID_NCM, FORNECEDOR) "
                 "VALUES (300, 1, 'XYZ', 'Produto 300', '99999999', 0)");
        // Without a reference this product can be reached only by its code; its supplier code is
        // empty rather than null.
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, CODIGO_FABRICANTE) "
                 "VALUES (400, 1, NULL, 'Sem referência', 0, '')");

        executar("INSERT INTO TPRECO (CODIGO, NOME) VALUES (1, 'Atacado')");
        // The table price 4.75 differs from the product's own 5.5, so a test can tell which of the
        // two was read.
        executar("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, PRC_VENDA) VALUES (1, 'ABC1', 4.75)");
        executar("INSERT INTO CONTADOR (CODIGO, NOME, CNPJ) VALUES (1, 'Contabilidade', '44.555.666/0001-77')");
        // The payment type is stored in mixed case because its reader returns it upper-cased.
        executar("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'Cartão de crédito', 'fpCartaoCredito')");
        executar("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME) VALUES (1, '  Transportes Ltda  ')");
        executar("INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, DETALHE, OPERACAO) VALUES (9999, "
                 "'operação de teste com uma descrição bem comprida que passa de sessenta caracteres', "
                 "'detalhe da operação', 'S')");
    }

    // A member, so it exists before SetUp and outlives TearDown: the log environment covers the
    // seeding as well as the test.
    tolv::test::LogAmbiente ambiente;
};

// The text is trimmed and tried as a reference first, then as a product code. With "300" the
// reference of product 200 matches, so the answers are its description, its price 2, and 0 for its
// null CFOP. When nothing matches, each reader gives its neutral value: "", 0 or a zero amount.
TEST_F(UtilitariosConsultasTest, ProductFieldByReferenceElseByCode)
{
    const struct
    {
        QString produto;
        QString texto;       // DESCRICAO
        int inteiro;         // CFOP_DENTRO_ESTADO
        const char* valor;   // PRC_VENDA
    } casos[] = {
        {"ABC1", "Refrigerante", 5102, "5,5"},
        {"100", "Refrigerante", 5102, "5,5"},           // no such reference: product code 100
        {"400", "Sem referência", 0, "0"},              // a product without reference, by code
        {"300", "Referência 300", 0, "2"},              // a reference wins over the same code
        {"abc1", "", 0, "0"},                           // the reference is compared as given
        {" 100 ", "Refrigerante", 5102, "5,5"},
        {"999", "", 0, "0"},
        {"", "", 0, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produto.toStdString());
        EXPECT_EQ(TUtilitarios::GetProdutoCampo(tr(), c.produto, "DESCRICAO"), c.texto);
        EXPECT_EQ(TUtilitarios::GetProdutoCampoInteiro(tr(), c.produto, "CFOP_DENTRO_ESTADO"), c.inteiro);
        EXPECT_EQ(TUtilitarios::GetProdutoCampoValor(tr(), c.produto, "PRC_VENDA"), dinheiro(c.valor));
    }
    // Column names are accepted in either case, unlike references in this reader.
    EXPECT_EQ(TUtilitarios::GetProdutoCampo(tr(), "ABC1", "descricao"), "Refrigerante");
    // A product that is not found is an ordinary answer and leaves no error line.
    EXPECT_TRUE(errosSql().isEmpty());
}

// A column name from the caller never becomes SQL: an unknown one is reported and gives the
// neutral value; the operations that pass errors on raise.
TEST_F(UtilitariosConsultasTest, ColumnNamesAreCheckedAgainstTheTable)
{
    EXPECT_EQ(TUtilitarios::GetProdutoCampo(tr(), "ABC1", "DESCRICAO FROM CAD_USUARIO --"), "");
    EXPECT_EQ(TUtilitarios::GetProdutoCampoInteiro(tr(), "ABC1", "NAO_EXISTE"), 0);
    EXPECT_EQ(TUtilitarios::GetProdutoCampoValor(tr(), "ABC1", "(SELECT 1 FROM RDB$DATABASE)"), Currency());
    EXPECT_EQ(TUtilitarios::GetClienteCampo(tr(), 101, "NOME, SENHA"), "");
    // An empty column name is refused like an unknown one, even though carrier 1 exists.
    EXPECT_EQ(TUtilitarios::GetTransportadoraCampo(tr(), 1, ""), "");
    // The check does not depend on a row being found.
    EXPECT_EQ(TUtilitarios::GetClienteCampo(tr(), 999, "NAO_EXISTE"), "");

    const QStringList erros = errosSql();
    // One line for each of the six calls above. ASSERT stops the test here because the next checks
    // index the list.
    ASSERT_EQ(erros.size(), 6) << erros.join('\n').toStdString();
    EXPECT_TRUE(erros[0].contains("[ERRO] SQL_ERRO: Erro em GetProdutoCampo: ")) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains("DESCRICAO FROM CAD_USUARIO --")) << erros[0].toStdString();
    // Index 3 is the fourth call, the first one on customers: the line names the operation that
    // failed.
    EXPECT_TRUE(erros[3].contains("Erro em GetClienteCampo: ")) << erros[3].toStdString();
}

// These lookups trim the reference and ignore its case, so " abc1 " finds ABC1. GetIDProduto is
// the exception: it compares the text as given.
TEST_F(UtilitariosConsultasTest, ReferencesAndPriceTables)
{
    EXPECT_EQ(TUtilitarios::fncReferenciaNome(tr(), " abc1 "), "Refrigerante");
    EXPECT_EQ(TUtilitarios::fncReferenciaNome(tr(), "NADA"), "");
    EXPECT_TRUE(TUtilitarios::ValidaReferencia(tr(), "abc1"));
    EXPECT_FALSE(TUtilitarios::ValidaReferencia(tr(), "NADA"));
    EXPECT_TRUE(TUtilitarios::ValidaReferenciaTabela(tr(), 1, " abc1"));
    EXPECT_FALSE(TUtilitarios::ValidaReferenciaTabela(tr(), 2, "ABC1"));
    // XYZ is the reference of product 300 but is not listed in price table 1, so it is invalid
    // there and its table price below is 0.
    EXPECT_FALSE(TUtilitarios::ValidaReferenciaTabela(tr(), 1, "XYZ"));
    EXPECT_DOUBLE_EQ(TUtilitarios::RetornaReferenciaPrecoVenda(tr(), "abc1"), 5.5);
    EXPECT_DOUBLE_EQ(TUtilitarios::RetornaReferenciaPrecoVenda(tr(), "NADA"), 0.0);
    EXPECT_DOUBLE_EQ(TUtilitarios::RetornaReferenciaPrecoTabela(tr(), 1, "abc1"), 4.75);
    EXPECT_DOUBLE_EQ(TUtilitarios::RetornaReferenciaPrecoTabela(tr(), 1, "XYZ"), 0.0);
    EXPECT_EQ(TUtilitarios::GetIDProduto(tr(), "ABC1"), 100);
    EXPECT_EQ(TUtilitarios::GetIDProduto(tr(), "abc1"), 0); // compared as given
    // The reference wins again: "300" is the reference of product 200, so the answer is 200 and
    // not 300.
    EXPECT_EQ(TUtilitarios::GetIDProduto(tr(), "300"), 200);
}

TEST_F(UtilitariosConsultasTest, CustomersCarriersAccountantsAndPaymentForms)
{
    EXPECT_EQ(TUtilitarios::GetClienteCampo(tr(), 101, "NOME"), "Maria");
    EXPECT_EQ(TUtilitarios::GetClienteCampo(tr(), 101, "CPF_CNPJ"), "123.456.789-09");
    EXPECT_EQ(TUtilitarios::GetClienteCampo(tr(), 101, "CFOP"), "");
    EXPECT_EQ(TUtilitarios::GetClienteCampo(tr(), 999, "NOME"), "");
    EXPECT_EQ(TUtilitarios::GetTransportadoraCampo(tr(), 1, "NOME"), "Transportes Ltda");
    EXPECT_EQ(TUtilitarios::GetTransportadoraCampo(tr(), 2, "NOME"), "");
    EXPECT_EQ(TUtilitarios::GetCNPJContador(tr(), 1), "44.555.666/0001-77");
    EXPECT_EQ(TUtilitarios::GetCNPJContador(tr(), 2), "");
    EXPECT_EQ(TUtilitarios::GetFormaPagamento(tr(), 1), "Cartão de crédito");
    EXPECT_EQ(TUtilitarios::GetFormaPagamento(tr(), 2), "");
    // Returned in upper case although stored as 'fpCartaoCredito'; callers must compare with the
    // upper-case form.
    EXPECT_EQ(TUtilitarios::GetTipoPagamento(tr(), 1), "FPCARTAOCREDITO");
    EXPECT_EQ(TUtilitarios::GetTipoPagamento(tr(), 2), "");

    // True means that the customer is blocked. The rows follow the seed: 'NAO', 'SIM', 'S', null,
    // and a customer that does not exist, which counts as not blocked.
    const struct
    {
        int cliente;
        bool bloqueado;
    } creditos[] = {{101, false}, {102, true}, {103, true}, {104, false}, {999, false}};
    for (const auto& c : creditos)
        EXPECT_EQ(TUtilitarios::ChecarCreditoCliente(tr(), c.cliente), c.bloqueado) << c.cliente;
}

// The customer's CFOP is a number, with 0 for null or no customer; the register's description and
// detail are texts returned in upper case, "" when the code is missing.
TEST_F(UtilitariosConsultasTest, CfopTexts)
{
    EXPECT_EQ(TUtilitarios::GetCFOPCliente(tr(), 103), 5405);
    EXPECT_EQ(TUtilitarios::GetCFOPCliente(tr(), 101), 0);
    EXPECT_EQ(TUtilitarios::GetCFOPCliente(tr(), 999), 0);
    const QString descricao = TUtilitarios::GetCFOPDescricao(tr(), 9999);
    EXPECT_EQ(descricao, QStringLiteral("OPERAÇÃO DE TESTE COM UMA DESCRIÇÃO BEM COMPRIDA QUE PASSA D"));
    // The description is cut at 60 characters, not bytes: Ç and Ã count as one each, and the cut
    // falls in the middle of a word, after "PASSA D".
    EXPECT_EQ(descricao.size(), 60);
    EXPECT_EQ(TUtilitarios::GetCFOPDetalhe(tr(), 9999), QStringLiteral("DETALHE DA OPERAÇÃO"));
    EXPECT_EQ(TUtilitarios::GetCFOPDescricao(tr(), 1), "");
    EXPECT_EQ(TUtilitarios::GetCFOPDetalhe(tr(), 1), "");
}

// Goes from the product code to its FORNECEDOR and from there to the supplier's document, returned
// as digits only: product 100 has supplier 7, whose '11.222.333/0001-81' becomes 11222333000181.
// Reading the customer register instead would give customer 7's 999.999.999-99.
TEST_F(UtilitariosConsultasTest, SupplierDocumentComesFromTheSupplierRegister)
{
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(tr(), "100"), "11222333000181");
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(tr(), " 100 "), "11222333000181");
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(tr(), "300"), ""); // supplier 0
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(tr(), "400"), ""); // no supplier
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(tr(), "999"), "");
    // Only a product code is accepted here: ABC1 is the reference of product 100, which does have
    // a supplier, yet nothing is found.
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(tr(), "ABC1"), "");
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(tr(), "  "), "");
}

// The last purchase item of the product's supplier code, with its line values per unit.
TEST_F(UtilitariosConsultasTest, LastPurchaseItemPerUnit)
{
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, CODIGO_FABRICANTE) "
             "VALUES (500, 1, 'ZERO', 'Quantidade zero', 'F-500')");
    // This product has a supplier code but no purchase item, so the search runs and finds nothing.
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, CODIGO_FABRICANTE) "
             "VALUES (600, 1, 'NUNCA', 'Nunca comprado', 'F-600')");
    executar("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR) VALUES (31, 1, 7)");
    // The values are given by position, so each list below must keep this order of 21 columns.
    const QString item = QStringLiteral(
        "INSERT INTO COMPRAS_ITENS (ID, CODIGO, IDPRODUTO, PRODUTO, DESCRICAO, DATAENTRADA, QUANTIDADE, "
        "ICMS, ICMS_VALOR, PREDBCST, VBCST, PICMSST, VICMSST, PST, VBCSTRET, VICMSSTRET, VICMSSUBSTITUTO, "
        "PREDBCEFET, VBCEFET, PICMSEFET, VICMSEFET) VALUES (%1)");
    // Product 100's supplier code is stored as ' F-100 ': the trimmed code is looked up.
    executar(item.arg("1, 31, 100, 'F-100', 'Antiga', '2026-01-10', 1, 7, 70, 0, 70, 0, 70, 0, 70, 70, 70, 0, 70, 0, 70"));
    // The expected item: a later date than the one before. Its quantity of 3 makes most of the
    // divisions inexact and so exercises the rounding.
    executar(item.arg("2, 31, 100, 'F-100', 'Refrigerante lata', '2026-02-10', 3, "
                      "18, 10, 5, 7, 12, 1, 20, 2, 0.3, 0.02, 10, 1, 17, 0.1"));
    // The latest date of all, but with another code and no link: an item chosen by date alone
    // would be this one.
    executar(item.arg("3, 31, NULL, 'OUTRO', 'Outro código', '2026-03-01', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1"));
    // Same values as item 2 with quantity 0, so only the division makes the difference.
    executar(item.arg("4, 31, 500, 'F-500', 'Bonificação', '2026-02-01', 0, 18, 10, 5, 7, 12, 1, 20, 2, 0.3, 0.02, 10, 1, 17, 0.1"));

    // The item with the latest date wins. The older one has rate 7 and amounts of 70, so a wrong
    // choice would show in almost every check below.
    const std::optional<tolv::app::TCompraItemFiscal> compra = TUtilitarios::GetCompraItemFiscal(tr(), "100");
    // Stops the test when there is no item, since the checks below read through the optional.
    ASSERT_TRUE(compra.has_value());
    EXPECT_EQ(compra->ID, 31); // CODIGO of the item row
    EXPECT_EQ(compra->CodFabricante, "F-100");
    EXPECT_EQ(compra->Descricao, "Refrigerante lata");
    EXPECT_EQ(compra->QTDE, 3);
    // Rates and reductions are percentages and are copied as stored; only the amounts further down
    // are divided by the quantity.
    EXPECT_EQ(compra->PICMS, 18);
    EXPECT_EQ(compra->PREDBCST, 5);
    EXPECT_EQ(compra->PICMSST, 12);
    EXPECT_EQ(compra->PST, 20);
    EXPECT_EQ(compra->PREDBCEfet, 10);
    EXPECT_EQ(compra->PICMSEfet, 17);
    // Amounts are rounded to four decimals after dividing by 3: 10 gives 3.3333, 2 gives 0.6667
    // and 0.02 gives 0.0067.
    EXPECT_EQ(compra->VICMS, dinheiro("3,3333"));
    EXPECT_EQ(compra->VBCST, dinheiro("2,3333"));
    EXPECT_EQ(compra->VICMSST, dinheiro("0,3333"));
    EXPECT_EQ(compra->VBCSTRet, dinheiro("0,6667"));
    EXPECT_EQ(compra->VICMSSTRet, dinheiro("0,1"));
    EXPECT_EQ(compra->VICMSSubstituto, dinheiro("0,0067"));
    EXPECT_EQ(compra->VBCEfet, dinheiro("0,3333"));
    EXPECT_EQ(compra->VICMSEfet, dinheiro("0,0333"));

    // Quantity 0: the rates are read, the per-unit values are 0 (no division).
    const auto zero = TUtilitarios::GetItemFiscal(tr(), "500");
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->QTDE, 0);
    EXPECT_EQ(zero->PICMS, 18);
    EXPECT_EQ(zero->PICMSEfet, 17);
    for (Currency v : {zero->VICMS, zero->VBCST, zero->VICMSST, zero->VBCSTRet, zero->VICMSSTRet,
                       zero->VICMSSubstituto, zero->VBCEfet, zero->VICMSEfet})
        EXPECT_EQ(v, 0);

    // In order: never bought, empty supplier code, no supplier code, no such product, two blank
    // texts, and a reference. ABC1 belongs to product 100, which has purchases, so this shows that
    // only the product code is taken.
    for (const char* semCompra : {"600", "400", "300", "999", "", "  ", "ABC1"})
        EXPECT_FALSE(TUtilitarios::GetCompraItemFiscal(tr(), semCompra).has_value()) << semCompra;
    EXPECT_TRUE(errosSql().isEmpty()) << errosSql().join('\n').toStdString();
}

// The purchase entry links an item to the product (IDPRODUTO) and writes the company's reference
// into PRODUTO: the linked item is found first; an item never linked is still found by the
// product's supplier code; a product without either has no last purchase.
TEST_F(UtilitariosConsultasTest, LastPurchaseItemByLinkThenBySupplierCode)
{
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, CODIGO_FABRICANTE) "
             "VALUES (700, 1, 'REF-700', 'Vinculado', 'FORN-700')");
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, CODIGO_FABRICANTE) "
             "VALUES (800, 1, 'REF-800', 'Sem vínculo', 'FORN-800')");
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO) VALUES (900, 1, 'REF-900', 'Nenhum')");
    executar("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR) VALUES (41, 1, 7)");
    const QString item = QStringLiteral("INSERT INTO COMPRAS_ITENS (ID, CODIGO, IDPRODUTO, PRODUTO, DESCRICAO, "
                                        "DATAENTRADA, QUANTIDADE, VBCST, VICMSSTRET, ICMS_VALOR) VALUES (%1)");
    // Linked to the product and holding its supplier code, but older. A search by supplier code
    // alone would stop at this row and return the nines.
    executar(item.arg("11, 41, 700, 'FORN-700', 'Antes do vínculo', '2026-01-05', 1, 9, 9, 9"));
    // Linked, with the company's reference in PRODUTO: only the link finds it. Its quantity 4
    // gives 40 / 4 = 10, 6 / 4 = 1.5 and 8 / 4 = 2.
    executar(item.arg("12, 41, 700, 'REF-700', 'Vinculado', '2026-02-05', 4, 40, 6, 8"));
    // No link, so only the supplier code FORN-800 leads to it; 10 / 2 gives the 5 expected below.
    executar(item.arg("13, 41, NULL, 'FORN-800', 'Pelo código', '2026-02-06', 2, 10, 3, 5"));

    const auto vinculado = TUtilitarios::GetItemFiscal(tr(), "700");
    ASSERT_TRUE(vinculado.has_value());
    EXPECT_EQ(vinculado->Descricao, "Vinculado");
    // CodFabricante is the PRODUTO text of the purchase item, not the supplier code in the product
    // register, which is FORN-700.
    EXPECT_EQ(vinculado->CodFabricante, "REF-700");
    EXPECT_EQ(vinculado->VBCST, 10);
    EXPECT_EQ(vinculado->VICMSSTRet, dinheiro("1,5"));
    EXPECT_EQ(vinculado->VICMS, 2);

    const auto porCodigo = TUtilitarios::GetItemFiscal(tr(), "800");
    ASSERT_TRUE(porCodigo.has_value());
    EXPECT_EQ(porCodigo->Descricao, "Pelo código");
    EXPECT_EQ(porCodigo->VBCST, 5);

    EXPECT_FALSE(TUtilitarios::GetItemFiscal(tr(), "900").has_value());
    EXPECT_TRUE(errosSql().isEmpty()) << errosSql().join('\n').toStdString();
}

// The tax-reform readers pass their errors to the caller: nothing is logged, and an unknown
// column raises even when no row is found.
TEST_F(UtilitariosConsultasTest, TaxReformCodesAndNcmRates)
{
    executar("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO) "
             "VALUES (900, '999', 'Teste', '999001', 60.5, 30, 'SIM')");
    // An inactive code must read as if it did not exist, although its reductions are 40 and not 0.
    executar("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO) "
             "VALUES (901, '999', 'Inativo', '999002', 40, 40, 'NAO')");
    executar("INSERT INTO CAD_NCM (ID, CODIGO) VALUES (9002, '10063021')");
    executar("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS, ALIQUOTA_IBS_UF, ALIQUOTA_CBS, ATIVO) "
             "VALUES (9001, 900, 0.1, 0.9, 'SIM')");
    // A second row for the same NCM, inactive and with different rates: returning 7 or 5 would
    // mean that ATIVO was ignored.
    executar("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ALIQUOTA_IBS_UF, ALIQUOTA_CBS, ATIVO) "
             "VALUES (9001, 7, 5, 'NAO')");
    executar("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ALIQUOTA_CBS, ATIVO) VALUES (9002, 8, 'NAO')");

    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(tr(), 900, "CCLASSTRIB"), "999001");
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(tr(), 900, "cst_codigo"), "999");
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(tr(), 901, "CCLASSTRIB"), ""); // inactive
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(tr(), 999999, "CCLASSTRIB"), "");
    // Id 0 returns before the column name is checked, so even an unknown column does not raise.
    // The blank NCM further down behaves the same way, whereas id 999999 does reach the check.
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(tr(), 0, "NAO_EXISTE"), "");
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampoValor(tr(), 900, "PRED_IBS"), dinheiro("60,5"));
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampoValor(tr(), 901, "PRED_IBS"), 0);
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampoValor(tr(), 999999, "PRED_IBS"), 0);

    // The trimmed code leads to CAD_NCM's ID 9001, and that to the active rate row, 0.9; the
    // column name may be in lower case.
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(tr(), "22021000", "ALIQUOTA_CBS"), dinheiro("0,9"));
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(tr(), " 22021000 ", "aliquota_ibs_uf"), dinheiro("0,1"));
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(tr(), "10063021", "ALIQUOTA_CBS"), 0); // only an inactive row
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(tr(), "99999999", "ALIQUOTA_CBS"), 0);
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(tr(), "  ", "NAO_EXISTE"), 0);

    EXPECT_THROW(TUtilitarios::GetCSTIBSCBSCampo(tr(), 900, "NOME FROM CAD_USUARIO --"), tolv::core::ArgumentError);
    EXPECT_THROW(TUtilitarios::GetCSTIBSCBSCampoValor(tr(), 999999, "NAO_EXISTE"), tolv::core::ArgumentError);
    // CAD_NCM's columns are not the table's.
    EXPECT_THROW(TUtilitarios::GetAliquotaNCM(tr(), "22021000", "CODIGO"), tolv::core::ArgumentError);
    // Must stay near the end: the rollback also discards the seeded rows. The reader now meets an
    // inactive transaction and raises, where the other lookups would return a neutral value and
    // log.
    tr().rollback();
    EXPECT_THROW(TUtilitarios::GetAliquotaNCM(tr(), "22021000", "ALIQUOTA_CBS"), tolv::core::Error);
    // Nothing was logged, not even for the calls that raised: reporting is left to the caller.
    EXPECT_TRUE(errosSql().isEmpty()) << errosSql().join('\n').toStdString();
}

// A failing statement (here: the caller's transaction is not running) is reported under the
// operation's name and gives the neutral value.
TEST_F(UtilitariosConsultasTest, FailuresGiveNeutralValuesAndAreReported)
{
    tr().rollback();
    EXPECT_EQ(TUtilitarios::GetProdutoCampo(tr(), "ABC1", "DESCRICAO"), "");
    EXPECT_EQ(TUtilitarios::GetIDProduto(tr(), "ABC1"), 0);
    EXPECT_FALSE(TUtilitarios::ValidaReferencia(tr(), "ABC1"));
    EXPECT_DOUBLE_EQ(TUtilitarios::RetornaReferenciaPrecoVenda(tr(), "ABC1"), 0.0);
    // Customer 102 is blocked in the seed, so false here is the value given on failure and not an
    // answer about the customer. Callers cannot tell the two apart from the result alone.
    EXPECT_FALSE(TUtilitarios::ChecarCreditoCliente(tr(), 102));
    EXPECT_EQ(TUtilitarios::GetCFOPCliente(tr(), 103), 0);
    const QStringList erros = errosSql();
    // One line per call, in call order, so index 0 is GetProdutoCampo and index 5 is
    // GetCFOPCliente.
    ASSERT_EQ(erros.size(), 6);
    EXPECT_TRUE(erros[0].contains("Erro em GetProdutoCampo: A transação não está ativa")) << erros[0].toStdString();
    EXPECT_TRUE(erros[5].contains("Erro em GetCFOPCliente: ")) << erros[5].toStdString();
}

// TratarErroSQL does two things with one text: it returns "Erro em <operation>: <message>" and
// writes the same text to the log after the SQL_ERRO mark.
TEST_F(UtilitariosConsultasTest, SqlErrorTextIsReturnedAndLogged)
{
    const QString texto = TUtilitarios::TratarErroSQL("GravarAlgo", tolv::core::InvalidOperation("falhou"));
    EXPECT_EQ(texto, "Erro em GravarAlgo: falhou");
    const QStringList erros = errosSql();
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].endsWith("[ERRO] SQL_ERRO: Erro em GravarAlgo: falhou")) << erros[0].toStdString();
}

TEST_F(UtilitariosConsultasTest, QueryHelpersSkipFailuresAndReopen)
{
    // QueryCriar returns a query on the given transaction, owned by the caller and still without
    // SQL.
    std::unique_ptr<Query> contagem = TUtilitarios::QueryCriar(tr());
    contagem->setSql("SELECT COUNT(*) FROM CAD_CLIENTES");
    Query quebrada(db(), tr(), "SELECT * FROM TABELA_QUE_NAO_EXISTE");
    Query clientes(db(), tr(), "SELECT NOME FROM CAD_CLIENTES WHERE CODIGO = 101");

    // The failing query and the null pointer come first on purpose: the two after them open only
    // if neither stops the loop.
    TUtilitarios::AbrirQueries({&quebrada, nullptr, contagem.get(), &clientes});
    EXPECT_FALSE(quebrada.isOpen());
    ASSERT_TRUE(contagem->isOpen());
    ASSERT_TRUE(clientes.isOpen());
    const qint64 antes = contagem->field(0).asInt64();

    // Inserted in the same transaction while the count query is still open, so the new total
    // appears only if the query is run again.
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (105, 'Novo')");
    TUtilitarios::AtualizarQueries({contagem.get(), &quebrada, &clientes});
    ASSERT_TRUE(contagem->isOpen());
    EXPECT_EQ(contagem->field(0).asInt64(), antes + 1);
    EXPECT_TRUE(clientes.isOpen());

    // Closing accepts a null pointer and a query that never opened, so callers may pass the same
    // list they tried to open.
    TUtilitarios::FecharQueries({contagem.get(), &quebrada, nullptr, &clientes});
    EXPECT_FALSE(contagem->isOpen());
    EXPECT_FALSE(clientes.isOpen());

    TUtilitarios::QueryLiberar(contagem);
    // The caller's pointer itself is emptied, which is what makes the second call below harmless.
    EXPECT_EQ(contagem, nullptr);
    TUtilitarios::QueryLiberar(contagem); // already freed: nothing
}

} // namespace
