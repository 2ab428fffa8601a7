/*
 * Exercises the service that moves money between a safe and a shift or bank account, with no
 * screen involved. The usual path is to open a safe, build a movement with dados, pass it to
 * Movimentar and read both ends back by SQL. Direction is seen from the safe: Sangria true takes
 * money out of it, yet the safe's stored totals count that amount as a supply, and money coming in
 * as a withdrawal. Tests of refusals compare the tables before and after, since a refused movement
 * must leave both ends as they were.
 */
#include "finance/FinanceiroFixture.h"

#include "support/ConferenciaLivros.h"

#include "finance/caixa/SangriaSuprimento.h"
#include "finance/cofre/Cofre.h"
#include "finance/cofre/MovimentacaoContas.h"
#include "platform/core/Errors.h"

namespace tolv::test {
namespace {

using core::Currency;
using finance::TMovimentacaoContas;
using Tipo = TMovimentacaoContas::TTipoOrigem;

class MovimentacaoContasTest : public FinanceiroFixture
{
protected:
    // Builds a new service on each call, so what one call leaves for the next is in the database
    // and not in the object.
    TMovimentacaoContas servico() { return TMovimentacaoContas(banco(), contexto()); }

    // A safe period opened with 1.000,00 as the safe screen opens it.
    int abrirCofre()
    {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns int. A failed opening is therefore reported, but the caller still
        // goes on with the code.
        const auto r = finance::TCofre(banco(), contexto()).Abrir(5, QStringLiteral("segredo"), Currency::parse("1000"));
        EXPECT_TRUE(r.Ok());
        return r.Codigo;
    }

    // The amount stays text, as a user would type it, because parsing it is part of what is
    // tested. The destination's name is the literal "destino", which the history texts checked
    // below repeat.
    TMovimentacaoContas::TDados dados(bool sangria, Tipo tipo, int id, const char* valor,
                                      const char* especie = "DINHEIRO", const char* documento = "DOC-9")
    {
        TMovimentacaoContas::TDados d;
        d.Sangria = sangria;
        d.Destino = {tipo, id, QStringLiteral("destino")};
        d.Valor = QString::fromUtf8(valor);
        d.Especie = QString::fromUtf8(especie);
        d.Data = QDate(2026, 12, 14);
        d.Documento = QString::fromUtf8(documento);
        return d;
    }

