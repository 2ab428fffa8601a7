/*
 * Checks the figures of a shift in two forms: the printed summary, which TResumoFinanceiroCaixa
 * reads with Ler() and lays out with Montar(), and the screen totals, which
 * TSaldoCaixa::TotaisTela() adds up from lines held in memory. The summary tests write movements,
 * sales and titles for shift 20 and compare the text line by line, column spacing included.
 * Receipts of titles go through the stored procedure SPFIN_CTARECEBER_BAIXAR, so the movement
 * lines it writes are covered as well.
 */
#include "finance/FinanceiroFixture.h"

#include "finance/caixa/ResumoFinanceiroCaixa.h"
#include "finance/caixa/SaldoCaixa.h"

namespace tolv::test {
namespace {

using core::Currency;
using finance::TResumoFinanceiroCaixa;

class ResumoFinanceiroCaixaTest : public FinanceiroFixture
{
protected:
    // Inserts a movement into shift 20, so criarCaixa(20, ...) has to come first. Credit and debit
    // are separate positive amounts; the minus signs in the summary come from the code that builds
    // it.
    void linha(const char* tipo, const char* dc, const char* especie, double credito, double debito)
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                "VLR_CREDITO, VLR_DEBITO, EFETIVADO) VALUES (20, 1, '2026-12-14', :P0, :P1, :P2, :P3, "
                                ":P4, 'SIM')"),
                 {tipo, dc, especie, credito, debito});
    }

    // A sale of shift 20 as its roads leave it: a cancellation (at the checkout or in the NFC-e
    // management) turns its operation into 'CANCELADO'.
    void venda(const char* status, const char* transmitido, double total, double desconto)
    {
        // The operation follows from the status, so a caller cannot set the two apart. It is bound
        // as :P4, last in the parameter list although it stands second among the placeholders.
        const QString operacao = QString(status) == "CANCELADO" ? "CANCELADO" : "SAIDA";
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, ID_CAIXA, EMISSAO, STATUS, OPERACAO, NFE_TRANSMITIDO, "
                                "TOTAL_NF, VLR_DESCONTO) VALUES (1, 20, '2026-12-14', :P0, :P4, :P1, :P2, :P3)"),
                 {status, transmitido, total, desconto, operacao});
    }
};

TEST_F(ResumoFinanceiroCaixaTest, TextoDoResumo)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    linha("ABERTURA", "CREDITO", "DINHEIRO", 100, 0);
    linha("A VISTA", "CREDITO", "DINHEIRO", 1500.10, 0);
    linha("CARTÃO CRÉDITO", "CREDITO", "C-CREDITO", 1200.25, 0);
    linha("CARTÃO DÉBITO", "CREDITO", "C-DEBITO", 300, 0);
    linha("CHEQUE", "CREDITO", "CHEQUE", 80.5, 0);
    linha("PIX", "CREDITO", "PIX", 45, 0);
    linha("SANGRIA", "DEBITO", "DINHEIRO", 0, 50);
    linha("SANGRIA", "DEBITO", "DINHEIRO", 0, 50);
    linha("SUPRIMENTO", "CREDITO", "DINHEIRO", 25, 0);
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, DOCUMENTO, VALOR, VALOR_PAGO, CLIENTE) VALUES (9, 1, 'DUP-9', "
             "40, 40, 5)");
    // Receives title 9 in shift 20. The procedure writes the movement line itself, which is why no
    // linha() call accounts for the 40,00 under "Recebimento" or for its share of the cash.
    executar("EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(1, 9, 5, 'BAIXAR', 20, 0, 'CAIXA01', 5, 'RECEBIMENTO DUP-9')");
    venda("FATURADO", "SIM", 3000.85, 120);
    venda("FATURADO", "SIM", 45, 0);
    venda("CANCELADO", "SIM", 200, 0);
    venda("ABERTO", "NAO", 999, 0); // not transmitted: not in the figures

    const auto dados = TResumoFinanceiroCaixa::Ler(banco(), 1, 20);
    // The time is passed in, not read from the clock, so the header is predictable; 18, 5 and 9
    // also show that the parts are padded to two digits.
    const QStringList texto = TResumoFinanceiroCaixa::Montar(dados, QDateTime(QDate(2026, 12, 14), QTime(18, 5, 9)));
    // Gross sales are rebuilt from the net: 3.000,85 + 45 + 120 of discount + 200 cancelled =
    // 3.365,85, and taking the last two off leaves 3.045,85. "Reforço" joins the opening and the
    // supply, 100 + 25 = 125, so the first total is 125 - 100 + 40 = 65. Cash is 100 + 1.500,10 -
    // 50 - 50 + 25 + 40 = 1.565,10, and with 1.200,25, 300, 80,50 and 45 it makes 3.190,85.
    const QStringList esperado{
        "RESUMO FINANCEIRO",
        "MOVIMENTO DO DIA: 14/12/2026 18:05:09",
        "",
        "------------------------ TOTALIZADORES -------------------------",
        "=Venda Bruta                                         3.365,85",
        "-Descontos                                             120,00",
        "-Cancelamentos                                         200,00",
        "=Venda Liquida                                       3.045,85",
        "",
        "------------------ REGISTRADORES NAO FISCAIS -------------------",
        "Reforço                         0002                   125,00",
        "Sangria                         0002                  -100,00",
        "Recebimento                     0001                    40,00",
        "                                                 ------------",
        "TOTAL                                                   65,00",
        " ",
        "------------------ REGISTRADORES DE PAGAMENTO ------------------",
        // the payment registers as F7 states them: each card, the store credit and the PIX too
        "Dinheiro                                             1.565,10",
        "TEFPos-Credito                                       1.200,25",
        "TEFPos-Debito                                          300,00",
        "Crediario                                                0,00",
        "Cheque                                                  80,50",
        "PIX                                                     45,00",
        "                                                 ------------",
        "TOTAL DA GAVETA                                      3.190,85",
        " ",
        " ",
        " ",
        "_________________________________________",
        "Assinatura",
        " ",
        " ",
        " ",
    };
    EXPECT_EQ(texto, esperado) << texto.join('\n').toStdString();
    // No line may be wider than the column limit, or it would break the layout of the printed
    // page.
    for (const QString& l : texto)
        EXPECT_LE(l.size(), TResumoFinanceiroCaixa::Colunas) << l.toStdString();
}

