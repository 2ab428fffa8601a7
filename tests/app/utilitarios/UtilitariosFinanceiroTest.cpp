// The toolbox's money writers on the program's database: cash, bank and safe lines, the safe's
// running totals, complementary titles and their undo, and the cancellation and removal of a
// sale's receivables.
#include "app/UtilitariosTestSupport.h"

#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QDate>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

using tolv::app::TUtilitarios;
using tolv::core::Currency;

namespace {

// Fixture for the money writers. The tests share the transaction tr(). Each test writes through
// it, then compares whole rows read back as text with the expected text, so a column that shifts
// or changes format shows up as a string difference.
class UtilitariosFinanceiroTest : public tolv::test::UtilitariosFixture
{
protected:
    // Sets the default sales account of company 1 in the database. The cash test reads the value
    // back through the session and expects 311 in the stored rows, so both places must agree if
    // this number changes.
    void configurarEmpresa() override
    {
        executar("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_VENDASPADRAO = 311 WHERE EMPRESA = 1");
    }

    // Today in the text form that the row readers give for dates, so it can be joined straight
    // into an expected row. The writers take the booking date from the day of the run, so no fixed
    // date could be used in its place.
    QString hoje() const { return QDate::currentDate().toString("dd/MM/yyyy"); }
};

// The same writer is called once with zeros for the links to other records and once with real
// values. A zero must become NULL in the link columns, not a reference to record 0.
TEST_F(UtilitariosFinanceiroTest, CashLineLeavesOutTheOptionalColumns)
{
    const int conta = tolv::app::SessaoEmpresa().DadosEmpresa().PLA_CONTAS_VENDASPADRAO;
    // The first three zeros and the last group's outer zeros are sale, invoice, customer, card
    // brand and payment form. All five end as NULL, yet DOCUMENTO, which also takes the sale
    // number, keeps 0. The date of 2030 must not appear in DATA, which is today.
    TUtilitarios::SQLInserirControleCaixa(tr(), 0, 0, 0, "CAIXA01", 5, QDate(2030, 1, 1), 0, 25.5, "PDV", "DINHEIRO",
                                          "SIM", conta, "A VISTA", "CREDITO", "Venda à vista", 0, 3, 0);
    TUtilitarios::SQLInserirControleCaixa(tr(), 900, 123, 7, "CAIXA01", 5, QDate(2030, 1, 1), 0, 40, "PDV",
                                          "C-CREDITO", "NAO", conta, "CARTÃO CRÉDITO", "CREDITO", "Venda 900", 2, 3, 4);
    // The start both rows share: company, today, month and year. The expected text then goes on
    // with DOCUMENTO, which is 0 for the first line and 900 for the second.
    const QString comum = QStringLiteral("1|%1|%2|%3|").arg(hoje()).arg(QDate::currentDate().month()).arg(QDate::currentDate().year());
    // Each row comes back as one string with its columns joined by a bar and NULL shown as <null>.
    // The order by CODIGO keeps the rows in the order they were written. The shift number 3 is
    // expected twice, in CONTACAIXA and ID_CAIXA.
    EXPECT_EQ(ler("SELECT EMPRESA, DATA, MES, ANO, DOCUMENTO, CONTACAIXA, ID_CAIXA, PLN_CONTA, DC, HISTORICO, "
                  "VLR_CREDITO, VLR_DEBITO, EFETIVADO, ID_USUARIO, ESPECIE, NOME_TERMINAL, TIPO_MOVIMENTO, ID_VENDA, "
                  "NOTAFISCAL, ID_CLIENTE, ID_BANDCARTAO, FORMA_PAGTO FROM CAIXA_MOVIMENTO ORDER BY CODIGO"),
              QStringList({comum + "0|3|3|311|CREDITO|Venda à vista|25.5|0|SIM|5|DINHEIRO|CAIXA01|A VISTA|"
                                   "<null>|<null>|<null>|<null>|<null>",
                           comum + "900|3|3|311|CREDITO|Venda 900|40|0|NAO|5|C-CREDITO|CAIXA01|CARTÃO CRÉDITO|"
                                   "900|123|7|2|4"}));
}

TEST_F(UtilitariosFinanceiroTest, BankAndSafeLines)
{
    // The account must exist and belong to company 1 before the line is written, because an
    // effective line ("SIM") also moves the account's balance and fails when it finds no account
    // to move.
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (4, 1, 0)");
    TUtilitarios::SQLInserirValorBanco(tr(), QDate(2030, 2, 10), 0, 150.75, "SIM", 311, "CREDITO", "Depósito",
                                       "DEP-1", "CAIXA01", 4, 5);
    // The two timestamps are cast to dates because their time of day can't be predicted. The %1
    // stands in three places and a single arg(hoje()) fills them all, while the date passed in
    // appears only as the due date.
    EXPECT_EQ(lerUm("SELECT EMPRESA, DATA, DATA_VENCIMENTO, CAST(DATA_CRIACAO AS DATE), "
                    "CAST(DATA_ATUALIZACAO AS DATE), DOCUMENTO, CTA_CORRENTE, PLN_CONTA, DC, HISTORICO, VLR_CREDITO, "
                    "VLR_DEBITO, MES, ANO, EFETIVADO, ID_USUARIO, NOME_TERMINAL FROM CONTA_CORRENTE_MOVIMENTO"),
              QStringLiteral("1|%1|10/02/2030|%1|%1|DEP-1|4|311|CREDITO|Depósito|150.75|0|%2|%3|SIM|5|CAIXA01")
                  .arg(hoje())
                  .arg(QDate::currentDate().month())
                  .arg(QDate::currentDate().year()));

    // The shift is passed as text. A number such as "12" is stored as that number, and the next
    // two calls cover "0" and a text that is no number.
    TUtilitarios::SQLInserirValorCofre(tr(), QDate(2030, 2, 10), 0, 80, "NAO", "12", "CREDITO", "Sangria do caixa",
                                       "DINHEIRO", "CAIXA01", 2, 5);
    TUtilitarios::SQLInserirValorCofre(tr(), QDate(2030, 2, 10), 10, 0, "NAO", "0", "DEBITO", "Retirada", "CHEQUE",
                                       "CAIXA01", 2, 5);
    // A shift that can't be read as a number is stored as NULL, while the "0" of the line before
    // stays 0. The line itself is still written in both cases.
    TUtilitarios::SQLInserirValorCofre(tr(), QDate(2030, 2, 10), 10, 0, "NAO", "abc", "DEBITO", "Retirada",
                                       "CHEQUE", "CAIXA01", 2, 5);
    // The time of the movement depends on the clock, so the query only asks whether it is filled
    // in, which reads back as True.
    EXPECT_EQ(ler("SELECT ID_EMPRESA, DATA_LANCAMENTO, DATA_VENCIMENTO, ESPECIE, ID_COFRE, ID_CAIXA, DC, HISTORICO, "
                  "VL_CREDITO, VL_DEBITO, CONFERIDO, ID_USUARIO, NOME_TERMINAL, HORA_MOVIMENTO IS NOT NULL "
                  "FROM COFRE_MOVIMENTO ORDER BY CODIGO"),
              QStringList({QStringLiteral("1|%1|10/02/2030|DINHEIRO|2|12|CREDITO|Sangria do caixa|80|0|NAO|5|CAIXA01|True").arg(hoje()),
                           QStringLiteral("1|%1|10/02/2030|CHEQUE|2|0|DEBITO|Retirada|0|10|NAO|5|CAIXA01|True").arg(hoje()),
                           QStringLiteral("1|%1|10/02/2030|CHEQUE|2|<null>|DEBITO|Retirada|0|10|NAO|5|CAIXA01|True").arg(hoje())}));
}

TEST_F(UtilitariosFinanceiroTest, EffectiveBankLinesMoveTheCompanysAccount)
{
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (4, 1, 100)");
    // This account has no company at all, so it can't match the selected company 1. It serves
    // below as an account that exists but must be refused.
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (9, NULL, 100)");
    // Books one line and derives its DC from the amounts: a debit above zero makes it DEBITO,
    // anything else CREDITO.
    const auto lancar = [&](double debito, double credito, const char* efetivado, int conta) {
        TUtilitarios::SQLInserirValorBanco(tr(), QDate::currentDate(), debito, credito, efetivado, 311,
                                           debito > 0 ? "DEBITO" : "CREDITO", "Teste", "DOC", "CAIXA01", conta, 5);
    };
    // The three lines build on each other: 100 + 150.75 = 250.75, then 250.75 - 50 = 200.75. The
    // lower-case "sim" counts as effective but is stored as given. The "NAO" line is stored with
    // both balances NULL and leaves the account at 200.75.
    lancar(0, 150.75, "SIM", 4);
    lancar(50, 0, "sim", 4);
    lancar(30, 0, "NAO", 4);
    EXPECT_EQ(ler("SELECT VLR_DEBITO, VLR_CREDITO, EFETIVADO, SALDO_ANTERIOR, SALDO_ATUAL "
                  "FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO"),
              QStringList({"0|150.75|SIM|100|250.75", "50|0|sim|250.75|200.75", "30|0|NAO|<null>|<null>"}));
    EXPECT_EQ(lerUm("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4"), "200.75");

    // Another company's account, or none: the line fails and the balances stay.
    for (const int conta : {9, 77}) {
        // The call has to throw, so reaching the line after it is the failure. The message is
        // searched for the text rather than compared whole, as other text may surround it.
        try {
            lancar(0, 10, "SIM", conta);
            ADD_FAILURE() << "account " << conta << " was moved";
        } catch (const tolv::core::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Falha ao atualizar saldo do banco!")) << e.what();
        }
    }
    // Still the three lines from before: the refused calls leave no row behind, even though the
    // test did not roll anything back between them.
    EXPECT_EQ(lerUm("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), "3");
    EXPECT_EQ(lerUm("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 9"), "100");

    // The balance update can also be called alone. It returns the balance before and after the
    // movement: 200.75 less a debit of 0.75 gives 200. The starting value is what the effective
    // lines above left.
    const TUtilitarios::TSaldoBanco saldo = TUtilitarios::AtualizarSaldoBanco(tr(), 4, Currency::parse("0,75"), 0);
    EXPECT_EQ(saldo.Anterior, Currency::parse("200,75"));
    EXPECT_EQ(saldo.Atual, Currency::parse("200"));
}

// Two terminals booking into one account at the same moment (PIX sales, bills paid by the bank),
// each on its own attachment and in its own transaction: every line is booked, none fails with an
// update conflict, and each line's balances follow the one before it.
TEST_F(UtilitariosFinanceiroTest, TwoAttachmentsBookingIntoOneAccountTakeTheirTurns)
{
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (4, 1, 100)");
    // The account must be committed, since the two other attachments can't see rows of a
    // transaction that is still open.
    tr().commit();
    constexpr int porTerminal = 60;
    // Each thread gets its own attachment to the same database, so the two meet only at the
    // account's row and share no connection object.
    auto primeira = tolv::db::Database::attach(banco().params());
    auto segunda = tolv::db::Database::attach(banco().params());
    // One slot per thread. Each thread writes only its own index and the test reads them after
    // both joins, so no lock is needed.
    QString falhas[2];
    // Runs in a thread, and an exception that leaves a thread function ends the whole program. It
    // is therefore caught here and its text kept for the checks after the joins.
    auto terminal = [&](tolv::db::Database& b, int indice) {
        try {
            for (int i = 0; i < porTerminal; ++i) {
                // A fresh transaction for every line, as a terminal would do. The commit at the
                // end of the turn lets the other attachment go on from the new balance.
                tolv::db::Transaction t(b);
                t.start();
                TUtilitarios::SQLInserirValorBanco(t, QDate::currentDate(), 0, 1, "SIM", 311, "CREDITO", "PIX",
                                                   QString::number(indice), "CAIXA01", 4, 5);
                t.commit();
            }
        } catch (const std::exception& e) {
            falhas[indice] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(terminal, std::ref(*primeira), 0);
    std::thread b(terminal, std::ref(*segunda), 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas[0], QString());
    EXPECT_EQ(falhas[1], QString());
    // Starts only after both threads are done, so this transaction sees every line they committed.
    tr().start();
    // Each of the 2 * 60 lines credits 1, so the balance must be 100 + 120 = 220. A lost update
    // would leave it lower.
    EXPECT_EQ(lerUm("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4"), QString::number(100 + 2 * porTerminal));
    // Only lines whose balance rises by exactly 1 are counted. The expected text is
    // 120|120|100|220: 120 such lines, 120 different closing balances, the first starting at 100
    // and the last ending at 220. Together these prove an unbroken chain, as two lines starting
    // from the same balance would repeat a closing value.
    EXPECT_EQ(lerUm("SELECT COUNT(*) || '|' || COUNT(DISTINCT SALDO_ATUAL) || '|' || CAST(MIN(SALDO_ANTERIOR) AS INTEGER) || '|' || "
                    "CAST(MAX(SALDO_ATUAL) AS INTEGER) FROM CONTA_CORRENTE_MOVIMENTO WHERE SALDO_ATUAL = SALDO_ANTERIOR + 1"),
              QStringLiteral("%1|%1|100|%2").arg(2 * porTerminal).arg(100 + 2 * porTerminal));
}

TEST_F(UtilitariosFinanceiroTest, SafeTotalsFollowSpeciesAndMovementKind)
{
    // The order of these columns is the order of the numbers in each case's expected text, so both
    // must be changed together.
    const QString colunas = "SALDO_FINAL, VALOR_DINHEIRO, VALOR_CHEQUES, VALOR_VALES, VALOR_OUTROS, TOTAL_ENTRADAS, "
                            "TOTAL_SAIDAS, TOTAL_SANGRIAS, QTD_SANGRIAS, TOTAL_SUPRIMENTOS, QTD_SUPRIMENTOS, "
                            "QTD_DEPOSITOS, QTD_RETIRADAS";
    const struct
    {
        const char* debito;
        const char* credito;
        // The species picks the running total that moves, whatever its letter case. One without a
        // total of its own, such as PIX, goes to VALOR_OUTROS: 100 + 10 = 110.
        const char* especie;
        // The kind also ignores letter case. Deposits and withdrawals to the bank only raise their
        // counters, and a kind that is not known, such as OUTRO, changes the balance and no
        // counter.
        const char* tipo;
        // First case as an example: a cheque debit of 50 gives a balance of 950, cheques of 250
        // and outgoings of 50. Being money out, it adds 50 and one to the supplies although its
        // kind is SANGRIA. In the last case only the debit of 5 is booked, the credit of 7 is
        // ignored, and the balance is 995.
        const char* depois; // the columns above, starting from 1000 | 400 | 300 | 200 | 100 and zeros
    } casos[] = {
        // A withdrawal or supply counts by the way its money went: in among the withdrawals, out
        // among the supplies (a transfer to a shift is the supply it is).
        {"50", "0", "CHEQUE", "SANGRIA", "950|400|250|200|100|0|50|0|0|50|1|0|0"},
        {"0", "30", "dinheiro", "suprimento", "1030|430|300|200|100|30|0|30|1|0|0|0|0"},
        {"0", "25", "DINHEIRO", "SANGRIA", "1025|425|300|200|100|25|0|25|1|0|0|0|0"},
        {"15", "0", "DINHEIRO", "SUPRIMENTO", "985|385|300|200|100|0|15|0|0|15|1|0|0"},
        {"20", "0", "Vale", "Deposito", "980|400|300|180|100|0|20|0|0|0|0|1|0"},
        {"0", "10", "PIX", "RETIRADA", "1010|400|300|200|110|10|0|0|0|0|0|0|1"},
        {"5", "7", "DINHEIRO", "OUTRO", "995|395|300|200|100|0|5|0|0|0|0|0|0"}, // the debit counts first
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.depois);
        // The safe is recreated for each case, because the totals accumulate and every expected
        // text counts from the same starting values.
        gravar("DELETE FROM COFRE");
        gravar("INSERT INTO COFRE (CODIGO, ID_EMPRESA, SALDO_FINAL, VALOR_DINHEIRO, VALOR_CHEQUES, VALOR_VALES, "
               "VALOR_OUTROS) VALUES (8, 1, 1000, 400, 300, 200, 100)");
        TUtilitarios::AtualizarSaldoCofre(tr(), 8, Currency::parse(c.debito), Currency::parse(c.credito), c.especie,
                                          c.tipo);
        EXPECT_EQ(lerUm("SELECT " + colunas + " FROM COFRE WHERE CODIGO = 8"), c.depois);
        // Neither value is passed in: the update itself stamps the safe with the date and the
        // user's name.
        EXPECT_EQ(lerUm("SELECT DATA_ALTERACAO, USUARIO_ALTERACAO FROM COFRE WHERE CODIGO = 8"), hoje() + "|Maria Caixa");
    }

    // A safe of another company and a closed period are not changed, and the failure is not
    // reported as an SQL error.
    gravar("INSERT INTO COFRE (CODIGO, ID_EMPRESA, SALDO_FINAL) VALUES (9, 2, 500)");
    // This safe belongs to the selected company, so only its status can be the cause of the
    // refusal. Safe 9 is the opposite case, with the wrong company and no closed status given.
    gravar("INSERT INTO COFRE (CODIGO, ID_EMPRESA, SALDO_FINAL, STATUS) VALUES (10, 1, 500, 'FECHADO')");
    for (int cofre : {9, 10}) {
        SCOPED_TRACE(cofre);
        try {
            TUtilitarios::AtualizarSaldoCofre(tr(), cofre, 0, 100, "DINHEIRO", "SUPRIMENTO");
            ADD_FAILURE() << "no exception";
        } catch (const tolv::core::Error& e) {
            // The inner failure text is wrapped in the operation's own prefix, and the whole
            // message is compared because it is what the caller receives.
            EXPECT_EQ(e.message(), "Erro ao atualizar saldo do cofre: Falha ao atualizar saldo do cofre! Verifique se o "
                                   "cofre está aberto.");
        }
        // Neither the balance nor the supply counter may move.
        EXPECT_EQ(lerUm(QStringLiteral("SELECT SALDO_FINAL, QTD_SUPRIMENTOS FROM COFRE WHERE CODIGO = %1").arg(cofre)),
                  "500|0");
    }
    EXPECT_TRUE(errosSql().isEmpty());
    // The company may be given: the safe screen works on the company it shows.
    TUtilitarios::AtualizarSaldoCofre(tr(), 9, 0, 100, "DINHEIRO", "", 2);
    // The same safe that was refused above is now accepted, as company 2 is named: 500 + 100 =
    // 600. The empty kind does not stop the balance from moving.
    EXPECT_EQ(lerUm("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = 9"), "600");
}

TEST_F(UtilitariosFinanceiroTest, SafeLinesOfACashShift)
{
    // Shift 30 of company 1: a waiting conference line, its withdrawal and supply, a confirmed
    // conference line; then the same shift id in company 2 and another shift.
    for (const char* linha : {"(1, 1, 30, NULL, 'NAO')", "(2, 1, 30, 'SANGRIA', 'NAO')", "(3, 1, 30, 'SUPRIMENTO', 'NAO')",
                              "(4, 1, 30, NULL, 'SIM')", "(5, 2, 30, NULL, 'NAO')", "(6, 1, 31, NULL, 'NAO')"})
        gravar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (CODIGO, ID_EMPRESA, ID_CAIXA, TIPO_MOVIMENTO, CONFERIDO) "
                              "VALUES ") + linha);

    // Only the waiting conference line of that shift and company goes.
    TUtilitarios::SQLExcluirCaixaCofre(tr(), 0, 1);
    TUtilitarios::SQLExcluirCaixaCofre(tr(), 30, 1);
    EXPECT_EQ(ler("SELECT CODIGO FROM COFRE_MOVIMENTO ORDER BY CODIGO"), QStringList({"2", "3", "4", "5", "6"}));

    TUtilitarios::SQLUpdateCofreConferido(tr(), 30, "SIM");
    TUtilitarios::SQLUpdateCofreConferido(tr(), 0, "SIM");
    EXPECT_EQ(ler("SELECT CODIGO, CONFERIDO FROM COFRE_MOVIMENTO ORDER BY CODIGO"),
              QStringList({"2|SIM", "3|SIM", "4|SIM", "5|NAO", "6|NAO"})); // the selected company only
    TUtilitarios::SQLUpdateCofreConferido(tr(), 30, "SIM", 2);
    EXPECT_EQ(lerUm("SELECT CONFERIDO FROM COFRE_MOVIMENTO WHERE CODIGO = 5"), "SIM"); // the company given
}

TEST_F(UtilitariosFinanceiroTest, PartialSettlementAndItsUndoLeaveTheTitlesAsBefore)
{
    // A title of the other company with the same date, customer and document, which no undo may touch.
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, DATA, DOCUMENTO, VALOR) "
             "VALUES (2, 7, '2024-05-10', '123/1-(P)', 99)");
    executar("INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR) "
             "VALUES (2, 3, '2024-05-10', 'NF88-[P]', 99)");
    // Leaves out CODIGO, so the rows can be compared before and after without depending on
    // generated keys.
    const QString receber = "SELECT EMPRESA, CLIENTE, VENDEDOR, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, VALOR, "
                            "PLANO_CONTAS, FORMA_PAGTO, HISTORICO, COMPLEMENTAR, VALOR_SALDO FROM FIN_CTARECEBER "
                            "ORDER BY CODIGO";
    // Taken before any booking, this holds the other company's title. The undo must bring the
    // table back to exactly this list.
    const QStringList antes = ler(receber);
    const QDate data(2024, 5, 10);
    const QDate vencimento(2024, 6, 10);

