// Movements of one product made at the same time from several attachments (terminals): each thread
// has its own attachment to the same database file and its own service instance.
#include "EstoqueFixture.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

using namespace tolv;
using namespace tolv::test;
using T = masterdata::TTipoMovimento;
using S = masterdata::TSubtipoMovimento;

// One terminal: its attachment and its service, made on the test's thread and then used by one
// worker thread only.
struct Terminal
{
    Terminal(const db::ConnectionParams& params, bool permiteNegativo)
        : banco(db::Database::attach(params)), estoque(std::make_unique<TEstoqueController>(*banco, permiteNegativo, true))
    {
    }
    ~Terminal() { estoque.reset(); }

    std::unique_ptr<db::Database> banco;
    std::unique_ptr<TEstoqueController> estoque;
    QStringList erros;
    int gravados = 0;
};

class EstoqueConcorrenciaTest : public EstoqueFixture
{
protected:
    // Runs `porTerminal` exits of 1 of the product from every terminal at once.
    static void venderAoMesmoTempo(std::vector<std::unique_ptr<Terminal>>& terminais, int produto, int porTerminal)
    {
        std::latch largada(static_cast<std::ptrdiff_t>(terminais.size()));
        std::vector<std::thread> threads;
        for (auto& t : terminais)
            threads.emplace_back([&largada, &t, produto, porTerminal] {
                largada.arrive_and_wait();
                for (int i = 0; i < porTerminal; ++i) {
                    try {
                        t->estoque->MovimentarEstoque(EstoqueFixture::movimento(produto, T::tmSaida, S::stVenda, 1));
                        ++t->gravados;
                    } catch (const core::Error& e) {
                        t->erros << e.message();
                    }
                }
            });
        for (auto& th : threads)
            th.join();
    }
};

TEST_F(EstoqueConcorrenciaTest, DoisTerminaisVendendoAUltimaUnidade)
{
    // Several rounds, so that the two sales really meet in most of them; every round must end the
    // same way whatever the order.
    std::vector<std::unique_ptr<Terminal>> terminais;
    terminais.push_back(std::make_unique<Terminal>(banco().params(), false));
    terminais.push_back(std::make_unique<Terminal>(banco().params(), false));
    for (int produto = 1; produto <= 10; ++produto) {
        SCOPED_TRACE(produto);
        criarProduto(produto, 1, QStringLiteral("NAO"));
        for (auto& t : terminais) {
            t->erros.clear();
            t->gravados = 0;
        }
        venderAoMesmoTempo(terminais, produto, 1);
        EXPECT_EQ(terminais[0]->gravados + terminais[1]->gravados, 1);
        EXPECT_EQ(terminais[0]->erros + terminais[1]->erros,
                  QStringList({QStringLiteral("Estoque insuficiente. Disponível: 0,0000, Solicitado: 1,0000")}));
        EXPECT_EQ(saldo(produto), 0.0);
        EXPECT_EQ(movimentos(produto), 1);
    }
}

TEST_F(EstoqueConcorrenciaTest, MovimentoEsperaOOutroTerminalEVeSeuSaldo)
{
    // Another terminal is in the middle of selling the last unit: it holds the product row and
    // has written its movement, not yet committed. A sale started now waits for it and then sees
    // the balance it left.
    criarProduto(1, 1, QStringLiteral("NAO"));
    auto outro = db::Database::attach(banco().params());
    db::Transaction venda(*outro);
    venda.start();
    {
        db::Query trava(*outro, venda, QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 1 WITH LOCK"));
        trava.open();
        trava.close();
        db::Query mov(*outro, venda,
                      QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, "
                                     "QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, USUARIO_ID) "
                                     "VALUES (1, 1, 'S', 'VENDA', 1, 1, 0, 9)"));
        mov.execute();
    }

    std::vector<std::unique_ptr<Terminal>> terminais;
    terminais.push_back(std::make_unique<Terminal>(banco().params(), false));
    std::thread segundo([&] {
        try {
            terminais[0]->estoque->MovimentarEstoque(EstoqueFixture::movimento(1, T::tmSaida, S::stVenda, 1));
            ++terminais[0]->gravados;
        } catch (const core::Error& e) {
            terminais[0]->erros << e.message();
        }
    });

    // Let the second sale reach the product row before the first one commits (the outcome must
    // be the same when it gets there later).
    for (int tentativa = 0; tentativa < 500; ++tentativa) {
        const QString esperando = valor(QStringLiteral(
            "SELECT COUNT(*) FROM MON$STATEMENTS s WHERE s.MON$STATE = 1 AND s.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
            "AND s.MON$SQL_TEXT CONTAINING 'WITH LOCK'"));
        if (esperando != QLatin1String("0"))
            break;
        std::this_thread::yield();
    }
    venda.commit();
    segundo.join();

    EXPECT_EQ(terminais[0]->gravados, 0);
    EXPECT_EQ(terminais[0]->erros, QStringList({QStringLiteral("Estoque insuficiente. Disponível: 0,0000, Solicitado: 1,0000")}));
    EXPECT_EQ(saldo(1), 0.0);
    EXPECT_EQ(movimentos(1), 1);
}

TEST_F(EstoqueConcorrenciaTest, CemSaidasSimultaneasNaoPerdemNenhuma)
{
    criarProduto(1, 0, QStringLiteral("SIM"));
    TEstoqueController(banco(), true, true).AjustarEstoque(1, 100, QStringLiteral("Saldo inicial"), 1);

    std::vector<std::unique_ptr<Terminal>> terminais;
    for (int i = 0; i < 4; ++i)
        terminais.push_back(std::make_unique<Terminal>(banco().params(), true));
    venderAoMesmoTempo(terminais, 1, 25);

    for (const auto& t : terminais) {
        EXPECT_EQ(t->erros, QStringList());
        EXPECT_EQ(t->gravados, 25);
    }
    EXPECT_EQ(saldo(1), 0.0);
    // Each exit started from the balance the one before it left: 100, 99, ..., 1.
    const QStringList anteriores =
        linhas(QStringLiteral("SELECT CAST(SALDO_ANTERIOR AS INTEGER) FROM MOV_ESTOQUE WHERE TIPO_MOVIMENTO = 'S' ORDER BY ID"));
    QStringList esperados;
    for (int s = 100; s >= 1; --s)
        esperados << QString::number(s);
    EXPECT_EQ(anteriores, esperados);
    EXPECT_TRUE(TEstoqueController(banco(), true, true).ValidarIntegridadeEstoque());
}

} // namespace