// The cash a shift handed back for a sale cancelled after its own shift closed has its row, as F7
// shows it, and the total of the registers counts it; a card given back that way is no cash.
TEST_F(ResumoFinanceiroCaixaTest, DevolucaoDeVendaDeCaixaFechado)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "10");
    linha("ABERTURA", "CREDITO", "DINHEIRO", 10, 0);
    linha("ESTORNO-VD", "DEBITO", "DINHEIRO", 0, 3);
    // Same movement type as the line above but in another species: it must reach neither the count
    // nor the amount of the "Devolução" row, which stays at 0001 and -3,00.
    linha("ESTORNO-VD", "DEBITO", "C-CREDITO", 0, 4);
    const QStringList texto =
        TResumoFinanceiroCaixa::Montar(TResumoFinanceiroCaixa::Ler(banco(), 1, 20), QDateTime(QDate(2026, 12, 14), QTime()));
    // Finds the first register row by its full text and takes six rows from there. The total is 10
    // - 3 = 7,00. The "Devolução" row appears here because the shift has such a line; the summary
    // expected in the test above has none.
    const QStringList registradores = texto.mid(texto.indexOf("Reforço                         0001                    10,00"), 6);
    EXPECT_EQ(registradores, (QStringList{"Reforço                         0001                    10,00",
                                          "Sangria                         0000                     0,00",
                                          "Recebimento                     0000                     0,00",
                                          "Devolução                       0001                    -3,00",
                                          "                                                 ------------",
                                          "TOTAL                                                    7,00"}))
        << texto.join('\n').toStdString();
}