    // The last argument chooses the action: "I" writes the complementary title and "D" removes it.
    // The caller passes the original document 123/1, and the method itself adds the suffix, giving
    // 123/1-(P), and writes the history text.
    TUtilitarios::pContasReceberBaixaParcial(tr(), 7, 2, data, vencimento, "555", "123/1", 40, "1.1.2", 1, "I");
    // Customer and seller 0 are stored as NULL. The undo below gets the same zeros and must still
    // find this row, though in SQL a NULL never equals anything.
    TUtilitarios::pContasReceberBaixaParcial(tr(), 0, 0, data, vencimento, "", "123/2", 15.5, "1.1.2", 1, "I");
    // mid(1) skips the other company's title, which was written first.
    EXPECT_EQ(ler(receber).mid(1),
              QStringList({"1|7|2|10/05/2024|10/06/2024|555|123/1-(P)|40|1.1.2|1|(PARCELA COMPLEMENTAR) 123/1|SIM|40",
                           "1|<null>|<null>|10/05/2024|10/06/2024||123/2-(P)|15.5|1.1.2|1|"
                           "(PARCELA COMPLEMENTAR) 123/2|SIM|15.5"}));
    // The undo takes the same arguments as the booking, again with the document lacking its
    // suffix. The other company's title has the same date, customer and suffixed document, so only
    // the company keeps it from being deleted.
    TUtilitarios::pContasReceberBaixaParcial(tr(), 7, 2, data, vencimento, "555", "123/1", 40, "1.1.2", 1, "D");
    TUtilitarios::pContasReceberBaixaParcial(tr(), 0, 0, data, vencimento, "", "123/2", 15.5, "1.1.2", 1, "D");
    EXPECT_EQ(ler(receber), antes);

