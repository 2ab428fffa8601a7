/*
 * Exercises a sales order from the product search to its totals, using TPedidoVenda on a real
 * database without the editor's window. A test searches for a product, adds it to the order held
 * by the fixture and compares three things: the result returned, the lines in memory and the rows
 * stored. Rules broken by the input come back as a TResultado, while an order that may no longer
 * be changed, a blocked user or an inactive product raises an exception. Adding the first item
 * also saves the header, so customer and form of payment must be set beforehand, which the fixture
 * does.
 */
#include "support/RecusaDoUsuario.h"
#include "operations/OperacoesFixture.h"

#include "app/telas/GuardaUsuario.h"
#include "operations/pedidos/ListaPedidos.h"
#include "operations/pedidos/PedidoVenda.h"

#include "platform/core/Errors.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tolv;
using operations::TPedidoVenda;
using Resultado = operations::TPedidoVenda::TResultado;

namespace {

// Needs no database: both functions work on the typed text alone.
TEST(PedidoVendaTermo, TermoDepoisDoPrimeiroAsterisco)
{
    struct Caso { const char* texto; const char* termo; bool numerico; };
    // Only the first asterisk splits, so "A*B*C" leaves "B*C", and spaces around the term are
    // trimmed, so "2* 789 " gives "789". A lone asterisk leaves an empty term, which counts as
    // numeric because it contains nothing but digits.
    const Caso casos[] = {
        {"3*ABC", "ABC", false},   {"  abc  ", "abc", false}, {"2* 789 ", "789", true},
        {"A*B*C", "B*C", false},   {"*", "", true},           {"D'AGUA", "D'AGUA", false},
    };
    for (const Caso& c : casos) {
        const QString termo = TPedidoVenda::TermoPesquisa(QString::fromUtf8(c.texto));
        EXPECT_EQ(termo, QString::fromUtf8(c.termo)) << c.texto;
        EXPECT_EQ(TPedidoVenda::TermoNumerico(termo), c.numerico) << c.texto;
    }
    // A very long text is cut to 1000 characters instead of being passed on whole.
    EXPECT_EQ(TPedidoVenda::TermoPesquisa(QString(1500, QLatin1Char('A'))).size(), 1000);
}

// Holds an order that is ready to take items but not yet saved, and five products, each there for
// a rule of the search or of the lines.
class PedidoVendaTest : public test::OperacoesFixture
{
protected:
    // CANETA and CADERNO are the ordinary products. The others carry a special feature: a quote in
    // the name, a last argument of 0 and an NCM that will be refused. The bar code belongs to
    // product 4, whose reference 1004 shares no beginning with it.
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarProduto(1, QStringLiteral("1001"), QStringLiteral("ABC CANETA"), 2.50);
        criarProduto(2, QStringLiteral("1002"), QStringLiteral("D'AGUA MINERAL 500ML"), 3.00);
        criarProduto(3, QStringLiteral("1003"), QStringLiteral("BORRACHA"), 1.25, 0);
        criarProduto(4, QStringLiteral("1004"), QStringLiteral("CADERNO"), 10.00);
        criarProduto(5, QStringLiteral("1005"), QStringLiteral("SEM NCM"), 4.00, 5, QStringLiteral("99999999"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (1, 4, '7891234567895')"));
        pedido = std::make_unique<TPedidoVenda>(banco());
        // With both fields filled, AdicionarItem can save the header by itself. Tests about
        // missing fields build their own TPedidoVenda instead.
        pedido->Cabecalho().CLIENTE = 10;
        pedido->Cabecalho().FORMAPAGTO = 1;
    }

    // Returns the first product found. When nothing is found it records a failure and gives back
    // an empty product, since calling first() on an empty list is not allowed.
    operations::TProdutoPesquisa produto(const QString& texto)
    {
        const auto achados = pedido->PesquisarProdutos(texto);
        EXPECT_FALSE(achados.isEmpty()) << texto.toStdString();
        return achados.isEmpty() ? operations::TProdutoPesquisa{} : achados.first();
    }

    // Reduces a search to the references found, in the order the search returned them.
    QStringList referencias(const QString& texto)
    {
        QStringList lista;
        for (const auto& p : pedido->PesquisarProdutos(texto))
            lista << p.REFERENCIA;
        return lista;
    }

    // Created anew for every test, after the products, and without a row in PEDIDOS until
    // something saves it.
    std::unique_ptr<TPedidoVenda> pedido;
};

// The defaults are set on construction, before any save: the header is complete except for
// customer and form of payment, and Salvo stays false.
TEST_F(PedidoVendaTest, NovoPedidoComOsValoresDoCabecalho)
{
    TPedidoVenda novo(banco());
    EXPECT_EQ(novo.Cabecalho().EMPRESA, 1);
    EXPECT_EQ(novo.Cabecalho().STATUS, QStringLiteral("ABERTO"));
    EXPECT_EQ(novo.Cabecalho().SITUACAO, QStringLiteral("NORMAL"));
    EXPECT_EQ(novo.Cabecalho().APROVADO, QStringLiteral("NAO"));
    EXPECT_EQ(novo.Cabecalho().TIPO, QStringLiteral("VENDA"));
    EXPECT_EQ(novo.Cabecalho().DATA, QDate::currentDate());
    EXPECT_FALSE(novo.Salvo());
}

TEST_F(PedidoVendaTest, CabecalhoSoGravaComClienteEFormaDePagamento)
{
    TPedidoVenda novo(banco());
    // The customer is checked before the form of payment, so with both missing only the first is
    // reported.
    EXPECT_EQ(novo.SalvarCabecalho(), Resultado::SemCliente);
    novo.Cabecalho().CLIENTE = 10;
    EXPECT_EQ(novo.SalvarCabecalho(), Resultado::SemFormaPagamento);
    // Counted after two refusals, to prove that neither left a half-filled order behind.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), QStringLiteral("0"));
    novo.Cabecalho().FORMAPAGTO = 1;
    ASSERT_EQ(novo.SalvarCabecalho(), Resultado::Ok);
    // The code is assigned by the save and put back in the header, where the next query takes it
    // from.
    EXPECT_GE(novo.Cabecalho().CODIGO, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS || ';' || TIPO || ';' || APROVADO FROM PEDIDOS WHERE CODIGO = :P0"),
                    {novo.Cabecalho().CODIGO}),
              QStringLiteral("ABERTO;VENDA;NAO"));
}

TEST_F(PedidoVendaTest, PesquisaPorTextoDigitosEEstoque)
{
    // The quantity before the asterisk is not part of the search.
    EXPECT_EQ(referencias(QStringLiteral("3*ABC")), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(referencias(QStringLiteral("D'AGUA")), QStringList{QStringLiteral("1002")});
    // The quote and the OR are looked for as text, and no product has such a description. If they
    // acted as SQL, the list would come back full.
    EXPECT_EQ(referencias(QStringLiteral("D'AGUA') OR ('1'='1")), QStringList{});
    // Digits also match the beginning of a bar code, here 7891234 of 7891234567895. "100" matches
    // the start of all five references, including the product with the bad NCM, which is refused
    // only when added.
    EXPECT_EQ(referencias(QStringLiteral("7891234")), QStringList{QStringLiteral("1004")});
    EXPECT_EQ(referencias(QStringLiteral("100")).size(), 5);
    EXPECT_EQ(referencias(QStringLiteral("BORR")), QStringList{QStringLiteral("1003")});

    // The company is selected again with NAO. BORRACHA, the product created with 0, disappears
    // from the search while CANETA remains.
    selecionarEmpresa(QStringLiteral("NAO"));
    EXPECT_EQ(referencias(QStringLiteral("BORR")), QStringList{});
    EXPECT_EQ(referencias(QStringLiteral("ABC")), QStringList{QStringLiteral("1001")});
}

TEST_F(PedidoVendaTest, ProdutoRepetidoSomaNaMesmaLinha)
{
    // The 3 typed before the asterisk does not reach the line: the search drops it, AdicionarItem
    // is given only the product found, and the quantity is 1.
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("3*ABC")), 10), Resultado::Ok);
    ASSERT_EQ(pedido->Itens().size(), 1);
    EXPECT_EQ(pedido->Itens()[0].QTDE, 1);
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("CADERNO")), 10), Resultado::Ok);
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("ABC")), 10), Resultado::Ok);
    ASSERT_EQ(pedido->Itens().size(), 2);
    EXPECT_EQ(pedido->Itens()[0].ITEM, 1);
    EXPECT_EQ(pedido->Itens()[0].QTDE, 2);
    EXPECT_EQ(pedido->Itens()[0].CFOP, 5102); // a customer of the company's state
    EXPECT_DOUBLE_EQ(pedido->Itens()[0].VLR_UNIT, 2.50);
}

