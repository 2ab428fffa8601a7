/*
 * Runs cash withdrawals (sangria) and supplies (suprimento) of a shift against a database and
 * checks what they leave in the shift, the safe and the bank account. The fixture builds the
 * service and the request, collects the vouchers and takes a text snapshot of the affected tables.
 * Most tests create the rows, run the operation and compare snapshots; one that is refused or
 * fails has to leave the snapshot as it was. Executar goes through the balance test and its
 * messages, while GravarSangria and GravarSuprimento are called directly where a test needs to
 * come between the balance test and the write.
 */
#include "finance/FinanceiroFixture.h"
#include "support/ConferenciaLivros.h"
#include "support/OutroTerminalSegurando.h"

#include "app/impressao/ImpressaoComprovante.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/SaldoCaixa.h"
#include "finance/caixa/SangriaSuprimento.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "platform/core/Errors.h"

namespace tolv::test {
namespace {

using core::Currency;
using finance::TDadosOperacaoCaixa;
using finance::TOperacaoCaixa;
using finance::TSangriaSuprimento;
using finance::TTipoOrigem;

// Each TEST_F gets a new object, so comprovantes starts empty there. A test that loops over cases
// has to clear it, and the presenter, itself.
class SangriaSuprimentoTest : public FinanceiroFixture
{
protected:
    // The vouchers shown: "<kind>|<number>|<operator id>|<name>|<amount>|<origin>|<destination>|<reason>".
    QStringList comprovantes;

    // The callback given to the service stands where the voucher would be shown and appends to
    // comprovantes instead. It captures this, so the service must not outlive the test object. The
    // voucher's time depends on the clock, so it is only checked to be valid.
    TSangriaSuprimento servico()
    {
        return TSangriaSuprimento(banco(), contexto(), [this](app::TTipoComprovante tipo, const app::TDadosComprovante& d) {
            EXPECT_TRUE(d.DataHora.isValid());
            // The last arg call fills the five remaining places in one pass, so a percent sign
            // with a digit inside a name or label is not taken for another place to fill.
            comprovantes << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                .arg(tipo == app::TTipoComprovante::Sangria ? "SANGRIA" : "SUPRIMENTO")
                                .arg(d.NumeroOperacao)
                                .arg(d.OperadorID)
                                .arg(d.OperadorNome, d.Valor.formatBR(2), d.Origem, d.Destino, d.Motivo);
        });
    }

    // The request is tied to shift 20, so a test has to create that shift first. The account is
    // found by tipo and conta; rotulo is the text that histories, log and voucher quote.
    // AceitaSaldoNegativo keeps its default, and a test that needs consent sets it on the result.
    TDadosOperacaoCaixa dados(const char* valor, TTipoOrigem tipo, int conta, const QString& rotulo)
    {
        TDadosOperacaoCaixa d;
        d.IdCaixa = 20;
        d.Valor = Currency::parse(QString::fromUtf8(valor));
        d.TipoConta = tipo;
        d.IdConta = conta;
        d.Conta = rotulo;
        return d;
    }

