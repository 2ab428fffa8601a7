// The rows of the payment dialogs on a sale of the database: card instalments and their sums,
// store-credit titles with their refusals, the cheque totals and the deletions.
#include "pos/pagamento/PagamentoFixture.h"

#include "finance/titulos/BaixaTitulo.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "app/banco/TransacaoPropria.h"
#include "support/ConferenciaLivros.h"

namespace tolv::test {
namespace {

using core::Currency;
using pos::TParcelamentoPDV;
using pos::TResultadoParcelas;

using ParcelamentoPDVTest = PagamentoFixture;

// The static call gets only the sale's code, the form, the amount, the card kind, the NSU and the
// brand, so the seller, customer, invoice number and dates expected in the rows have to come from
// the sale itself.
TEST_F(ParcelamentoPDVTest, CardInstalmentsCarryTheSaleAndTheCard)
{
    // The customer is written straight to the table, without the AbrirVenda that definirVenda
    // adds, and the card rows must still carry CLIENTE 1.
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 1 WHERE CODIGO = :P0"), {Venda});
    auto r = TParcelamentoPDV::GerarParcelasCartao(Venda, FormaCredito, Currency(100), QStringLiteral("CREDITO"),
                                                   QStringLiteral("123456"), 2);
    ASSERT_EQ(r.Resultado, TResultadoParcelas::rpGeradas) << r.Mensagem.toStdString();
    EXPECT_EQ(r.Total, Currency(100));
    // Each due date is the sale's emission plus the form's days: 25/03/2026 plus 30 gives
    // 24/04/2026, plus 60 gives 24/05/2026. The document is the sale's code with a three-digit
    // instalment number. HISTORICO contains a bar of its own, so a row shows one more
    // bar-separated piece than there are columns.
    EXPECT_EQ(cartoes("ESPECIE, TIPO_CARTAO, VALOR, PARCELA, VENCIMENTO, DOCUMENTO, CARTAO_NSU, CARTAO_BANDEIRA, "
                      "FORMA_PAGTO, QUITADO, TIPO, VENDEDOR, CLIENTE, NOTAFISCAL, DATA, IDOPERADOR, HISTORICO"),
              QStringList({"CARTAO CREDITO|CREDITO|50|1|24/04/2026|500/001|123456|2|21|NAO|RECEBER|3|1|77|"
                           "25/03/2026|5|ORIGEM: NFC-e | CÓDIGO DA VENDA: 500",
                           "CARTAO CREDITO|CREDITO|50|2|24/05/2026|500/002|123456|2|21|NAO|RECEBER|3|1|77|"
                           "25/03/2026|5|ORIGEM: NFC-e | CÓDIGO DA VENDA: 500"}));
}

TEST_F(ParcelamentoPDVTest, TwoDebitPaymentsAddUp)
{
    // The debit form has a single day, so each call writes one row. A second payment is added to
    // the first, whereas a second store-credit generation for the same sale is refused.
    for (int valor : {30, 20})
        ASSERT_EQ(TParcelamentoPDV::GerarParcelasCartao(Venda, FormaDebito, Currency(valor), QStringLiteral("DEBITO"),
                                                        QStringLiteral("1"), 1)
                      .Resultado,
                  TResultadoParcelas::rpGeradas);
    // The sums are kept apart by card kind: 30 + 20 goes to Debito, and Credito must be zero
    // although the sale has card rows.
    const auto somas = TParcelamentoPDV::SomasCartao(Venda);
    EXPECT_EQ(somas.Debito, Currency(50));
    EXPECT_EQ(somas.Credito, Currency(0));
    EXPECT_EQ(cartoes(), QStringList({"CARTAO DEBITO|30", "CARTAO DEBITO|20"}));
}

TEST_F(ParcelamentoPDVTest, CardRefusalsWriteNothing)
{
    // With a minimum instalment of 50, the amount 90 used below splits into two of 45 and is
    // refused.
    forma(30, "CREDITO 2X MIN", "FPCARTAOCREDITO", {30, 60}, 0, 0, 50);
    // An empty day list writes the form's own row and no row in CAD_FORMAPAGTODIAS, so the form
    // exists but yields no instalment.
    forma(31, "DEBITO SEM PRAZOS", "FPCARTAODEBITO", {});
    const struct
    {
        int forma;
        int valor;
        TResultadoParcelas resultado;
        // Null means the text is checked only by its opening words; the other cases compare the
        // whole message.
        const char* mensagem;
    } casos[] = {
        {0, 100, TResultadoParcelas::rpSemForma, "É necessário informar a forma de pagamento"},
        {FormaCrediario, 100, TResultadoParcelas::rpSemForma, "É necessário informar a forma de pagamento"},
        {FormaDebito, 0, TResultadoParcelas::rpSemSaldo, "Não há saldo disponivel para gerar faturas."},
        {30, 90, TResultadoParcelas::rpAbaixoMinima, nullptr},
        // A form chosen whose register has no instalment day: its days are what is missing.
        {31, 100, TResultadoParcelas::rpSemParcelas,
         " Quantidades de parcelas abaixo de 1. Não é possível prosseguir.\r\n\r\nVerifique o cadastro da forma de "
         "pagamento, no campo \"PRAZOS\" "},
    };
    // The card kind is CREDITO in every case, even with the debit forms 20 and 31, so the outcome
    // expected depends on the form and the amount. A store-credit form is refused just as if no
    // form had been chosen.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.forma);
        const auto r = TParcelamentoPDV::GerarParcelasCartao(Venda, c.forma, Currency(c.valor),
                                                             QStringLiteral("CREDITO"), QString(), 1);
        EXPECT_EQ(r.Resultado, c.resultado);
        if (c.mensagem)
            EXPECT_EQ(r.Mensagem, QString::fromUtf8(c.mensagem));
        else
            EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("Não atingiu parcela minima")));
    }
    // Checked once after the loop, so a row left behind by any of the refused calls would show
    // here.
    EXPECT_TRUE(cartoes().isEmpty());
}