TEST_F(PedidoVendaTest, ProximoItemDepoisDoMaior)
{
    for (const char* texto : {"ABC", "D'AGUA", "CADERNO"})
        ASSERT_EQ(pedido->AdicionarItem(produto(QString::fromUtf8(texto)), 10), Resultado::Ok);
    pedido->ExcluirItem(2);
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("BORRACHA")), 10), Resultado::Ok);
    QList<int> itens;
    for (const auto& i : pedido->Itens())
        itens << i.ITEM;
    EXPECT_EQ(itens, (QList<int>{1, 3, 4}));
}

TEST_F(PedidoVendaTest, NCMInvalidoNaoAdiciona)
{
    // The search does find this product; the refusal comes when it is added, and neither memory
    // nor table receives a line.
    EXPECT_EQ(pedido->AdicionarItem(produto(QStringLiteral("SEM NCM")), 10), Resultado::NCMInvalido);
    EXPECT_TRUE(pedido->Itens().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS")), QStringLiteral("0"));
}

TEST_F(PedidoVendaTest, PrecoDaTabelaOuDoProduto)
{
    // The price table lists only reference 1004, at 8.00 against the product's own 10.00. One line
    // thus takes its price from the table and the other has to fall back.
    criarTabela(7, QStringLiteral("1004"), 8.00);
    pedido->Cabecalho().TABELA = 7;
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("ABC")), 10), Resultado::Ok);
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("CADERNO")), 10), Resultado::Ok);
    EXPECT_DOUBLE_EQ(pedido->Itens()[0].VLR_UNIT, 2.50); // not listed: the product's own price
    EXPECT_DOUBLE_EQ(pedido->Itens()[1].VLR_UNIT, 8.00);

    executar(QStringLiteral("UPDATE TPRECO_REFERENCIAS SET PRC_VENDA = 9 WHERE REFERENCIA = '1004'"));
    // Existing lines keep their price until this call, which reads the table again: CADERNO goes
    // from 8.00 to 9.00 and CANETA, still unlisted, stays at 2.50.
    ASSERT_TRUE(pedido->RecalcularPrecos());
    EXPECT_DOUBLE_EQ(pedido->Itens()[0].VLR_UNIT, 2.50);
    EXPECT_DOUBLE_EQ(pedido->Itens()[1].VLR_UNIT, 9.00);

    // With no table chosen there is nothing to recalculate from, and the method says so by
    // returning false.
    pedido->Cabecalho().TABELA = 0;
    EXPECT_FALSE(pedido->RecalcularPrecos());
}