    // Adds a line to shift 20 without touching the totals kept in the CAIXA row. The columns left
    // out, STATUS_MOVIMENTO among them, take the defaults of the table.
    void linha(const char* tipo, const char* dc, const char* especie, double credito, double debito)
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                "VLR_CREDITO, VLR_DEBITO, EFETIVADO) VALUES (20, 1, '2026-12-14', :P0, :P1, :P2, :P3, "
                                ":P4, 'SIM')"),
                 {tipo, dc, especie, credito, debito});
    }

    // Every row and balance the operations touch.
    QStringList estado()
    {
        // Every row starts with a tag naming its source, so one list can hold all the tables and
        // contains() cannot match a row of the wrong one. The shift comes first because tests with
        // a single shift read it through first().
        QStringList e;
        e << linhas("SELECT 'CAIXA', ID, STATUS, VLR_SANGRIA, QTD_SANGRIAS, VLR_SUPRIMENTO, QTD_SUPRIMENTOS, "
                    "VLR_CAIXA_DINHEIRO FROM CAIXA ORDER BY ID");
        // The date and time are reduced to true or false, so the expected text does not depend on
        // the day of the run. Only SANGRIA and SUPRIMENTO lines are taken; opening and card lines
        // inserted by linha() do not appear.
        e << linhas("SELECT 'LINHA', ID_CAIXA, EMPRESA, DATA = CURRENT_DATE, TIPO_MOVIMENTO, HISTORICO, DC, VLR_CREDITO, "
                    "VLR_DEBITO, EFETIVADO, STATUS_MOVIMENTO, ID_USUARIO, ESPECIE, OBSERVACOES, HORA_MOVIMENTO IS NOT NULL "
                    "FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO IN ('SANGRIA', 'SUPRIMENTO') ORDER BY CODIGO");
        e << linhas("SELECT 'COFRE_MOV', ID_COFRE, ID_USUARIO, DATA_LANCAMENTO = CURRENT_DATE, HISTORICO, DC, VL_CREDITO, "
                    "VL_DEBITO, ID_EMPRESA, ESPECIE, ID_CAIXA, TIPO_MOVIMENTO, STATUS_MOVIMENTO, CONFERIDO, OBSERVACOES "
                    "FROM COFRE_MOVIMENTO ORDER BY CODIGO");
        e << linhas("SELECT 'COFRE', CODIGO, STATUS, SALDO_FINAL, VALOR_DINHEIRO, TOTAL_SANGRIAS, QTD_SANGRIAS, "
                    "TOTAL_SUPRIMENTOS, QTD_SUPRIMENTOS FROM COFRE ORDER BY CODIGO");
        // SALDO_ANTERIOR and SALDO_ATUAL record the account before and after the movement, so the
        // snapshot also shows which balance the write started from.
        e << linhas("SELECT 'BANCO_MOV', EMPRESA, CTA_CORRENTE, HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, "
                    "ID_USUARIO, SALDO_ANTERIOR, SALDO_ATUAL FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO");
        e << linhas("SELECT 'BANCO', CODIGO, EMPRESA, SALDO FROM CONTA_CORRENTE ORDER BY CODIGO");
        return e;
    }
};

TEST_F(SangriaSuprimentoTest, SaldoDinheiroContaSoODinheiro)
{
    using finance::TLinhaCaixa;
    // Unlike a helper with one amount, this takes both sides, so that a line can state a 0 on the
    // side it does not use.
    const auto l = [](const char* dc, const char* tipo, const char* especie, const char* cred, const char* deb,
                      const char* status = "ATIVO") {
        TLinhaCaixa x;
        x.DC = QString::fromUtf8(dc);
        x.TipoMovimento = QString::fromUtf8(tipo);
        x.Especie = QString::fromUtf8(especie);
        x.VlrCredito = Currency::parse(QString::fromUtf8(cred));
        x.VlrDebito = Currency::parse(QString::fromUtf8(deb));
        x.StatusMovimento = QString::fromUtf8(status);
        return x;
    };
    // The cash is 100 + 30 - 20 = 110. Card and PIX credits are left out by species and the 999 by
    // its status, although that line is a cash credit.
    const QList<TLinhaCaixa> linhas{
        l("CREDITO", "ABERTURA", "DINHEIRO", "100", "0"),    // counted once, through the initial balance
        l("CREDITO", "A VISTA", "DINHEIRO", "30", "0"),
        l("CREDITO", "CARTÃO CRÉDITO", "C-CREDITO", "500", "0"),
        l("CREDITO", "PIX", "PIX", "70", "0"),
        l("DEBITO", "SANGRIA", "DINHEIRO", "0", "20"),
        l("CREDITO", "A VISTA", "DINHEIRO", "999", "0", "CANCELADO"),
    };
    EXPECT_EQ(finance::TSaldoCaixa::SaldoDinheiro(Currency::parse("100"), linhas), Currency::parse("110"));
    EXPECT_EQ(finance::TSaldoCaixa::SaldoDinheiro(Currency(), {}), Currency());
}

