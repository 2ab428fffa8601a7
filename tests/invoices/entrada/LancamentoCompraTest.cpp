// Recording, posting to stock, reversal and deletion of an imported purchase, on the real database
// with the stock service.
#include "EntradaTestSupport.h"
#include "support/ConferenciaLivros.h"

#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "invoices/entrada/SituacaoCompra.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/titulos/BaixaTitulo.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <functional>
#include <initializer_list>
#include <latch>
#include <memory>
#include <thread>

namespace tolv::test {
namespace {

using invoices::TLancamentoCompra;
using invoices::TOperacaoEstoqueCompra;
using invoices::TResultadoEstoqueCompra;
using invoices::TResultadoExclusaoCompra;
using Op = TOperacaoEstoqueCompra;

class LancamentoCompraTest : public EntradaFixture
{
protected:
    void SetUp() override
    {
        EntradaFixture::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO' WHERE EMPRESA = 1"));
        lancamento = std::make_unique<TLancamentoCompra>(banco());
    }

    // The purchase of the freight fixture (items BZ-01: 10 × 12.00 with lot LT-77, RC-20: 15 × 12.00).
    int importarFrete()
    {
        fornecedor(4, QStringLiteral("22.333.444/0001-81"));
        return importar(kNotaFrete);
    }
    // The purchase of the substitution-tax fixture (four items, codes 00123, 00456, 00789, 01010).
    int importarST()
    {
        fornecedor(3, QStringLiteral("11.222.333/0001-81"));
        return importar(kNotaST);
    }
    int importar(const QString& fixture)
    {
        invoices::TImportacaoCompraXML importacao(banco());
        const int compra = importacao.ImportarXMLArquivo(nota(fixture));
        EXPECT_GT(compra, 0) << caixas().join(QLatin1Char('\n')).toStdString();
        return compra;
    }

    void produto(int codigo, const QString& descricao, double saldo = 0)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO) "
                                "VALUES (:P0, 1, :P1, :P2, :P3)"),
                 {codigo, descricao, QStringLiteral("REF%1").arg(codigo), saldo});
    }
    // Links the item of that supplier code to the product.
    void vincular(int compra, const QString& codigo, int produtoId, QVariant fracao = {})
    {
        executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P0, ASSOCIAR_AUTO = 'SIM', QTDE_FRACIONADO = :P1 "
                                "WHERE CODIGO = :P2 AND CODPRODFOR = :P3"),
                 {produtoId, fracao, compra, codigo});
    }
    double saldo(int produtoId)
    {
        return valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P0"), {produtoId}).toDouble();
    }
    QString flag(int compra) { return valor(QStringLiteral("SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO = :P0"), {compra}); }
    int movimentos() { return valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")).toInt(); }

    TResultadoEstoqueCompra lancar(int compra, Op op)
    {
        return lancamento->AtualizarEstoqueEntrada(compra, op, 1, QStringLiteral("Gerente"));
    }

    std::unique_ptr<TLancamentoCompra> lancamento;
};

TEST_F(LancamentoCompraTest, GravarParaNoPrimeiroItemNaoVinculadoSemGravarNada)
{
    const int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    vincular(compra, QStringLiteral("BZ-01"), 10);
    const auto item = lancamento->Gravar(compra);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->Produto, QStringLiteral("RC-20"));
    EXPECT_EQ(item->Descricao, QStringLiteral("RACAO BOVINA 20KG"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COMPRAS_ITENS WHERE QTD_SALDO IS NOT NULL")), QStringLiteral("0"));
    // Linked with no quantity to move: posting finds nothing.
    vincular(compra, QStringLiteral("RC-20"), 10);
    EXPECT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::SemItens);
    EXPECT_EQ(flag(compra), QStringLiteral("NAO"));
}

TEST_F(LancamentoCompraTest, GravarCompraManualTotalizaOsItensEAImportadaMantemOTotalDaNota)
{
    const int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    vincular(compra, QStringLiteral("BZ-01"), 10);
    vincular(compra, QStringLiteral("RC-20"), 10);
    executar(QStringLiteral("UPDATE COMPRAS SET TOTAL_NF = 1 WHERE CODIGO = :P0"), {compra});
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF FROM COMPRAS WHERE CODIGO = :P0"), {compra}), QStringLiteral("1"));
    executar(QStringLiteral("UPDATE COMPRAS SET ORIGEM = 'MANUAL' WHERE CODIGO = :P0"), {compra});
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(TOTAL_NF AS NUMERIC(18,2)) FROM COMPRAS WHERE CODIGO = :P0"), {compra}),
              QStringLiteral("300.00"));
}

