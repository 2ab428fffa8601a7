// A count typed on a second terminal (its own attachment) while the first one closes the count:
// before the closing starts, before its first movement and between its movements. Once the count
// is closed every counted product's stock is its counted quantity: an entry typed meanwhile is in
// the closing or refused, never kept and left out of the stock.
#include "masterdata/balanco/BalancoFixture.h"

#include "platform/db/Database.h"

#include <QThread>

#include <thread>

namespace tolv::test {
namespace {

using R = TBalancoEstoque::TResultado;

class BalancoDoisTerminaisTest : public BalancoFixture
{
protected:
    // Waits until another attachment's statement waits on a row lock (the second terminal's entry
    // reaching the count the closing holds), at most a few seconds.
    void esperarOutroNaTrava()
    {
        for (int tentativa = 0; tentativa < 400; ++tentativa) {
            if (valor(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS s WHERE s.MON$STATE = 1 AND "
                                     "s.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND s.MON$SQL_TEXT CONTAINING "
                                     "'WITH LOCK'"))
                    .toInt()
                > 0)
                return;
            QThread::msleep(10);
        }
        ADD_FAILURE() << "the second terminal's entry never waited for the closing";
    }
};

TEST_F(BalancoDoisTerminaisTest, UmaContagemDigitadaDuranteOFechamentoEntraOuERecusada)
{
    // Products 1 (2 in stock, counted 3), 2 (0 in stock) and 3 (10 in stock, counted 8); the second
    // terminal types 2 more of product 1, or 3 of product 2 (not counted yet), at a point of the
    // closing: -1 before the closing starts, 0 before its first movement, 1 between its movements.
    const struct
    {
        int ponto;
        int produto;
        double quantidade;
        R resultado; // of the second terminal's entry
        double saldo1, saldo2;
    } casos[] = {
        {-1, 1, 2, R::Ok, 5, 0},
        {-1, 2, 3, R::Ok, 3, 3},
        {0, 1, 2, R::BalancoNaoAberto, 3, 0},
        {0, 2, 3, R::BalancoNaoAberto, 3, 0},
        {1, 1, 2, R::BalancoNaoAberto, 3, 0},
        {1, 2, 3, R::BalancoNaoAberto, 3, 0},
    };
    auto outroBanco = db::Database::attach(banco().params());
    int base = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "ponto " << c.ponto << ", produto " << c.produto);
        const int p1 = base + 1, p2 = base + 2, p3 = base + 3;
        base += 10;
        produto(p1, QStringLiteral("Arroz %1").arg(p1), QStringLiteral("A%1").arg(p1), 2);
        produto(p2, QStringLiteral("Feijão %1").arg(p2), QStringLiteral("F%1").arg(p2), 0);
        produto(p3, QStringLiteral("Sal %1").arg(p3), QStringLiteral("S%1").arg(p3), 10);
        const int digitado = c.produto == 1 ? p1 : p2;

        TBalancoEstoque primeiro(banco());
        abrir(primeiro);
        const int id = primeiro.IDBalanco();
        ASSERT_EQ(primeiro.LancarContagem(p1, 3), R::Ok);
        ASSERT_EQ(primeiro.LancarContagem(p3, 8), R::Ok);
        TBalancoEstoque segundo(*outroBanco);
        segundo.CarregarBalanco();
        ASSERT_TRUE(segundo.BalancoAberto());

        R resultadoSegundo = R::SemBalanco;
        std::thread digitacao;
        if (c.ponto < 0) {
            resultadoSegundo = segundo.LancarContagem(digitado, c.quantidade);
        }
        bool lancou = false;
        const R fechamento = primeiro.FinalizarBalanco([&](int AFeitos, int) {
            if (lancou || c.ponto < 0 || AFeitos != c.ponto)
                return;
            lancou = true;
            digitacao = std::thread([&] { resultadoSegundo = segundo.LancarContagem(digitado, c.quantidade); });
            esperarOutroNaTrava();
        });
        if (digitacao.joinable())
            digitacao.join();

        EXPECT_EQ(fechamento, R::Ok);
        EXPECT_EQ(resultadoSegundo, c.resultado);
        EXPECT_EQ(status(id), QStringLiteral("FECHADO|com data|com hora"));
        EXPECT_EQ(saldo(p1), c.saldo1);
        EXPECT_EQ(saldo(p2), c.saldo2);
        EXPECT_EQ(saldo(p3), 8);
        // Every item kept is what its product now holds.
        for (const QString& item : itens(id)) {
            const QStringList campos = item.split(QLatin1Char('|'));
            EXPECT_EQ(saldo(campos[0].toInt()), campos[2].toDouble()) << item.toStdString();
        }
        // A later entry on the closed count is refused too.
        EXPECT_EQ(segundo.LancarContagem(p3, 1), R::BalancoNaoAberto);
        EXPECT_EQ(saldo(p3), 8);
    }
}

} // namespace
} // namespace tolv::test
