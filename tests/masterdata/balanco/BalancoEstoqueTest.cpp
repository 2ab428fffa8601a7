#include "masterdata/balanco/BalancoFixture.h"

namespace tolv::test {
namespace {

using R = TBalancoEstoque::TResultado;

class BalancoEstoqueTest : public BalancoFixture
{
};

TEST_F(BalancoEstoqueTest, CountingAddsToOneItemWithTheBalanceOfTheFirstEntry)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 10);
    produto(2, QStringLiteral("Feijão"), QStringLiteral("F1"), 4);
    TBalancoEstoque balanco(banco());
    abrir(balanco);
    const int id = balanco.IDBalanco();

    EXPECT_EQ(balanco.LancarContagem(1, 3), R::Ok);
    TEstoqueController(banco(), true, true).AjustarEstoque(1, 8, QStringLiteral("venda"), 7);
    EXPECT_EQ(balanco.LancarContagem(1, 2), R::Ok);
    // Below 1 counts as 1; above as typed.
    EXPECT_EQ(balanco.LancarContagem(2, 0.5), R::Ok);
    EXPECT_EQ(balanco.LancarContagem(2, 2.5), R::Ok);
    EXPECT_EQ(itens(id), (QStringList{QStringLiteral("1|10|5"), QStringLiteral("2|4|3.5")}));

    // Another company's product is no product of this count.
    produto(3, QStringLiteral("Outro"), QStringLiteral("O1"), 1, 1);
    EXPECT_FALSE(erroDe([&] { balanco.LancarContagem(3, 1); }).isEmpty());
    EXPECT_EQ(itens(id).size(), 2);
}

TEST_F(BalancoEstoqueTest, QuantityBelowOneCountsAsOne)
{
    const std::pair<double, double> casos[] = {{0.5, 1}, {0, 1}, {-3, 1}, {1, 1}, {2.5, 2.5}};
    for (const auto& [digitado, contado] : casos)
        EXPECT_EQ(TBalancoEstoque::QuantidadeContada(digitado), contado) << digitado;
}

TEST_F(BalancoEstoqueTest, SearchListsTheCompanysActiveProductsByPrefix)
{
    produto(1, QStringLiteral("cafe torrado"), QStringLiteral("7891"), 1);
    produto(2, QStringLiteral("Cafe moido"), QStringLiteral("CM"), 1);
    produto(3, QStringLiteral("Bolo"), QStringLiteral("cafe-b"), 1);
    produto(4, QStringLiteral("Leite"), QStringLiteral("L1"), 1);
    codigoBarras(4, QStringLiteral("7895555"));
    produto(5, QStringLiteral("cafe velho"), QStringLiteral("789X"), 1, 2, QStringLiteral("NAO"));
    produto(6, QStringLiteral("cafe da matriz"), QStringLiteral("7899"), 1, 1);
    produto(7, QStringLiteral("O'BRIEN chá"), QStringLiteral("OB"), 1);
    TBalancoEstoque balanco(banco());

    struct Caso
    {
        const char* texto;
        QList<int> produtos;
    };
    const Caso casos[] = {
        {"12*789", {4, 1}},        // references and barcodes beginning 789, by description
        {"cafe", {3, 1}},          // descriptions and references, in that letter case
        {"  Cafe ", {2}},
        {"O'BRIEN", {7}},          // an apostrophe is a character like any other
        {"789%' OR '1'='1", {}},
        {"zzz", {}},
    };
    for (const Caso& c : casos) {
        QList<int> achados;
        for (const auto& p : balanco.PesquisarProdutos(QString::fromUtf8(c.texto)))
            achados << p.CODIGO;
        EXPECT_EQ(achados, c.produtos) << c.texto;
    }
    EXPECT_EQ(TBalancoEstoque::TermoPesquisa(QStringLiteral(" 3 * abc ")), QStringLiteral("abc"));
    EXPECT_TRUE(TBalancoEstoque::SomenteNumeros(QString()));
    EXPECT_FALSE(TBalancoEstoque::SomenteNumeros(QStringLiteral("12a")));
}

TEST_F(BalancoEstoqueTest, BasicCountWithNothingChangedClosesWithoutMovements)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 3);
    TBalancoEstoque balanco(banco());
    abrir(balanco);
    const int id = balanco.IDBalanco();
    balanco.LancarContagem(1, 3);
    const int antes = totalMovimentos();

    EXPECT_EQ(balanco.FinalizarBalanco(), R::Ok);
    EXPECT_EQ(totalMovimentos(), antes);
    EXPECT_EQ(status(id), QStringLiteral("FECHADO|com data|com hora"));
    EXPECT_FALSE(balanco.BalancoAberto());
    EXPECT_EQ(balanco.IDBalanco(), id); // the last closed count is on screen
    EXPECT_EQ(balanco.StatusBalanco(), QStringLiteral("FECHADO"));
}