TEST_F(LancamentoCompraTest, CaixasEntramEmUnidadesEEstornoTiraOMesmo)
{
    const int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    produto(20, QStringLiteral("RACAO"), 3);
    executar(QStringLiteral("INSERT INTO COMPRA_PEDIDOS (CODIGO, EMPRESA, EFETIVADO) VALUES (5, 1, 'NAO')"));
    executar(QStringLiteral("UPDATE COMPRAS SET PEDIDOINTERNO = 5 WHERE CODIGO = :P0"), {compra});
    vincular(compra, QStringLiteral("BZ-01"), 10, 12);
    vincular(compra, QStringLiteral("RC-20"), 20);
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET QUANTIDADE = 0 WHERE CODPRODFOR = 'RC-20'"));

    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODPRODFOR, CAST(CAST(QTD_SALDO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM COMPRAS_ITENS ORDER BY ID")),
              (QStringList{QStringLiteral("BZ-01|120.0000"), QStringLiteral("RC-20|0.0000")}));
    EXPECT_FALSE(lancamento->SQLCheckBaixaNFe(4, 1234, 2));

    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(saldo(10), 120);
    EXPECT_EQ(saldo(20), 3); // quantity 0: no movement
    EXPECT_EQ(flag(compra), QStringLiteral("SIM"));
    EXPECT_EQ(valor(QStringLiteral("SELECT EFETIVADO FROM COMPRA_PEDIDOS WHERE CODIGO = 5")), QStringLiteral("SIM"));
    EXPECT_TRUE(lancamento->SQLCheckBaixaNFe(4, 1234, 2));
    EXPECT_FALSE(lancamento->SQLCheckBaixaNFe(4, 1234, 1));
    EXPECT_FALSE(lancamento->SQLCheckBaixaNFe(3, 1234, 2));
    const QString c = QString::number(compra);
    EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, CAST(CAST(QUANTIDADE AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                    "CAST(CAST(VALOR_UNITARIO AS NUMERIC(18,4)) AS VARCHAR(30)), DOCUMENTO, NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_ID, "
                                    "LOTE, DATA_VALIDADE, ORIGEM_MOVIMENTO, REFERENCIA_ID FROM MOV_ESTOQUE")),
              // 12,00 a box of 12 and its 1,20 of freight: 1,10 a unit.
              QStringList{QStringLiteral("10|E|COMPRA|120.0000|1.1000|ENTRADA-FECHA-%1|%1|Entrada NFe - Entrada de mercadoria "
                                         "- Produto: BEZERRO (REF10) - Qtd: 120,0000 - Valor: 1,1000 - Usuario: Gerente|1|"
                                         "LT-77|15/01/2026|COMPRA|%1")
                              .arg(c)});
    // Posted once: posting again changes nothing.
    EXPECT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::JaBaixada);
    EXPECT_EQ(saldo(10), 120);

    ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(saldo(10), 0);
    EXPECT_EQ(flag(compra), QStringLiteral("NAO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT EFETIVADO FROM COMPRA_PEDIDOS WHERE CODIGO = 5")), QStringLiteral("NAO"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, CAST(CAST(QUANTIDADE AS NUMERIC(18,4)) AS VARCHAR(30)), DOCUMENTO, "
                                    "OBSERVACAO FROM MOV_ESTOQUE WHERE TIPO_MOVIMENTO = 'S'")),
              QStringList{QStringLiteral("S|DEVOLUCAO|120.0000|ENTRADA-ESTORNO-%1|Estorno Entrada NFe - Estorno entrada de "
                                         "mercadoria - Produto: BEZERRO (REF10) - Qtd: 120,0000 - Usuario: Gerente")
                              .arg(c)});
    EXPECT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::NaoBaixada);

    // Recorded and posted again.
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(saldo(10), 120);
}