    const QString pagar = "SELECT EMPRESA, FORNECEDOR, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, VALOR, PLANO_CONTAS, "
                          "FORMA_PAGTO, HISTORICO, COMPLEMENTAR FROM FIN_CTAPAGAR ORDER BY CODIGO";
    const QStringList antesPagar = ler(pagar);
    // Unlike the receivable side, the payable side takes the document with its suffix already on
    // it, stores it unchanged and uses the history text given by the caller.
    TUtilitarios::pContasPagarBaixaParcial(tr(), 3, data, vencimento, "88", "NF88-[P]", 60, "2.1", 2,
                                           "Saldo da NF 88", "I");
    EXPECT_EQ(ler(pagar).last(), "1|3|10/05/2024|10/06/2024|88|NF88-[P]|60|2.1|2|Saldo da NF 88|SIM");
    TUtilitarios::pContasPagarBaixaParcial(tr(), 3, data, vencimento, "88", "NF88-[P]", 60, "2.1", 2,
                                           "Saldo da NF 88", "D");
    EXPECT_EQ(ler(pagar), antesPagar);
}

// A remainder continues its title's document, read from the books whoever writes it: the title
// named by its code, or, without one, the title of the remainder's chain (same company, date and
// person, the document it continues); another company's title of the same chain lends nothing.
TEST_F(UtilitariosFinanceiroTest, ARemainderTakesItsTitlesSaleOrPurchase)
{
    const QDate data(2024, 5, 10);
    gravar("INSERT INTO VENDAS (CODIGO, EMPRESA) VALUES (900, 1)");
    gravar("INSERT INTO VENDAS (CODIGO, EMPRESA) VALUES (901, 2)");
    // Titles 50 and 51 differ in company and in sale. A remainder of company 1 may take sale 900
    // from the first but nothing from the second.
    gravar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, DOCUMENTO, IDVENDA, VALOR) VALUES "
           "(50, 1, 7, '2024-05-10', '900/1', 900, 100)");
    gravar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, DOCUMENTO, IDVENDA, VALOR) VALUES "
           "(51, 2, 7, '2024-05-10', '901/1', 901, 100)");
    gravar("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, NOTAFISCAL) VALUES (40, 1, 3, '88')");
    // A payable title also has an origin, and its remainder must take over both the purchase 40
    // and the origin FRETE.
    gravar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, IDCOMPRA, ORIGEM, VALOR) VALUES "
           "(60, 1, 3, '2024-05-10', 'NF88', 40, 'FRETE', 100)");

    // The last argument is the code of the title being continued, here 50, whose sale 900 is
    // copied to the remainder.
    TUtilitarios::pContasReceberBaixaParcial(tr(), 7, 0, data, data, "", "900/1", 40, "", 1, "I", 0, 50);
    // Without a code, the title is found by its document. This one continues 900/1-(P), the
    // remainder written by the call before, so the two calls must stay in this order for the sale
    // to pass down the chain.
    TUtilitarios::pContasReceberBaixaParcial(tr(), 7, 0, data, data, "", "900/1-(P)", 10, "", 1, "I"); // by its chain
    TUtilitarios::pContasReceberBaixaParcial(tr(), 7, 0, data, data, "", "901/1", 40, "", 1, "I"); // another company's
    EXPECT_EQ(ler("SELECT DOCUMENTO, COALESCE(IDVENDA, 0) FROM FIN_CTARECEBER WHERE COMPLEMENTAR = 'SIM' ORDER BY CODIGO"),
              QStringList({"900/1-(P)|900", "900/1-(P)-(P)|900", "901/1-(P)|0"}));

    TUtilitarios::pContasPagarBaixaParcial(tr(), 3, data, data, "88", "NF88-[P]", 60, "", 1, "", "I", 0, 60);
    // Here the document comes with the suffix, so the title it continues is found by taking off
    // one "-[P]": NF88-[P]-[P] leads to NF88-[P], which already carries purchase 40 and FRETE.
    TUtilitarios::pContasPagarBaixaParcial(tr(), 3, data, data, "88", "NF88-[P]-[P]", 20, "", 1, "", "I");
    TUtilitarios::pContasPagarBaixaParcial(tr(), 4, data, data, "88", "NF88-[P]", 60, "", 1, "", "I"); // another supplier's
    // COALESCE turns a missing link into 0 or "-", so the last row shows that supplier 4 got
    // neither purchase nor origin from supplier 3's title.
    EXPECT_EQ(ler("SELECT DOCUMENTO, FORNECEDOR, COALESCE(IDCOMPRA, 0), COALESCE(ORIGEM, '-') FROM FIN_CTAPAGAR "
                  "WHERE COMPLEMENTAR = 'SIM' ORDER BY CODIGO"),
              QStringList({"NF88-[P]|3|40|FRETE", "NF88-[P]-[P]|3|40|FRETE", "NF88-[P]|4|0|-"}));
}

