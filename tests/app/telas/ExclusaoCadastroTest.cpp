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

class ExclusaoCadastroTest : public test::SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarUsuario(1, QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("ADMIN"));
        criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
        criarUsuario(6, QStringLiteral("maria"), QStringLiteral("x"));
        criarUsuario(7, QStringLiteral("novo"), QStringLiteral("x"));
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
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 21 WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, VALOR) VALUES (1, 30, 99)"));
        executar(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA) VALUES "
                                "(1, 6, 'CAIXA01', 'ABERTO', 150)"));
    }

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
            continue;
        }
        EXPECT_TRUE(texto.startsWith(QStringLiteral("O registro Registro %1 não pode ser excluído").arg(c.codigo)))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.palavras))) << texto.toStdString();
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
    const Caso casos[] = {
        {1, 5, "único administrador ativo"},
        {1, 1, "não pode excluir a si mesmo"},
        {5, 5, "não pode excluir a si mesmo"},
        {6, 1, "tem um caixa aberto"},
        {7, 1, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const QString texto = recusa("CAD_USUARIO", c.codigo, c.logado);
        if (!c.palavras) {
            EXPECT_TRUE(texto.isEmpty()) << texto.toStdString();
        } else {
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.palavras))) << texto.toStdString();
        }
    }

    // A second active administrator lets the first go; an inactive or blocked one does not count.
    criarUsuario(8, QStringLiteral("gerente"), QStringLiteral("x"), QStringLiteral("ADMIN"), 1, QStringLiteral("NAO"));
    EXPECT_FALSE(recusa("CAD_USUARIO", 1).isEmpty());
    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'SIM' WHERE CODIGO = 8"));
    EXPECT_FALSE(recusa("CAD_USUARIO", 1).isEmpty());
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 8"));
    EXPECT_TRUE(recusa("CAD_USUARIO", 1).isEmpty());

    // The shift closed, the operator still has a shift in the books.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID_USUARIO = 6"));
    EXPECT_TRUE(recusa("CAD_USUARIO", 6).contains(QStringLiteral("1 turno de caixa")));
}

} // namespace