// A stock movement is valued at what its units cost: the line's value net of its discount over the
// units it brings in (a box of 12 brings 12 units, each at a twelfth of the box's net price). The
// reversal takes them out at the same value.
TEST_F(LancamentoCompraTest, OMovimentoValeOQueSuasUnidadesCustaram)
{
    struct Caso
    {
        const char* nome;
        QString quantidade, unitario, desconto;
        QVariant fracao;
        QString entra, valorUnitario, valorTotal;
    };
    const Caso casos[] = {
        {"4 boxes of 12 at 18.00 less 7.00", "4", "18", "7", 12, "48.0000", "1.3542", "65.00"},
        {"10 boxes of 12 at 12.00", "10", "12", "0", 12, "120.0000", "1.0000", "120.00"},
        {"15 units at 12.00", "15", "12", "0", QVariant(), "15.0000", "12.0000", "180.00"},
        {"3 units at 9.99 less 0.01", "3", "9.99", "0.01", QVariant(), "3.0000", "9.9867", "29.96"},
    };
    produto(10, QStringLiteral("BEZERRO"));
    int compra = importarFrete();
    for (const Caso& c : casos) {
        executar(QStringLiteral("DELETE FROM MOV_ESTOQUE"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 0"));
        executar(QStringLiteral("DELETE FROM COMPRAS_ITENS WHERE CODIGO = :P0 AND CODPRODFOR = 'RC-20'"), {compra});
        vincular(compra, QStringLiteral("BZ-01"), 10, c.fracao);
        // The line's arithmetic alone: no charges of the note on it.
        executar(QStringLiteral("UPDATE COMPRAS_ITENS SET QUANTIDADE = :P0, VL_UNITARIO = :P1, DESCONTO_VLR = :P2, "
                                "VL_TOTAL = CAST(:P0 AS NUMERIC(18,4)) * CAST(:P1 AS NUMERIC(18,4)), VL_ENCARGOS = 0 "
                                "WHERE CODIGO = :P3"),
                 {c.quantidade, c.unitario, c.desconto, compra});
        ASSERT_FALSE(lancamento->Gravar(compra).has_value()) << c.nome;
        ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado) << c.nome;
        ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado) << c.nome;
        const QString linha = c.entra + QLatin1Char('|') + c.valorUnitario + QLatin1Char('|') + c.valorTotal;
        EXPECT_EQ(linhas(QStringLiteral("SELECT CAST(CAST(QUANTIDADE AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(VALOR_UNITARIO AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                        "CAST(VALOR_TOTAL AS NUMERIC(18,2)) FROM MOV_ESTOQUE ORDER BY TIPO_MOVIMENTO")),
                  (QStringList{linha, linha}))
            << c.nome;
    }
}

// A posted purchase prices the products it brings in: the purchase price is what one unit of stock
// cost, the cost price adds the product's cost margin, the sale price stays and its margin follows;
// the stock is then valued at that cost. A reversal keeps the prices.
TEST_F(LancamentoCompraTest, APostagemDaCompraPrecificaOsProdutosEValorizaOEstoque)
{
    struct Caso
    {
        const char* nome;
        QString quantidade, unitario, desconto;
        QVariant fracao;
        double mgCusto, venda;
        QString compra, custo, lucro, venda4, valorEstoque;
    };
    const Caso casos[] = {
        {"a unit at 24.00 on a product without prices", "2", "24", "0", QVariant(), 0, 0, "24.0000", "24.0000", "0.0000",
         "0.0000", "48.00"},
        {"a unit at 2.50 with a cost margin of 10 and sale 3.30", "10", "2.5", "0", QVariant(), 10, 3.3, "2.5000",
         "2.7500", "20.0000", "3.3000", "27.50"},
        {"4 boxes of 12 at 18.00 less 7.00", "4", "18", "7", 12, 0, 2.7084, "1.3542", "1.3542", "100.0000", "2.7084",
         "65.00"},
        {"a sale price below the new cost keeps its price, margin 0", "3", "1.8", "0", QVariant(), 0, 1.5, "1.8000",
         "1.8000", "0.0000", "1.5000", "5.40"},
    };
    produto(10, QStringLiteral("BEZERRO"));
    const int compra = importarFrete();
    executar(QStringLiteral("DELETE FROM COMPRAS_ITENS WHERE CODIGO = :P0 AND CODPRODFOR = 'RC-20'"), {compra});
    auto quatro = [](const char* coluna) {
        return QStringLiteral("CAST(CAST(%1 AS NUMERIC(18,4)) AS VARCHAR(30))").arg(QLatin1String(coluna));
    };
    const QString precos = QStringLiteral("SELECT %1, %2, %3, %4 FROM CAD_PRODUTOS WHERE CODIGO = 10")
                               .arg(quatro("PRC_COMPRAS"), quatro("PRC_CUSTO"), quatro("MG_LUCRO"), quatro("PRC_VENDA"));
    for (const Caso& c : casos) {
        executar(QStringLiteral("DELETE FROM MOV_ESTOQUE"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 0, PRC_COMPRAS = 0, PRC_CUSTO = 0, MG_LUCRO = 0, "
                                "MG_CUSTO = :P0, PRC_VENDA = :P1 WHERE CODIGO = 10"),
                 {c.mgCusto, c.venda});
        vincular(compra, QStringLiteral("BZ-01"), 10, c.fracao);
        // The line's arithmetic alone: no charges of the note on it.
        executar(QStringLiteral("UPDATE COMPRAS_ITENS SET QUANTIDADE = :P0, VL_UNITARIO = :P1, DESCONTO_VLR = :P2, "
                                "VL_TOTAL = CAST(:P0 AS NUMERIC(18,4)) * CAST(:P1 AS NUMERIC(18,4)), VL_ENCARGOS = 0 "
                                "WHERE CODIGO = :P3"),
                 {c.quantidade, c.unitario, c.desconto, compra});
        ASSERT_FALSE(lancamento->Gravar(compra).has_value()) << c.nome;
        ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado) << c.nome;
        const QString esperado = c.compra + QLatin1Char('|') + c.custo + QLatin1Char('|') + c.lucro + QLatin1Char('|') + c.venda4;
        EXPECT_EQ(linhas(precos), QStringList{esperado}) << c.nome;
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(CAST(VALOR_ESTOQUE AS NUMERIC(18,2)) AS VARCHAR(30)) FROM VW_ESTOQUE_ATUAL "
                                       "WHERE CODIGO = 10")),
                  c.valorEstoque)
            << c.nome;
        ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado) << c.nome;
        EXPECT_EQ(linhas(precos), QStringList{QStringLiteral("0.0000|0.0000|0.0000|") + QString::number(c.venda, 'f', 4)})
            << c.nome << ": the reversal gives back the prices the posting replaced";
        EXPECT_TRUE(LivrosEmOrdem(banco())) << c.nome;
    }
}

// A purchase whose NF-e its supplier cancelled at SEFAZ is marked and never enters stock; the
// marking tells what the purchase holds (stock posted, titles open or paid) so the shop undoes it.
TEST_F(LancamentoCompraTest, CompraCanceladaPeloFornecedorNaoEntraNoEstoqueEDizOQueTem)
{
    const int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    vincular(compra, QStringLiteral("BZ-01"), 10);
    vincular(compra, QStringLiteral("RC-20"), 10);
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    const QString chave = QStringLiteral("41250622333444000181550020000012341000012342");
    invoices::TSituacaoCompra situacao(banco());
    EXPECT_EQ(situacao.Chave(compra), chave);
    EXPECT_TRUE(situacao.MarcarCancelada(QStringLiteral("41250622333444000181550020000099991000099990")).isEmpty());

    // Learnt before the posting: nothing enters.
    auto marcadas = situacao.MarcarCancelada(chave);
    ASSERT_EQ(marcadas.size(), 1);
    EXPECT_TRUE(situacao.Cancelada(compra));
    EXPECT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::CanceladaNaSefaz);
    EXPECT_EQ(movimentos(), 0);
    EXPECT_EQ(flag(compra), QStringLiteral("NAO"));
    EXPECT_EQ(invoices::TSituacaoCompra::TextoCancelada(marcadas.first()),
              QStringLiteral("A NF-e nº 1234 do fornecedor foi CANCELADA na SEFAZ.\r\nChave: %1\r\n\r\n"
                             "A compra %2 ficou marcada como cancelada e não entra no estoque.\r\n"
                             "Os títulos a pagar desta compra têm R$ 330,00 em aberto: exclua a compra (ou os títulos) "
                             "para não pagar uma nota cancelada.")
                  .arg(chave)
                  .arg(compra));

    // Learnt after the posting, with a title partly paid: the stock and the money are named.
    executar(QStringLiteral("UPDATE COMPRAS SET CANCELADA_SEFAZ = 'NAO' WHERE CODIGO = :P0"), {compra});
    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR_PAGO = 165, VALOR_SALDO = 0, QUITADO = 'SIM' WHERE IDCOMPRA = :P0 "
                            "AND DOCUMENTO = '001'"),
             {compra});
    marcadas = situacao.MarcarCancelada(chave);
    ASSERT_EQ(marcadas.size(), 1);
    const QString texto = invoices::TSituacaoCompra::TextoCancelada(marcadas.first());
    EXPECT_TRUE(texto.contains(QStringLiteral("O estoque desta compra JÁ FOI LANÇADO: use \"Estornar\" para retirá-lo.")))
        << texto.toStdString();
    // Its words agree with the stock posted: it never says the goods stay out of stock.
    EXPECT_FALSE(texto.contains(QStringLiteral("não entra"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ficou marcada como cancelada e não será lançada de novo no estoque")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("têm R$ 165,00 em aberto"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Já foram pagos R$ 165,00 destes títulos"))) << texto.toStdString();
    // The reversal stays open to the shop.
    EXPECT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::CanceladaNaSefaz);
}