TEST_F(PedidoVendaTest, LinhaDeReferenciaInexistenteNaoGrava)
{
    ASSERT_EQ(pedido->SalvarCabecalho(), Resultado::Ok);
    // The line is built by hand because the search could never return this reference.
    operations::TPedidoItem item;
    item.ITEM = 1;
    item.REFERENCIA = QStringLiteral("NAOEXISTE");
    EXPECT_EQ(pedido->GravarItem(item), Resultado::ProdutoInexistente);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS")), QStringLiteral("0"));

    // The same bad line on an order without a saved header gives a different answer, so the header
    // is checked before the product.
    TPedidoVenda semCabecalho(banco());
    EXPECT_EQ(semCabecalho.GravarItem(item), Resultado::SemCabecalho);
}

TEST_F(PedidoVendaTest, TotaisPeloProcedimento)
{
    // An order without lines, not even saved, gives zeros and not an error, and the texts show
    // them with two decimals.
    operations::TTotaisPedido vazio = pedido->CalcularTotais();
    EXPECT_EQ(TPedidoVenda::TextoBruto(vazio), QStringLiteral("Valor Bruto: R$ 0,00"));
    EXPECT_EQ(TPedidoVenda::TextoDesconto(vazio), QStringLiteral("Desconto Total: R$ 0,00"));
    EXPECT_EQ(TPedidoVenda::TextoLiquido(vazio), QStringLiteral("Valor Líquido: R$ 0,00"));

    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("ABC")), 10), Resultado::Ok);
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("CADERNO")), 10), Resultado::Ok);
    // GravarItem reloads the list, so walk a copy of it.
    const QList<operations::TPedidoItem> itens = pedido->Itens();
    // DESCONTO is a percentage. It is set together with the quantity on every line, and both lines
    // are stored before the totals are asked for.
    for (operations::TPedidoItem item : itens) {
        item.QTDE = 3;
        item.DESCONTO = 10;
        ASSERT_EQ(pedido->GravarItem(item), Resultado::Ok); // a priced line keeps its price
    }
    const operations::TTotaisPedido totais = pedido->CalcularTotais();
    // 3 × 2,50 + 3 × 10,00 = 37,50; 10 % = 0,75 + 3,00.
    EXPECT_EQ(TPedidoVenda::TextoBruto(totais), QStringLiteral("Valor Bruto: R$ 37,50"));
    EXPECT_EQ(TPedidoVenda::TextoDesconto(totais), QStringLiteral("Desconto Total: R$ 3,75"));
    EXPECT_EQ(TPedidoVenda::TextoLiquido(totais), QStringLiteral("Valor Líquido: R$ 33,75"));
    // The second line alone is 3 × 10.00 = 30.00 less 10 %, which gives 27.00. A line's stored
    // total is already net.
    EXPECT_EQ(valor(QStringLiteral("SELECT VLR_TOTAL FROM PEDIDOS_ITENS WHERE ITEM = 2")).toDouble(), 27.0);
    // The helper joins the columns with "|", and section() picks them apart. The quantity is 3 + 3
    // = 6, so the totals have been written to the order's own row and not just returned.
    const QStringList cabecalho = linhas(QStringLiteral("SELECT QTDE_TOTAL, VLR_PRODUTOS, VLR_DESCONTO FROM PEDIDOS"));
    ASSERT_EQ(cabecalho.size(), 1);
    EXPECT_DOUBLE_EQ(cabecalho[0].section(QLatin1Char('|'), 0, 0).toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(cabecalho[0].section(QLatin1Char('|'), 1, 1).toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(cabecalho[0].section(QLatin1Char('|'), 2, 2).toDouble(), 3.75);
}

// The checks run in a fixed order: customer, form of payment, items. Each step fills one gap and
// meets the next refusal. The first two have results of their own, different from those
// SalvarCabecalho gives for the same gaps.
TEST_F(PedidoVendaTest, FinalizarConfereClienteFormaEItens)
{
    TPedidoVenda novo(banco());
    EXPECT_EQ(novo.Finalizar(), Resultado::ClienteObrigatorio);
    novo.Cabecalho().CLIENTE = 10;
    EXPECT_EQ(novo.Finalizar(), Resultado::FormaPagtoObrigatoria);
    novo.Cabecalho().FORMAPAGTO = 1;
    EXPECT_EQ(novo.Finalizar(), Resultado::SemItens);
    EXPECT_EQ(TPedidoVenda::TextoDoResultado(Resultado::SemItens),
              QStringLiteral("É necessário adicionar pelo menos um produto ao pedido"));
}

// A line's quantity is above zero: a negative or zero quantity typed on a priced line is refused and
// leaves the line and the order's total as they were.
TEST_F(PedidoVendaTest, QuantidadeZeroOuNegativaRecusada)
{
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("ABC")), 10), Resultado::Ok);
    // The value -0.001 sits just below the limit and would pass as zero or be missed if the
    // quantity were rounded to cents before the comparison.
    for (const double quantidade : {-2.0, 0.0, -0.001}) {
        // A copy is changed, so the list in memory keeps the quantity 1 and the next round starts
        // from the same line.
        operations::TPedidoItem item = pedido->Itens().first();
        item.QTDE = quantidade;
        EXPECT_EQ(pedido->GravarItem(item), Resultado::QuantidadeInvalida) << quantidade;
        // One unit at 2.50 is what the line held before, and the order's total must also be as it
        // was: the refusal comes before any write.
        EXPECT_EQ(linhas(QStringLiteral("SELECT QTDE, VLR_TOTAL FROM PEDIDOS_ITENS")), QStringList{"1|2.5"}) << quantidade;
        EXPECT_EQ(valor(QStringLiteral("SELECT VLR_TOTAL FROM PEDIDOS")), QStringLiteral("2.5")) << quantidade;
    }
    EXPECT_EQ(TPedidoVenda::TextoDoResultado(Resultado::QuantidadeInvalida), QStringLiteral("A quantidade deve ser maior que zero."));
}