    // Joins one row into a '|' string in the order of the SELECT, so the balance is field 0 and
    // the cash amount field 1. The expected strings depend on this order. A safe that does not
    // exist gives an empty string.
    QString cofreTotais(int cofre)
    {
        return linhas(QStringLiteral("SELECT SALDO_FINAL, VALOR_DINHEIRO, TOTAL_ENTRADAS, TOTAL_SAIDAS, TOTAL_SANGRIAS, "
                                     "QTD_SANGRIAS, TOTAL_SUPRIMENTOS, QTD_SUPRIMENTOS FROM COFRE WHERE CODIGO = %1")
                          .arg(cofre))
            .value(0);
    }
};

// Runs each direction against a shift and a bank account, checking the safe's line, its totals and
// the other end. Every case starts from emptied tables and a safe opened with 1.000,00.
TEST_F(MovimentacaoContasTest, MovimentosEntreCofreCaixaEBanco)
{
    const struct
    {
        const char* caso;
        bool sangria;
        Tipo tipo;
        const char* valor;
        const char* especie;
        const char* linhaCofre;   // TIPO_MOVIMENTO|DC|VL_CREDITO|VL_DEBITO|ESPECIE|CONFERIDO|DOCUMENTO_ORIGEM
        // For 100 out in cash, 1000 - 100 leaves 900 as balance and as cash, with 1000 in, 100
        // out, no withdrawals and one supply of 100. Paid by cheque or PIX, the balance still
        // drops to 900 but the cash part stays at 1000.
        const char* totaisCofre;  // see cofreTotais
        // For a bank account the first line is the entry of 70 that was not made effective. It
        // must come back unchanged, and the new line must start from 500 rather than 570: 500 - 40
        // = 460, or 500 + 100 = 600.
        QStringList destino;      // the destination's lines and balance
    } casos[] = {
        {"sangria para o caixa", true, Tipo::toCaixa, "100", "DINHEIRO",
         "SANGRIA|DEBITO|0|100|DINHEIRO|SIM|DOC-9", "900|900|1000|100|0|0|100|1",
         {"SUPRIMENTO|CREDITO|100|0|DINHEIRO|DOC-9|SIM|TRANSFERENCIA DE COFRE #1", "CAIXA|0|0|100|1"}},
        {"sangria em cheque para o caixa", true, Tipo::toCaixa, "100", "CHEQUE",
         "SANGRIA|DEBITO|0|100|CHEQUE|SIM|DOC-9", "900|1000|1000|100|0|0|100|1",
         {"SUPRIMENTO|CREDITO|100|0|CHEQUE|DOC-9|SIM|TRANSFERENCIA DE COFRE #1", "CAIXA|0|0|100|1"}},
        {"suprimento vindo do caixa", false, Tipo::toCaixa, "40", "DINHEIRO",
         "SUPRIMENTO|CREDITO|40|0|DINHEIRO|SIM|DOC-9", "1040|1040|1040|0|40|1|0|0",
         {"SANGRIA|DEBITO|0|40|DINHEIRO|DOC-9|SIM|TRANSFERENCIA PARA COFRE #1", "CAIXA|40|1|0|0"}},
        {"suprimento vindo do banco", false, Tipo::toBanco, "40", "TED",
         "SUPRIMENTO|CREDITO|40|0|TED|SIM|DOC-9", "1040|1000|1040|0|40|1|0|0",
         {"NAO|CREDITO|70|0|<null>|<null>|<null>|<null>", "SIM|DEBITO|0|40|DOC-9|500|460|TRANSFERENCIA PARA COFRE #1",
          "BANCO|460"}},
        {"sangria para o banco", true, Tipo::toBanco, "100", "PIX",
         "SANGRIA|DEBITO|0|100|PIX|SIM|DOC-9", "900|1000|1000|100|0|0|100|1",
         {"NAO|CREDITO|70|0|<null>|<null>|<null>|<null>", "SIM|CREDITO|100|0|DOC-9|500|600|TRANSFERENCIA DE COFRE #1",
          "BANCO|600"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each table of lines is emptied before the table it belongs to, an order that also holds
        // where foreign keys tie them together.
        for (const char* tabela : {"CAIXA_MOVIMENTO", "CAIXA", "COFRE_MOVIMENTO", "COFRE", "CONTA_CORRENTE_MOVIMENTO",
                                   "CONTA_CORRENTE"})
            executar(QStringLiteral("DELETE FROM ") + tabela);
        // The expected texts name the safe as #1, so its number has to start over in each case;
        // the ASSERT after the opening stops the test if it does not.
        executar("ALTER SEQUENCE GEN_COFRE RESTART WITH 0");
        criarCaixa(31, QStringLiteral("CAIXA02"), QDate(2026, 12, 14), "50");
        criarBanco(3, "500");
        // An entry saved without "Efetivar": it never moved the balance and must not move it now.
        executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DC, VLR_CREDITO, EFETIVADO) "
                 "VALUES (1, 3, 'CREDITO', 70, 'NAO')");
        const int cofre = abrirCofre();
        ASSERT_EQ(cofre, 1);

        servico().Movimentar(cofre, dados(c.sangria, c.tipo, c.tipo == Tipo::toCaixa ? 31 : 3, c.valor, c.especie));

        // The opening line has no TIPO_MOVIMENTO, so this filter leaves just the line of the
        // movement.
        EXPECT_EQ(linhas("SELECT TIPO_MOVIMENTO, DC, VL_CREDITO, VL_DEBITO, ESPECIE, CONFERIDO, DOCUMENTO_ORIGEM FROM "
                         "COFRE_MOVIMENTO WHERE TIPO_MOVIMENTO IS NOT NULL"),
                  QStringList({QString::fromUtf8(c.linhaCofre)}));
        EXPECT_EQ(valor("SELECT HISTORICO FROM COFRE_MOVIMENTO WHERE TIPO_MOVIMENTO IS NOT NULL"),
                  c.sangria ? QStringLiteral("SANGRIA DE COFRE #1 PARA destino")
                            : QStringLiteral("SUPRIMENTO DE destino PARA COFRE #1"));
        EXPECT_EQ(cofreTotais(cofre), c.totaisCofre);
        // Field 0 of the expected totals is the balance, so "900|900|1000|..." asks SaldoCofre for
        // 900.
        EXPECT_EQ(servico().SaldoCofre(cofre), Currency::parse(QString::fromUtf8(c.totaisCofre).section('|', 0, 0)));

        // The lines name the terminal that moved the money.
        EXPECT_EQ(valor("SELECT NOME_TERMINAL FROM COFRE_MOVIMENTO WHERE TIPO_MOVIMENTO IS NOT NULL"),
                  QStringLiteral("CAIXA01"));
        // Shift 31 belongs to CAIXA02, yet its line must name CAIXA01: the terminal that made the
        // movement, not the one that owns the shift.
        if (c.tipo == Tipo::toCaixa)
            EXPECT_EQ(valor("SELECT NOME_TERMINAL FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 31"), QStringLiteral("CAIXA01"));

        QStringList destino;
        if (c.tipo == Tipo::toCaixa) {
            destino << linhas("SELECT TIPO_MOVIMENTO, DC, VLR_CREDITO, VLR_DEBITO, ESPECIE, DOCUMENTO, EFETIVADO, "
                              "HISTORICO FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 31");
            destino << linhas("SELECT 'CAIXA', VLR_SANGRIA, QTD_SANGRIAS, VLR_SUPRIMENTO, QTD_SUPRIMENTOS FROM CAIXA");
        } else {
            destino << linhas("SELECT EFETIVADO, DC, VLR_CREDITO, VLR_DEBITO, DOCUMENTO, SALDO_ANTERIOR, SALDO_ATUAL, "
                              "HISTORICO FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO");
            destino << linhas("SELECT 'BANCO', SALDO FROM CONTA_CORRENTE");
            // An open shift exists in the bank cases too, and a transfer to or from the bank must
            // not write a line into it.
            EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"), "0");
        }
        EXPECT_EQ(destino, c.destino);
    }
}

// The safe's stored withdrawal and supply totals stay its lines' whichever road wrote last, each
// of one direction: the withdrawals the money that came into the safe (a shift's withdrawal
// received, a transfer from a shift), the supplies the money that left it (a shift's supply from
// the safe, a transfer to a shift: the same movement, counted the same).
TEST_F(MovimentacaoContasTest, OsTotaisDoCofreSaoOsDeSuasLinhas)
{
    const int cofre = abrirCofre();
    criarCaixa(20, "CAIXA01", QDate::currentDate(), "0");
    finance::TSangriaSuprimento caixa(banco(), contexto(), [](auto, const auto&) {});
    // Describes an operation on the shift's side, with the safe as its other end. The same data
    // serves for a supply and for a withdrawal; the method called decides which.
    const auto doCofre = [&](const char* valor) {
        finance::TDadosOperacaoCaixa d;
        d.IdCaixa = 20;
        d.TipoConta = finance::TTipoOrigem::Cofre;
        d.IdConta = cofre;
        d.Conta = QStringLiteral("COFRE");
        d.Valor = Currency::parse(QLatin1String(valor));
        return d;
    };
    // The steps add up on one safe, so each expected row includes those before it: 1000 - 1 = 999,
    // - 20 = 979, + 5 = 984, + 10 = 994. The order also keeps the drawer able to pay: it starts at
    // 0, receives 1 and 20, then gives 5 and 10.
    const struct
    {
        const char* passo;
        std::function<void()> fazer;
        const char* totais; // SALDO_FINAL|TOTAL_SANGRIAS|QTD_SANGRIAS|TOTAL_SUPRIMENTOS|QTD_SUPRIMENTOS
    } passos[] = {
        {"suprimento do cofre para o caixa", [&] { caixa.GravarSuprimento(doCofre("1")); }, "999|0|0|1|1"},
        {"transferência do cofre para o caixa", [&] { servico().Movimentar(cofre, dados(true, Tipo::toCaixa, 20, "20")); },
         "979|0|0|21|2"},
        {"sangria do caixa para o cofre", [&] { caixa.GravarSangria(doCofre("5")); }, "984|5|1|21|2"},
        {"transferência do caixa para o cofre",
         [&] { servico().Movimentar(cofre, dados(false, Tipo::toCaixa, 20, "10")); }, "994|15|2|21|2"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.passo);
        p.fazer();
        EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL, TOTAL_SANGRIAS, QTD_SANGRIAS, TOTAL_SUPRIMENTOS, "
                                        "QTD_SUPRIMENTOS FROM COFRE WHERE CODIGO = :P0"),
                         {cofre})
                      .value(0),
                  QLatin1String(p.totais));
        // Checked after every step, so a mismatch is reported at the movement that caused it
        // instead of being hidden by a later one.
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }
}

