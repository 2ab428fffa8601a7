/*
 * Checks how a safe's period is opened and closed against the database. Periods are rows of COFRE
 * and their money is rows of COFRE_MOVIMENTO; a test either goes through Abrir and Fechar or
 * plants rows itself, then compares whole rows as text joined by "|". The balance comes from the
 * conferred cash lines, so most tests plant lines and follow the sum into the closed period and
 * its successor. The refusal and failure tests compare the tables before and after, to show that
 * nothing was half written.
 */
#include "finance/FinanceiroFixture.h"

#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/SangriaSuprimento.h"
#include "finance/cofre/Cofre.h"
#include "finance/cofre/MovimentacaoContas.h"
#include "platform/core/Errors.h"
#include "support/ConferenciaLivros.h"

#include <functional>

namespace tolv::test {
namespace {

using core::Currency;
using finance::TCampoAberturaCofre;
using finance::TCofre;

class CofreTest : public FinanceiroFixture
{
protected:
    // Builds a new TCofre for each call, so what a test reads after Abrir or Fechar is not kept in
    // the object that wrote it.
    TCofre cofre() { return TCofre(banco(), contexto()); }

    // A line of period `cofre`, as the writers leave it.
    void linha(int cofre, const char* especie, const char* conferido, double credito, double debito)
    {
        // DC follows from the amounts: linha(7, "DINHEIRO", "SIM", 0, 360) becomes a DEBITO line
        // of 360, and a line with no credit is a debit. The company is fixed at 1, so this helper
        // does not serve tests of another company.
        executar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, DC, ESPECIE, CONFERIDO, VL_CREDITO, "
                                "VL_DEBITO, HISTORICO) VALUES (:P0, 1, :P1, :P2, :P3, :P4, :P5, 'LINHA')"),
                 {cofre, credito > 0 ? "CREDITO" : "DEBITO", especie, conferido, credito, debito});
    }

    // One text per period, oldest code first. Dates and times are reduced to True or False so the
    // expected text does not depend on the clock. The refusal and failure tests also use it as a
    // snapshot to compare before and after.
    QStringList periodos()
    {
        return linhas("SELECT CODIGO, ID_EMPRESA, STATUS, SALDO_INICIAL, SALDO_FINAL, VALOR_DINHEIRO, TOTAL_ENTRADAS, "
                      "TOTAL_SAIDAS, ID_USUARIO_ABRE, OBS_ABERTURA, DATA_ABRE = CURRENT_DATE, HORA_ABRE IS NOT NULL, "
                      "ID_USUARIO_FECHA, DATA_FECHA IS NOT NULL FROM COFRE ORDER BY CODIGO");
    }
};

TEST_F(CofreTest, AberturaComSaldoAlimentaExtratoEAberturaDeCaixa)
{
    const auto aberto = cofre().Abrir(5, QStringLiteral("segredo"), Currency::parse("1000"));
    ASSERT_TRUE(aberto.Ok()) << aberto.Mensagem.toStdString();
    // The opening amount counts as an entry: initial balance, final balance, cash and
    // TOTAL_ENTRADAS are all 1000, with 0 in TOTAL_SAIDAS. The closing columns stay null until
    // Fechar.
    EXPECT_EQ(periodos(), QStringList({QStringLiteral("%1|1|ABERTO|1000|1000|1000|1000|0|5|<null>|True|True|<null>|False")
                                           .arg(aberto.Codigo)}));
    // The opening leaves one cash credit, already conferred and with ID_CAIXA 0 because no shift
    // brought it. Being conferred cash, it counts in Totais straight away.
    EXPECT_EQ(linhas("SELECT ID_COFRE, ID_EMPRESA, ID_CAIXA, ID_USUARIO, HISTORICO, DC, VL_CREDITO, VL_DEBITO, ESPECIE, "
                     "CONFERIDO, NOME_TERMINAL, DATA_VENCIMENTO = CURRENT_DATE FROM COFRE_MOVIMENTO"),
              QStringList({QStringLiteral("%1|1|0|5|Saldo Inicial Cofre|CREDITO|1000|0|DINHEIRO|SIM|CAIXA01|True")
                               .arg(aberto.Codigo)}));
    EXPECT_EQ(cofre().CofreAberto(), aberto.Codigo);
    EXPECT_EQ(cofre().Totais(aberto.Codigo).Saldo(), Currency::parse("1000"));

    finance::TAberturaCaixa caixa(banco(), contexto());
    // The limit is inclusive: the whole 1000 may be drawn, one cent more may not.
    EXPECT_TRUE(caixa.TestarSaldoOrigem(finance::TTipoOrigem::Cofre, aberto.Codigo, Currency::parse("1000")).Passou());
    EXPECT_FALSE(caixa.TestarSaldoOrigem(finance::TTipoOrigem::Cofre, aberto.Codigo, Currency::parse("1000,01")).Passou());

    // A second period is refused inside the transaction, whatever the screen showed.
    try {
        cofre().Abrir(5, QStringLiteral("segredo"), Currency::parse("5"));
        ADD_FAILURE() << "a second period was opened";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "Já existe um COFRE aberto para esta empresa.");
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE"), "1");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE_MOVIMENTO"), "1");
}

