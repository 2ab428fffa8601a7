// What a register's delete asks the books first, on the program's database: rows the books point
// at refused in words, the administrator's and the operator's rows kept, the same rows with
// nothing pointing at them let go.
#include "app/SessaoTestSupport.h"

#include "app/banco/TransacaoPropria.h"
#include "app/telas/ExclusaoCadastro.h"

#include <gtest/gtest.h>

using namespace tolv;
using app::TExclusaoCadastro;

namespace {

// Builds a small set of books in which some rows are pointed at and a twin of the same register is
// not, then asks TExclusaoCadastro::Recusa whether each may be deleted. An empty answer means the
// row may go; any other text is the refusal shown in words. Nothing is deleted: the tests write
// references with `executar`, read the answer through `recusa` and compare phrases. Each test
// inserts the same codes again, so the base fixture has to hand over a database without them.
class ExclusaoCadastroTest : public test::SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        // User 1 is the only administrator created here, which the last-administrator checks
        // depend on. User 5 is the default logged-in user, user 6 gets the open shift and user 7
        // starts with nothing pointing at it.
        criarUsuario(1, QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("ADMIN"));
        criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
        criarUsuario(6, QStringLiteral("maria"), QStringLiteral("x"));
        criarUsuario(7, QStringLiteral("novo"), QStringLiteral("x"));
        // Each register has its own range of codes: customers from 10, accounts from 20, suppliers
        // from 30, payment forms from 40. A count taken from the wrong column would thus find no
        // match instead of passing by luck.
        for (int codigo : {10, 11, 12, 13})
            executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (:P0, :P1)"),
                     {codigo, QStringLiteral("Cliente %1").arg(codigo)});
        for (int codigo : {20, 21, 22})
            executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDOINICIAL, SALDO) VALUES (:P0, 1, 0, "
                                    "1250)"),
                     {codigo});
        executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (30, 'Fornecedor')"));
        executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (31, 'Sem compras')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (40, 'Crediário')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (41, 'Sem uso')"));

        // A customer who owes two instalments of store credit, one with a sale only, one with an open
        // order; a bank account with its PIX movement, the company's PIX account; a supplier owed;
        // a payment form of a sale; an operator whose shift is open with 150,00.
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, VALOR, FORMA_PAGTO) VALUES (1, 10, 150, 40)"));
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, VALOR, FORMA_PAGTO) VALUES (1, 10, 150, 40)"));
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, ID_CLIENTE, ID_FORMAPAGTO) VALUES (1, 11, 40)"));
        executar(QStringLiteral("INSERT INTO PEDIDOS (EMPRESA, CLIENTE) VALUES (1, 12)"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DC, VLR_CREDITO, "
                                "VALOR_MOVIMENTO, EFETIVADO) VALUES (1, 20, 'C', 1250, 1250, 'SIM')"));
        // This is an update, so it relies on company 1 already having its CONFIG_EMPRESAS row.
        // Without one it would change nothing, and account 21 would count as free.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 21 WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, VALOR) VALUES (1, 30, 99)"));
        // The status 'ABERTO' is what makes this the open shift of user 6. Once closed, the same
        // row still counts as a shift in the books.
        executar(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA) VALUES "
                                "(1, 6, 'CAIXA01', 'ABERTO', 150)"));
    }

    // Asks for the refusal in a read of its own on every call, so a test can write a row and ask
    // again. The label handed over is "Registro" and the code, which is why the refusals read "O
    // registro Registro 10 não pode ser excluído". `logado` matters for CAD_USUARIO, where users
    // may not delete themselves; the default 5 keeps that rule out of the way when another user is
    // asked about.
    QString recusa(const char* tabela, int codigo, int logado = 5)
    {
        return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
            return TExclusaoCadastro::Recusa(t, QLatin1String(tabela), codigo, QStringLiteral("Registro %1").arg(codigo),
                                             logado);
        });
    }
};

