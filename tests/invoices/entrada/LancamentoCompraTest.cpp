// Recording, posting to stock, reversal and deletion of an imported purchase, on the real database
// with the stock service.
#include "EntradaTestSupport.h"

#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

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
              QStringList{QStringLiteral("10|E|COMPRA|120.0000|12.0000|ENTRADA-FECHA-%1|%1|Entrada NFe - Entrada de mercadoria "
                                         "- Produto: BEZERRO (REF10) - Qtd: 120,0000 - Valor: 12,0000 - Usuario: Gerente|1|"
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

} // namespace
} // namespace tolv::test