TEST_F(CofreTest, ConferenciasDaAberturaNaoGravamNada)
{
    // The operator is checked before the password, and a password of blanks counts as missing, not
    // as wrong. Operator 77 with the right text gets the same answer as a wrong password.
    const struct
    {
        int operador;
        const char* senha;
        TCampoAberturaCofre campo;
        const char* mensagem;
    } casos[] = {
        {0, "segredo", TCampoAberturaCofre::Operador, "Informe o campo ID Operador(a)"},
        {5, "   ", TCampoAberturaCofre::Senha, "Informe o campo Senha"},
        {5, "errada", TCampoAberturaCofre::Senha, "Senha incorreta."},
        {77, "segredo", TCampoAberturaCofre::Senha, "Senha incorreta."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        const auto r = cofre().Abrir(c.operador, QString::fromUtf8(c.senha), Currency::parse("100"));
        EXPECT_EQ(r.Campo, c.campo);
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(c.mensagem));
    }
    // Counted after all four refusals, so a row left by any one of them would show here.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE"), "0");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE_MOVIMENTO"), "0");

    // Typed in lower case it matches; an opening of 0 writes the period without a line.
    const auto aberto = cofre().Abrir(5, QStringLiteral(" SEGREDO "), Currency());
    // The spaces around the password do not spoil the match either.
    ASSERT_TRUE(aberto.Ok());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE_MOVIMENTO"), "0");
    EXPECT_EQ(cofre().Totais(aberto.Codigo).Saldo(), Currency());
}

TEST_F(CofreTest, ValorDeAbertura)
{
    // The point separates thousands and the comma decimals, and a third decimal is rounded:
    // "1.234,567" gives 1234,57, where cutting it would give 1234,56. Text without a number reads
    // as 0 and raises no error.
    const struct
    {
        const char* texto;
        const char* valor;
    } casos[] = {{"1000", "1000"}, {"1.234,567", "1234,57"}, {"12,5", "12,5"}, {"", "0"}, {",", "0"}, {"abc", "0"}};
    for (const auto& c : casos)
        EXPECT_EQ(TCofre::LerValorAbertura(QString::fromUtf8(c.texto)), Currency::parse(c.valor)) << c.texto;
}