TEST_F(ExclusaoCadastroTest, RowsTheBooksPointAtAreRefusedInWordsAndTheOthersMayGo)
{
    struct Caso
    {
        const char* tabela;
        int codigo;
        const char* palavras; // nullptr: nothing keeps the row
    };
    // Form 40 has two kinds of references, and they are joined as "1 venda e 2 títulos a receber",
    // singular and plural each following its own count. The lower-case "cad_clientes" repeats the
    // first case to hold that the table name is matched without regard to case.
    const Caso casos[] = {
        {"CAD_CLIENTES", 10, "2 títulos a receber"},
        {"CAD_CLIENTES", 11, "1 venda"},
        {"CAD_CLIENTES", 12, "1 pedido de venda"},
        {"CAD_CLIENTES", 13, nullptr},
        {"CONTA_CORRENTE", 20, "1 movimento bancário"},
        {"CONTA_CORRENTE", 21, "1 empresa que a usa como conta do PIX"},
        {"CONTA_CORRENTE", 22, nullptr},
        {"CAD_FORNECEDOR", 30, "1 título a pagar"},
        {"CAD_FORNECEDOR", 31, nullptr},
        {"CAD_FORMAPAGTO", 40, "1 venda e 2 títulos a receber"},
        {"CAD_FORMAPAGTO", 41, nullptr},
        {"cad_clientes", 10, "2 títulos a receber"},
        {"CAD_GRUPO", 10, nullptr}, // a register the books keep no code of
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.tabela)).arg(c.codigo).toStdString());
        const QString texto = recusa(c.tabela, c.codigo);
        if (!c.palavras) {
            EXPECT_TRUE(texto.isEmpty()) << texto.toStdString();
            // A free row has no text to look into, so the checks on the wording are skipped.
            continue;
        }
        EXPECT_TRUE(texto.startsWith(QStringLiteral("O registro Registro %1 não pode ser excluído").arg(c.codigo)))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.palavras))) << texto.toStdString();
        // Every refusal must also offer the way out, marking the record as inactive, and not only
        // say no.
        EXPECT_TRUE(texto.contains(QStringLiteral("marque-o como inativo"))) << texto.toStdString();
    }
}