TEST_F(SangriaSuprimentoTest, LerValor)
{
    // This LerValor is stricter than the one of TSaldoCaixa: 1.234,56 gives 0 here and 1234,56
    // there, so the two cannot stand in for each other. The comma is the only decimal mark, spaces
    // around the text are ignored, and ",5" reads as 0.5. The expected values use a dot because
    // they go to Currency::parse.
    const struct
    {
        const char* texto;
        const char* valor;
    } casos[] = {{"100", "100"}, {"100,01", "100.01"}, {" 12,5 ", "12.5"}, {"1234,56", "1234.56"},
                 {"1.234,56", "0"}, {"12.5", "0"}, {"", "0"}, {"abc", "0"}, {",5", "0.5"}};
    for (const auto& c : casos)
        EXPECT_EQ(TSangriaSuprimento::LerValor(QString::fromUtf8(c.texto)), Currency::parse(c.valor)) << c.texto;
}

TEST_F(SangriaSuprimentoTest, SangriaParaOCofre)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    // The opening money is now both in the shift's initial balance and in a line; the balance read
    // below has to be 100 and not 200.
    linha("ABERTURA", "CREDITO", "DINHEIRO", 100, 0);
    criarCofre(7, "40");
    auto s = servico();

    EXPECT_EQ(s.SaldoDinheiro(20), Currency::parse("100"));
    // Takes the whole cash balance, the highest amount allowed: leaving exactly 0 passes, and one
    // cent more is refused in the next test.
    ASSERT_TRUE(s.Executar(TOperacaoCaixa::Sangria, dados("100", TTipoOrigem::Cofre, 7, "COFRE Nº: 7 - DATA: 01/12/2026")));
    // The line's number is assigned on insert, so it is read back. The safe's history and the
    // voucher both have to quote it.
    const int mov = valor("SELECT MAX(CODIGO) FROM CAIXA_MOVIMENTO").toInt();
    // The safe goes from 40 to 140 and counts one withdrawal. VLR_CAIXA_DINHEIRO ends at -100
    // although the withdrawal passed the balance test, so that test cannot be resting on this
    // column. The safe's movement is written with CONFERIDO as NAO, whereas a supply from the safe
    // writes SIM.
    EXPECT_EQ(estado(),
              (QStringList{"CAIXA|20|ABERTO|100|1|0|0|-100",
                           "LINHA|20|1|True|SANGRIA|SANGRIA - Retirada de R$ 100,00 para COFRE Nº: 7 - DATA: 01/12/2026|"
                           "DEBITO|0|100|SIM|ATIVO|5|DINHEIRO|Sangria de caixa - Excesso de numerário|True",
                           QStringLiteral("COFRE_MOV|7|5|True|SANGRIA RECEBIDA - Caixa ID 20 - Mov %1|CREDITO|100|0|1|"
                                          "DINHEIRO|20|SANGRIA|ATIVO|NAO|Recebimento de sangria de caixa")
                               .arg(mov),
                           "COFRE|7|ABERTO|140|140|100|1|0|0"}));
    // The voucher names the shift and the shift line it wrote (not the operator).
    EXPECT_EQ(comprovantes, QStringList{QStringLiteral("SANGRIA|%1|5|Maria Caixa|100,00|CAIXA 20|COFRE Nº: 7 - DATA: "
                                                       "01/12/2026|Sangria de caixa - Excesso de numerário")
                                            .arg(mov)});
    EXPECT_EQ(logFinanceiro().last(),
              "[INFO] User:5 Modulo:FINANCEIRO Form:SANGRIA Acao:SANGRIA_REALIZADA - Sangria de R$ 100,00 do caixa 20 "
              "para COFRE Nº: 7 - DATA: 01/12/2026")
        << logFinanceiro().join('\n').toStdString();
}