// Recording a purchase keeps what its hand links taught for the supplier's next invoice: the
// supplier's item code on a product that had none, and the box count on a product that had none.
// What a product already has is never changed.
TEST_F(LancamentoCompraTest, UmVinculoAMaoEnsinaOCodigoEACaixaParaAProximaNota)
{
    int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    produto(20, QStringLiteral("RACAO"));
    produto(30, QStringLiteral("OUTRO"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET FORNECEDOR = 4, CODIGO_FABRICANTE = 'X-9', QTD_FRACAO = 6 WHERE CODIGO = 30"));
    vincular(compra, QStringLiteral("BZ-01"), 10, 12);
    vincular(compra, QStringLiteral("RC-20"), 20);
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    const QString produtos = QStringLiteral("SELECT CODIGO, FORNECEDOR, CODIGO_FABRICANTE, CAST(CAST(QTD_FRACAO AS NUMERIC(18,4)) AS VARCHAR(30)) "
                                            "FROM CAD_PRODUTOS ORDER BY CODIGO");
    EXPECT_EQ(linhas(produtos), (QStringList{QStringLiteral("10|4|BZ-01|12.0000"), QStringLiteral("20|4|RC-20|1.0000"),
                                             QStringLiteral("30|4|X-9|6.0000")}));

    // The supplier's next invoice links itself, and the box brings its 12 units.
    executar(QStringLiteral("DELETE FROM FIN_CTAPAGAR"));
    executar(QStringLiteral("DELETE FROM COMPRAS_ITENS"));
    executar(QStringLiteral("DELETE FROM COMPRAS"));
    compra = importar(kNotaFrete);
    EXPECT_EQ(linhas(QStringLiteral("SELECT IDPRODUTO, ASSOCIAR_AUTO, CAST(CAST(QTDE_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM COMPRAS_ITENS "
                                    "WHERE CODIGO = :P0 ORDER BY ID"),
                     {compra}),
              (QStringList{QStringLiteral("10|SIM|12.0000"), QStringLiteral("20|SIM|1.0000")}));
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    EXPECT_EQ(linhas(QStringLiteral("SELECT CAST(CAST(QTD_SALDO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM COMPRAS_ITENS WHERE CODIGO = :P0 ORDER BY ID"),
                     {compra}),
              (QStringList{QStringLiteral("120.0000"), QStringLiteral("15.0000")}));
    // Linked to a product that has a code of its own, the item teaches it nothing.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = 30, CODPRODFOR = 'BZ-01', QTDE_FRACIONADO = 24 "
                            "WHERE CODIGO = :P0"),
             {compra});
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    EXPECT_EQ(linhas(produtos).last(), QStringLiteral("30|4|X-9|6.0000"));
}

// A posting records on each item what it entered (product, units, unit value), and the reversal
// takes out exactly that, whatever the items were linked to since: here a screen opened before the
// posting relinked one item to another product and unlinked the other, straight in the table.
// Posting needs every item linked; the recording and the item writes refuse a posted purchase.
TEST_F(LancamentoCompraTest, EstornoTiraExatamenteOQueABaixaLancouMesmoComOsItensMudados)
{
    const int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    produto(20, QStringLiteral("RACAO"));
    produto(30, QStringLiteral("OUTRO"), 50);
    vincular(compra, QStringLiteral("BZ-01"), 10, 12);
    vincular(compra, QStringLiteral("RC-20"), 20);
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());

    // Unlinked after the recording: the posting stops, nothing moves.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = NULL, ASSOCIAR_AUTO = 'NAO' WHERE CODPRODFOR = 'RC-20'"));
    EXPECT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::ItemNaoVinculado);
    EXPECT_EQ(movimentos(), 0);
    EXPECT_EQ(flag(compra), QStringLiteral("NAO"));
    vincular(compra, QStringLiteral("RC-20"), 20);

    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(saldo(10), 120);
    EXPECT_EQ(saldo(20), 15);
    const QString registro = QStringLiteral("SELECT CODPRODFOR, BAIXA_PRODUTO, CAST(BAIXA_QTD AS VARCHAR(30)) FROM COMPRAS_ITENS "
                                            "WHERE CODIGO = :P0 ORDER BY ID");
    EXPECT_EQ(linhas(registro, {compra}),
              (QStringList{QStringLiteral("BZ-01|10|120.0000"), QStringLiteral("RC-20|20|15.0000")}));

    // Posted: the recording and an item write are refused in words.
    for (const auto& escrita : std::initializer_list<std::function<void()>>{
             [&] { lancamento->Gravar(compra); },
             [&] {
                 db::Transaction t(banco());
                 t.start();
                 TLancamentoCompra::ExigirCompraNaoBaixada(t, compra);
             }}) {
        try {
            escrita();
            FAIL() << "escrita aceita numa compra baixada";
        } catch (const invoices::TCompraBaixada& e) {
            EXPECT_EQ(e.message(), invoices::TCompraBaixada::Texto(QStringLiteral("1234")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("estorne a compra antes"))) << e.message().toStdString();
        }
    }

    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = 30, QTD_SALDO = 999 WHERE CODPRODFOR = 'BZ-01'"));
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = NULL, ASSOCIAR_AUTO = 'NAO' WHERE CODPRODFOR = 'RC-20'"));
    ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(saldo(10), 0);
    EXPECT_EQ(saldo(20), 0);
    EXPECT_EQ(saldo(30), 50);
    EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, TIPO_MOVIMENTO, CAST(CAST(QUANTIDADE AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                    "CAST(CAST(VALOR_UNITARIO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM MOV_ESTOQUE "
                                    "ORDER BY TIPO_MOVIMENTO, PRODUTO_CODIGO")),
              (QStringList{QStringLiteral("10|E|120.0000|1.1000"), QStringLiteral("20|E|15.0000|13.2000"),
                           QStringLiteral("10|S|120.0000|1.1000"), QStringLiteral("20|S|15.0000|13.2000")}));
    EXPECT_EQ(linhas(registro, {compra}), (QStringList{QStringLiteral("BZ-01|<null>|<null>"), QStringLiteral("RC-20|<null>|<null>")}));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A reversal gives the product back the prices its posting replaced (cost, margin, sale price), when