// A weight line and a discounted line: the order keeps its net total (what every screen calls the
// total), its gross and discount beside it adding up to it, in the editor as in the order row.
TEST_F(PedidoVendaTest, TotalDoPedidoEOLiquido)
{
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("ABC")), 10), Resultado::Ok);
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("CADERNO")), 10), Resultado::Ok);
    // A quantity with decimals whose product does not end on a whole cent, so the line has to be
    // rounded before it enters the sums.
    operations::TPedidoItem peso = pedido->Itens()[0];
    peso.QTDE = 2.75;
    peso.VLR_UNIT = 8.49; // 23,3475 → 23,35
    ASSERT_EQ(pedido->GravarItem(peso), Resultado::Ok);
    // Taken only after the first line was stored, because that call reloads the list.
    operations::TPedidoItem descontado = pedido->Itens()[1];
    descontado.QTDE = 3;
    descontado.VLR_UNIT = 13.45; // 40,35 less 5,26 % (2,12) = 38,23
    descontado.DESCONTO = 5.26;
    ASSERT_EQ(pedido->GravarItem(descontado), Resultado::Ok);

    // The gross is the sum of rounded lines, 23.35 + 40.35 = 63.70. Less the discount of 2.12 it
    // leaves 61.58, so the three figures shown agree to the cent.
    const operations::TTotaisPedido totais = pedido->CalcularTotais();
    EXPECT_EQ(TPedidoVenda::TextoBruto(totais), QStringLiteral("Valor Bruto: R$ 63,70"));
    EXPECT_EQ(TPedidoVenda::TextoDesconto(totais), QStringLiteral("Desconto Total: R$ 2,12"));
    EXPECT_EQ(TPedidoVenda::TextoLiquido(totais), QStringLiteral("Valor Líquido: R$ 61,58"));
    // In the order's row VLR_TOTAL is the net value, with gross and discount in their own columns.
    // The view must give the same net figure under both of its names.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_PRODUTOS, VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS")), QStringList{"63.7|2.12|61.58"});
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_TOTAL, VALOR_LIQUIDO FROM VIEW_PEDIDOSVENDAS")), QStringList{"61.58|61.58"});
}