TEST_F(BalancoEstoqueTest, ClosingSetsTheCountedQuantityAndReversalPostsTheDifferenceBack)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 10);
    produto(2, QStringLiteral("Feijão"), QStringLiteral("F1"), 4);
    produto(3, QStringLiteral("Sal"), QStringLiteral("S1"), 10);
    TBalancoEstoque balanco(banco());
    abrir(balanco);
    const int id = balanco.IDBalanco();
    balanco.LancarContagem(1, 7);
    balanco.LancarContagem(2, 9);
    balanco.LancarContagem(3, 7);
    // Sold after counting: the closing is absolute all the same.
    TEstoqueController(banco(), true, true).AjustarEstoque(3, 8, QStringLiteral("venda"), 7);

    EXPECT_EQ(balanco.FinalizarBalanco(), R::Ok);
    EXPECT_EQ(saldo(1), 7);
    EXPECT_EQ(saldo(2), 9);
    EXPECT_EQ(saldo(3), 7);
    const auto ultimo = ultimoMovimento(2);
    EXPECT_EQ(ultimo.value("DOCUMENTO"), QStringLiteral("BALANCO-FECHA-%1").arg(id));
    EXPECT_EQ(ultimo.value("NUMERO_DOCUMENTO"), QString::number(id));
    EXPECT_EQ(ultimo.value("SUBTIPO_MOVIMENTO"), QStringLiteral("INVENTARIO"));
    EXPECT_EQ(ultimo.value("USUARIO_ID"), QStringLiteral("7"));
    EXPECT_TRUE(ultimo.value("OBSERVACAO").startsWith(QStringLiteral(
        "Fechamento de Balanço Básico - Produto: Feijão (F1) - Qtd Anterior: 4,0000 - Qtd Nova: 9,0000 - "
        "Diferença: 5,0000 - Usuario: Maria - Data: ")))
        << ultimo.value("OBSERVACAO").toStdString();

    EXPECT_EQ(balanco.EstornarBalanco(), R::Ok);
    // 10 -> 7 comes back as an entry of 3, 4 -> 9 as an exit of 5.
    EXPECT_EQ(saldo(1), 10);
    EXPECT_EQ(saldo(2), 4);
    EXPECT_EQ(saldo(3), 10); // back to the balance at counting time
    EXPECT_EQ(ultimoMovimento(1).value("TIPO_MOVIMENTO"), QStringLiteral("E"));
    EXPECT_EQ(ultimoMovimento(2).value("TIPO_MOVIMENTO"), QStringLiteral("S"));
    EXPECT_EQ(ultimoMovimento(2).value("DOCUMENTO"), QStringLiteral("BALANCO-ESTORNO-%1").arg(id));
    EXPECT_TRUE(ultimoMovimento(2).value("OBSERVACAO").startsWith(QStringLiteral(
        "Estorno de Balanço de Estoque - Produto: Feijão (F1) - Qtd Atual: 9,0000 - Qtd Anterior: 4,0000 - "
        "Diferença Estornada: -5,0000 - Usuario: Maria - Data: ")));
    EXPECT_EQ(status(id), QStringLiteral("ABERTO|sem data|sem hora"));
    EXPECT_TRUE(balanco.BalancoAberto());
    EXPECT_EQ(balanco.IDBalanco(), id);

    // Finalized again after the reversal.
    EXPECT_EQ(balanco.FinalizarBalanco(), R::Ok);
    EXPECT_EQ(saldo(2), 9);
}

TEST_F(BalancoEstoqueTest, CompleteCountSetsTheCompanysUncountedActiveProductsToZero)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 10);
    produto(2, QStringLiteral("Feijão"), QStringLiteral("F1"), 4);
    codigoBarras(2, QStringLiteral("111"));
    codigoBarras(2, QStringLiteral("222"));
    produto(3, QStringLiteral("Sal"), QStringLiteral("S1"), 6);
    produto(4, QStringLiteral("Inativo"), QStringLiteral("I1"), 5, 2, QStringLiteral("NAO"));
    produto(5, QStringLiteral("Matriz"), QStringLiteral("M1"), 5, 1);
    TBalancoEstoque balanco(banco());
    abrir(balanco, QStringLiteral("COMPLETO"));
    const int id = balanco.IDBalanco();
    balanco.LancarContagem(1, 12);

    EXPECT_EQ(balanco.FinalizarBalanco(), R::Ok);
    EXPECT_EQ(saldo(1), 12);
    EXPECT_EQ(saldo(2), 0);
    EXPECT_EQ(saldo(3), 0);
    EXPECT_EQ(saldo(4), 5);
    EXPECT_EQ(saldo(5), 5);
    EXPECT_EQ(itens(id), (QStringList{QStringLiteral("1|10|12"), QStringLiteral("2|4|0"), QStringLiteral("3|6|0")}));
    EXPECT_EQ(movimentos(4), 0);
    EXPECT_EQ(movimentos(5), 0);
}