TEST_F(UtilitariosFinanceiroTest, SalesReceivablesAreCancelledOnce)
{
    for (const char* linha : {"(1, 1, 900, 'CREDITOLOJA', 50, NULL, 'Primeira')", "(2, 1, 900, 'CHEQUE', 30, NULL, NULL)",
                              "(3, 1, 900, 'CREDITOLOJA', 20, 999, 'Já cancelada')",
                              "(4, 2, 901, 'CREDITOLOJA', 10, NULL, NULL)"})
        gravar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, ESPECIE, VALOR, MOTIVO_BAIXA, "
                              "OBSERVACAO) VALUES ") + linha);
    const QString consulta = "SELECT CODIGO, QUITADO, DATA_PAGTO, VALOR_PAGO, VALOR_SALDO, MOTIVO_BAIXA, OBSERVACAO "
                             "FROM FIN_CTARECEBER ORDER BY CODIGO";
    TUtilitarios::CencelaParcela(tr(), 900);
    const QStringList depois = ler(consulta);
    ASSERT_EQ(depois.size(), 4);
    // The cancellation adds its text after the existing note. Only the start is compared, because
    // what follows the date is not fixed here.
    const QString inicio = "1|CENCELADO|" + hoje() + "|0|0|999|Primeira - CANCELADO VENDA ID:900 EM " + hoje() + " ";
    EXPECT_TRUE(depois[0].startsWith(inicio)) << depois[0].toStdString();
    // A missing note counts as empty, so the text starts at the separator. Joining to a NULL in
    // SQL would have made the whole note NULL.
    EXPECT_TRUE(depois[1].startsWith("2|CENCELADO|" + hoje() + "|0|0|999| - CANCELADO VENDA ID:900 EM ")) << depois[1].toStdString();
    EXPECT_EQ(depois[2], "3|NAO|<null>|0|20|999|Já cancelada");
    EXPECT_EQ(depois[3], "4|NAO|<null>|0|10|<null>|<null>");

    // A second run must change nothing. The titles now carry reason 999 and are passed over,
    // otherwise the cancellation text would be added to the note again.
    TUtilitarios::CencelaParcela(tr(), 900);
    EXPECT_EQ(ler(consulta), depois);
    TUtilitarios::CencelaParcela(tr(), 12345); // no receivables: nothing
    EXPECT_EQ(ler(consulta), depois);
}