// An order a live sale holds (an NF-e being typed, an NF-e that may be at SEFAZ, a checkout sale
// not concluded) is changed by nothing: every write is refused naming the document, and the order
// keeps its lines. Once that sale is cancelled the order can be changed again; a billed order never.
TEST_F(PedidoVendaTest, PedidoNumDocumentoVivoNaoMuda)
{
    // Two lines are needed: one to change or repeat, and a second one to try to remove.
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("ABC")), 10), Resultado::Ok);
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("CADERNO")), 10), Resultado::Ok);
    const int codigo = pedido->Cabecalho().CODIGO;
    // All lines are joined into one text, so a single comparison catches a changed quantity or
    // total, a removed line or an added one.
    const QString antes = linhas(QStringLiteral("SELECT ITEM, QTDE, VLR_TOTAL FROM PEDIDOS_ITENS ORDER BY ITEM")).join(' ');
    // The kind of sale and its number lead to the words that name it. An NFC-e is covered here
    // too, besides the NF-e and the checkout sale.
    const struct
    {
        const char* caso;
        const char* tipo;
        int numero;
        const char* documento;
    } casos[] = {
        {"NF-e em digitação", "NFE", 0, "NF-e em digitação (venda 500)"},
        {"NF-e que pode estar na SEFAZ", "NFE", 57, "NF-e nº 57 (venda 500)"},
        {"venda do PDV", "PDV", 0, "venda 500 do PDV"},
        {"NFC-e numerada", "NFCE", 12, "NFC-e nº 12 (venda 500)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, ID_PEDIDO, STATUS, OPERACAO) "
                                "VALUES (500, 1, :P0, :P1, :P2, 'ABERTO', 'SAIDA')"),
                 {QString::fromLatin1(c.tipo), c.numero, codigo});
        const QString recusa = QStringLiteral("O pedido %1 está na %2, ainda não concluída: não pode ser alterado enquanto ela o tiver.")
                                   .arg(codigo)
                                   .arg(QString::fromUtf8(c.documento));
        // The refusal is first asked for directly, which gives the expected text without any write
        // being attempted.
        db::Transaction t(banco());
        t.start();
        EXPECT_EQ(TPedidoVenda::RecusaAlteracao(t, codigo, false), recusa);
        t.commit();

        // Changed on a copy, so the order in memory still matches the table for the writes that
        // follow.
        operations::TPedidoItem item = pedido->Itens().first();
        item.QTDE = 7;
        // Every way of writing the order, so that none skips the check. The new and the repeated
        // product are separate entries because one adds a line and the other raises the quantity
        // of an existing one.
        const std::pair<const char*, std::function<void()>> escritas[] = {
            {"linha", [&] { pedido->GravarItem(item); }},
            {"produto", [&] { pedido->AdicionarItem(produto(QStringLiteral("D'AGUA")), 10); }},
            {"produto repetido", [&] { pedido->AdicionarItem(produto(QStringLiteral("ABC")), 10); }},
            {"exclusão", [&] { pedido->ExcluirItem(2); }},
            {"cabeçalho", [&] { pedido->GravarCabecalho(); }},
            {"finalizar", [&] { pedido->Finalizar(); }},
        };
        for (const auto& [nome, escrever] : escritas) {
            // The refusal arrives as an exception carrying the full text and not as a TResultado.
            // A write that simply returns, whatever its result, is recorded as a failure, and the
            // loop goes on to the next one.
            try {
                escrever();
                ADD_FAILURE() << nome << " was written";
            } catch (const core::InvalidOperation& e) {
                EXPECT_EQ(e.message(), recusa) << nome;
            }
        }
        EXPECT_EQ(linhas(QStringLiteral("SELECT ITEM, QTDE, VLR_TOTAL FROM PEDIDOS_ITENS ORDER BY ITEM")).join(' '), antes);
        // The next case reuses sale 500, and a leftover document would be named in place of the
        // new one.
        executar(QStringLiteral("DELETE FROM VENDAS"));
    }

    // The NF-e was cancelled: the order is free again.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, ID_PEDIDO, STATUS, OPERACAO) "
                            "VALUES (501, 1, 'NFE', 58, :P0, 'CANCELADO', 'CANCELADO')"),
             {codigo});
    // The order object is the same one that was refused before. Its check is made at each write,
    // so it needs no reopening once the sale is cancelled.
    operations::TPedidoItem item = pedido->Itens().first();
    item.QTDE = 4;
    EXPECT_EQ(pedido->GravarItem(item), Resultado::Ok);
    EXPECT_EQ(valor(QStringLiteral("SELECT QTDE FROM PEDIDOS_ITENS WHERE ITEM = 1")), QStringLiteral("4"));

    // Billed meanwhile by another terminal: refused as billed.
    executar(QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO'"));
    // The object in memory was loaded while the order was open, so this proves that the stored
    // status decides. The quantity stays at 4, the last value accepted.
    item.QTDE = 5;
    EXPECT_THROW(pedido->GravarItem(item), core::InvalidOperation);
    EXPECT_EQ(valor(QStringLiteral("SELECT QTDE FROM PEDIDOS_ITENS WHERE ITEM = 1")), QStringLiteral("4"));
}

