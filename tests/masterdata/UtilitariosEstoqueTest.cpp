// A sale at the point of sale through the toolbox, with the stock service installed as the
// program installs it: item by item the stock exit and the item row, a discount, an item
// cancelled with its stock return, renumbering, and the cancellation of the whole sale.
#include "app/UtilitariosTestSupport.h"

#include "app/estoque/MovimentadorEstoque.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/core/Currency.h"

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using tolv::app::TUtilitarios;
using tolv::core::Currency;

namespace {

class UtilitariosEstoqueTest : public tolv::test::UtilitariosFixture
{
protected:
    void SetUp() override
    {
        UtilitariosFixture::SetUp();
        tolv::masterdata::RegistrarMovimentadorEstoque();
    }

    void TearDown() override
    {
        tolv::app::DefinirMovimentadorEstoque(nullptr);
        UtilitariosFixture::TearDown();
    }

    void configurarEmpresa() override
    {
        executar("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '1', NFCE_CFOP_DENTRO_ET = 5102, "
                 "CONF_ESTOQUENEGATIVO = 'NAO' WHERE EMPRESA = 1");
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, CODIGO_BARRA, "
                 "PROMOCAO, PROMOCAODESCONTO, ESTOQUESALDO, PERMITE_ESTOQUE_NEGATIVO) "
                 "VALUES (100, 1, 'REFRI', 'Refrigerante 2L', 10, '7891000100103', 'SIM', 10, 50, 'NAO')");
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, CODIGO_BARRA, "
                 "ESTOQUESALDO, PERMITE_ESTOQUE_NEGATIVO) "
                 "VALUES (200, 1, 'PAO', 'Pão francês', 0.5, NULL, 10, 'NAO')");
        executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (900, 1, 'ABERTO')");
    }

    // What the point of sale does for one item: the stock exit first, then the item row.
    bool venderItem(int item, int codigoProduto, const char* qtde, const char* desconto = "0")
    {
        tolv::db::Query produto(banco(), tr(), "SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :C");
        produto.setInt("C", codigoProduto);
        produto.open();
        const Currency quantidade = Currency::parse(qtde);
        const Currency preco = produto.field("PRC_VENDA").asCurrency();
        if (!TUtilitarios::MovimentarEstoqueVenda(tr(), codigoProduto, quantidade.toDouble(), preco.toDouble(), "900",
                                                  5, "PDV"))
            return false;
        return TUtilitarios::SQLInserirItemVenda(tr(), 1, 900, item, quantidade, produto, false, 0,
                                                 Currency::parse(desconto));
    }

    QStringList movimentos()
    {
        return ler("SELECT EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, "
                   "SALDO_ATUAL, VALOR_UNITARIO, DOCUMENTO, NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_ID, LOCAL_ESTOQUE, "
                   "ORIGEM_MOVIMENTO, REFERENCIA_ID, CANCELADO FROM MOV_ESTOQUE ORDER BY ID");
    }
};