// the product still has the ones the posting left. One whose prices changed since keeps them and is
// named. With two purchases of the product posted, reversing the first leaves the second's
// prices, and the second's reversal then brings back those of before the first, never the
// reversed purchase's.
TEST_F(LancamentoCompraTest, EstornoDevolveAoProdutoOsPrecosQueABaixaTrocou)
{
    const QString precos = QStringLiteral("SELECT CAST(CAST(PRC_COMPRAS AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PRC_CUSTO "
                                          "AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS "
                                          "VARCHAR(30)), CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)) FROM "
                                          "CAD_PRODUTOS WHERE CODIGO = 10");
    const QString antes = QStringLiteral("5.0000|5.5000|20.0000|6.6000");
    produto(10, QStringLiteral("BEZERRO"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_COMPRAS = 5, MG_CUSTO = 10, PRC_CUSTO = 5.5, MG_LUCRO = 20, "
                            "PRC_VENDA = 6.6 WHERE CODIGO = 10"));
    // Purchase A: a calf at 1,10 a unit (12,00 the box of 12 with its freight); B: the
    // substitution-tax note's first item, both on product 10.
    const int a = importarFrete();
    executar(QStringLiteral("DELETE FROM COMPRAS_ITENS WHERE CODIGO = :P0 AND CODPRODFOR = 'RC-20'"), {a});
    vincular(a, QStringLiteral("BZ-01"), 10, 12);
    const int b = importarST();
    executar(QStringLiteral("DELETE FROM COMPRAS_ITENS WHERE CODIGO = :P0 AND CODPRODFOR <> '00123'"), {b});
    vincular(b, QStringLiteral("00123"), 10);
    ASSERT_FALSE(lancamento->Gravar(a).has_value());
    ASSERT_FALSE(lancamento->Gravar(b).has_value());

    // Posted and reversed: the earlier prices exactly.
    ASSERT_EQ(lancar(a, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    const QStringList deA = linhas(precos);
    ASSERT_NE(deA, QStringList{antes});
    ASSERT_EQ(lancar(a, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(linhas(precos), QStringList{antes});
    EXPECT_TRUE(lancamento->PrecosMantidos().isEmpty());

    // The sale price changed in the register after the posting: the reversal leaves the prices.
    ASSERT_EQ(lancar(a, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 9.9 WHERE CODIGO = 10"));
    const QStringList mudados = linhas(precos);
    ASSERT_EQ(lancar(a, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(linhas(precos), mudados);
    EXPECT_EQ(lancamento->PrecosMantidos(), QStringList{QStringLiteral("BEZERRO (REF10)")});

    // A, then B, posted; A reversed first keeps B's prices, and B's reversal brings back those of
    // before A.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_COMPRAS = 5, PRC_CUSTO = 5.5, MG_LUCRO = 20, PRC_VENDA = 6.6 "
                            "WHERE CODIGO = 10"));
    ASSERT_EQ(lancar(a, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    ASSERT_EQ(lancar(b, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    const QStringList deB = linhas(precos);
    ASSERT_NE(deB, deA);
    ASSERT_EQ(lancar(a, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(linhas(precos), deB);
    EXPECT_EQ(lancamento->PrecosMantidos(), QStringList{QStringLiteral("BEZERRO (REF10)")});
    ASSERT_EQ(lancar(b, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(linhas(precos), QStringList{antes});
    EXPECT_TRUE(lancamento->PrecosMantidos().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COMPRAS_PRECOS_BAIXA")), QStringLiteral("0"));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A purchase posted before the posting was recorded per item is reversed by its links, as it was.
TEST_F(LancamentoCompraTest, CompraBaixadaAntesDoRegistroEstornaPelosVinculos)
{
    const int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    vincular(compra, QStringLiteral("BZ-01"), 10);
    vincular(compra, QStringLiteral("RC-20"), 10);
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(saldo(10), 25);
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET BAIXA_PRODUTO = NULL, BAIXA_QTD = NULL, BAIXA_VALOR = NULL"));
    ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(saldo(10), 0);
}

// The posting gives a product the sale price typed in the purchase grid, and only that: a price the
// import or a link copied from the product is not written back, so a price raised in the register
// after the import stays. Margin and cost follow the new cost either way.
TEST_F(LancamentoCompraTest, ABaixaSoPassaAoProdutoOPrecoDigitadoNaGrade)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, FORNECEDOR, CODIGO_FABRICANTE, "
                            "MG_LUCRO, PRC_VENDA) VALUES (30, 1, 'RACAO', 'RAC-1', 4, 'RC-20', 10, 70)"));
    const int compra = importar(kNotaFrete);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CAST(PRC_VENDA AS NUMERIC(18,2)), PRC_VENDA_DIGITADO FROM COMPRAS_ITENS "
                                    "WHERE CODPRODFOR = 'RAC-1'")),
              QStringList{QStringLiteral("70.00|NAO")});
    produto(10, QStringLiteral("BEZERRO"));
    vincular(compra, QStringLiteral("BZ-01"), 10);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 80 WHERE CODIGO = 30"));
    const QString precos = QStringLiteral("SELECT CAST(PRC_VENDA AS NUMERIC(18,2)), CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) "
                                          "AS VARCHAR(30)) FROM CAD_PRODUTOS WHERE CODIGO = 30");

    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    // Each sack cost 13,20 (12,00 and its share of the freight): 80,00 is 506,0606 % on it.
    EXPECT_EQ(linhas(precos), QStringList{QStringLiteral("80.00|506.0606")});

    ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET PRC_VENDA = 19.8, PRC_VENDA_DIGITADO = 'SIM' WHERE CODPRODFOR = 'RAC-1'"));
    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(linhas(precos), QStringList{QStringLiteral("19.80|50.0000")});
}

// Each unit's purchase price is its line less its discount plus what the note bills for it (IPI,
// ICMS-ST, FCP-ST, freight): the substitution-tax note's goods enter at its vNF, 1.026,71, what its
// duplicates make the shop pay, not at the 928,00 of their lines.
TEST_F(LancamentoCompraTest, CadaUnidadeCustaSuaParteDoQueANotaCobraEAsMercadoriasSomamOVNF)
{
    for (const char* vNF : {"1026.71", "1026.72"}) {
        SCOPED_TRACE(vNF);
        executar(QStringLiteral("DELETE FROM MOV_ESTOQUE"));
        executar(QStringLiteral("DELETE FROM FIN_CTAPAGAR"));
        executar(QStringLiteral("DELETE FROM COMPRAS_ITENS"));
        executar(QStringLiteral("DELETE FROM COMPRAS"));
        executar(QStringLiteral("DELETE FROM CAD_PRODUTOS"));
        executar(QStringLiteral("DELETE FROM CAD_FORNECEDOR"));
        fornecedor(3, QStringLiteral("11.222.333/0001-81"));
        invoices::TImportacaoCompraXML importacao(banco());
        const int compra = importacao.ImportarXMLArquivo(
            nota(kNotaST, {{"<vNF>1026.71</vNF>", QByteArray("<vNF>") + vNF + "</vNF>"}}));
        ASSERT_GT(compra, 0) << caixas().join(QLatin1Char('\n')).toStdString();
        const std::pair<const char*, int> itens[] = {{"00123", 11}, {"00456", 12}, {"00789", 13}, {"01010", 14}};
        for (const auto& [codigo, id] : itens) {
            produto(id, QString(QChar(u'A' + (id - 11))));
            vincular(compra, QLatin1String(codigo), id);
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SUM(CAST(VL_TOTAL - DESCONTO_VLR + VL_ENCARGOS AS NUMERIC(18,4))) AS "
                                       "NUMERIC(18,2)) FROM COMPRAS_ITENS WHERE CODIGO = :P0"),
                        {compra}),
                  QLatin1String(vNF));
        ASSERT_FALSE(lancamento->Gravar(compra).has_value());
        ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
        // 549,00 + 12,50 + 21,96 + 40,43 + 15,72 over 10; (167,52 - 7,52) over 4; 69,00 over 6;
        // (150,00 + 8,10) over 24.
        const bool exato = QLatin1String(vNF) == QLatin1String("1026.71");
        EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, CAST(CAST(VALOR_UNITARIO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM "
                                        "MOV_ESTOQUE ORDER BY PRODUTO_CODIGO")),
                  (QStringList{exato ? QStringLiteral("11|63.9610") : QStringLiteral("11|63.9620"), QStringLiteral("12|40.0000"),
                               QStringLiteral("13|11.5000"), QStringLiteral("14|6.5875")}));
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SUM(VALOR_TOTAL) AS NUMERIC(18,2)) FROM MOV_ESTOQUE")), QLatin1String(vNF));
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SUM(VALOR) AS NUMERIC(18,2)) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0"), {compra}),
                  QStringLiteral("1026.71"));
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(CAST(PRC_COMPRAS AS NUMERIC(18,4)) AS VARCHAR(30)) FROM CAD_PRODUTOS "
                                       "WHERE CODIGO = 11")),
                  exato ? QStringLiteral("63.9610") : QStringLiteral("63.9620"));
    }
}

// The margin the purchase grid shows for an item linked by the import is the one the posting gives
// the product: its price on this purchase's cost price (the unit's cost with its share of the
// freight, plus the product's cost margin), not the margin the register held.
TEST_F(LancamentoCompraTest, MargemDoItemVinculadoNaImportacaoEADoProdutoDepoisDaBaixa)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, FORNECEDOR, CODIGO_FABRICANTE, "
                            "QTD_FRACAO, MG_CUSTO, MG_LUCRO, PRC_VENDA) VALUES (40, 1, 'BEZERRO', 'BZ-70', 4, 'BZ-01', 8, 10, "
                            "51.52, 2.5)"));
    const int compra = importar(kNotaFrete);
    produto(20, QStringLiteral("RACAO"));
    vincular(compra, QStringLiteral("RC-20"), 20);
    const QString margemItem = valor(QStringLiteral("SELECT CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM COMPRAS_ITENS "
                                                    "WHERE IDPRODUTO = 40"));
    // 13,20 a box of 8 is 1,65 a unit, 1,815 with the cost margin: 2,50 on it is 37,741 %.
    EXPECT_EQ(margemItem, QStringLiteral("37.7410"));
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM CAD_PRODUTOS WHERE CODIGO = 40")),
              margemItem);
}