TEST_F(MovimentacaoContasTest, NadaEscritoQuandoOCaixaOuOCofreFecharam)
{
    criarCaixa(31, QStringLiteral("CAIXA02"), QDate(2026, 12, 14), "50");
    const int cofre = abrirCofre();
    // The two line counts come first and the safe's totals last; the final check relies on that
    // order when it takes the first two entries.
    const auto estado = [&] {
        return linhas("SELECT COUNT(*) FROM COFRE_MOVIMENTO") + linhas("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")
               + QStringList(cofreTotais(cofre));
    };
    const QStringList antes = estado();

    // The status is changed directly in the table, so the service has to find out by itself, at
    // the time of the movement, that the shift is closed.
    executar("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 31");
    try {
        servico().Movimentar(cofre, dados(true, Tipo::toCaixa, 31, "100"));
        // Without this a movement that went through would leave the try block quietly, and the
        // message would never be compared.
        ADD_FAILURE() << "moved into a closed shift";
    } catch (const core::Error& e) {
        // The reason arrives behind the general prefix of the execution error, and the whole text
        // is compared.
        EXPECT_STREQ(e.what(), "Erro ao executar movimentação: O caixa de destino não está aberto!");
    }
    EXPECT_EQ(estado(), antes);

    // The shift is opened again first, so the closed safe is the one reason left for the refusal.
    // Reading the balance of a closed safe throws as well.
    executar("UPDATE CAIXA SET STATUS = 'ABERTO' WHERE ID = 31");
    executar(QStringLiteral("UPDATE COFRE SET STATUS = 'FECHADO' WHERE CODIGO = %1").arg(cofre));
    EXPECT_THROW(servico().Movimentar(cofre, dados(true, Tipo::toCaixa, 31, "100")), core::Error);
    EXPECT_THROW(servico().SaldoCofre(cofre), core::Error);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM COFRE_MOVIMENTO") + linhas("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"),
              antes.mid(0, 2));
}

