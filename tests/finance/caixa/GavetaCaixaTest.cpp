// The drawer's one check of money leaving a shift: what it counts as cash, the refusal, and the
// shift's lock that makes two of them on one shift take their turns.
#include "finance/FinanceiroFixture.h"

#include "finance/caixa/GavetaCaixa.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::test {
namespace {

using core::Currency;
using finance::TGavetaCaixa;
using finance::TSaldoInsuficienteCaixa;

class GavetaCaixaTest : public FinanceiroFixture
{
protected:
    void linha(const char* tipo, const char* dc, const char* especie, double credito, double debito,
               const char* estornado = "NAO")
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                "VLR_CREDITO, VLR_DEBITO, EFETIVADO, ESTORNADO) VALUES (20, 1, CURRENT_DATE, :P0, :P1, "
                                ":P2, :P3, :P4, 'SIM', :P5)"),
                 {tipo, dc, especie, credito, debito, estornado});
    }

    // The check of AValor leaving shift 20 in a transaction of its own: "" when it passes, else the
    // balance the refusal read.
    QString conferir(const char* valor)
    {
        db::Transaction t(banco());
        t.start();
        try {
            TGavetaCaixa::ConferirSaida(t, 20, Currency::parse(QString::fromUtf8(valor)));
        } catch (const TSaldoInsuficienteCaixa& e) {
            EXPECT_EQ(e.message(), TSaldoInsuficienteCaixa::Texto(e.Saldo, e.Valor));
            return e.Saldo.formatBR(2);
        }
        t.commit();
        return {};
    }
};

// Opened with 50,00: a cash sale of 30,00 and a received title of 20,00 are in the drawer, a
// withdrawal of 40,00 and a paid bill of 10,00 left it; card, PIX and store credit never came
// into it, a reversed sale's cash went back out. The drawer holds 50,00.
TEST_F(GavetaCaixaTest, SoODinheiroDaGavetaPodeSair)
{
    criarCaixa(20, "CAIXA01", QDate::currentDate(), "50");
    linha("ABERTURA", "CREDITO", "DINHEIRO", 50, 0); // counted once, through the opening balance
    linha("A VISTA", "CREDITO", "DINHEIRO", 30, 0);
    linha("DUPLICATA-RE", "CREDITO", "DINHEIRO", 20, 0);
    linha("SANGRIA", "DEBITO", "DINHEIRO", 0, 40);
    linha("DUPLICATA-PG", "DEBITO", "DINHEIRO", 0, 10);
    linha("CARTÃO CRÉDITO", "CREDITO", "C-CREDITO", 500, 0);
    linha("PIX", "CREDITO", "PIX", 70, 0);
    linha("A PRAZO", "CREDITO", "PRAZO", 90, 0);
    linha("A VISTA", "CREDITO", "DINHEIRO", 999, 0, "SIM");
    confirmar();
    const struct
    {
        const char* valor;
        const char* recusa; // the balance the refusal shows; empty when it passes
    } casos[] = {{"50", ""}, {"50,01", "50,00"}, {"0", ""}, {"120", "50,00"}};
    for (const auto& c : casos)
        EXPECT_EQ(conferir(c.valor), QString::fromUtf8(c.recusa)) << c.valor;

    // No such shift holds nothing.
    db::Transaction t(banco());
    t.start();
    EXPECT_EQ(TGavetaCaixa::SaldoDinheiro(t, 99), Currency());
    EXPECT_THROW(TGavetaCaixa::ConferirSaida(t, 99, Currency::parse("0,01")), TSaldoInsuficienteCaixa);
    t.rollback();

    // The list's figure is the same rule.
    EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM CAIXA C WHERE C.ID = 20").arg(TGavetaCaixa::SqlSaldoDinheiro("C"))),
              "50");
}

// A check that took money out and has not committed holds the shift: another one on the same shift
// waits for it (here it does not wait, and meets the lock), then sees what the first took.
TEST_F(GavetaCaixaTest, DuasSaidasNaMesmaGavetaUmaDepoisDaOutra)
{
    criarCaixa(20, "CAIXA01", QDate::currentDate(), "100");
    confirmar();
    db::Transaction primeira(banco());
    primeira.start();
    TGavetaCaixa::ConferirSaida(primeira, 20, Currency(80));
    {
        db::Query q(banco(), primeira,
                    QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                   "VLR_DEBITO) VALUES (20, 1, CURRENT_DATE, 'SANGRIA', 'DEBITO', 'DINHEIRO', 80)"));
        q.execute();
    }

    auto outro = db::Database::attach(banco().params());
    db::TransactionOptions semEspera;
    semEspera.lockTimeout = 0;
    {
        db::Transaction segunda(*outro, semEspera);
        segunda.start();
        try {
            TGavetaCaixa::ConferirSaida(segunda, 20, Currency(50));
            ADD_FAILURE() << "checked beside the first";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
        }
        segunda.rollback();
    }
    primeira.commit();

    db::Transaction segunda(*outro, semEspera);
    segunda.start();
    try {
        TGavetaCaixa::ConferirSaida(segunda, 20, Currency(50));
        ADD_FAILURE() << "50,00 out of 20,00";
    } catch (const TSaldoInsuficienteCaixa& e) {
        EXPECT_EQ(e.Saldo, Currency(20));
    }
    segunda.rollback();
    outro->disconnect();
}

} // namespace
} // namespace tolv::test