// Every instalment is written owed, the one due on the sale's day too: the cashier takes it now in
// cash with the sale, and only the booking of the sale's payments settles it.
TEST_F(ParcelamentoPDVTest, StoreCreditTitlesAreAllOwedTheDayOnesCashTakenWithTheSale)
{
    // Store-credit generation takes no customer or form as arguments; both are read from the sale
    // and must be stored there first.
    definirVenda(1, FormaCrediario);
    // The amount split is the argument, 300, and not the sale's TOTAL_NF of 100; over three days
    // that makes 100 each.
    const auto r = TParcelamentoPDV::GerarParcelasCrediario(Venda, Currency(300));
    ASSERT_EQ(r.Resultado, TResultadoParcelas::rpGeradas) << r.Mensagem.toStdString();
    EXPECT_EQ(titulos(), QStringList({"100|25/03/2026|500/001|NAO", "100|24/04/2026|500/002|NAO",
                                      "100|24/05/2026|500/003|NAO"}));
    // A null payment date reads as 01/01/1900, which shows that the title due on the sale's day
    // has no payment recorded and its whole value still open.
    EXPECT_EQ(titulos("VALOR_PAGO, VALOR_SALDO, COALESCE(DATA_PAGTO, CAST('01.01.1900' AS DATE)), BANCO_CAIXA")
                  .value(0),
              QStringLiteral("0|100|01/01/1900|CAIXA"));
    EXPECT_EQ(titulos("ESPECIE, TIPO, NOTAFISCAL, FORMA_PAGTO, CLIENTE, VENDEDOR, DATA, EMPRESA").value(0),
              QStringLiteral("CREDITOLOJA|RECEBER|77|10|1|3|25/03/2026|1")); // the NFC-e's number, not the sale's code
    // The total covers all three titles, while the down payment is only the 100 due at day 0.
    EXPECT_EQ(TParcelamentoPDV::TotalCrediario(Venda), Currency(300));
    EXPECT_EQ(TParcelamentoPDV::EntradaCrediario(Venda), Currency(100));

    // Existing titles block a new generation, and the refusal must leave the three already written
    // as they are. To generate again, ExcluirTitulos has to run first.
    const auto again = TParcelamentoPDV::GerarParcelasCrediario(Venda, Currency(300));
    EXPECT_EQ(again.Resultado, TResultadoParcelas::rpFaturaExiste);
    EXPECT_EQ(again.Mensagem, QStringLiteral("Fatura já existe"));
    EXPECT_EQ(titulos().size(), 3);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A sale's titles and card rows name where it was sold: an NFC-e's the NFC-e, a sale without a
// fiscal document the checkout.
TEST_F(ParcelamentoPDVTest, TitlesNameTheirSalesOrigin)
{
    definirVenda(1, FormaCrediario);
    const struct
    {
        const char* tipo;
        const char* historico;
    } casos[] = {{"NFCE", "ORIGEM: NFC-e | CÓDIGO DA VENDA: 500"}, {"PDV", "ORIGEM: PDV | CÓDIGO DA VENDA: 500"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        // Without these deletions the second case would be refused with rpFaturaExiste, and its
        // card rows would pile up on the first case's, giving four instead of two.
        TParcelamentoPDV::ExcluirTitulos(Venda);
        TParcelamentoPDV::ExcluirCartoes(Venda);
        // The origin follows TIPO_NF as stored at the time of the call; the column's NFCE appears
        // in the history as NFC-e.
        executar(QStringLiteral("UPDATE VENDAS SET TIPO_NF = :P0 WHERE CODIGO = :P1"), {QString::fromLatin1(caso.tipo), Venda});
        ASSERT_EQ(TParcelamentoPDV::GerarParcelasCrediario(Venda, Currency(300)).Resultado, TResultadoParcelas::rpGeradas);
        ASSERT_EQ(TParcelamentoPDV::GerarParcelasCartao(Venda, FormaCredito, Currency(100), QStringLiteral("CREDITO"),
                                                        QStringLiteral("123456"), 2)
                      .Resultado,
                  TResultadoParcelas::rpGeradas);
        const QString historico = QString::fromUtf8(caso.historico);
        EXPECT_EQ(titulos("HISTORICO"), QStringList(3, historico));
        EXPECT_EQ(cartoes("HISTORICO"), QStringList(2, historico));
        EXPECT_EQ(TParcelamentoPDV::Historico(Venda), historico);
    }
}

// The down payment is settled with the sale's cash in the shift; reversing it gives that cash back
// out of the operator's drawer (the title owed again, the drawer without it). Received afterwards
// in cash and reversed again, its 100,00 comes in and goes out once.
TEST_F(ParcelamentoPDVTest, DownPaymentReversedGivesTheSalesCashBack)
{
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA) "
                            "VALUES (9, 1, 5, 'ABERTO', 'CAIXA01', 0)"));
    definirVenda(1, FormaCrediario);
    ASSERT_EQ(TParcelamentoPDV::GerarParcelasCrediario(Venda, Currency(300)).Resultado, TResultadoParcelas::rpGeradas);
    // The 300 is divided as the titles are: 100 in cash for the instalment due at day 0 and 200 on
    // credit for the other two. This is what the booking turns into the two shift lines expected
    // below.
    executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = 9, TOTAL_NF = 300, VALORRECEBIDO = 300, VALORDINHEIRO = 100, "
                            "VALORPRAZO = 200, STATUS = 'FATURADO', CUPOM = 'SIM', OPERACAO = 'SAIDA' "
                            "WHERE CODIGO = :P0"),
             {Venda});
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        finance::TRegistraPgtPDV registro;
        registro.CarregarParametros();
        registro.FIDVenda = Venda;
        registro.RegistrarCaixa(t);
    });
    // The title is found by its instalment number because the generation does not hand back the
    // codes it wrote.
    const int entrada = valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :P0 AND PARCELA = 1"),
                              {Venda}).toInt();
    // RegistrarCaixa has settled the first title, which was still owed when it was generated.
    EXPECT_EQ(titulos().value(0), QStringLiteral("100|25/03/2026|500/001|SIM"));
    finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
    // Answers yes to every question the settlement and the reversal may ask, so neither stops for
    // a confirmation.
    const auto sim = [](const QString&) { return true; };
    // Queries the shift again at each call, so every check sees the lines written up to that
    // point.
    const auto caixa = [&] {
        return linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO "
                                     "WHERE ID_CAIXA = 9 ORDER BY CODIGO"));
    };
    const QStringList venda{QStringLiteral("A VISTA|100|0"), QStringLiteral("A PRAZO|200|0")};
    EXPECT_EQ(caixa(), venda);
    EXPECT_TRUE(LivrosEmOrdem(banco()));

    // The reversal adds a debit line of 100 and leaves the sale's own two lines untouched.
    ASSERT_TRUE(baixa.Estornar(baixa.Ler(entrada), 9, QStringLiteral("ANA CLIENTE"), sim).Concluida);
    EXPECT_EQ(titulos().value(0), QStringLiteral("100|25/03/2026|500/001|NAO"));
    EXPECT_EQ(caixa(), venda + QStringList(QStringLiteral("ESTORNO-RE|0|100")));
    EXPECT_TRUE(LivrosEmOrdem(banco()));

    // The title is read again because the reversal has just changed it from settled to owed.
    finance::TTituloBaixa titulo = baixa.Ler(entrada);
    titulo.DataPagto = emissao;
    titulo.Valores.ValorPago = Currency(100);
    titulo.BancoCaixa = QStringLiteral("CAIXA");
    ASSERT_TRUE(baixa.Baixar(titulo, finance::TDestinoBaixa::Caixa, 9, QStringLiteral("ANA CLIENTE"), sim).Concluida);
    ASSERT_TRUE(baixa.Estornar(baixa.Ler(entrada), 9, QStringLiteral("ANA CLIENTE"), sim).Concluida);
    // After the sale's lines, the cash moves out 100, in 100 and out 100. With the 100 received at
    // the sale, the down payment nets to zero in the drawer.
    const QStringList depois{QStringLiteral("ESTORNO-RE|0|100"), QStringLiteral("DUPLICATA-RE|100|0"),
                             QStringLiteral("ESTORNO-RE|0|100")};
    EXPECT_EQ(caixa(), venda + depois);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// 34,00 over three instalments is 11,33 each with one cent left over. P puts that cent on the