// Cash the safe takes from a shift leaves its drawer: the drawer's check refuses more than it
// holds (50,00 here) with the withdrawal's warning, and nothing is written; a cheque is not cash.
TEST_F(MovimentacaoContasTest, DinheiroDoCaixaParaOCofreSoSeAGavetaTem)
{
    criarCaixa(31, QStringLiteral("CAIXA02"), QDate(2026, 12, 14), "50");
    const int cofre = abrirCofre();
    // The cases run against the same drawer, in this order. 50,01 is more than the 50 it holds;
    // the cheque of 60 passes and takes no cash; exactly 50 is allowed and empties it; after that
    // even 0,01 is refused.
    const struct
    {
        const char* valor;
        const char* especie;
        bool feito;
    } casos[] = {{"50,01", "DINHEIRO", false}, {"60", "CHEQUE", true}, {"50", "DINHEIRO", true}, {"0,01", "DINHEIRO", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " " + c.especie);
        // Taken anew for each case, because the accepted ones before it have changed the counts
        // and totals.
        const QStringList antes = linhas("SELECT COUNT(*) FROM CAIXA_MOVIMENTO") + QStringList(cofreTotais(cofre));
        try {
            servico().Movimentar(cofre, dados(false, Tipo::toCaixa, 31, c.valor, c.especie));
            // Reached only when nothing was thrown, so a case marked as refused fails here, just
            // as an accepted one fails in the catch.
            EXPECT_TRUE(c.feito);
        } catch (const core::Error& e) {
            EXPECT_FALSE(c.feito);
            EXPECT_TRUE(e.message().contains("❌ SALDO INSUFICIENTE!")) << e.message().toStdString();
            EXPECT_EQ(linhas("SELECT COUNT(*) FROM CAIXA_MOVIMENTO") + QStringList(cofreTotais(cofre)), antes);
        }
    }
}