TEST_F(UtilitariosFinanceiroTest, SalesReceivablesOfTheCompany)
{
    for (const char* linha : {"(1, 1, 900, 'CREDITOLOJA', 50.25, '2024-05-01', '2024-06-01', '900/2')",
                              "(2, 1, 900, 'CREDITOLOJA', 30, '2024-05-01', '2024-05-15', '900/1')",
                              "(3, 1, 900, 'CHEQUE', 70, '2024-05-01', '2024-05-20', 'CH1')",
                              "(4, 2, 900, 'CREDITOLOJA', 1000, '2024-05-01', '2024-05-01', 'OUTRA')"})
        gravar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, ESPECIE, VALOR, DATA, VENCIMENTO, "
                              "DOCUMENTO) VALUES ") + linha);
    gravar("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, VALOR) VALUES (1, 1, 900, 10)");
    gravar("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, VALOR) VALUES (2, 2, 900, 10)");

    // Adds 50.25 and 30. The cheque is left out by its species and the 1000 by its company.
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(tr(), 900, "CREDITOLOJA"), Currency::parse("80,25"));
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(tr(), 900, "CHEQUE"), Currency(70));
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(tr(), 900, "FBOLETO"), Currency(0));
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(tr(), 0, "CREDITOLOJA"), Currency(0));

    tolv::db::Query faturas(banco(), tr());
    // The call leaves the query open on its first row, so the loop can begin reading at once.
    // Title 2 falls due on 15 May and title 1 on 1 June, which puts 900/1 ahead of 900/2 although
    // it was inserted later.
    TUtilitarios::GetFaturaNFe(faturas, 1, 900);
    QStringList documentos;
    for (; !faturas.eof(); faturas.next())
        documentos << faturas.field("DOCUMENTO").asString();
    EXPECT_EQ(documentos, QStringList({"900/1", "900/2"})); // instalments only, by due date
    faturas.close();

    TUtilitarios::SQLExcluirCtaReceber(tr(), 0);
    // Removes the sale's receivables of every species, the cheque included, but only in the
    // selected company, so title 4 of the same sale stays. The card titles need their own call.
    TUtilitarios::SQLExcluirCtaReceber(tr(), 900);
    TUtilitarios::SQLExcluirCtaCartao(tr(), 900);
    EXPECT_EQ(ler("SELECT CODIGO FROM FIN_CTARECEBER"), QStringList{"4"});
    EXPECT_EQ(ler("SELECT CODIGO FROM FIN_CARTAO"), QStringList{"2"});
}

