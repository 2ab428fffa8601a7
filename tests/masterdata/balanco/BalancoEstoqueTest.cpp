/*
 * Runs inventory counts through TBalancoEstoque and checks, mostly by SQL, what they leave in
 * stock, items, movements and the count's header. A test inserts products with produto(), opens a
 * count with abrir(), enters quantities with LancarContagem, then closes with FinalizarBalanco and
 * in several cases undoes that with EstornarBalanco. An item keeps two figures, the balance at its
 * first entry and the quantity counted; closing moves the product by their difference and reversal
 * moves it back. The object holds one current count, so a change made straight in the tables shows
 * in it after CarregarBalanco.
 */
#include "masterdata/balanco/BalancoFixture.h"

#include "app/utilitarios/Utilitarios.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/core/Currency.h"
#include "platform/db/Transaction.h"
#include "support/ConferenciaLivros.h"

#include <functional>

namespace tolv::test {
namespace {

using R = TBalancoEstoque::TResultado;

// Adds nothing to BalancoFixture: GoogleTest takes the suite name from the class, so these tests
// are listed and filtered under a name of their own.
class BalancoEstoqueTest : public BalancoFixture
{
};

// Two entries for one product must end in a single item. Product 1 is entered as 3 and then 2,
// giving 5, and its stock is adjusted between the two; the item still shows 10, the balance when
// the first entry was made. The closing works from that figure, so a second entry that refreshed
// it would change the difference found.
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
    // A fraction counts as typed.
    EXPECT_EQ(balanco.LancarContagem(2, 0.5), R::Ok);
    // Added to the 0.5 already entered this gives 3, so fractions must survive in the stored item
    // and not be rounded entry by entry.
    EXPECT_EQ(balanco.LancarContagem(2, 2.5), R::Ok);
    EXPECT_EQ(itens(id), (QStringList{QStringLiteral("1|10|5"), QStringLiteral("2|4|3")}));

    // Another company's product is no product of this count.
    produto(3, QStringLiteral("Outro"), QStringLiteral("O1"), 1, 1);
    // The refusal arrives as an error caught by erroDe, not as a TResultado, and the item list
    // stays at two.
    EXPECT_FALSE(erroDe([&] { balanco.LancarContagem(3, 1); }).isEmpty());
    EXPECT_EQ(itens(id).size(), 2);
}

TEST_F(BalancoEstoqueTest, CountedQuantityKeepsFractions)
{
    // A weighed product's fraction counts as typed (to four decimals); nothing typed counts one.
    const std::pair<double, double> casos[] = {{0.5, 0.5}, {0.125, 0.125}, {0.00004, 1}, {0, 1}, {-3, 1},
                                               {1, 1}, {2.5, 2.5}};
    // At four decimals 0.00004 is 0.0000, so it is treated like 0 and becomes 1; -3 also becomes
    // 1. Quantities above that limit come back unchanged, as 0.125 does.
    for (const auto& [digitado, contado] : casos)
        EXPECT_EQ(TBalancoEstoque::QuantidadeContada(digitado), contado) << digitado;
}

// The products are chosen so that each filter has something to reject: 5 is inactive and 6 belongs
// to company 1, though both match "cafe" and "789". Product 4 can be found under "789" through its
// barcode alone, its reference being L1.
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
    // The expected lists are in result order. In the first, Leite comes before cafe torrado
    // because a capital L sorts ahead of a small c; an order blind to letter case would give {1,
    // 4}.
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
    // The part up to the asterisk is a quantity and is dropped, then the blanks around the rest
    // are trimmed: " 3 * abc " searches for "abc".
    EXPECT_EQ(TBalancoEstoque::TermoPesquisa(QStringLiteral(" 3 * abc ")), QStringLiteral("abc"));
    // An empty text has no character that is not a digit, so it counts as numeric; code that needs
    // at least one digit must test for emptiness itself.
    EXPECT_TRUE(TBalancoEstoque::SomenteNumeros(QString()));
    EXPECT_FALSE(TBalancoEstoque::SomenteNumeros(QStringLiteral("12a")));
}

// The counted 3 equals the 3 in stock, so the difference is 0 and the closing must post no
// movement, yet still stamp the count as closed with date and time.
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
    // Closed does not mean gone: the object keeps the count loaded, which is what lets
    // EstornarBalanco be called on it right afterwards.
    EXPECT_FALSE(balanco.BalancoAberto());
    EXPECT_EQ(balanco.IDBalanco(), id); // the last closed count is on screen
    EXPECT_EQ(balanco.StatusBalanco(), QStringLiteral("FECHADO"));
}

