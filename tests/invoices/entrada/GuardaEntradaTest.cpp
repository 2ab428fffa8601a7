// The purchase roads' writes ask the user in force themselves: a user blocked on another terminal
// after the purchase screen checked him (while its question or dialog stood open) records, posts,
// reverses, deletes, links or imports nothing.
#include "support/RecusaDoUsuario.h"
#include "EntradaTestSupport.h"

#include "app/telas/GuardaUsuario.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "invoices/entrada/VinculoItemCompra.h"
#include "platform/ui/DataSet.h"

#include <functional>

namespace tolv::test {
namespace {

using invoices::TLancamentoCompra;
using invoices::TOperacaoEstoqueCompra;
using invoices::TResultadoEstoqueCompra;

class GuardaEntradaTest : public EntradaFixture
{
protected:
    void vincularTodos(int compra, int produto)
    {
        executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P0, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :P1"),
                 {produto, compra});
    }

    // Everything the roads could write: purchases, items and titles; their links and flags; stock.
    QString livros()
    {
        return contagem() + QLatin1Char('|') + estoque() + QLatin1Char('|')
               + linhas(QStringLiteral("SELECT C.CODIGO, C.ATUALIZADO, I.ID, I.IDPRODUTO, I.ASSOCIAR_AUTO, I.QTD_SALDO "
                                       "FROM COMPRAS C JOIN COMPRAS_ITENS I ON I.CODIGO = C.CODIGO ORDER BY I.ID"))
                     .join(QLatin1Char(';'));
    }

    // User 5, with every right on the purchase screen, logged in and then blocked elsewhere.
    void joaoBloqueado()
    {
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        entrar(5);
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
    }
};

TEST_F(GuardaEntradaTest, AUserBlockedBeforeTheWriteWritesNothingOnAnyPurchaseRoad)
{
    permitir(QStringLiteral("FrmNfeEntrada"), {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR"),
                                               QStringLiteral("PERMISSAO_EDITAR"), QStringLiteral("PERMISSAO_EXCLUIR")});
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (10, 1, 'BEZERRO', "
                            "'REF10')"));
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    TLancamentoCompra lancamento(banco());

    // The administrator imports, links and records one purchase.
    const int aberta = invoices::TImportacaoCompraXML(banco()).ImportarXMLArquivo(nota(kNotaFrete));
    ASSERT_GT(aberta, 0);
    vincularTodos(aberta, 10);
    ASSERT_FALSE(lancamento.Gravar(aberta).has_value());

    // Blocked, João's import writes no purchase (nor its supplier).
    joaoBloqueado();
    const QString antesImportar = livros();
    const QString fornecedores = valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR"));
    EXPECT_THROW(invoices::TImportacaoCompraXML(banco()).ImportarXMLArquivo(nota(kNotaST, {}, QStringLiteral("notas/st.xml"))),
                 app::EUsuarioRecusado);
    EXPECT_EQ(livros(), antesImportar);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")), fornecedores);

    // The administrator imports and posts a second one.
    entrar(1);
    const int baixada = invoices::TImportacaoCompraXML(banco()).ImportarXMLArquivo(nota(kNotaST, {}, QStringLiteral("notas/st.xml")));
    ASSERT_GT(baixada, 0);
    vincularTodos(baixada, 10);
    ASSERT_FALSE(lancamento.Gravar(baixada).has_value());
    ASSERT_EQ(lancamento.AtualizarEstoqueEntrada(baixada, TOperacaoEstoqueCompra::Fechamento, 1, QStringLiteral("Admin")),
              TResultadoEstoqueCompra::Atualizado);

    joaoBloqueado();
    ui::DataSet itens;
    itens.setTransaction(app::dmConexao().FDTransacao());
    itens.setSql(QStringLiteral("SELECT * FROM COMPRAS_ITENS WHERE CODIGO = :CODIGO ORDER BY ID"));
    itens.setUpdateTable(QStringLiteral("COMPRAS_ITENS"), QStringLiteral("ID"));
    itens.setParam(QStringLiteral("CODIGO"), aberta);
    itens.open();
    const struct
    {
        const char* estrada;
        std::function<void()> escrever;
    } estradas[] = {
        {"gravar", [&] { lancamento.Gravar(aberta); }},
        {"baixar", [&] { lancamento.AtualizarEstoqueEntrada(aberta, TOperacaoEstoqueCompra::Fechamento, 5, "João"); }},
        {"estornar", [&] { lancamento.AtualizarEstoqueEntrada(baixada, TOperacaoEstoqueCompra::Estorno, 5, "João"); }},
        {"excluir", [&] { lancamento.Excluir(aberta); }},
        {"desvincular", [&] { invoices::TVinculoItemCompra(itens).Desvincular(); }},
        {"desvincular todos", [&] { invoices::TVinculoItemCompra(itens).DesvincularTodos(); }},
    };
    const QString antes = livros();
    for (const auto& estrada : estradas) {
        SCOPED_TRACE(estrada.estrada);
        test::EsperarRecusaDoUsuario(estrada.escrever);
        EXPECT_EQ(livros(), antes);
    }
    EXPECT_FALSE(itens.isEditing());

    // Without the right to delete (but in force), the deletion names the action.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5"));
    try {
        lancamento.Excluir(aberta);
        ADD_FAILURE() << "excluiu sem o direito";
    } catch (const app::EUsuarioRecusado& recusa) {
        EXPECT_TRUE(recusa.message().contains(QStringLiteral("excluir a compra"))) << recusa.message().toStdString();
    }
    EXPECT_EQ(livros(), antes);
}

} // namespace
} // namespace tolv::test