TEST_F(CofreTest, FechamentoLevaSoDinheiroConferido)
{
    // The balance is 300 + 50 less the debit: 350, 0 and -10. Only a balance above 0 opens a
    // successor.
    const struct
    {
        const char* caso;
        double debito; // besides credits of 300 and 50
        const char* saldo;
        bool novo;
    } casos[] = {
        {"saldo 350", 0, "350", true},
        {"saldo 0", 350, "0", false},
        {"saldo -10", 360, "-10", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from empty tables, since the number of periods found later tells
        // whether a successor was opened.
        executar("DELETE FROM COFRE_MOVIMENTO");
        executar("DELETE FROM COFRE");
        // The stored 999 disagrees with the lines on purpose: a closing balance of 350 can only
        // come from adding up the lines.
        criarCofre(7, "999");
        linha(7, "DINHEIRO", "SIM", 300, 0);
        linha(7, "DINHEIRO", "SIM", 50, 0);
        if (c.debito > 0)
            linha(7, "DINHEIRO", "SIM", 0, c.debito);
        // If the cheque were counted, the first case would close with 430 instead of 350.
        linha(7, "CHEQUE", "SIM", 80, 0); // outside the statement

        const auto f = cofre().Fechar(7);
        EXPECT_EQ(f.Saldo, Currency::parse(c.saldo));
        const QStringList p = periodos();
        // Stops the test here when the successor is absent, because p[1] is read below.
        ASSERT_EQ(p.size(), c.novo ? 2 : 1);
        // SALDO_INICIAL and VALOR_DINHEIRO keep the planted 999; closing writes the computed
        // balance, the status, and who closed it and when.
        EXPECT_EQ(p[0], QStringLiteral("7|1|FECHADO|999|%1|999|0|0|<null>|<null>|False|False|5|True").arg(c.saldo));
        if (c.novo) {
            EXPECT_EQ(p[1], QStringLiteral("%1|1|ABERTO|350|350|350|350|0|5|SALDO TRANSFERIDO DO COFRE Nº 7|True|True|"
                                           "<null>|False")
                                .arg(f.Novo));
            EXPECT_EQ(f.Mensagem, QStringLiteral("COFRE Nº 7 foi fechado.\rNovo COFRE Nº %1 foi aberto com saldo de R$ 350,00")
                                      .arg(f.Novo));
            // The carried balance is written as conferred cash, like an opening, so it counts in
            // the new period's balance.
            EXPECT_EQ(linhas(QStringLiteral("SELECT HISTORICO, DC, VL_CREDITO, ESPECIE, CONFERIDO, ID_CAIXA FROM "
                                            "COFRE_MOVIMENTO WHERE ID_COFRE = %1")
                                 .arg(f.Novo)),
                      QStringList({"SALDO TRANSFERIDO DO COFRE Nº 7|CREDITO|350|DINHEIRO|SIM|0"}));
            EXPECT_EQ(cofre().CofreAberto(), f.Novo);
        } else {
            // Novo is 0 when no successor was opened. A negative balance ends the same way as 0:
            // the -10 stays in the closed period and is not carried over.
            EXPECT_EQ(f.Novo, 0);
            EXPECT_EQ(f.Mensagem, "COFRE Nº 7 fechado sem saldo remanescente");
            EXPECT_FALSE(cofre().CofreAberto().has_value());
        }
    }
}

// A period holding a shift's withdrawal that still waits for its conference is not closed: its
// money would be left out of the next period and later conferred into a closed one. Once the
// shift is conferred, the period closes with that cash.
TEST_F(CofreTest, FechamentoRecusadoComConferenciaPendente)
{
    criarCofre(7, "350");
    linha(7, "DINHEIRO", "SIM", 350, 0);
    // This single unconferred line is enough to refuse the closing, though the conferred 350 could
    // be carried over.
    linha(7, "DINHEIRO", "NAO", 500, 0);
    const QStringList antes = periodos();
    try {
        cofre().Fechar(7);
        ADD_FAILURE() << "closed";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Há movimentos de caixa aguardando conferência neste cofre.\r"
                                              "Confira os caixas fechados antes de fechar o cofre."));
    }
    EXPECT_EQ(periodos(), antes);

    // With both lines conferred the sum is 350 + 500 = 850; the stored 350 plays no part.
    executar("UPDATE COFRE_MOVIMENTO SET CONFERIDO = 'SIM'");
    EXPECT_EQ(cofre().Fechar(7).Saldo, Currency::parse("850"));
}