// first instalment and U on the last, for cards and store credit alike.
TEST_F(ParcelamentoPDVTest, CentsGoWhereThePaymentFormSays)
{
    const struct
    {
        const char* tipo;
        const char* arredondar;
        const char* esperado;
    } casos[] = {
        {"FPCARTAOCREDITO", "P", "11.34 11.33 11.33"},
        {"FPCARTAOCREDITO", "U", "11.33 11.33 11.34"},
        {"FPCREDITOLOJA", "P", "11.34 11.33 11.33"},
        {"FPCREDITOLOJA", "U", "11.33 11.33 11.34"},
    };
    // Incremented before use, so the cases register forms 41 to 44, clear of the fixture's 10, 20
    // and 21.
    int codigo = 40;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.arredondar);
        forma(++codigo, "3X", c.tipo, {30, 60, 90});
        // The helper forma does not write ARREDONDAR, so it is set on the form just created,
        // before any instalment is generated.
        executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET ARREDONDAR = :P0 WHERE CODIGO = :P1"),
                 {QLatin1String(c.arredondar), codigo});
        const bool cartao = QLatin1String(c.tipo) == QLatin1String("FPCARTAOCREDITO");
        if (cartao) {
            ASSERT_EQ(TParcelamentoPDV::GerarParcelasCartao(Venda, codigo, Currency(34), QStringLiteral("CREDITO"),
                                                            QStringLiteral("1"), 1)
                          .Resultado,
                      TResultadoParcelas::rpGeradas);
        } else {
            // A card form goes in as an argument, but a store-credit form is read from the sale
            // and has to be stored there.
            definirVenda(1, codigo);
            ASSERT_EQ(TParcelamentoPDV::GerarParcelasCrediario(Venda, Currency(34)).Resultado,
                      TResultadoParcelas::rpGeradas);
        }
        EXPECT_EQ((cartao ? cartoes("VALOR") : titulos("VALOR")).join(QLatin1Char(' ')), QLatin1String(c.esperado));
        // Both kinds are cleared for the next case; a title left over would make the next
        // store-credit generation fail as already existing.
        TParcelamentoPDV::ExcluirCartoes(Venda);
        TParcelamentoPDV::ExcluirTitulos(Venda);
    }
}