TEST_F(SangriaSuprimentoTest, SangriaAlemDoDinheiroRecusada)
{
    // The first case is refused for a single cent, 100,00 - 100,01 = -0,01. In the second the
    // shift holds 300 + 200 in card sales, yet its cash is 0, so taking 10 would leave -10.
    const struct
    {
        const char* caso;
        const char* abertura;
        bool cartoes; // 500,00 of card sales and no cash
        const char* valor;
        const char* aviso;
    } casos[] = {
        {"um centavo além", "100", false, "100,01",
         "❌ SALDO INSUFICIENTE!\n\n💰 Saldo Atual: R$ 100,00\n💸 Valor da Sangria: R$ 100,01\n⚠️  Saldo Final: R$ -0,01 "
         "(NEGATIVO)\n\n🚫 Não é possível realizar sangria com saldo negativo."},
        {"vendas em cartão não são dinheiro", "0", true, "10",
         "❌ SALDO INSUFICIENTE!\n\n💰 Saldo Atual: R$ 0,00\n💸 Valor da Sangria: R$ 10,00\n⚠️  Saldo Final: R$ -10,00 "
         "(NEGATIVO)\n\n🚫 Não é possível realizar sangria com saldo negativo."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The cases share one test and so one database: the earlier rows go before shift 20 and
        // safe 7 are created again under the same numbers.
        executar("DELETE FROM CAIXA_MOVIMENTO");
        executar("DELETE FROM CAIXA");
        executar("DELETE FROM COFRE");
        criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), c.abertura);
        if (c.cartoes) {
            linha("CARTÃO CRÉDITO", "CREDITO", "C-CREDITO", 300, 0);
            linha("CARTÃO DÉBITO", "CREDITO", "C-DEBITO", 200, 0);
        }
        criarCofre(7, "40");
        // Taken after the setup, so any difference later comes from the operation.
        const QStringList antes = estado();
        presenter.clear();
        comprovantes.clear();
        auto s = servico();
        const TDadosOperacaoCaixa d = dados(c.valor, TTipoOrigem::Cofre, 7, "COFRE 7");
        // A withdrawal without enough cash returns false and is not thrown. No answer is queued
        // either, because it is a plain refusal; a supply beyond the account's balance asks the
        // operator instead.
        EXPECT_FALSE(s.Executar(TOperacaoCaixa::Sangria, d));
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos().first().endsWith(QString::fromUtf8(c.aviso)))
            << avisos().first().toStdString();
        EXPECT_EQ(estado(), antes);
        EXPECT_TRUE(comprovantes.isEmpty());
    }
}

TEST_F(SangriaSuprimentoTest, SuprimentoDoBancoComSaldoNegativo)
{
    // "Não" has to run first. It writes no movement, so only CAIXA and CONTA_CORRENTE need
    // clearing before the "Sim" run; in the other order the lines written by "Sim" would still be
    // in the tables.
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim ? "Sim" : "Não");
        executar("DELETE FROM CAIXA");
        executar("DELETE FROM CONTA_CORRENTE");
        criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "0");
        criarBanco(3, "50");
        const QStringList antes = estado();
        presenter.clear();
        comprovantes.clear();
        // The answer is queued before the call, because Executar asks the question while it runs.
        presenter.answer(sim);
        auto s = servico();
        // The result follows the answer: true only when the operator accepts the account going to
        // 50 - 80 = -30.
        EXPECT_EQ(s.Executar(TOperacaoCaixa::Suprimento, dados("80", TTipoOrigem::Banco, 3, "CONTA 3")), sim);
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos().first().contains("Saldo do BANCO ficará NEGATIVO!\n\n💰 Saldo Atual: R$ 50,00\n"
                                              "💸 Valor do Suprimento: R$ 80,00\n📉 Saldo Final: R$ -30,00"))
            << avisos().first().toStdString();
        if (!sim) {
            EXPECT_EQ(estado(), antes);
            EXPECT_TRUE(comprovantes.isEmpty());
            continue;
        }
        // No safe exists in this test, so the list has no COFRE rows. The 80 appears as a credit
        // in the shift and a debit in the bank, whose movement keeps 50 before and -30 after.
        EXPECT_EQ(estado(),
                  (QStringList{"CAIXA|20|ABERTO|0|0|80|1|80",
                               "LINHA|20|1|True|SUPRIMENTO|SUPRIMENTO RECEBIDO - Entrada de R$ 80,00 de CONTA 3|CREDITO|80|"
                               "0|SIM|ATIVO|5|DINHEIRO|Recebimento de suprimento - Reforço de numerário|True",
                               "BANCO_MOV|1|3|SUPRIMENTO - Retirada de R$ 80,00 para Caixa ID 20|DEBITO|0|80|SIM|5|50|-30",
                               "BANCO|3|1|-30"}));
        const QString mov = valor("SELECT MAX(CODIGO) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SUPRIMENTO'");
        EXPECT_EQ(comprovantes, QStringList{QStringLiteral("SUPRIMENTO|%1|5|Maria Caixa|80,00|CONTA 3|CAIXA 20|"
                                                           "Suprimento de caixa - Reforço de numerário")
                                                .arg(mov)});
    }
}