TEST_F(UtilitariosEstoqueTest, SaleWithADiscountACancelledItemAndTheWholeSaleCancelled)
{
    ASSERT_TRUE(venderItem(1, 100, "2", "5"));
    ASSERT_TRUE(venderItem(2, 200, "3"));
    ASSERT_TRUE(venderItem(3, 100, "1"));
    ASSERT_TRUE(TUtilitarios::SQLUpdateDescontoItem(tr(), 900, 3, "REFRI", Currency(5)));

    // Item 2 is cancelled: its stock comes back, its exit no longer counts as sold, the row goes (it
    // has no barcode) and the items are numbered again.
    ASSERT_TRUE(TUtilitarios::EstornarEstoque(tr(), 200, 3, 0.5, "900", 2, 5));
    TUtilitarios::SQLCancelarItemVenda(tr(), 900, 2, "", "Pão francês");
    TUtilitarios::SQLUpdateNumItem(tr(), 900);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();

    EXPECT_EQ(ler("SELECT ITEM, ID_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_BRUTO, DESCONTO, VLR_DESCONTO, VLR_TOTAL "
                  "FROM VENDAS_ITENS WHERE CODIGO = 900 ORDER BY ITEM"),
              QStringList({"1|100|2|10|20|5|1|19",    // the typed 5 % replaces the promotion
                           "2|100|1|10|10|5|1.5|8.5"})); // promotion 1.00 plus typed 0.50
    EXPECT_EQ(movimentos(),
              QStringList({"1|100|S|VENDA|2|50|48|10|VENDA-PDV|900|Venda realizada via PDV|5|LOJA|VENDA|900|NAO",
                           "1|200|S|VENDA|3|10|7|0.5|VENDA-PDV|900|Venda realizada via PDV|5|LOJA|VENDA|900|SIM",
                           "1|100|S|VENDA|1|48|47|10|VENDA-PDV|900|Venda realizada via PDV|5|LOJA|VENDA|900|NAO",
                           "1|200|E|DEVOLUCAO|3|7|10|0.5|CANCELAMENTO-ITEM|900-ITEM-2|"
                           "Cancelamento do item 2 da venda 900|5|LOJA|VENDA|900|SIM"}));
    EXPECT_EQ(ler("SELECT CODIGO, ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO"), QStringList({"100|47", "200|10"}));
    confirmar();

    // The whole sale is cancelled: the remaining items come back, once.
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(tr(), 900, "PDV", "Venda cancelada"));
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(tr(), 900, "NFCE", "Venda cancelada"));
    confirmar();
    const QStringList todos = movimentos();
    ASSERT_EQ(todos.size(), 6);
    EXPECT_TRUE(todos[4].startsWith("1|100|E|DEVOLUCAO|2|47|49|10|CANCEL-PDV-900|900|Venda cancelada - PDV (ID: 900)"));
    EXPECT_TRUE(todos[5].startsWith("1|100|E|DEVOLUCAO|1|49|50|10|CANCEL-PDV-900|900|Venda cancelada - PDV (ID: 900)"));
    EXPECT_EQ(ler("SELECT CODIGO, ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO"), QStringList({"100|50", "200|10"}));
    // Every exit of the sale is marked cancelled, with the day, the user and the reason of its return.
    EXPECT_EQ(ler("SELECT QUANTIDADE, CANCELADO, IIF(DATA_CANCELAMENTO = CURRENT_DATE, 'HOJE', '?'), USUARIO_CANCELAMENTO, "
                  "SUBSTRING(MOTIVO_CANCELAMENTO FROM 1 FOR 36) FROM MOV_ESTOQUE WHERE TIPO_MOVIMENTO = 'S' ORDER BY ID"),
              QStringList({"2|SIM|HOJE|5|Venda cancelada - PDV (ID: 900) - Te",
                           "3|SIM|HOJE|5|Cancelamento do item 2 da venda 900",
                           "1|SIM|HOJE|5|Venda cancelada - PDV (ID: 900) - Te"}));
}

TEST_F(UtilitariosEstoqueTest, ExitBeyondTheStockIsRefusedWhenTheCompanyForbidsNegativeStock)
{
    EXPECT_FALSE(venderItem(1, 100, "60"));
    EXPECT_EQ(avisos(), QStringList{"Erro|Erro ao movimentar estoque: Estoque insuficiente. Disponível: 50,0000, "
                                    "Solicitado: 60,0000"});
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM MOV_ESTOQUE"), "0");
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM VENDAS_ITENS"), "0");
    EXPECT_EQ(lerUm("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 100"), "50");
}

// A refused item (tax reform on, the product without its IBS/CBS code) rolled back by the caller
// takes its stock exit with it: the exit went into the caller's transaction.
TEST_F(UtilitariosEstoqueTest, RefusedItemRolledBackLeavesTheBalanceUnchanged)
{
    executar("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 3, GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1");
    tolv::app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    presenter.clear();

    EXPECT_FALSE(venderItem(1, 100, "2"));
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().endsWith("A venda não pode prosseguir.")) << avisos().first().toStdString();
    tr().rollback();
    tr().start();
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM MOV_ESTOQUE"), "0");
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM VENDAS_ITENS"), "0");
    EXPECT_EQ(lerUm("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 100"), "50");
}

// Two terminals (two attachments) cancel the same sale at once: the second waits on the sale row
// and then finds the first one's return, so the stock comes back once.
TEST_F(UtilitariosEstoqueTest, TwoTerminalsCancellingOneSaleReturnItsStockOnce)
{
    ASSERT_TRUE(venderItem(1, 100, "2"));
    confirmar();
    ASSERT_EQ(lerUm("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 100"), "48");

    auto outro = tolv::db::Database::attach(banco().params());
    tolv::db::Transaction deOutro(*outro);
    deOutro.start();

    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(tr(), 900, "PDV", "Venda cancelada"));
    std::atomic<int> resultado{-1};
    std::thread segundo([&] {
        resultado = TUtilitarios::CancelarEstoqueVenda(deOutro, 900, "NFCE", "Venda cancelada") ? 1 : 0;
    });
    // The second terminal is held on the sale row until the first one commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(resultado.load(), -1) << "the second cancellation must wait for the first";
    confirmar();
    segundo.join();
    EXPECT_EQ(resultado.load(), 1);
    deOutro.commit();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();

    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE SUBTIPO_MOVIMENTO = 'DEVOLUCAO'"), "1");
    EXPECT_EQ(lerUm("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 100"), "50");
}

} // namespace