// Money the safe hands to a shift has left it: whichever road moved it (the shift's opening, the
// checkout's supply, the movement between accounts), the statement lacks it at once, nothing says
// it awaits, and the safe closes with the balance it really holds before the shift is conferred.
// A withdrawal the safe receives from a shift is what awaits the shift's conference.
TEST_F(CofreTest, ODinheiroQueSaiParaUmTurnoEstaNoExtratoNaHora)
{
    // The last constructor argument is a callback that does nothing here.
    const auto suprimento = [&](finance::TDadosOperacaoCaixa s) {
        finance::TSangriaSuprimento(banco(), contexto(), [](auto, const auto&) {}).GravarSuprimento(s);
    };
    // Each road starts from a safe of 300 and must leave shift 1 open with 50 of it, because the
    // steps after the loop's call are the same for all. The opening creates the shift itself; the
    // other two need criarCaixa first.
    const struct
    {
        const char* caminho;
        std::function<void(int cofre)> dar; // hands 50,00 to shift 1
    } casos[] = {
        {"abertura do caixa com dinheiro do cofre",
         [&](int cofre) {
             finance::TDadosAbertura d;
             d.Data = QDate::currentDate();
             d.Valor = Currency::parse("50");
             d.TipoOrigem = finance::TTipoOrigem::Cofre;
             d.IdOrigem = cofre;
             // A failed ASSERT returns from this lambda only, so the loop would still run the
             // checks below.
             ASSERT_EQ(finance::TAberturaCaixa(banco(), contexto()).Abrir(d), 1);
         }},
        {"suprimento do caixa pelo cofre",
         [&](int cofre) {
             criarCaixa(1, QStringLiteral("CAIXA01"), QDate::currentDate(), "0");
             finance::TDadosOperacaoCaixa s;
             s.IdCaixa = 1;
             s.Valor = 50;
             s.TipoConta = finance::TTipoOrigem::Cofre;
             s.IdConta = cofre;
             s.Conta = QStringLiteral("COFRE");
             suprimento(s);
         }},
        {"transferência do cofre para o caixa",
         [&](int cofre) {
             criarCaixa(1, QStringLiteral("CAIXA01"), QDate::currentDate(), "0");
             finance::TMovimentacaoContas::TDados d;
             // Seen from the safe, the transfer is a withdrawal: the safe passed to Movimentar is
             // the origin and Destino the shift.
             d.Sangria = true;
             d.Destino = {finance::TMovimentacaoContas::TTipoOrigem::toCaixa, 1, QStringLiteral("Caixa: CAIXA01")};
             d.Valor = QStringLiteral("50,00");
             d.Especie = QStringLiteral("DINHEIRO");
             d.Data = QDate::currentDate();
             d.Documento = QStringLiteral("DOC-1");
             finance::TMovimentacaoContas(banco(), contexto()).Movimentar(cofre, d);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho);
        // Lines go before the shifts and periods they refer to.
        for (const char* tabela : {"CAIXA_MOVIMENTO", "CAIXA", "COFRE_MOVIMENTO", "COFRE"})
            executar(QStringLiteral("DELETE FROM ") + tabela);
        // Restarts the numbering so the shift opened by the first road is number 1, the number the
        // assert and the later withdrawal expect.
        executar("ALTER SEQUENCE GEN_CAIXA RESTART WITH 0");
        const auto aberto = cofre().Abrir(5, QStringLiteral("segredo"), Currency::parse("300"));
        ASSERT_TRUE(aberto.Ok());
        c.dar(aberto.Codigo);

        const finance::TTotaisCofre totais = cofre().Totais(aberto.Codigo);
        // 300 - 50 = 250. Saldo() and SaldoCofre agree as long as no line awaits a conference.
        EXPECT_EQ(totais.Saldo(), Currency::parse("250"));
        EXPECT_EQ(totais.SaldoCofre, Currency::parse("250"));
        EXPECT_EQ(totais.TextoAguardando(), QString());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE CONFERIDO = 'NAO'"), "0");
        EXPECT_EQ(ConferirLivros(banco()).filter(QStringLiteral("cofre")), QStringList());

        const auto fechado = cofre().Fechar(aberto.Codigo);
        EXPECT_EQ(fechado.Saldo, Currency::parse("250"));

        // The shift gives 30,00 back as a withdrawal: that waits for the shift's conference, and
        // the next period cannot close before it.
        finance::TDadosOperacaoCaixa s;
        s.IdCaixa = 1;
        s.Valor = 30;
        s.TipoConta = finance::TTipoOrigem::Cofre;
        // The withdrawal goes to the successor, as the period that supplied the 50 is closed by
        // now.
        s.IdConta = fechado.Novo;
        s.Conta = QStringLiteral("COFRE");
        finance::TSangriaSuprimento(banco(), contexto(), [](auto, const auto&) {}).GravarSangria(s);
        // 250 carried over plus the 30 just received make 280; the 30 is in the safe's balance but
        // named as awaiting.
        EXPECT_EQ(cofre().Totais(fechado.Novo).TextoAguardando(),
                  "Saldo do cofre: R$ 280,00, dos quais R$ 30,00 aguardam a conferência do caixa.");
        EXPECT_THROW(cofre().Fechar(fechado.Novo), core::Error);
        EXPECT_EQ(ConferirLivros(banco()).filter(QStringLiteral("cofre")), QStringList());
    }
}

// The safe's operations write the company chosen on the screen, not the session's.
TEST_F(CofreTest, OperacoesUsamAEmpresaDaTela)
{
    // A copy of the session's context with only the company changed, so any row written with
    // company 1 would come from the wrong source.
    finance::TContextoCaixa filial = contexto();
    filial.Empresa = 2;
    TCofre cofreFilial(banco(), filial);
    const auto aberto = cofreFilial.Abrir(5, QStringLiteral("segredo"), Currency::parse("40"));
    ASSERT_TRUE(aberto.Ok()) << aberto.Mensagem.toStdString();
    const auto fechado = cofreFilial.Fechar(aberto.Codigo);
    // Two lines are expected, the opening of 40 and the 40 carried into the successor, both under
    // company 2.
    EXPECT_EQ(linhas("SELECT ID_COFRE, ID_EMPRESA FROM COFRE_MOVIMENTO ORDER BY CODIGO"),
              (QStringList{QStringLiteral("%1|2").arg(aberto.Codigo), QStringLiteral("%1|2").arg(fechado.Novo)}));
    EXPECT_EQ(linhas("SELECT CODIGO, ID_EMPRESA, STATUS FROM COFRE ORDER BY CODIGO"),
              (QStringList{QStringLiteral("%1|2|FECHADO").arg(aberto.Codigo), QStringLiteral("%1|2|ABERTO").arg(fechado.Novo)}));
    EXPECT_FALSE(cofre().CofreAberto().has_value()); // the session's company has none
}

TEST_F(CofreTest, FalhaNoFechamentoDeixaOPeriodoAberto)
{
    criarCofre(7, "350");
    linha(7, "DINHEIRO", "SIM", 350, 0);
    executar("CREATE EXCEPTION E_TESTE_COFRE 'linha bloqueada'");
    // The trigger rejects every new line, so Fechar fails when it writes the carried balance. That
    // needs a balance above 0, and the line of 350 has to be planted before the trigger exists.
    executar("CREATE TRIGGER TRG_TESTE_COFRE FOR COFRE_MOVIMENTO ACTIVE BEFORE INSERT POSITION 9 AS "
             "BEGIN EXCEPTION E_TESTE_COFRE; END");
    const QStringList antes = periodos();
    EXPECT_THROW(cofre().Fechar(7), core::Error);
    // The same snapshot means the closing was undone as a whole: period 7 is still open and has no
    // successor.
    EXPECT_EQ(periodos(), antes);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE_MOVIMENTO"), "1");

    // A period that is not open (or not the company's) is not closed again.
    executar("DROP TRIGGER TRG_TESTE_COFRE");
    // Code 8 exists but is closed and 99 does not exist; both get the same message. The trigger is
    // gone by then, so it cannot be what refuses them.
    criarCofre(8, "10", "FECHADO");
    for (const int codigo : {8, 99}) {
        try {
            cofre().Fechar(codigo);
            ADD_FAILURE() << codigo << " was closed";
        } catch (const core::Error& e) {
            EXPECT_STREQ(e.what(), "Cofre não encontrado!");
        }
    }
    // Only the planted periods 7 and 8 remain, so neither refusal opened a successor.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE"), "2");
}

} // namespace
} // namespace tolv::test