TEST(SituacaoCompraTest, ARespostaDaSefazDecideOLancamento)
{
    using invoices::TSituacaoNFeFornecedor;
    using Consulta = invoices::TConferenciaNFeFornecedor::TConsultaSefaz;
    const std::pair<Consulta, TSituacaoNFeFornecedor> casos[] = {
        {{true, 100}, TSituacaoNFeFornecedor::Autorizada}, {{true, 150}, TSituacaoNFeFornecedor::Autorizada},
        {{true, 101}, TSituacaoNFeFornecedor::Cancelada},  {{true, 151}, TSituacaoNFeFornecedor::Cancelada},
        {{true, 155}, TSituacaoNFeFornecedor::Cancelada},  {{true, 110}, TSituacaoNFeFornecedor::Recusada},
        {{true, 302}, TSituacaoNFeFornecedor::Recusada},   {{true, 217}, TSituacaoNFeFornecedor::Recusada},
        {{false, 0}, TSituacaoNFeFornecedor::SemResposta},
    };
    for (const auto& [consulta, esperada] : casos)
        EXPECT_EQ(invoices::TSituacaoCompra::Situacao(consulta), esperada) << consulta.cStat;
}

TEST_F(LancamentoCompraTest, EstornoRecusadoNoTerceiroItemNaoDeixaMovimentoEDepoisRodaUmaVez)
{
    const int compra = importarST();
    // Posted in the order of the products' descriptions: the third is "C".
    const std::pair<const char*, int> itens[] = {{"00123", 11}, {"00456", 12}, {"00789", 13}, {"01010", 14}};
    for (const auto& [codigo, id] : itens) {
        produto(id, QString(QChar(u'A' + (id - 11))));
        vincular(compra, QLatin1String(codigo), id);
    }
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());
    ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
    const QStringList saldosPostados = linhas(QStringLiteral("SELECT CODIGO, ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO"));
    const int postados = movimentos();
    EXPECT_EQ(postados, 4);

    // The third product sold meanwhile: its stock is short of the reversal.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 1 WHERE CODIGO = 13"));
    const double saldo13 = saldo(13);
    ASSERT_LT(saldo13, valor(QStringLiteral("SELECT QTD_SALDO FROM COMPRAS_ITENS WHERE IDPRODUTO = 13")).toDouble());
    try {
        lancar(compra, Op::Estorno);
        FAIL() << "estorno aceito";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Estoque insuficiente. Disponível: 1,0000"))) << e.message().toStdString();
    }
    EXPECT_EQ(movimentos(), postados);
    EXPECT_EQ(flag(compra), QStringLiteral("SIM"));
    EXPECT_EQ(saldo(11), saldosPostados[0].section(QLatin1Char('|'), 1).toDouble());

    // Stock fixed: the reversal runs once, for every item.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 100 WHERE CODIGO = 13"));
    ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    EXPECT_EQ(movimentos(), postados + 4);
    EXPECT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::NaoBaixada);
    EXPECT_EQ(movimentos(), postados + 4);
    EXPECT_EQ(flag(compra), QStringLiteral("NAO"));
}