// Another terminal took the account's money between the balance test and the write: the write
// refuses under the account's lock, is not logged as a failed write, and nothing moves.
TEST_F(SangriaSuprimentoTest, SuprimentoDoBancoQueOutroTerminalEsvaziouERecusado)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "0");
    criarBanco(3, "100");
    auto s = servico();
    EXPECT_EQ(s.SaldoConta(TTipoOrigem::Banco, 3), Currency::parse("100"));
    // Plays the other terminal: the 100 just read covered the 80, the 50 now in the account does
    // not.
    executar("UPDATE CONTA_CORRENTE SET SALDO = 50 WHERE CODIGO = 3");
    const QStringList antes = estado();
    // The bank's refusal arrives as TSaldoInsuficienteCofre too, whatever the type's name
    // suggests, so code that catches it handles both kinds of account. The message quotes the
    // 50,00 found at the write and not the 100,00 read earlier.
    try {
        s.GravarSuprimento(dados("80", TTipoOrigem::Banco, 3, "CONTA 3"));
        ADD_FAILURE() << "written";
    } catch (const app::TSaldoInsuficienteCofre& recusa) {
        EXPECT_EQ(recusa.message(),
                  QStringLiteral("Saldo insuficiente no banco! Saldo disponível: R$ 50,00, valor necessário: R$ 80,00"));
    }
    EXPECT_EQ(estado(), antes);
    for (const QString& l : logFinanceiro())
        EXPECT_FALSE(l.contains("ERRO_SUPRIMENTO")) << l.toStdString();
    // With the operator's consent to a negative account the same write goes through.
    auto consentido = dados("80", TTipoOrigem::Banco, 3, "CONTA 3");
    // Consent travels in the request, and the write then takes the account from 50 to -30 without
    // refusing.
    consentido.AceitaSaldoNegativo = true;
    s.GravarSuprimento(consentido);
    EXPECT_TRUE(estado().contains("BANCO|3|1|-30")) << estado().join('\n').toStdString();
}