// The order's writes ask the user in force themselves: blocked on another terminal after the
// editor opened, the user writes no header, line, removal or cancellation.
TEST_F(PedidoVendaTest, UmUsuarioBloqueadoDepoisDeAbrirOPedidoNaoGravaNada)
{
    criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
    // The user is given every permission on the screen, so the refusals below can come only from
    // the block.
    permitir(QStringLiteral("FrmPedidoVendas"), {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR"),
                                                 QStringLiteral("PERMISSAO_EDITAR"), QStringLiteral("PERMISSAO_EXCLUIR")});
    app::SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    ASSERT_TRUE(app::SessaoUsuario().EstaLogado());
    // A first write succeeds with this user. It also creates the order and the line that the later
    // attempts try to change.
    ASSERT_EQ(pedido->AdicionarItem(produto(QStringLiteral("1001")), 10), Resultado::Ok);
    const int codigo = pedido->Cabecalho().CODIGO;
    // A second order, never saved, covers the creation of a new header by a user already blocked.
    TPedidoVenda novo(banco());
    novo.Cabecalho().CLIENTE = 10;
    novo.Cabecalho().FORMAPAGTO = 1;

    // Only the table changes; the session opened above is left as it is. A check based on the
    // session's own memory would let every write through.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
    // Joins orders and lines in one picture of the data. The LEFT JOIN also shows an order without
    // lines, so a new header saved by mistake would be noticed.
    const auto livros = [this] {
        return linhas(QStringLiteral("SELECT P.CODIGO, P.STATUS, P.OBSERVACAO, I.ITEM, I.REFERENCIA, I.QTDE FROM PEDIDOS P "
                                     "LEFT JOIN PEDIDOS_ITENS I ON I.CODIGO = P.CODIGO ORDER BY P.CODIGO, I.ITEM"));
    };
    const QStringList antes = livros();
    // Gives the header a change that would be visible if it were stored, since OBSERVACAO is among
    // the columns compared.
    pedido->Cabecalho().OBSERVACAO = QStringLiteral("mudada");
    const struct
    {
        const char* escrita;
        std::function<void()> escrever;
    } escritas[] = {
        {"outro do mesmo item", [&] { pedido->AdicionarItem(produto(QStringLiteral("1001")), 10); }},
        {"item novo", [&] { pedido->AdicionarItem(produto(QStringLiteral("1002")), 10); }},
        {"cabeçalho", [&] { pedido->GravarCabecalho(); }},
        {"excluir item", [&] { pedido->ExcluirItem(1); }},
        {"pedido novo", [&] { novo.SalvarCabecalho(); }},
        {"cancelar", [&] {
             db::Transaction t(banco());
             t.start();
             operations::TListaPedidos::Cancelar(t, codigo);
             t.commit();
         }},
    };
    for (const auto& escrita : escritas) {
        SCOPED_TRACE(escrita.escrita);
        // Besides the expected refusal, the stored data are compared after every attempt, so a
        // write made before the exception would be seen.
        test::EsperarRecusaDoUsuario(escrita.escrever);
        EXPECT_EQ(livros(), antes);
    }
}