// Every register × every place of the books that points at its row: free before, refused in words
// naming the place once a row there points at it. The rows an open order, an NF-e draft or an open
// sale carries count as much as a concluded sale's; an item table counts its documents once.
TEST_F(ExclusaoCadastroTest, EveryPlaceThatPointsAtARegistersRowRefusesItsDelete)
{
    // Products 71 to 77 each stand for one place that can point at a product. Product 79 is the
    // carrier for the other registers: group, subgroup and NCM are set on it in turn, in separate
    // columns, so these cases do not disturb one another.
    for (int codigo : {71, 72, 73, 74, 75, 76, 77, 79})
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA, DESCRICAO) VALUES (:P0, :P1, 'Produto')"),
                 {codigo, QString::number(codigo)});
    executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (5, 'Grupo')"));
    executar(QStringLiteral("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (6, 'Subgrupo')"));
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO) VALUES (7, '22030000')"));
    executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (8, 'Banco')"));
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME) VALUES (60, 'Transportadora')"));
    // User 7 is used up by the cash movement case, so the stock movement case needs a second user
    // that nothing points at yet.
    criarUsuario(8, QStringLiteral("estoquista"), QStringLiteral("x"));

    struct Caso
    {
        const char* tabela;
        int codigo;
        // Run in the order written. A sale, order, purchase or stock count comes before its items
        // because the items carry its code; the explicit codes from 9001 on make that link
        // possible.
        std::initializer_list<const char*> referencias; // the rows written that point at it
        const char* palavras;
        // Needed where the right phrase is also part of a wrong one: "1 venda" is found inside "1
        // venda em aberto" too, so product 73 must also show that "em aberto" is absent.
        const char* ausentes = nullptr; // words the refusal must not say
    };
    // All cases share one database and their rows pile up, so a new case needs a code that no
    // earlier one touches. The stock movement of product 76, for example, is booked to user 1 so
    // that user 8 is still free at the end. Product 71 stands in two items of sale 9001 and gives
    // one NF-e, not two. Account 95 is named in both columns of a single payable, which must count
    // as one title.
    const Caso casos[] = {
        {"CAD_PRODUTOS", 71,
         {"INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS) VALUES (9001, 1, 'NFE', 'ABERTO')",
          "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO) VALUES (9001, 1, 71)",
          "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO) VALUES (9001, 2, 71)"},
         "1 NF-e em digitação"},
        {"CAD_PRODUTOS", 72,
         {"INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS) VALUES (9002, 1, 'NFCE', 'ABERTO')",
          "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO) VALUES (9002, 1, 72)"},
         "1 venda em aberto"},
        {"CAD_PRODUTOS", 73,
         {"INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS) VALUES (9003, 1, 'NFCE', 'FECHADO')",
          "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO) VALUES (9003, 1, 73)"},
         "1 venda", "em aberto"},
        {"CAD_PRODUTOS", 74,
         {"INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS) VALUES (9004, 1, 'ABERTO')",
          "INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO) VALUES (1, 9004, 1, 74)",
          "INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO) VALUES (1, 9004, 2, 74)"},
         "1 pedido de venda"},
        {"CAD_PRODUTOS", 75,
         {"INSERT INTO COMPRAS (CODIGO, EMPRESA) VALUES (9005, 1)",
          "INSERT INTO COMPRAS_ITENS (ID, CODIGO, IDPRODUTO) VALUES (9005, 9005, 75)"},
         "1 item de compra"},
        {"CAD_PRODUTOS", 76,
         {"INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, "
          "USUARIO_ID) VALUES (1, 76, 'E', 1, 0, 1, 1)"},
         "1 movimento de estoque"},
        {"CAD_PRODUTOS", 77,
         {"INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA) VALUES (9007, 1)",
          "INSERT INTO BALANCO_ESTOQUE_ITENS (CODIGO, FK_BALANCO, FK_PRODUTO) VALUES (9007, 9007, 77)"},
         "1 item de balanço de estoque"},
        {"CAD_GRUPO", 5, {"UPDATE CAD_PRODUTOS SET GRUPO = 5 WHERE CODIGO = 79"}, "1 produto"},
        {"CAD_GRUPO", 15, {"INSERT INTO TPRECO (CODIGO, NOME, GRUPO) VALUES (9009, 'Tabela', 15)"}, "1 tabela de preço"},
        {"CAD_SUBGRUPO", 6, {"UPDATE CAD_PRODUTOS SET SUBGRUPO = 6 WHERE CODIGO = 79"}, "1 produto"},
        {"CAD_NCM", 7, {"UPDATE CAD_PRODUTOS SET ID_NCM = 7 WHERE CODIGO = 79"}, "1 produto"},
        {"CAD_BANCOS", 8, {"INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO) VALUES (23, 1, 8)"}, "1 conta corrente"},
        {"PLANO_CONTAS_DETALHES", 90,
         {"INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_PAI) VALUES (9010, 'Filha', 90)"}, "1 conta filha"},
        {"PLANO_CONTAS_DETALHES", 91,
         {"INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS, ID_PLANO_CONTAS) VALUES (9011, 1, 'NFE', 'ABERTO', 91)"},
         "1 venda"},
        {"PLANO_CONTAS_DETALHES", 92,
         {"INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, PLANO_CONTAS) VALUES (1, 10, '92')"}, "1 título a receber"},
        {"PLANO_CONTAS_DETALHES", 93, {"INSERT INTO CAIXA_MOVIMENTO (CODIGO, PLN_CONTA) VALUES (9013, '93')"},
         "1 movimento de caixa"},
        {"PLANO_CONTAS_DETALHES", 94, {"UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_COMISSAO = 94 WHERE EMPRESA = 1"},
         "1 empresa que a usa como conta padrão"},
        {"PLANO_CONTAS_DETALHES", 95,
         {"INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, ID_PLANO_CONTA, PLANO_CONTAS) VALUES (1, 10, 95, '95')"},
         "1 título a pagar", "2 títulos"},
        {"CAD_CLIENTES", 13,
         {"INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS, ID_CLIENTE) VALUES (9015, 1, 'NFE', 'ABERTO', 13)"},
         "1 venda"},
        {"CAD_COLABORADOR", 61, {"INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS, VENDEDOR) VALUES (9016, 1, 'ABERTO', 61)"},
         "1 pedido de venda"},
        {"CAD_FORMAPAGTO", 41,
         {"INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS, ID_FORMAPAGTO) VALUES (9017, 1, 'NFCE', 'ABERTO', 41)"},
         "1 venda"},
        {"TPRECO", 62, {"INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS, TABELA) VALUES (9018, 1, 'ABERTO', 62)"},
         "1 pedido de venda"},
        {"CAD_TRANSPORTADORA", 60, {"UPDATE CAD_FORNECEDOR SET IDTRANSPORTADORA = 60 WHERE CODIGO = 31"}, "1 fornecedor"},
        {"CAD_USUARIO", 7, {"INSERT INTO CAIXA_MOVIMENTO (CODIGO, ID_USUARIO) VALUES (9019, 7)"}, "1 movimento de caixa"},
        {"CAD_USUARIO", 8, {"INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, "
                            "SALDO_ATUAL, USUARIO_ID) VALUES (1, 79, 'S', 1, 1, 0, 8)"},
         "1 movimento de estoque"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(QLatin1String(c.tabela)).arg(c.codigo).arg(QString::fromUtf8(c.palavras))
                         .toStdString());
        // Asking before the references are written is what ties the refusal to them. Without this
        // check, a row left by an earlier case could produce the expected words.
        EXPECT_TRUE(recusa(c.tabela, c.codigo).isEmpty()) << recusa(c.tabela, c.codigo).toStdString();
        for (const char* sql : c.referencias)
            executar(QString::fromUtf8(sql));
        const QString texto = recusa(c.tabela, c.codigo);
        EXPECT_TRUE(texto.startsWith(QStringLiteral("O registro Registro %1 não pode ser excluído").arg(c.codigo)))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.palavras))) << texto.toStdString();
        // Only some cases name words that must be missing; the others leave the pointer null, and
        // it must not be read then.
        if (c.ausentes)
            EXPECT_FALSE(texto.contains(QString::fromUtf8(c.ausentes))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("marque-o como inativo"))) << texto.toStdString();
    }
}