TEST_F(LancamentoCompraTest, DoisTerminaisBaixandoAMesmaCompraSoUmConsegue)
{
    const int compra = importarFrete();
    produto(10, QStringLiteral("BEZERRO"));
    produto(20, QStringLiteral("RACAO"));
    vincular(compra, QStringLiteral("BZ-01"), 10);
    vincular(compra, QStringLiteral("RC-20"), 20);
    ASSERT_FALSE(lancamento->Gravar(compra).has_value());

    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        std::unique_ptr<db::Database> terminais[] = {db::Database::attach(banco().params()),
                                                     db::Database::attach(banco().params())};
        TResultadoEstoqueCompra resultados[2] = {};
        QString erros[2];
        std::latch largada(2);
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                TLancamentoCompra l(*terminais[t]);
                largada.arrive_and_wait();
                try {
                    resultados[t] = l.AtualizarEstoqueEntrada(compra, Op::Fechamento, 1, QStringLiteral("T%1").arg(t));
                } catch (const std::exception& e) {
                    erros[t] = core::messageOf(e);
                }
            });
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(erros[0] + erros[1], QString());
        EXPECT_EQ(int(resultados[0] == TResultadoEstoqueCompra::Atualizado) + int(resultados[1] == TResultadoEstoqueCompra::Atualizado), 1);
        EXPECT_EQ(int(resultados[0] == TResultadoEstoqueCompra::JaBaixada) + int(resultados[1] == TResultadoEstoqueCompra::JaBaixada), 1);
        EXPECT_EQ(saldo(10), 10);
        EXPECT_EQ(saldo(20), 15);
        ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
    }
}