// A title received and its receipt reversed, through the books' own procedure, beside another
// title received: the summary counts every line of titles, the reversal taking its receipt back.
TEST_F(ResumoFinanceiroCaixaTest, RecebimentoEstornadoContaSeuEstorno)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "0");
    for (const auto& [codigo, valor] : {std::pair{9, 100}, std::pair{10, 34}}) {
        // :P2 fills both VALOR and VALOR_PAGO, so the two titles, of 100 and 34, are stored as
        // paid in full before the procedure posts their receipts.
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, DOCUMENTO, VALOR, VALOR_PAGO, CLIENTE) "
                                "VALUES (:P0, 1, :P1, :P2, :P2, 5)"),
                 {codigo, QStringLiteral("DUP-%1").arg(codigo), valor});
        executar(QStringLiteral("EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(1, :P0, 5, 'BAIXAR', 20, 0, 'CAIXA01', 5, "
                                "'RECEBIMENTO')"),
                 {codigo});
    }
    executar("EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(1, 9, 5, 'ESTORNAR', 20, 0, 'CAIXA01', 5, 'ESTORNO DUP-9')");
    const QStringList texto =
        TResumoFinanceiroCaixa::Montar(TResumoFinanceiroCaixa::Ler(banco(), 1, 20), QDateTime(QDate(2026, 12, 14), QTime()));
    // Three lines are counted, two receipts and one reversal, and the amount is 100 + 34 - 100 =
    // 34,00. The count is of movements, not of titles still received.
    const qsizetype inicio = texto.indexOf("Recebimento                     0003                    34,00");
    // Stops the test when the row is not found, since the slice below needs a valid start.
    ASSERT_GE(inicio, 0) << texto.join('\n').toStdString();
    // The ruler follows directly after the receipts, so reversing a title adds no "Devolução" row;
    // that one belongs to sales given back.
    EXPECT_EQ(texto.mid(inicio, 3), (QStringList{"Recebimento                     0003                    34,00",
                                                 "                                                 ------------",
                                                 "TOTAL                                                   34,00"}));
}

// Rule of the screen: every line counts; the opening line is cash; PIX and store credit are left
// out of the credits.
TEST_F(ResumoFinanceiroCaixaTest, TotaisDaTela)
{
    using finance::TLinhaCaixa;
    // Builds a line in memory with just the four fields given here, so this test needs no shift
    // and no database rows.
    const auto l = [](const char* dc, const char* especie, double c, double d) {
        TLinhaCaixa x;
        x.DC = dc;
        x.Especie = especie;
        x.VlrCredito = Currency::fromDouble(c);
        x.VlrDebito = Currency::fromDouble(d);
        return x;
    };
    // Credits are 100 + 30 + 20 + 10 = 160, without the PIX of 7 and the store credit of 5. Cash
    // is 100 - 40 = 60 and cards are 30 + 20 = 50.
    const auto t = finance::TSaldoCaixa::TotaisTela({l("CREDITO", "DINHEIRO", 100, 0), l("CREDITO", "C-DEBITO", 30, 0),
                                                     l("CREDITO", "C-CREDITO", 20, 0), l("CREDITO", "CHEQUE", 10, 0),
                                                     l("CREDITO", "PIX", 7, 0), l("CREDITO", "PRAZO", 5, 0),
                                                     l("DEBITO", "DINHEIRO", 0, 40)});
    EXPECT_EQ(t.Debito, Currency::parse("40"));
    EXPECT_EQ(t.Credito, Currency::parse("160"));
    EXPECT_EQ(t.Dinheiro, Currency::parse("60"));
    EXPECT_EQ(t.Cartao, Currency::parse("50"));
    EXPECT_EQ(t.Cheque, Currency::parse("10"));
    EXPECT_EQ(t.Prazo, Currency::parse("5"));
    // Two balances that must not be swapped: SaldoTotal takes in the PIX and the store credit, 172
    // - 40 = 132, while Saldo() is the shown credits less the debits, 160 - 40 = 120.
    EXPECT_EQ(t.SaldoTotal, Currency::parse("132"));
    EXPECT_EQ(t.Saldo(), Currency::parse("120"));
    EXPECT_EQ(t.QtdMovimentos, 7);

    // A card and a cheque of a closed shift given back in this one lower their own species.
    const auto estornos = finance::TSaldoCaixa::TotaisTela({l("CREDITO", "C-CREDITO", 20, 0), l("DEBITO", "C-CREDITO", 0, 50),
                                                            l("CREDITO", "CHEQUE", 10, 0), l("DEBITO", "CHEQUE", 0, 30)});
    // Cards come to 20 - 50 = -30 and cheques to 10 - 30 = -20: a species may go below zero and is
    // not cut off there. The credits stay at 20 + 10 = 30, as the debits are taken off only in the
    // balance, 30 - 80 = -50.
    EXPECT_EQ(estornos.Cartao, Currency::parse("-30"));
    EXPECT_EQ(estornos.Cheque, Currency::parse("-20"));
    EXPECT_EQ(estornos.Credito, Currency::parse("30"));
    EXPECT_EQ(estornos.SaldoTotal, Currency::parse("-50"));
}

} // namespace
} // namespace tolv::test
