// The one rule of a payment form's shares: the plan's figures are what its rows charge beyond or
// below the amount of the sale they pay, and the shares over the rows and over the items (largest
// remainder, never below zero, a discount never past an item's net value) add up to them.
#include "app/parcelas/PartesFormaPagamento.h"
#include "app/parcelas/PlanoParcelas.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace tolv::test {
namespace {

using app::TFigurasForma;
using app::TItemForma;
using app::TPartesFormaPagamento;
using core::Currency;

Currency reais(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

std::vector<Currency> lista(std::initializer_list<const char*> textos)
{
    std::vector<Currency> v;
    for (const char* t : textos)
        v.push_back(reais(t));
    return v;
}

Currency soma(const std::vector<Currency>& v) { return std::accumulate(v.begin(), v.end(), Currency()); }

// What a plan of aValor at those rates charges, in all.
Currency cobrado(Currency aValor, Currency aAcrescimo, Currency aDesconto, int aParcelas)
{
    app::TFormaParcelamento forma;
    forma.Acrescimo = aAcrescimo;
    forma.Desconto = aDesconto;
    for (int i = 0; i < aParcelas; ++i)
        forma.Dias << 30 * i;
    Currency total;
    for (const app::TParcelaPlano& p : app::GerarPlanoParcelas(aValor, forma, QDate(2026, 3, 10)).Parcelas)
        total += p.Valor;
    return total;
}

TEST(PartesFormaPagamento, SharesByLargestRemainderWithinTheirLimits)
{
    const struct
    {
        const char* caso;
        const char* total;
        std::vector<Currency> pesos, limites, esperado;
    } casos[] = {
        // ten items of 1,00 and a surcharge of 0,15: no share below zero, the cents to the first
        {"dez itens de 1,00", "0.15", lista({"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}), {},
         lista({"0.02", "0.02", "0.02", "0.02", "0.02", "0.01", "0.01", "0.01", "0.01", "0.01"})},
        {"seis iguais e um pequeno", "0.10", lista({"5", "5", "5", "5", "5", "5", "0.05"}), {},
         lista({"0.02", "0.02", "0.02", "0.02", "0.01", "0.01", "0"})},
        {"maior resto", "30", lista({"100", "80", "30"}), {}, lista({"14.29", "11.43", "4.28"})},
        // a share its proportion would put past its limit takes the limit, the others the rest
        {"limite", "10", lista({"1", "1"}), lista({"2", "100"}), lista({"2", "8"})},
        {"limite exato", "10.50", lista({"5", "100"}), lista({"5", "100"}), lista({"0.50", "10"})},
        {"peso zero", "0.05", lista({"0", "2", "0"}), {}, lista({"0", "0.05", "0"})},
        {"total zero", "0", lista({"1", "2"}), {}, lista({"0", "0"})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(TPartesFormaPagamento::Ratear(reais(c.total), c.pesos, c.limites), c.esperado);
    }
    // limits that cannot hold the total are refused in words
    EXPECT_THROW(TPartesFormaPagamento::Ratear(reais("10"), lista({"1", "1"}), lista({"2", "3"})), core::Error);
    EXPECT_THROW(TPartesFormaPagamento::Ratear(reais("1"), lista({"0", "0"})), core::Error);
}

// The figures are what the rows charge beyond or below the amount: 15,35 on a +10 % card is charged
// 16,88 (the plan cuts 16,885) and its surcharge is 1,53 with no discount; 5,75 on a 10 % discount
// card is charged 5,17 and its discount is 0,58, the amount paid of the sale staying 5,75.
TEST(PartesFormaPagamento, FiguresAreWhatTheRowsChargeBeyondOrBelowTheAmount)
{
    const struct
    {
        const char* valor;
        const char* acrescimo;
        const char* desconto;
        const char* cobrado;
        const char* maisAcrescimo;
        const char* menosDesconto;
    } casos[] = {
        {"15.35", "10", "0", "16.88", "1.53", "0"}, {"5.75", "0", "10", "5.17", "0", "0.58"},
        {"100", "10", "0", "110", "10", "0"},       {"100", "2.5", "3", "99.42", "2.5", "3.08"},
        {"42.3", "0", "0", "42.3", "0", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        const Currency valor = reais(c.valor);
        EXPECT_EQ(cobrado(valor, reais(c.acrescimo), reais(c.desconto), 1), reais(c.cobrado));
        const TFigurasForma f = TPartesFormaPagamento::Figuras(valor, reais(c.cobrado), reais(c.acrescimo), reais(c.desconto));
        EXPECT_EQ(f.Acrescimo, reais(c.maisAcrescimo));
        EXPECT_EQ(f.Desconto, reais(c.menosDesconto));
    }
}

// An item with its own discount takes its share of the form's discount by what it is worth net:
// 100,00 less 95,00 and 100,00 on a 10 % discount form (10,50) give 0,50 and 10,00.
TEST(PartesFormaPagamento, AnItemsDiscountShareNeverPassesItsNetValue)
{
    const app::TPartesItens p = TPartesFormaPagamento::RatearNosItens(
        {Currency(), reais("10.50")}, {TItemForma{Currency(100), Currency(95)}, TItemForma{Currency(100), Currency()}});
    EXPECT_EQ(p.Descontos, lista({"0.50", "10"}));
    EXPECT_EQ(p.Acrescimos, lista({"0", "0"}));
    EXPECT_THROW(TPartesFormaPagamento::RatearNosItens({Currency(), reais("5.01")}, {TItemForma{Currency(10), Currency(5)}}),
                 core::Error);
}

// Sales of 1 to 100 items priced from 0,01 to 999,99 (some with their own discounts) paid whole on
// forms from 0,5 % to 20 % surcharge or discount in 1 to 6 instalments: the rows pay the sale and
// its figure, no cent nobody gave, every share between zero and what it may bear, within a cent of
// its exact proportion, and the shares add up to the figures.
TEST(PartesFormaPagamento, SweepOfSalesFormsAndInstalments)
{
    std::mt19937 sorteio(185);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(sorteio); };
    for (int venda = 0; venda < 3000; ++venda) {
        const int quantos = venda < 100 ? venda + 1 : entre(1, 100);
        std::vector<TItemForma> itens;
        Currency liquido;
        for (int i = 0; i < quantos; ++i) {
            TItemForma item;
            item.Valor = Currency::fromRaw(qint64(entre(1, 99999)) * 100);
            if (entre(0, 3) == 0)
                item.Desconto = Currency::fromRaw(qint64(entre(0, int(item.Valor.raw() / 100))) * 100);
            liquido += item.Valor - item.Desconto;
            itens.push_back(item);
        }
        if (liquido <= Currency())
            continue;
        const Currency taxa = Currency::fromRaw(qint64(entre(5, 200)) * 1000); // 0,5 % to 20 %
        const bool comAcrescimo = entre(0, 1) == 1;
        const Currency acrescimo = comAcrescimo ? taxa : Currency();
        const Currency desconto = comAcrescimo ? Currency() : taxa;
        const int parcelas = entre(1, 6);
        SCOPED_TRACE(QStringLiteral("venda %1: %2 itens, %3, %4 %% %5, %6 parcelas")
                         .arg(venda).arg(quantos).arg(liquido.formatBR(2), taxa.formatBR(1),
                                                       comAcrescimo ? QStringLiteral("acréscimo") : QStringLiteral("desconto"))
                         .arg(parcelas)
                         .toStdString());
        const Currency total = cobrado(liquido, acrescimo, desconto, parcelas);
        const TFigurasForma f = TPartesFormaPagamento::Figuras(liquido, total, acrescimo, desconto);
        ASSERT_EQ(liquido + f.Acrescimo - f.Desconto, total);
        ASSERT_TRUE(comAcrescimo ? f.Desconto.isZero() : f.Acrescimo.isZero()) << "a cent nobody gave";
        ASSERT_GE(f.Acrescimo, Currency());
        ASSERT_GE(f.Desconto, Currency());

        const app::TPartesItens p = TPartesFormaPagamento::RatearNosItens(f, itens);
        ASSERT_EQ(soma(p.Acrescimos), f.Acrescimo);
        ASSERT_EQ(soma(p.Descontos), f.Desconto);
        for (int i = 0; i < quantos; ++i) {
            const Currency valor = itens[std::size_t(i)].Valor - itens[std::size_t(i)].Desconto;
            const Currency outro = p.Acrescimos[std::size_t(i)];
            const Currency menos = p.Descontos[std::size_t(i)];
            ASSERT_GE(outro, Currency()) << "item " << i + 1;
            ASSERT_GE(menos, Currency()) << "item " << i + 1;
            ASSERT_LE(menos, valor) << "item " << i + 1;
            // within a cent of the exact proportion
            const double exato = (comAcrescimo ? f.Acrescimo : f.Desconto).toDouble() * valor.toDouble() / liquido.toDouble();
            ASSERT_LT(std::abs((comAcrescimo ? outro : menos).toDouble() - exato), 0.01) << "item " << i + 1;
        }
    }
}

} // namespace
} // namespace tolv::test
