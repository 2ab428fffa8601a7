// The payment screen's totals and summary memo without the window.
#include "pos/pagamento/TotaisPagamento.h"

#include <gtest/gtest.h>

namespace {

using tolv::core::Currency;
using tolv::pos::TTotaisPagamento;

TEST(TotaisPgto, ReceivedRemainingAndChange)
{
    const struct
    {
        int venda;
        int dinheiro;
        int debito;
        const char* recebido;
        const char* receber;
        const char* troco;
    } casos[] = {
        {100, 150, 0, "R$ 150,00", "R$ 0,00", "R$ 50,00"},
        {100, 60, 0, "R$ 60,00", "R$ 40,00", "R$ 0,00"},
        {100, 45, 55, "R$ 100,00", "R$ 0,00", "R$ 0,00"},
    };
    for (const auto& c : casos) {
        TTotaisPagamento t;
        t.FValorVenda = c.venda;
        t.FDinheiro = c.dinheiro;
        t.FDebito = c.debito;
        t.AtualizarTotais();
        EXPECT_EQ(TTotaisPagamento::Caixa(t.FRecebido), QLatin1String(c.recebido));
        EXPECT_EQ(TTotaisPagamento::Caixa(t.mReceber), QLatin1String(c.receber));
        EXPECT_EQ(TTotaisPagamento::Caixa(t.FTroco), QLatin1String(c.troco));
        EXPECT_EQ(t.MostrarTroco(), t.FTroco > 0);
    }
}

// Store credit whose first instalment is due today: that instalment is cash taken now, the rest
// stays store credit; a store credit made again replaces the earlier one's cash, not adding to it.
TEST(TotaisPgto, StoreCreditInstalmentDueTodayIsCash)
{
    const struct
    {
        const char* caso;
        const char* dinheiro; // cash already typed
        const char* total;    // the titles
        const char* entrada;  // settled today
        const char* esperado; // cash | store credit | received
    } casos[] = {
        {"0/30 on 20,00", "0", "20", "10", "10,00|10,00|20,00"},
        {"30/60, nothing due today", "0", "20", "0", "0,00|20,00|20,00"},
        {"after cash of 5,00", "5", "15", "7,5", "12,50|7,50|20,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TTotaisPagamento t;
        t.FValorVenda = 20;
        t.FDinheiro = Currency::parse(QString::fromUtf8(c.dinheiro));
        t.ReceberCrediario(Currency::parse(QString::fromUtf8(c.total)), Currency::parse(QString::fromUtf8(c.entrada)));
        const auto figuras = [&] {
            return t.FDinheiro.formatBR(2) + '|' + t.FParcelas.formatBR(2) + '|' + t.FRecebido.formatBR(2);
        };
        EXPECT_EQ(figuras(), QLatin1String(c.esperado));
        // Made again (the dialog opened once more): the same figures, the earlier cash not kept.
        t.ReceberCrediario(0, 0);
        t.ReceberCrediario(Currency::parse(QString::fromUtf8(c.total)), Currency::parse(QString::fromUtf8(c.entrada)));
        EXPECT_EQ(figuras(), QLatin1String(c.esperado));
    }
}

TEST(TotaisPgto, MemoLinesLineUp)
{
    TTotaisPagamento t;
    t.FValorProdutos = 100;
    t.FValorVenda = 95;
    t.FValDesconto = 5;
    t.FDinheiro = 45;
    t.FDebito = 50;
    t.AtualizarTotais();
    EXPECT_FALSE(t.MostrarTroco());
    EXPECT_TRUE(t.MostrarDesconto());
    EXPECT_EQ(t.Memo(), QStringList({QString(), QString(), QStringLiteral("          Valor Total:   100,00"), QString(),
                                     QStringLiteral("             Desconto:     5,00"),
                                     QStringLiteral("             Dinheiro:    45,00"),
                                     QStringLiteral("     Cartão de Débito:    50,00"), QString(31, QLatin1Char('-'))}));

    t.FCredito = Currency::parse(QStringLiteral("12345,6"));
    t.FParcelas = 1;
    t.FCheque = 2;
    t.FPIX = 3;
    t.FDinheiro = 0;
    t.FDebito = 0;
    t.AtualizarTotais();
    const QStringList memo = t.Memo();
    EXPECT_EQ(memo.mid(5, 4), QStringList({QStringLiteral("    Cartão de Crédito: 12.345,60"),
                                           QStringLiteral("Parcelado (Crediário):     1,00"),
                                           QStringLiteral("               Cheque:     2,00"),
                                           QStringLiteral("                  PIX:     3,00")}));

    t.ZerarPagamentos();
    EXPECT_EQ(t.FRecebido, Currency(0));
    EXPECT_EQ(t.Memo(), QStringList({QString(), QString(), QStringLiteral("          Valor Total:   100,00"), QString()}));

    // A form that adds to the sale: its line under the products, so they and "A PAGAR" add up.
    t.FValorVenda = 110;
    t.FAcrescimo = 10;
    EXPECT_EQ(t.Memo(), QStringList({QString(), QString(), QStringLiteral("          Valor Total:   100,00"),
                                     QStringLiteral("   Acréscimo da forma:    10,00"), QString()}));
}

} // namespace