TEST_F(ExclusaoCadastroTest, TheLastAdministratorOnesOwnUserAndAnOpenShiftAreKept)
{
    struct Caso
    {
        int codigo;
        int logado;
        const char* palavras;
    };
    // Two rules can apply to user 1. With user 5 logged in, the last-administrator rule answers;
    // with user 1 logged in, the text must speak of deleting oneself. User 5 is no administrator,
    // which shows that the self rule holds for ordinary users as well. User 7 has no shift, no
    // rows and another user logged in, so nothing keeps it.
    const Caso casos[] = {
        {1, 5, "único administrador ativo"},
        {1, 1, "não pode excluir a si mesmo"},
        {5, 5, "não pode excluir a si mesmo"},
        {6, 1, "tem um caixa aberto"},
        {7, 1, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // The logged-in user is passed for each case here, since the outcome for the same code
        // changes with it.
        const QString texto = recusa("CAD_USUARIO", c.codigo, c.logado);
        if (!c.palavras) {
            EXPECT_TRUE(texto.isEmpty()) << texto.toStdString();
        } else {
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.palavras))) << texto.toStdString();
        }
    }

    // A second active administrator lets the first go; an inactive or blocked one does not count.
    criarUsuario(8, QStringLiteral("gerente"), QStringLiteral("x"), QStringLiteral("ADMIN"), 1, QStringLiteral("NAO"));
    // User 8 has the level ADMIN but is inactive, so user 1 is still the last one that counts. The
    // default logged-in user 5 rules out the self rule as the cause.
    EXPECT_FALSE(recusa("CAD_USUARIO", 1).isEmpty());
    // Now the user is active but blocked. Changing both columns at once leaves the block as the
    // one thing that keeps user 8 from counting.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'SIM' WHERE CODIGO = 8"));
    EXPECT_FALSE(recusa("CAD_USUARIO", 1).isEmpty());
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 8"));
    // With user 8 active and unblocked, the last reason to keep user 1 is gone: it has no shift or
    // movement in this test's books.
    EXPECT_TRUE(recusa("CAD_USUARIO", 1).isEmpty());

    // The shift closed, the operator still has a shift in the books.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID_USUARIO = 6"));
    // Closing the shift changes the reason, not the outcome: the open-shift rule no longer
    // applies, but the CAIXA row still names user 6 and is counted like any other reference.
    EXPECT_TRUE(recusa("CAD_USUARIO", 6).contains(QStringLiteral("1 turno de caixa")));
}

} // namespace