TEST_F(UtilitariosFinanceiroTest, FailingWritesRaiseTheReportedText)
{
    // Every writer below then meets a failing statement, without the need for bad data.
    tr().rollback(); // a transaction that is not running: every statement fails
    const QDate d(2024, 1, 1);
    const struct
    {
        // The name expected in the message, which is not always the method's own: CencelaParcela
        // reports itself as CancelarParcelas.
        const char* operacao;
        std::function<void()> chamada;
    } casos[] = {
        {"SQLInserirControleCaixa",
         [&] { TUtilitarios::SQLInserirControleCaixa(tr(), 1, 0, 0, "T", 1, d, 0, 1, "", "DINHEIRO", "SIM", 1, "", "", "", 0, 1, 0); }},
        {"SQLInserirValorBanco", [&] { TUtilitarios::SQLInserirValorBanco(tr(), d, 0, 1, "SIM", 1, "", "", "", "", 1, 1); }},
        {"SQLInserirValorCofre", [&] { TUtilitarios::SQLInserirValorCofre(tr(), d, 0, 1, "SIM", "0", "", "", "", "", 1, 1); }},
        {"SQLExcluirCaixaCofre", [&] { TUtilitarios::SQLExcluirCaixaCofre(tr(), 1, 1); }},
        {"SQLUpdateCofreConferido", [&] { TUtilitarios::SQLUpdateCofreConferido(tr(), 1, "SIM"); }},
        {"pContasReceberBaixaParcial", [&] { TUtilitarios::pContasReceberBaixaParcial(tr(), 1, 1, d, d, "", "1", 1, "", 1, "D"); }},
        {"pContasPagarBaixaParcial", [&] { TUtilitarios::pContasPagarBaixaParcial(tr(), 1, d, d, "", "1", 1, "", 1, "", "I"); }},
        {"CancelarParcelas", [&] { TUtilitarios::CencelaParcela(tr(), 1); }},
        {"SQLExcluirCtaReceber", [&] { TUtilitarios::SQLExcluirCtaReceber(tr(), 1); }},
        {"SQLExcluirCtaCartao", [&] { TUtilitarios::SQLExcluirCtaCartao(tr(), 1); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        try {
            c.chamada();
            ADD_FAILURE() << "no exception";
        } catch (const tolv::core::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro em %1: ").arg(c.operacao))) << e.what();
            // An assertion that stops the test, because last() on an empty list is not allowed.
            ASSERT_FALSE(errosSql().isEmpty());
            // The logged text and the thrown text must be the same, so an error seen by the user
            // can be found in the log.
            EXPECT_EQ(errosSql().last(), e.message());
        }
    }
    // The sum answers 0 and reports.
    const int antes = errosSql().size();
    // The sum differs from the writers: it catches the failure and returns 0. A caller can't tell
    // this from a sale without titles, and only the one new log entry shows it.
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(tr(), 900, "CHEQUE"), Currency(0));
    EXPECT_EQ(errosSql().size(), antes + 1);
    // Gives the fixture its transaction back in the running state in which the test received it.
    tr().start();
}

} // namespace