TEST_F(LancamentoCompraTest, ExcluirRecusaTituloPagoECompraBaixadaEApagaTudoDaOutra)
{
    const int compra = importarFrete();
    const QString antes = contagem();
    const QString titulo = valor(QStringLiteral("SELECT FIRST 1 SKIP 1 CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0 AND "
                                                "ORIGEM = 'COMPRA' ORDER BY CODIGO"),
                                 {compra});
    const QString documento = valor(QStringLiteral("SELECT DOCUMENTO FROM FIN_CTAPAGAR WHERE CODIGO = :P0"), {titulo});

    // Paid in part, then wholly: refused, nothing deleted.
    for (const char* pagamento : {"VALOR_PAGO = 10", "QUITADO = 'SIM', VALOR_PAGO = 0"}) {
        SCOPED_TRACE(pagamento);
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET %1 WHERE CODIGO = %2").arg(QLatin1String(pagamento), titulo));
        try {
            lancamento->Excluir(compra);
            FAIL() << "exclusão aceita";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("O título %1 desta compra já foi pago, total ou parcialmente.\r"
                                                  "Não é possível excluir esta compra.")
                                       .arg(documento));
        }
        EXPECT_EQ(contagem(), antes);
    }

    // Posted: refused.
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'NAO', VALOR_PAGO = 0 WHERE CODIGO = %1").arg(titulo));
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = :P0"), {compra});
    EXPECT_EQ(lancamento->Excluir(compra), TResultadoExclusaoCompra::Baixada);
    EXPECT_EQ(contagem(), antes);

    // Not posted, nothing paid: titles (the freight's too), items and row go together.
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'NAO' WHERE CODIGO = :P0"), {compra});
    EXPECT_EQ(lancamento->Excluir(compra), TResultadoExclusaoCompra::Excluida);
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
}

// A duplicate of a posted purchase paid in part leaves its rest "-[P]" as the purchase's title, of
// the same origin: the purchase's reversal keeps it with the purchase (reversing the payment takes
// the rest away, and the purchase then goes with all its titles); the supplier's cancellation
// counts it in what the purchase still has open and asks before it is paid.
TEST_F(LancamentoCompraTest, ORestoDeUmaDuplicataPagaEmParteEDaCompra)
{
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDOINICIAL, SALDO) VALUES (4, 1, 1000, 1000)"));
    const QString chave = QStringLiteral("41250622333444000181550020000012341000012342");
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    for (const bool peloFornecedor : {false, true}) {
        SCOPED_TRACE(peloFornecedor ? "cancelada pelo fornecedor" : "estornada");
        const int compra = importar(kNotaFrete);
        produto(10 + int(peloFornecedor), QStringLiteral("BEZERRO"));
        vincular(compra, QStringLiteral("BZ-01"), 10 + int(peloFornecedor));
        vincular(compra, QStringLiteral("RC-20"), 10 + int(peloFornecedor));
        ASSERT_FALSE(lancamento->Gravar(compra).has_value());
        ASSERT_EQ(lancar(compra, Op::Fechamento), TResultadoEstoqueCompra::Atualizado);
        const int titulo = valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0 AND "
                                                "ORIGEM = 'COMPRA' ORDER BY CODIGO"),
                                 {compra})
                               .toInt();
        const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Pagar, finance::TContextoCaixa::DaSessao());
        finance::TTituloBaixa t = baixa.Ler(titulo);
        t.DataPagto = QDate::currentDate();
        t.Valores.ValorPago = core::Currency(125);
        t.BancoCaixa = QStringLiteral("BANCO");
        t.ContaCredito = 4;
        ASSERT_TRUE(baixa.Baixar(t, finance::TDestinoBaixa::Banco, 0, {}, [](const QString&) { return true; }).Complementar);
        const QString documento = t.Documento + QStringLiteral("-[P]");
        EXPECT_EQ(linhas(QStringLiteral("SELECT COALESCE(IDCOMPRA, 0), ORIGEM, VALOR, QUITADO FROM FIN_CTAPAGAR WHERE "
                                        "DOCUMENTO = :P0"),
                         {documento}),
                  QStringList{QStringLiteral("%1|COMPRA|40|NAO").arg(compra)});

        if (!peloFornecedor) {
            ASSERT_EQ(lancar(compra, Op::Estorno), TResultadoEstoqueCompra::Atualizado);
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0 AND DOCUMENTO = :P1"),
                            {compra, documento}),
                      QStringLiteral("1"));
            // The payment reversed takes its rest with it; the purchase then goes with every title.
            ASSERT_TRUE(baixa.Estornar(baixa.Ler(titulo), 0, {}, [](const QString&) { return true; }).Concluida);
            EXPECT_EQ(lancamento->Excluir(compra), TResultadoExclusaoCompra::Excluida);
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")), QStringLiteral("0"));
            EXPECT_EQ(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4")), QStringLiteral("1000"));
            continue;
        }
        invoices::TSituacaoCompra situacao(banco());
        const auto marcadas = situacao.MarcarCancelada(chave);
        ASSERT_EQ(marcadas.size(), 1);
        const QString texto = invoices::TSituacaoCompra::TextoCancelada(marcadas.first());
        EXPECT_TRUE(texto.contains(QStringLiteral("têm R$ 205,00 em aberto"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Já foram pagos R$ 125,00 destes títulos"))) << texto.toStdString();
        // Paying the rest asks about the cancelled note first; "Não" pays nothing.
        finance::TTituloBaixa resto = baixa.Ler(valor(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE DOCUMENTO = :P0 "
                                                                     "AND IDCOMPRA = :P1"),
                                                      {documento, compra})
                                                    .toInt());
        resto.DataPagto = QDate::currentDate();
        resto.Valores.ValorPago = resto.Valores.Valor;
        resto.BancoCaixa = QStringLiteral("BANCO");
        resto.ContaCredito = 4;
        QString pergunta;
        const auto r = baixa.Baixar(resto, finance::TDestinoBaixa::Banco, 0, {}, [&](const QString& texto, bool) {
            if (!texto.contains(QStringLiteral("CANCELADA")))
                return true;
            pergunta = texto;
            return false;
        });
        EXPECT_FALSE(r.Concluida);
        EXPECT_TRUE(pergunta.contains(QStringLiteral("da compra %1 desta parcela, foi CANCELADA").arg(compra)))
            << pergunta.toStdString();
    }
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

} // namespace
} // namespace tolv::test