// The search lists active products only; one typed that is inactive is named as such, and one
// listed before it was deactivated is refused by the write.
TEST_F(PedidoVendaTest, ProdutoInativoEDitoComPalavras)
{
    // Fetched while the product is still active, to be added later as if the search window had
    // stayed open.
    const operations::TProdutoPesquisa caneta = produto(QStringLiteral("ABC"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'NAO' WHERE CODIGO = 1"));
    EXPECT_TRUE(pedido->PesquisarProdutos(QStringLiteral("ABC")).isEmpty());
    // The inactive product is recognised by the same kinds of text the search accepts: part of the
    // description in either case, the reference, and a quantity in front.
    for (const char* texto : {"ABC", "abc can", "1001", "2*1001"}) {
        const QString palavras = pedido->ProdutoInativoDaPesquisa(QString::fromUtf8(texto));
        EXPECT_TRUE(palavras.contains(QStringLiteral("ABC CANETA")) && palavras.contains(QStringLiteral("inativo")))
            << texto << ": " << palavras.toStdString();
    }
    // An empty answer means that there is no inactive product to name, whether because the product
    // found is active or because nothing matches at all.
    EXPECT_TRUE(pedido->ProdutoInativoDaPesquisa(QStringLiteral("CADERNO")).isEmpty()); // active: not a refusal
    EXPECT_TRUE(pedido->ProdutoInativoDaPesquisa(QStringLiteral("XYZ")).isEmpty());
    // The write checks the product again, since the one in hand was found before the change. The
    // refusal is a message meant for the user, and no line is stored.
    try {
        pedido->AdicionarItem(caneta, 10);
        ADD_FAILURE() << "produto inativo lançado";
    } catch (const core::UserMessageError& recusa) {
        EXPECT_TRUE(recusa.message().contains(QStringLiteral("inativo"))) << recusa.message().toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS")), QStringLiteral("0"));
}

} // namespace