TEST_F(ParcelamentoPDVTest, StoreCreditRefusals)
{
    // Each case spoils one condition and keeps the others valid, so the message can be tied to its
    // cause. A debit form counts as no form here.
    const struct
    {
        int cliente;
        int forma;
        int valor;
        const char* mensagem;
    } casos[] = {
        {0, FormaCrediario, 300, "É necessário informar um cliente"},
        {1, 0, 300, "É necessário informar a forma de pagamento"},
        {1, FormaDebito, 300, "É necessário informar a forma de pagamento"},
        {1, FormaCrediario, 0, "Não há saldo disponivel para gerar faturas."},
        {1, 32, 300, " Quantidades de parcelas abaixo de 1. Não é possível prosseguir.\r\n\r\nVerifique o cadastro da "
                     "forma de pagamento, no campo \"PRAZOS\" "},
    };
    // Created before the loop because the last case refers to it by its number.
    forma(32, "CREDIARIO SEM PRAZOS", "FPCREDITOLOJA", {});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // A zero customer or form is stored as null, which is how a sale without one is
        // represented.
        definirVenda(c.cliente, c.forma);
        EXPECT_EQ(TParcelamentoPDV::GerarParcelasCrediario(Venda, Currency(c.valor)).Mensagem,
                  QString::fromUtf8(c.mensagem));
    }
    EXPECT_TRUE(titulos().isEmpty());
}