TEST_F(BalancoEstoqueTest, AFailedReversalPostsNothingAndCanRunAgain)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 10);
    // Last in description order, and refusing negative stock.
    produto(2, QStringLiteral("Zimbro"), QStringLiteral("Z1"), 2, 2, QStringLiteral("SIM"), QStringLiteral("NAO"));
    TBalancoEstoque balanco(banco());
    abrir(balanco);
    const int id = balanco.IDBalanco();
    balanco.LancarContagem(1, 7);
    balanco.LancarContagem(2, 10);
    ASSERT_EQ(balanco.FinalizarBalanco(), R::Ok);
    TEstoqueController estoque(banco(), true, true);
    estoque.MovimentarEstoque(movimento(2, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, 9));
    ASSERT_EQ(saldo(2), 1);
    const int antes = totalMovimentos();

    // Reversing would take 8 from product 2, which holds 1.
    EXPECT_FALSE(erroDe([&] { balanco.EstornarBalanco(); }).isEmpty());
    EXPECT_EQ(totalMovimentos(), antes);
    EXPECT_EQ(saldo(1), 7);
    EXPECT_EQ(saldo(2), 1);
    EXPECT_EQ(status(id), QStringLiteral("FECHADO|com data|com hora"));

    estoque.MovimentarEstoque(movimento(2, TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, 20));
    balanco.CarregarBalanco();
    EXPECT_EQ(balanco.EstornarBalanco(), R::Ok);
    EXPECT_EQ(saldo(1), 10);
    EXPECT_EQ(saldo(2), 13);
    EXPECT_EQ(movimentosDoBalanco(id).size(), 4); // two closings, two reversals: each item once
    EXPECT_EQ(status(id), QStringLiteral("ABERTO|sem data|sem hora"));
}

TEST_F(BalancoEstoqueTest, CountStatesRefuseWhatTheyDoNotAllow)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 10);
    TBalancoEstoque balanco(banco());
    balanco.CarregarBalanco();
    EXPECT_EQ(balanco.IDBalanco(), 0);
    // No count on screen: nothing happens.
    EXPECT_EQ(balanco.EstornarBalanco(), R::SemBalanco);
    EXPECT_EQ(balanco.ExcluirBalanco(), R::SemBalanco);
    EXPECT_EQ(balanco.FinalizarBalanco(), R::SemBalanco);
    EXPECT_EQ(balanco.LancarContagem(1, 1), R::BalancoNaoAberto);

    abrir(balanco);
    const int id = balanco.IDBalanco();
    EXPECT_EQ(balanco.NovoBalanco(QStringLiteral("BASICO")), R::BalancoEmAndamento);
    EXPECT_EQ(balanco.EstornarBalanco(), R::BalancoNaoFechado);
    EXPECT_EQ(balanco.FinalizarBalanco(), R::SemItens); // nothing counted: stays open
    EXPECT_EQ(status(id), QStringLiteral("ABERTO|sem data|sem hora"));

    // Deleting takes the items with it.
    balanco.LancarContagem(1, 2);
    EXPECT_EQ(balanco.ExcluirBalanco(), R::Ok);
    EXPECT_EQ(status(id), QStringLiteral("<nenhum>"));
    EXPECT_TRUE(itens(id).isEmpty());
    EXPECT_EQ(balanco.IDBalanco(), 0);

    // A closed count cannot be deleted; the last closed one (highest code) is loaded.
    abrir(balanco);
    balanco.LancarContagem(1, 2);
    balanco.FinalizarBalanco();
    abrir(balanco);
    const int ultimo = balanco.IDBalanco();
    balanco.LancarContagem(1, 3);
    balanco.FinalizarBalanco();
    EXPECT_EQ(balanco.IDBalanco(), ultimo);
    EXPECT_EQ(balanco.ExcluirBalanco(), R::BalancoNaoAberto);

    // Another company's open count is not this company's.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_EMPRESA, STATUS, TIPO) VALUES (1, 'ABERTO', 'BASICO')"));
    balanco.CarregarBalanco();
    EXPECT_FALSE(balanco.BalancoAberto());
    EXPECT_EQ(balanco.IDBalanco(), ultimo);
}

} // namespace
} // namespace tolv::test
