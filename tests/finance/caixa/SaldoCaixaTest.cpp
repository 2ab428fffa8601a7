/*
 * Checks the shift balance arithmetic of TSaldoCaixa on lines built in memory, with no database or
 * fixture. Linha builds one shift line, each case table joins such lines to an initial balance,
 * and the Texto overloads flatten a result into one string so that a single comparison covers its
 * amounts. TotaisPorEspecie also sends the same lines through Calcular and SaldoDinheiro, which
 * have to agree with the totals by species. The last test covers typed amounts, both as whole text
 * and one character at a time.
 */
#include "finance/caixa/SaldoCaixa.h"

#include <gtest/gtest.h>

namespace tolv::finance {
namespace {

using core::Currency;

// Builds a line with its amount on one side only: credit when dc equals DC::Credito, debit for any
// other text. The other side keeps its default. The default arguments give an active line that was
// not reversed, so a case names those two fields only when it is about them.
TLinhaCaixa Linha(const char* dc, const char* tipo, const char* especie, const char* valor, const char* estornado = "NAO",
                  const char* status = "ATIVO")
{
    TLinhaCaixa linha;
    // DC is set first because the choice of VlrCredito or VlrDebito below reads it.
    linha.DC = QString::fromUtf8(dc);
    linha.TipoMovimento = QString::fromUtf8(tipo);
    linha.Especie = QString::fromUtf8(especie);
    (linha.DC == DC::Credito ? linha.VlrCredito : linha.VlrDebito) = Currency::parse(QString::fromUtf8(valor));
    linha.Estornado = QString::fromUtf8(estornado);
    linha.StatusMovimento = QString::fromUtf8(status);
    return linha;
}

// The order matches the "esperado" strings of the balance table. The Especies part of the summary
// is not in this text; TotaisPorEspecie compares it separately.
QString Texto(const TResumoCaixa& r)
{
    return QStringList{r.SaldoInicial.formatBR(), r.TotalEntradas.formatBR(), r.TotalSaidas.formatBR(),
                       r.SaldoCalculado.formatBR()}
        .join(QLatin1Char('|'));
}

// The columns do not add up to the last one: Prazo is shown again within Outros, and Cartao()
// repeats Debito plus Credito. A store credit sale of 40 prints 40,00 under both Outros and Prazo,
// yet TotalRecebido() is 40,00.
QString Texto(const TTotaisEspecie& t)
{
    return QStringList{t.Dinheiro.formatBR(), t.Cheques.formatBR(), t.Debito.formatBR(), t.Credito.formatBR(),
                       t.Pix.formatBR(),      t.Outros.formatBR(),  t.Prazo.formatBR(),  t.Cartao().formatBR(),
                       t.TotalRecebido().formatBR()}
        .join(QLatin1Char('|'));
}

// The calculated balance at closing: initial + credits other than 'ABERTURA' - every debit, over
// the active lines that were not reversed.
TEST(SaldoCaixaTest, SaldoCalculadoDoFechamento)
{
    // The cents case needs exact decimal amounts: 0,10 + (0,10 + 0,20) - 0,30 has to give 0,10,
    // and binary floating point does not hold these values exactly. In the reversed or inactive
    // case only the PIX 7 is left, since this balance is not limited to cash.
    const struct
    {
        const char* caso;
        const char* inicial;
        QList<TLinhaCaixa> linhas;
        const char* esperado; // initial | entries | exits | calculated
    } casos[] = {
        {"sem linhas", "0", {}, "0,00|0,00|0,00|0,00"},
        {"a abertura conta só pelo saldo inicial",
         "100",
         {Linha("CREDITO", "ABERTURA", "DINHEIRO", "100"), Linha("CREDITO", "A VISTA", "DINHEIRO", "50")},
         "100,00|50,00|0,00|150,00"},
        {"uma sangria só baixa o saldo",
         "100",
         {Linha("DEBITO", "SANGRIA", "DINHEIRO", "25"), Linha("CREDITO", "SUPRIMENTO", "DINHEIRO", "10")},
         "100,00|10,00|25,00|85,00"},
        {"linhas estornadas ou inativas não contam",
         "0",
         {Linha("CREDITO", "A VISTA", "DINHEIRO", "50", "SIM"), Linha("DEBITO", "SANGRIA", "DINHEIRO", "5", "NAO", "CANCELADO"),
          Linha("CREDITO", "PIX", "PIX", "7")},
         "0,00|7,00|0,00|7,00"},
        {"centavos somados sem perda",
         "0,10",
         {Linha("CREDITO", "A VISTA", "DINHEIRO", "0,10"), Linha("CREDITO", "A VISTA", "DINHEIRO", "0,20"),
          Linha("DEBITO", "SANGRIA", "DINHEIRO", "0,30")},
         "0,10|0,30|0,30|0,10"},
        {"o saldo pode ficar negativo", "0", {Linha("DEBITO", "SANGRIA", "DINHEIRO", "12,5")}, "0,00|0,00|12,50|-12,50"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(Texto(TSaldoCaixa::Calcular(Currency::parse(QString::fromUtf8(c.inicial)), c.linhas)),
                  QString::fromUtf8(c.esperado));
    }
}

// What the shift holds by species: each species' credits other than 'ABERTURA' less its debits, the
// cash from the initial balance; store credit and any unknown species land in "Outros". A reversal
// lowers the species it reverses, and the species always add up to the calculated balance, so a
// cashier who counts the drawer species by species closes with no difference.
TEST(SaldoCaixaTest, TotaisPorEspecie)
{
    // In the case with four reversals, cash is 50 + 100 = 150 and the debits leave -100, -200, -90
    // and -10, so the total is -250 and the cards together are -290. No species is held at 0 or
    // borrows from another.
    const struct
    {
        const char* inicial;
        QList<TLinhaCaixa> linhas;
        const char* esperado; // dinheiro | cheques | débito | crédito | pix | outros | prazo | cartão | recebido
    } casos[] = {
        {"0", {Linha("CREDITO", "A VISTA", "DINHEIRO", "50")}, "50,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|50,00"},
        {"0", {Linha("CREDITO", "CHEQUE", "CHEQUE", "40")}, "0,00|40,00|0,00|0,00|0,00|0,00|0,00|0,00|40,00"},
        {"0", {Linha("CREDITO", "CARTÃO DÉBITO", "C-DEBITO", "30")}, "0,00|0,00|30,00|0,00|0,00|0,00|0,00|30,00|30,00"},
        {"0", {Linha("CREDITO", "CARTÃO CRÉDITO", "C-CREDITO", "20")}, "0,00|0,00|0,00|20,00|0,00|0,00|0,00|20,00|20,00"},
        {"0", {Linha("CREDITO", "PIX", "PIX", "10")}, "0,00|0,00|0,00|0,00|10,00|0,00|0,00|0,00|10,00"},
        {"0", {Linha("CREDITO", "A PRAZO", "PRAZO", "40")}, "0,00|0,00|0,00|0,00|0,00|40,00|40,00|0,00|40,00"},
        {"0", {Linha("CREDITO", "SUPRIMENTO", "VALE", "5")}, "0,00|0,00|0,00|0,00|0,00|5,00|0,00|0,00|5,00"},
        // The drawer's cash: the initial balance once (not its 'ABERTURA' line again), less withdrawals.
        {"100", {Linha("CREDITO", "ABERTURA", "DINHEIRO", "100")}, "100,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|100,00"},
        {"100",
         {Linha("CREDITO", "ABERTURA", "DINHEIRO", "100"), Linha("DEBITO", "SANGRIA", "DINHEIRO", "25")},
         "75,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|75,00"},
        {"0", {Linha("CREDITO", "A VISTA", "DINHEIRO", "50", "SIM")}, "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00"},
        // A closed shift's sale given back here: each reversal in its own species, even below 0.
        {"50",
         {Linha("CREDITO", "ABERTURA", "DINHEIRO", "50"), Linha("CREDITO", "A VISTA", "DINHEIRO", "100"),
          Linha("DEBITO", "ESTORNO-VD", "C-DEBITO", "200"), Linha("DEBITO", "ESTORNO-VD", "C-CREDITO", "90"),
          Linha("DEBITO", "ESTORNO-VD", "PIX", "10"), Linha("DEBITO", "ESTORNO-VD", "CHEQUE", "100")},
         "150,00|-100,00|-200,00|-90,00|-10,00|0,00|0,00|-290,00|-250,00"},
        {"0",
         {Linha("CREDITO", "CARTÃO CRÉDITO", "C-CREDITO", "300"), Linha("DEBITO", "ESTORNO-VD", "C-CREDITO", "120"),
          Linha("DEBITO", "ESTORNO-VD", "DINHEIRO", "30"), Linha("CREDITO", "A VISTA", "DINHEIRO", "80")},
         "50,00|0,00|0,00|180,00|0,00|0,00|0,00|180,00|230,00"},
    };
    for (const auto& c : casos) {
        // These cases have no name, so the expected text, different in every row, tells which one
        // failed.
        SCOPED_TRACE(c.esperado);
        const Currency inicial = Currency::parse(QString::fromUtf8(c.inicial));
        const TTotaisEspecie especies = TSaldoCaixa::TotaisPorEspecie(inicial, c.linhas);
        EXPECT_EQ(Texto(especies), QString::fromUtf8(c.esperado));
        const TResumoCaixa resumo = TSaldoCaixa::Calcular(inicial, c.linhas);
        EXPECT_EQ(resumo.Especies, especies);
        // Both ways count the opening money once. With 100 initial, its ABERTURA line and a
        // withdrawal of 25, each gives 75; counting the ABERTURA line in just one of them would
        // show up here as a difference.
        EXPECT_EQ(especies.TotalRecebido(), resumo.SaldoCalculado) << "counted species by species: no difference";
        EXPECT_EQ(especies.Dinheiro, TSaldoCaixa::SaldoDinheiro(inicial, c.linhas));
    }
}

TEST(SaldoCaixaTest, ValorDigitado)
{
    // Dots are dropped as thousands separators, and a third decimal is rounded, so 150,015 becomes
    // 150,02. Text that cannot be read gives 0 and not an error, so a caller cannot tell "abc"
    // from a typed zero by the result.
    const struct
    {
        const char* texto;
        const char* valor;
    } casos[] = {
        {"1.234,56", "1234,56"}, {"0,00", "0"},   {"150", "150"},     {"150,015", "150,02"},
        {"abc", "0"},            {"", "0"},       {"1,2,3", "0"},     {"1.000.000,5", "1000000,5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TSaldoCaixa::LerValor(QString::fromUtf8(c.texto)), Currency::parse(QString::fromUtf8(c.valor)));
    }
    // The filter sees one character at a time and cannot stop a second comma; text such as 1,2,3
    // is left for LerValor, which gives 0. The minus sign is refused.
    for (const char* aceito : {"0", "9", ",", "."})
        EXPECT_TRUE(TSaldoCaixa::CaracterDoValor(QLatin1Char(*aceito))) << aceito;
    for (const char* recusado : {"-", "a", " ", "R"})
        EXPECT_FALSE(TSaldoCaixa::CaracterDoValor(QLatin1Char(*recusado))) << recusado;
}

} // namespace
} // namespace tolv::finance