TEST_F(BalancoEstoqueTest, ClosingMovesTheDifferenceFoundAndReversalTakesItBack)
{
    // Both products start at 0 and get their balance through AjustarEstoque, because produto()
    // writes the balance column without a movement. The integrity checks at the end of this test
    // need the figures to be backed by movements.
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 0);
    produto(2, QStringLiteral("Feijão"), QStringLiteral("F1"), 0);
    TEstoqueController(banco(), true, true).AjustarEstoque(1, 10, QStringLiteral("saldo inicial"), 7);
    TEstoqueController(banco(), true, true).AjustarEstoque(2, 4, QStringLiteral("saldo inicial"), 7);
    TBalancoEstoque balanco(banco());
    abrir(balanco);
    const int id = balanco.IDBalanco();
    balanco.LancarContagem(1, 7);
    balanco.LancarContagem(2, 9);

    EXPECT_EQ(balanco.FinalizarBalanco(), R::Ok);
    EXPECT_EQ(saldo(1), 7);
    EXPECT_EQ(saldo(2), 9);
    // 10 -> 7 is an exit of 3, 4 -> 9 an entry of 5.
    EXPECT_EQ(movimentosDoBalanco(id), (QStringList{QStringLiteral("1|S|3|10|7"), QStringLiteral("2|E|5|4|9")}));
    // The last movement of product 2 must lead back to its count: the document carries the prefix
    // and the count's code, the number the code alone, and the user is the one logged in by the
    // fixture.
    const auto ultimo = ultimoMovimento(2);
    EXPECT_EQ(ultimo.value("DOCUMENTO"), QStringLiteral("BALANCO-FECHA-%1").arg(id));
    EXPECT_EQ(ultimo.value("NUMERO_DOCUMENTO"), QString::number(id));
    EXPECT_EQ(ultimo.value("SUBTIPO_MOVIMENTO"), QStringLiteral("INVENTARIO"));
    EXPECT_EQ(ultimo.value("ORIGEM_MOVIMENTO"), QStringLiteral("INVENTARIO"));
    EXPECT_EQ(ultimo.value("USUARIO_ID"), QStringLiteral("7"));
    // Only the beginning is compared because the text goes on with the date, which differs on each
    // run. Quantities are written with a decimal comma and four places, and the difference is
    // counted less balance: 9 - 4 = 5.
    EXPECT_TRUE(ultimo.value("OBSERVACAO").startsWith(QStringLiteral(
        "Fechamento de Balanço Básico - Produto: Feijão (F1) - Qtd na Contagem: 4,0000 - Qtd Contada: 9,0000 - "
        "Diferença: 5,0000 - Usuario: Maria - Data: ")))
        << ultimo.value("OBSERVACAO").toStdString();

    // The reversal posts the opposite of each closing movement: product 1 gets 3 back (7 to 10)
    // and product 2 gives up 5 (9 to 4). The types therefore swap, E for product 1 and S for
    // product 2.
    EXPECT_EQ(balanco.EstornarBalanco(), R::Ok);
    EXPECT_EQ(saldo(1), 10);
    EXPECT_EQ(saldo(2), 4);
    EXPECT_EQ(ultimoMovimento(1).value("TIPO_MOVIMENTO"), QStringLiteral("E"));
    EXPECT_EQ(ultimoMovimento(2).value("TIPO_MOVIMENTO"), QStringLiteral("S"));
    EXPECT_EQ(ultimoMovimento(2).value("DOCUMENTO"), QStringLiteral("BALANCO-ESTORNO-%1").arg(id));
    EXPECT_TRUE(ultimoMovimento(2).value("OBSERVACAO").startsWith(QStringLiteral(
        "Estorno de Balanço de Estoque - Produto: Feijão (F1) - Qtd na Contagem: 4,0000 - Qtd Contada: 9,0000 - "
        "Diferença Estornada: -5,0000 - Usuario: Maria - Data: ")))
        << ultimoMovimento(2).value("OBSERVACAO").toStdString();
    // Reversing reopens the same count and clears its closing date and time, so it can take
    // entries, be closed again or be deleted.
    EXPECT_EQ(status(id), QStringLiteral("ABERTO|sem data|sem hora"));
    EXPECT_TRUE(balanco.BalancoAberto());
    EXPECT_EQ(balanco.IDBalanco(), id);

    // Finalized again after the reversal.
    EXPECT_EQ(balanco.FinalizarBalanco(), R::Ok);
    // The second closing works from the same items, so 4 + 5 gives 9 once more; the earlier
    // closing and its reversal must not make it skip the product.
    EXPECT_EQ(saldo(2), 9);
    EXPECT_TRUE(TEstoqueController(banco(), true, true).ValidarIntegridadeEstoque());
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// What moves a product between its counting and the count's closing stands: the closing adds what
// the count found (counted less the figure at counting) and the reversal takes exactly that back.
TEST_F(BalancoEstoqueTest, MovementsAfterCountingStandThroughClosingAndReversal)
{
    // Something that happens to a product after it was counted: mover posts the movements and
    // efeito is their net effect on the stock, for example 2.125 bought less 0.745 sold = 1.38.
    struct Depois
    {
        const char* nome;
        std::function<void(TEstoqueController&, int)> mover;
        double efeito;
    };
    const Depois depois[] = {
        {"nada", [](TEstoqueController&, int) {}, 0},
        {"venda de 0,3", [](TEstoqueController& e, int p) {
             e.MovimentarEstoque(movimento(p, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, 0.3));
         }, -0.3},
        {"venda cancelada", [](TEstoqueController& e, int p) {
             e.MovimentarEstoque(movimento(p, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, 1.255));
             e.MovimentarEstoque(movimento(p, TTipoMovimento::tmEntrada, TSubtipoMovimento::stDevolucao, 1.255));
         }, 0},
        {"compra de 2,125 e venda de 0,745", [](TEstoqueController& e, int p) {
             e.MovimentarEstoque(movimento(p, TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, 2.125));
             e.MovimentarEstoque(movimento(p, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, 0.745));
         }, 1.38},
    };
    const double contados[] = {10.25, 10, 9.8}; // above, equal to and below the 10 kg on the books

    int codigo = 0;
    for (const Depois& d : depois) {
        for (const double contado : contados) {
            SCOPED_TRACE(QStringLiteral("%1, contado %2").arg(QString::fromUtf8(d.nome)).arg(contado).toStdString());
            // A new product for each of the twelve combinations, so that no balance or movement of
            // one case reaches the next.
            const int p = ++codigo;
            produto(p, QStringLiteral("Queijo %1").arg(p), QStringLiteral("Q%1").arg(p), 0);
            TEstoqueController(banco(), true, true).AjustarEstoque(p, 10, QStringLiteral("saldo inicial"), 7);
            TBalancoEstoque balanco(banco());
            abrir(balanco);
            ASSERT_EQ(balanco.LancarContagem(p, contado), R::Ok);
            TEstoqueController estoque(banco(), true, true);
            d.mover(estoque, p);
            const double antes = saldo(p);

            ASSERT_EQ(balanco.FinalizarBalanco(), R::Ok);
            // Counted 9.8 with 0.3 sold afterwards: the count found 9.8 - 10 = -0.2, the stock
            // before closing is 9.7, and the closing leaves 9.5, which is 9.8 - 0.3.
            EXPECT_DOUBLE_EQ(saldo(p), contado + d.efeito);
            // EXPECT_DOUBLE_EQ tolerates a few units in the last place, so the stored column is
            // also read as text and must match to four decimals, such as 9.5000.
            EXPECT_EQ(valor(QStringLiteral("SELECT CAST(ESTOQUESALDO AS VARCHAR(30)) FROM CAD_PRODUTOS "
                                           "WHERE CODIGO = :P0"), {p}),
                      QString::number(contado + d.efeito, 'f', 4));

            ASSERT_EQ(balanco.EstornarBalanco(), R::Ok);
            // Back to the figure just before the closing, 9.7 in the same example, not to the 10
            // of the counting: the sale stays.
            EXPECT_DOUBLE_EQ(saldo(p), antes);
            // The reversal left the count open, and NovoBalanco refuses a new one while another is
            // in progress, so it has to go before the next turn of the loop.
            ASSERT_EQ(balanco.ExcluirBalanco(), R::Ok);
        }
    }
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A count closed before the closing moved by the difference (its adjustment set the counted
// quantity itself) is reversed by what that adjustment changed.
TEST_F(BalancoEstoqueTest, ReversalOfAnAdjustmentTakesBackWhatItChanged)
{
    produto(1, QStringLiteral("Queijo"), QStringLiteral("Q1"), 10);
    TBalancoEstoque balanco(banco());
    abrir(balanco);
    const int id = balanco.IDBalanco();
    balanco.LancarContagem(1, 9.8);
    TEstoqueController estoque(banco(), true, true);
    estoque.MovimentarEstoque(movimento(1, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, 0.3));
    // The closing as it was written then: an adjustment to the counted 9,8 from the 9,7 left.
    TMovimentacaoEstoque ajuste = movimento(1, TTipoMovimento::tmAjuste, TSubtipoMovimento::stInventario, 9.8);
    // Origin, document and reference tie the adjustment to the count as a closing's own movements
    // are tied. movimentosDoBalanco also selects by the origin and the reference.
    ajuste.OrigemMovimento = TOrigemMovimento::omInventario;
    ajuste.Documento = QStringLiteral("BALANCO-FECHA-%1").arg(id);
    ajuste.ReferenciaID = id;
    estoque.MovimentarEstoque(ajuste);
    // Closed directly in the table, since FinalizarBalanco would post a movement of its own beside
    // the adjustment. The object still believes the count is open, hence the reload that follows.
    executar(QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'FECHADO' WHERE CODIGO = :P0"), {id});
    balanco.CarregarBalanco();

    EXPECT_EQ(balanco.EstornarBalanco(), R::Ok);
    // The adjustment took the stock from 9.7 to 9.8, so 0.1 goes out again. Going by the item
    // instead (9.8 counted less 10 = -0.2) would put 0.2 in and end at 10.
    EXPECT_DOUBLE_EQ(saldo(1), 9.7);
    EXPECT_EQ(movimentosDoBalanco(id).last(), QStringLiteral("1|S|0.1|9.8|9.7"));
}

// Weights of three decimals sold, some cancelled, then counted with a sale after the counting:
// the figure is always the exact sum of its movements, to the gram.
TEST_F(BalancoEstoqueTest, WeightsStayExactThroughSaleCancellationAndCount)
{
    masterdata::RegistrarMovimentadorEstoque();
    produto(1, QStringLiteral("Queijo"), QStringLiteral("Q1"), 0);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET UNIDADE = 'KG', BALANCA = 'SIM' WHERE CODIGO = 1"));
    // Reads the balance as text, so comparisons are made on the stored decimals and not on a
    // double that could hide a small error.
    const auto figura = [&] {
        return valor(QStringLiteral("SELECT CAST(ESTOQUESALDO AS VARCHAR(30)) FROM CAD_PRODUTOS WHERE CODIGO = 1"));
    };
    TEstoqueController(banco(), true, true)
        .MovimentarEstoque(movimento(1, TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, 500));
    core::Currency esperado = core::Currency::fromInteger(500);
    int item = 0;
    // Steps of 37 g from 1 g give 82 weights up to 2998 g. Every third one is divisible by 3,
    // starting with 75 g, and is cancelled in the same transaction as its sale.
    for (int gramas = 1; gramas <= 3000; gramas += 37) {
        // Currency holds four decimals in an integer, so one gram, 0.001 kg, is 10 raw units: 38 g
        // is 380 raw, or 0.0380.
        const core::Currency peso = core::Currency::fromRaw(qint64(gramas) * 10);
        db::Transaction t(banco());
        t.start();
        ASSERT_TRUE(app::TUtilitarios::MovimentarEstoqueVenda(t, 1, peso.toDouble(), 39.9, QStringLiteral("901"), 7,
                                                              QStringLiteral("PDV")));
        // Counts each sale, cancelled or not, so the cancellation is given the number of the sale
        // just made.
        ++item;
        if (gramas % 3 == 0)
            ASSERT_TRUE(app::TUtilitarios::EstornarEstoque(t, 1, peso.toDouble(), 39.9, QStringLiteral("901"), item, 7));
        else
            esperado -= peso;
        t.commit();
        // Compared after each commit, so the test stops at the first weight that puts the figure
        // out and names it, instead of showing a total that is wrong at the end.
        ASSERT_EQ(figura(), esperado.formatXml(4)) << gramas << " g";
    }

    TBalancoEstoque balanco(banco());
    abrir(balanco);
    // Counted 0.125 below the books. The sale of 0.333 that follows takes no part in the
    // difference, so closing takes off 0.125 and leaves contado - venda; reversing gives the 0.125
    // back and leaves esperado - venda.
    const core::Currency contado = esperado - core::Currency::parse(QStringLiteral("0,125"));
    ASSERT_EQ(balanco.LancarContagem(1, contado.toDouble()), R::Ok);
    {
        db::Transaction t(banco());
        t.start();
        ASSERT_TRUE(app::TUtilitarios::MovimentarEstoqueVenda(t, 1, 0.333, 39.9, QStringLiteral("902"), 7,
                                                              QStringLiteral("PDV")));
        t.commit();
    }
    const core::Currency venda = core::Currency::parse(QStringLiteral("0,333"));
    ASSERT_EQ(balanco.FinalizarBalanco(), R::Ok);
    EXPECT_EQ(figura(), (contado - venda).formatXml(4));
    ASSERT_EQ(balanco.EstornarBalanco(), R::Ok);
    EXPECT_EQ(figura(), (esperado - venda).formatXml(4));
    EXPECT_TRUE(TEstoqueController(banco(), true, true).ValidarIntegridadeEstoque());
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

TEST_F(BalancoEstoqueTest, CompleteCountSetsTheCompanysUncountedActiveProductsToZero)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 10);
    produto(2, QStringLiteral("Feijão"), QStringLiteral("F1"), 4);
    // Two barcodes on one uncounted product: if the closing gathered products joined to their
    // barcodes, product 2 could be added twice. The item list below must show it once.
    codigoBarras(2, QStringLiteral("111"));
    codigoBarras(2, QStringLiteral("222"));
    produto(3, QStringLiteral("Sal"), QStringLiteral("S1"), 6);
    // Products 4 and 5 have stock and no entry, but one is inactive and the other belongs to
    // company 1. A complete count must leave both at 5 and post no movement for them.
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
    // The closing writes items for the products nobody counted, with the balance it found and a
    // counted quantity of 0, so a reversal has their figures too.
    EXPECT_EQ(itens(id), (QStringList{QStringLiteral("1|10|12"), QStringLiteral("2|4|0"), QStringLiteral("3|6|0")}));
    EXPECT_EQ(movimentos(4), 0);
    EXPECT_EQ(movimentos(5), 0);
}

// The reversal is all or nothing. Product 1 could be reversed, product 2 cannot, so anything done
// for the first must be undone when the second fails.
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
    // An unchanged number of movements and product 1 still at 7 show that no half of the reversal
    // was kept; the count stays closed and can be tried again.
    EXPECT_EQ(totalMovimentos(), antes);
    EXPECT_EQ(saldo(1), 7);
    EXPECT_EQ(saldo(2), 1);
    EXPECT_EQ(status(id), QStringLiteral("FECHADO|com data|com hora"));

    // With 20 more the stock is 21, and taking back the 8 of the closing leaves 13.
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
    // Code 0 stands for no count loaded; real codes are above 0, as abrir() checks.
    EXPECT_EQ(balanco.IDBalanco(), 0);
    // No count on screen: nothing happens.
    EXPECT_EQ(balanco.EstornarBalanco(), R::SemBalanco);
    EXPECT_EQ(balanco.ExcluirBalanco(), R::SemBalanco);
    EXPECT_EQ(balanco.FinalizarBalanco(), R::SemBalanco);
    // Without a count an entry answers BalancoNaoAberto, unlike the three commands above, which
    // answer SemBalanco.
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
    // The text status() gives when the count has no row, so the header is really deleted and not
    // just marked.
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
    // Two closed counts exist by now, and the object must be showing the later one, which is also
    // the one the refused deletion applies to.
    EXPECT_EQ(balanco.IDBalanco(), ultimo);
    EXPECT_EQ(balanco.ExcluirBalanco(), R::BalancoNaoAberto);

    // Another company's open count is not this company's.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_EMPRESA, STATUS, TIPO) VALUES (1, 'ABERTO', 'BASICO')"));
    // The row just inserted has the higher code and is open, so a search that ignored the company
    // would pick it up. The last closed count of company 2 must be loaded instead.
    balanco.CarregarBalanco();
    EXPECT_FALSE(balanco.BalancoAberto());
    EXPECT_EQ(balanco.IDBalanco(), ultimo);
}

} // namespace
} // namespace tolv::test