TEST_F(ParcelamentoPDVTest, ChequeTotalsAndDeletions)
{
    cheque(60);
    cheque(50);
    cheque(7, 2);
    cheque(3, 0); // typed without a customer
    // every cheque of the sale, whatever its customer: what the payment screen and the document count
    const auto totais = TParcelamentoPDV::TotaisCheques(Venda);
    // 60 + 50 + 7 + 3 makes 120 over four cheques, so those of customer 2 and of no customer count
    // too.
    EXPECT_EQ(totais.Quantidade, 4);
    EXPECT_EQ(totais.Texto(), QStringLiteral("Cheques: 4 | Valor Total: R$ 120,00"));
    // The cheque typed without a customer is stored with a null CLIENTE, not zero, and it is the
    // only one: the sum is its 3.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(VALOR) FROM FIN_CTARECEBER WHERE IDVENDA = :P0 AND ESPECIE = 'CHEQUE' "
                                   "AND CLIENTE IS NULL"),
                    {Venda}),
              QStringLiteral("3"));

    TParcelamentoPDV::GerarParcelasCartao(Venda, FormaDebito, Currency(10), QStringLiteral("DEBITO"), {}, 1);
    TParcelamentoPDV::GerarParcelasCartao(Venda, FormaCredito, Currency(10), QStringLiteral("CREDITO"), {}, 1);
    // One call removes the debit and the credit rows of the sale together.
    TParcelamentoPDV::ExcluirCartoes(Venda);
    EXPECT_TRUE(cartoes().isEmpty());
    // Cheques live in the same table as the store-credit titles, so this deletion takes them too,
    // whatever their customer.
    TParcelamentoPDV::ExcluirTitulos(Venda);
    EXPECT_TRUE(titulos().isEmpty());
}

} // namespace
} // namespace tolv::test