// A supply beyond what the safe holds: the operator's "Sim" to the negative-balance question
// leaves the safe negative; "Não" moves nothing. When the safe covered the amount at the balance
// test but another terminal took the money before the write, the write refuses under the safe's
// lock (Executar shows it as a warning), is not logged as a failed write, and nothing moves.
TEST_F(SangriaSuprimentoTest, SuprimentoDoCofreAlemDoSaldo)
{
    // The last column is the safe's row after the case. With "Sim" it is 50 - 80 = -30 in both
    // balances, with 80 in supplies and a count of 1; otherwise it stays at 50 with no supply.
    const struct
    {
        const char* caso;
        const char* saldoNaPergunta; // the safe's balance the balance test reads
        int resposta;                // -1: no question
        bool feito;
        const char* aviso;
        const char* cofre;
    } casos[] = {
        {"Sim", "50", 1, true, "Saldo do COFRE ficará NEGATIVO!", "COFRE|7|ABERTO|-30|-30|0|0|80|1"},
        {"Não", "50", 0, false, "Saldo do COFRE ficará NEGATIVO!", "COFRE|7|ABERTO|50|50|0|0|0|0"},
        {"outro terminal levou o dinheiro", "100", -1, false,
         "Saldo insuficiente no cofre! Saldo disponível: R$ 50,00, valor necessário: R$ 80,00", "COFRE|7|ABERTO|50|50|0|0|0|0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar("DELETE FROM CAIXA_MOVIMENTO");
        executar("DELETE FROM CAIXA");
        executar("DELETE FROM COFRE_MOVIMENTO");
        executar("DELETE FROM COFRE");
        criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "0");
        criarCofre(7, QString::fromUtf8(c.saldoNaPergunta));
        presenter.clear();
        comprovantes.clear();
        // The third case queues no answer, since it calls the write directly and no question is
        // expected.
        if (c.resposta >= 0)
            presenter.answer(c.resposta == 1);
        auto s = servico();
        if (c.resposta < 0) {
            // The balance test reads 100,00; the write meets 50,00 (the other terminal's 50,00 out).
            EXPECT_EQ(s.SaldoConta(TTipoOrigem::Cofre, 7), Currency::parse("100"));
            // Both balance columns are lowered together so that the safe's row stays consistent
            // with itself.
            executar("UPDATE COFRE SET SALDO_FINAL = 50, VALOR_DINHEIRO = 50");
            try {
                s.GravarSuprimento(dados("80", TTipoOrigem::Cofre, 7, "COFRE 7"));
                ADD_FAILURE() << "written";
            } catch (const app::TSaldoInsuficienteCofre& recusa) {
                EXPECT_EQ(recusa.message(), QString::fromUtf8(c.aviso));
            }
        } else {
            EXPECT_EQ(s.Executar(TOperacaoCaixa::Suprimento, dados("80", TTipoOrigem::Cofre, 7, "COFRE 7")), c.feito);
            ASSERT_EQ(avisos().size(), 1);
            EXPECT_TRUE(avisos().first().contains(QString::fromUtf8(c.aviso))) << avisos().first().toStdString();
        }
        const QStringList e = estado();
        EXPECT_TRUE(e.contains(QString::fromUtf8(c.cofre))) << e.join('\n').toStdString();
        EXPECT_EQ(e.first(), c.feito ? "CAIXA|20|ABERTO|0|0|80|1|80" : "CAIXA|20|ABERTO|0|0|0|0|0");
        EXPECT_EQ(comprovantes.size(), c.feito ? 1 : 0);
        // Holds for all three cases: neither the operator's "Não" nor the refusal at the write
        // counts as an error in the log.
        for (const QString& l : logFinanceiro())
            EXPECT_FALSE(l.contains("ERRO_SUPRIMENTO")) << l.toStdString();
    }
}

TEST_F(SangriaSuprimentoTest, SuprimentoDoCofre)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "0");
    criarCofre(7, "200");
    auto s = servico();
    EXPECT_EQ(s.SaldoConta(TTipoOrigem::Cofre, 7), Currency::parse("200"));
    ASSERT_TRUE(s.Executar(TOperacaoCaixa::Suprimento, dados("50", TTipoOrigem::Cofre, 7, "COFRE 7")));
    // The safe's 200 covers the 50, so there is neither question nor warning. The balance goes to
    // 150.
    EXPECT_TRUE(avisos().isEmpty());
    const QStringList e = estado();
    EXPECT_EQ(e.first(), "CAIXA|20|ABERTO|0|0|50|1|50");
    EXPECT_TRUE(e.contains("COFRE_MOV|7|5|True|SUPRIMENTO - Retirada de R$ 50,00 para Caixa ID 20|DEBITO|0|50|1|DINHEIRO|"
                           "20|SUPRIMENTO|ATIVO|SIM|Suprimento de caixa - Reforço de numerário"))
        << e.join('\n').toStdString();
    EXPECT_TRUE(e.contains("COFRE|7|ABERTO|150|150|0|0|50|1")) << e.join('\n').toStdString();
}

