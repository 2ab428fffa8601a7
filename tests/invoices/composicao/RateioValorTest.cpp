// Freight and insurance shared over the items by the largest remainder.
#include "invoices/composicao/RateioValor.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace tolv::test {
namespace {

using core::Currency;

Currency reais(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

std::vector<Currency> lista(std::initializer_list<const char*> textos)
{
    std::vector<Currency> v;
    for (const char* t : textos)
        v.push_back(reais(t));
    return v;
}

std::string texto(const std::vector<Currency>& v)
{
    std::string s;
    for (Currency c : v)
        s += c.formatXml().toStdString() + ' ';
    return s;
}

TEST(RateioValorTest, CadaParteNuncaNegativaESomaExata)
{
    const struct
    {
        const char* caso;
        const char* total;
        std::vector<Currency> pesos;
        std::vector<Currency> esperado;
    } casos[] = {
        // six equal items and R$ 0,04: one cent to each of the first four, none below zero
        {"seis itens, 4 centavos", "0.04", lista({"10", "10", "10", "10", "10", "10"}),
         lista({"0.01", "0.01", "0.01", "0.01", "0", "0"})},
        // the cents left go to the largest cut-off parts, the first on a tie
        {"maior resto", "30", lista({"100", "80", "30"}), lista({"14.29", "11.43", "4.28"})},
        {"resto maior no ultimo", "1", lista({"1", "1", "1.5"}), lista({"0.29", "0.28", "0.43"})},
        {"um item", "7.77", lista({"3"}), lista({"7.77"})},
        // a zero-value item takes nothing while another has value
        {"item sem valor", "0.05", lista({"0", "2", "0"}), lista({"0", "0.05", "0"})},
        // no item has value: shared evenly
        {"todos sem valor", "0.10", lista({"0", "0"}), lista({"0.05", "0.05"})},
        {"total zero", "0", lista({"1", "2"}), lista({"0", "0"})},
        {"total negativo", "-3", lista({"1", "2"}), lista({"0", "0"})},
        // the total is taken to cents first
        {"total com milesimos", "0.015", lista({"1", "1"}), lista({"0.01", "0.01"})},
        // a large document: the product of cents and weights stays exact
        {"valores grandes", "999999.99", lista({"8000000", "1000000", "1000000"}),
         lista({"799999.99", "100000", "100000"})},
    };
    for (const auto& c : casos) {
        const std::vector<Currency> partes = invoices::RatearPorMaiorResto(reais(c.total), c.pesos);
        EXPECT_EQ(partes, c.esperado) << c.caso << ": " << texto(partes);
        Currency soma;
        for (Currency p : partes) {
            EXPECT_GE(p, Currency()) << c.caso;
            soma += p;
        }
        if (reais(c.total) > 0)
            EXPECT_EQ(soma, reais(c.total).rounded(2)) << c.caso;
    }
    EXPECT_TRUE(invoices::RatearPorMaiorResto(reais("5"), {}).empty());
}

} // namespace
} // namespace tolv::test