// Conferir is called without a service object. It returns the message to show, or an empty text
// when the data can be used, and hands the parsed amount back through its second argument.
TEST_F(MovimentacaoContasTest, ConferenciasDaMovimentacao)
{
    const auto semDestino = [&] {
        auto d = dados(true, Tipo::toCaixa, 31, "10");
        d.Destino = {};
        return d;
    };
    // Each row but the last spoils a single field of a valid movement, so its message can be tied
    // to that field. Blanks alone count as missing in both the amount and the document, and zero
    // and negative amounts share one message.
    const struct
    {
        TMovimentacaoContas::TDados d;
        const char* mensagem;
    } casos[] = {
        {dados(true, Tipo::toCaixa, 31, "  "), "Informe o valor da movimentação!"},
        {dados(true, Tipo::toCaixa, 31, "abc"), "Valor inválido!"},
        {dados(true, Tipo::toCaixa, 31, "0,00"), "O valor deve ser maior que zero!"},
        {dados(true, Tipo::toCaixa, 31, "-5"), "O valor deve ser maior que zero!"},
        {dados(true, Tipo::toCaixa, 31, "10", ""), "Selecione a espécie da movimentação!"},
        {semDestino(), "Selecione o destino da movimentação!"},
        {dados(true, Tipo::toCaixa, 31, "10", "DINHEIRO", "  "), "Informe o número do documento!"},
        {dados(true, Tipo::toCaixa, 31, "1.234,56"), ""},
    };
    for (const auto& c : casos) {
        Currency v;
        EXPECT_EQ(TMovimentacaoContas::Conferir(c.d, v), QString::fromUtf8(c.mensagem)) << c.d.Valor.toStdString();
    }
    // The dot separates thousands and the comma decimals, so "1.234,56" must give the same amount
    // as "1234,56".
    Currency v;
    TMovimentacaoContas::Conferir(dados(true, Tipo::toBanco, 3, "1.234,56"), v);
    EXPECT_EQ(v, Currency::parse("1234,56"));
}

// Money moves between the safe and a bank account (either way) on the day it moves: a date after
// today is refused in the bank screen's words, and nothing is written.
TEST_F(MovimentacaoContasTest, DataDepoisDeHojeRecusada)
{
    criarBanco(3, "200");
    const int cofre = abrirCofre();
    const QString totais = cofreTotais(cofre);
    // Both directions go through the same checks, since the rule on dates does not depend on which
    // end pays.
    for (const bool sangria : {true, false}) {
        SCOPED_TRACE(sangria ? "cofre para o banco" : "banco para o cofre");
        auto d = dados(sangria, Tipo::toBanco, 3, "40");
        d.Data = QDate::currentDate().addDays(1);
        Currency v;
        EXPECT_EQ(TMovimentacaoContas::Conferir(d, v), QStringLiteral("A data não pode ser superior à data atual."));
        // Movimentar refuses the date on its own as well, so a caller that skips Conferir cannot
        // get a future movement written.
        EXPECT_THROW(servico().Movimentar(cofre, d), core::Error);
    }
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "200");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), "0");
    EXPECT_EQ(cofreTotais(cofre), totais);
    // The type filter leaves out the line written when the safe was opened, so zero is the right
    // count here.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_COFRE = %1 AND TIPO_MOVIMENTO IN "
                                   "('SANGRIA', 'SUPRIMENTO')").arg(cofre)),
              "0");
    // Today moves it.
    auto hoje = dados(true, Tipo::toBanco, 3, "40");
    hoje.Data = QDate::currentDate();
    servico().Movimentar(cofre, hoje);
    // The same kind of movement, dated today, goes through: 200 + 40 = 240. The refusals above
    // were therefore due to the date.
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "240");
}