// The account or shift changed between the dialog's reads and the write: nothing is kept.
TEST_F(SangriaSuprimentoTest, EscritaQueNaoAcheSeuAlvoDesfazTudo)
{
    // These are failures of the write, not refusals for lack of money: Executar throws, and
    // whatever the operation had already written has to be undone. An empty mudanca means that the
    // starting rows alone are enough to make the case fail.
    const struct
    {
        const char* caso;
        TOperacaoCaixa operacao;
        TTipoOrigem tipo;
        int conta;
        const char* mudanca;
        const char* erro;
    } casos[] = {
        {"cofre fechado", TOperacaoCaixa::Sangria, TTipoOrigem::Cofre, 7, "UPDATE COFRE SET STATUS = 'FECHADO'",
         "Erro ao registrar sangria: Erro ao atualizar saldo do cofre: Falha ao atualizar saldo do cofre! Verifique se o "
         "cofre está aberto."},
        {"conta de outra empresa", TOperacaoCaixa::Sangria, TTipoOrigem::Banco, 4, "", "Falha ao atualizar saldo do banco!"},
        {"conta de outra empresa (suprimento)", TOperacaoCaixa::Suprimento, TTipoOrigem::Banco, 4, "",
         "Falha ao atualizar saldo do banco!"},
        {"caixa fechado", TOperacaoCaixa::Suprimento, TTipoOrigem::Cofre, 7, "UPDATE CAIXA SET STATUS = 'FECHADO'",
         "Erro ao registrar suprimento: Não há caixa aberto para este operador."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const char* tabela : {"CAIXA_MOVIMENTO", "CAIXA", "COFRE_MOVIMENTO", "COFRE", "CONTA_CORRENTE_MOVIMENTO",
                                   "CONTA_CORRENTE"})
            executar(QStringLiteral("DELETE FROM ") + tabela);
        criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
        criarCofre(7, "500");
        criarBanco(3, "500");
        // Account 4 belongs to company 2. Its 900 would cover the 10, but the operation works for
        // company 1 and must neither count that money nor update the row.
        executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, SALDO) VALUES (4, 2, 3, 900)");
        if (*c.mudanca)
            executar(QString::fromUtf8(c.mudanca));
        // Taken after mudanca is applied, so the closed safe or shift is part of the expected
        // state and only the operation's own effects could make a difference.
        const QStringList antes = estado();
        comprovantes.clear();
        presenter.clear();
        if (c.conta == 4 && c.operacao == TOperacaoCaixa::Suprimento)
            presenter.answer(true); // the other company's account reads as empty: "continue?"
        auto s = servico();
        try {
            s.Executar(c.operacao, dados("10", c.tipo, c.conta, "CONTA"));
            ADD_FAILURE() << "gravou";
        } catch (const core::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.erro))) << e.message().toStdString();
        }
        EXPECT_EQ(estado(), antes);
        EXPECT_TRUE(comprovantes.isEmpty());
        // A failed write leaves an ERRO_ entry as the last log line. The entry has to survive the
        // undoing of the operation, unlike the rows.
        EXPECT_TRUE(logFinanceiro().last().contains("Acao:ERRO_")) << logFinanceiro().last().toStdString();
    }
}

// Another terminal holds the row the operation needs (the shift's, the safe's): the withdrawal or
// supply waits for it in words above the screen, the screen's events run meanwhile (the other
// terminal lets go from them), then it is written whole; the window is gone once it ends.
TEST_F(SangriaSuprimentoTest, AEsperaPorOutroTerminalEDitaEmPalavras)
{
    // The order of the cases below matters to the cash: the shift opens with 0, the supply brings
    // in 30, and only then is there money for the withdrawal of 10.
    criarCofre(1, "1000");
    criarCaixa(20, "CAIXA01", QDate::currentDate(), "0");
    const QString espera = finance::TransacaoDinheiro::TituloEspera() + QLatin1Char('|')
                           + finance::TransacaoDinheiro::TextoEspera();
    const struct
    {
        const char* caso;
        // An UPDATE of one row, run by the other terminal to hold that row's lock. It changes only
        // DATA_ALTERACAO, so no balance moves.
        const char* segura;
        TOperacaoCaixa operacao;
        const char* valor;
    } casos[] = {
        {"suprimento, o caixa seguro", "UPDATE CAIXA SET DATA_ALTERACAO = CURRENT_DATE WHERE ID = 20",
         TOperacaoCaixa::Suprimento, "30"},
        {"sangria, o cofre seguro", "UPDATE COFRE SET DATA_ALTERACAO = CURRENT_DATE WHERE CODIGO = 1",
         TOperacaoCaixa::Sangria, "10"},
    };
    // The wait window has to be really shown for its text to be seen, so windows are turned on for
    // the loop and off again after it.
    presenter.setShowWindows(true);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDadosOperacaoCaixa d;
        d.IdCaixa = 20;
        d.Valor = Currency::parse(QLatin1String(c.valor));
        d.TipoConta = TTipoOrigem::Cofre;
        d.IdConta = 1;
        d.Conta = QStringLiteral("COFRE 1");
        // Created before the service writes, so that the row is already held when the operation
        // reaches it. It lives for one pass of the loop, so the next case starts with its own
        // holder.
        OutroTerminalSegurando outro(banco(), QLatin1String(c.segura), finance::TransacaoDinheiro::TextoEspera());
        auto s = servico();
        if (c.operacao == TOperacaoCaixa::Suprimento)
            s.GravarSuprimento(d);
        else
            s.GravarSangria(d);
        // Liberou shows that the other terminal let go while the operation waited. Vistos has to
        // hold the title and text exactly once.
        EXPECT_TRUE(outro.Liberou);
        EXPECT_EQ(outro.Vistos, QStringList{espera});
        // The status window stays in existence after the wait and is only hidden, so the check
        // asks for an instance that is not visible.
        const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
        EXPECT_TRUE(janela && !janela->isVisible()) << "the wait window closes with the wait";
    }
    presenter.setShowWindows(false);
    // Both writes reached the same shift row whole, 30 in and 10 out, after their waits.
    EXPECT_EQ(linhas("SELECT VLR_SUPRIMENTO, VLR_SANGRIA FROM CAIXA WHERE ID = 20"), QStringList{"30|10"});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

TEST_F(SangriaSuprimentoTest, OperadorCaixaESenha)
{
    auto s = servico();
    EXPECT_TRUE(s.OperadorExiste());
    // With no shift open the result is an empty optional, not a shift number of 0.
    EXPECT_FALSE(s.CaixaDoOperador().has_value());
    // The right shift, 21, is the oldest of the three on purpose. Shift 20 is newer but on another
    // terminal, and 22 is the newest and on this terminal but of company 2, so picking by date
    // alone would fail.
    criarCaixa(21, "CAIXA01", QDate(2026, 12, 13), "0");
    criarCaixa(20, "OUTRO", QDate(2026, 12, 14), "0");
    executar("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
             "VALUES (22, 2, 5, 'CAIXA01', '2026-12-15', 'ABERTO')");
    // This terminal's shift of this company, though the user's shift on OUTRO is newer; the other
    // terminal's own.
    EXPECT_EQ(s.CaixaDoOperador().value_or(0), 21);
    EXPECT_EQ(finance::TSangriaSuprimento(banco(), contexto(QStringLiteral("OUTRO"))).CaixaDoOperador().value_or(0), 20);
    // A terminal without a shift of its own gets none; there is no falling back to the user's
    // shifts elsewhere.
    EXPECT_FALSE(finance::TSangriaSuprimento(banco(), contexto(QStringLiteral("CAIXA09"))).CaixaDoOperador().has_value());
    // No value means that the password was accepted. Spaces around it are ignored.
    EXPECT_EQ(s.RecusaSenha(" segredo "), std::nullopt);
    EXPECT_EQ(s.RecusaSenha("errada"), QStringLiteral("Senha incorreta."));
    // The same password that passed above is now refused, so the block counts even when the
    // password is right.
    executar("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5");
    EXPECT_EQ(s.RecusaSenha(" segredo "), QStringLiteral("Usuário bloqueado. Contate o administrador"));
}

} // namespace
} // namespace tolv::test