// The safe screen's company need not be the session's: money sent from its safe to a bank account
// of that company moves that account's balance (it was refused as an account of no company).
TEST_F(MovimentacaoContasTest, ABancoDaEmpresaDaTelaMesmoQueNaoSejaADaSessao)
{
    // A copy of the session's context with just the company changed. The safe is opened with it
    // and the movement made with it, so servico(), which uses the session's company, cannot be
    // used here.
    finance::TContextoCaixa filial = contexto();
    filial.Empresa = 2;
    const auto aberto = finance::TCofre(banco(), filial).Abrir(5, QStringLiteral("segredo"), Currency::parse("300"));
    ASSERT_TRUE(aberto.Ok());
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO, SALDOINICIAL) VALUES (8, 2, 10, 10)");
    TMovimentacaoContas(banco(), filial).Movimentar(aberto.Codigo, dados(true, Tipo::toBanco, 8, "40"));
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 8"), "50");
    // The bank line must carry company 2 and the balances around the movement, 10 + 40 = 50.
    EXPECT_EQ(linhas("SELECT EMPRESA, VLR_CREDITO, SALDO_ANTERIOR, SALDO_ATUAL FROM CONTA_CORRENTE_MOVIMENTO"),
              QStringList({"2|40|10|50"}));
    // Looks only at the findings that mention "banco"; the others are not judged by this test.
    EXPECT_EQ(ConferirLivros(banco()).filter(QStringLiteral("banco")), QStringList());
}

TEST_F(MovimentacaoContasTest, DestinosDaEmpresa)
{
    // Runs before any account is created: having no destination is an error with a message, not an
    // empty list. The safe's window shows the same words.
    try {
        servico().Destinos();
        ADD_FAILURE() << "destinations without any account";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "Nenhum destino disponível para movimentação!");
    }
    // Five of the accounts below exist to test the filter and the order: closed shift 32, shift 33
    // of company 2 and inactive account 4 must be left out, and shift 1 must come before 31
    // although it is created later.
    criarCaixa(31, QStringLiteral("CAIXA02"), QDate(2026, 12, 14), "0");
    criarCaixa(1, QStringLiteral("CAIXA01"), QDate(2026, 12, 14), "0");
    criarCaixa(32, QStringLiteral("CAIXA03"), QDate(2026, 12, 14), "0");
    executar("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 32");
    executar("INSERT INTO CAIXA (ID, EMPRESA, NOME_TERMINAL, STATUS) VALUES (33, 2, 'FILIAL', 'ABERTO')");
    criarBanco(3, "0");
    criarBanco(4, "0");
    executar("UPDATE CONTA_CORRENTE SET ATIVO = 'NAO' WHERE CODIGO = 4");

    // The kind of destination is written as its number, 1 for a shift and 3 for a bank account, so
    // renumbering the enum breaks this expectation. Shifts are listed before bank accounts.
    QStringList destinos;
    for (const auto& d : servico().Destinos())
        destinos << QStringLiteral("%1|%2|%3").arg(static_cast<int>(d.TipoDestino)).arg(d.IdDestino).arg(d.NomeDestino);
    EXPECT_EQ(destinos, QStringList({"1|1|Caixa: CAIXA01", "1|31|Caixa: CAIXA02",
                                     "3|3|MERCADO BOM PRECO - Ag: 1234 Cc: 56789"}));
    // The history says which way the money went: a supply of the safe came out of the shift.
    EXPECT_EQ(TMovimentacaoContas::Historico(false, 7, {Tipo::toCaixa, 1, "Caixa: CAIXA01"}),
              "SUPRIMENTO DE Caixa: CAIXA01 PARA COFRE #7");
    EXPECT_EQ(TMovimentacaoContas::Historico(true, 7, {Tipo::toCaixa, 1, "Caixa: CAIXA01"}),
              "SANGRIA DE COFRE #7 PARA Caixa: CAIXA01");
}

} // namespace
} // namespace tolv::test
