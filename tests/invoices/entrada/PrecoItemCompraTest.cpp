// The pricing of a purchase item when a pricing column of the grid is left.
#include "invoices/entrada/PrecoItemCompra.h"

#include <gtest/gtest.h>

#include <optional>

namespace tolv::test {
namespace {

using invoices::TCampoPreco;
using invoices::TPrecoItemCompra;

struct Caso
{
    const char* nome;
    double unitario, quantidade, desconto;
    std::optional<double> fracao, margem, preco; // as typed or stored before leaving the column
    TCampoPreco campo;
    std::optional<double> esperadoFracionado, esperadoMargem, esperadoPreco;
    double mgCusto = 0; // the linked product's cost margin
};

const std::optional<double> vazio;

void igual(const std::optional<double>& obtido, const std::optional<double>& esperado, const char* campo)
{
    SCOPED_TRACE(campo);
    ASSERT_EQ(obtido.has_value(), esperado.has_value());
    if (esperado) {
        EXPECT_NEAR(*obtido, *esperado, 1e-9);
    }
}

// The margin is the product register's: on the cost price (the cost of one sale unit plus the
// product's cost margin), at four decimals, negative for a price below that cost (the loss it
// makes); a price derived from the margin is in cents, and the margin shown is the one that price
// gives.
TEST(PrecoItemCompraTest, ColunaDeixadaRecalculaPeloCustoDaUnidadeDeVenda)
{
    const Caso casos[] = {
        {"fracao de caixa", 24.00, 1, 0, 12.0, vazio, vazio, TCampoPreco::QtdeFracionado, 2.00, 0.0, 2.00},
        {"fracao com margem", 24.00, 1, 0, 12.0, 50.0, vazio, TCampoPreco::QtdeFracionado, 2.00, 50.0, 3.00},
        // The line's discount is spread over its quantity: 12.00 − 10.00 / 10 = 11.00.
        {"margem com desconto da linha", 12.00, 10, 10.00, vazio, 50.0, vazio, TCampoPreco::MgLucro, vazio, 50.0, 16.50},
        {"preco com desconto da linha", 12.00, 10, 10.00, vazio, 20.0, 16.50, TCampoPreco::PrcVenda, vazio, 50.0, 16.50},
        // 2.75 x 1.10 = 3.025, in cents 3.03: a margin of 10.1818 on 2.75.
        {"desconto e fracao", 12.00, 10, 10.00, 4.0, 10.0, vazio, TCampoPreco::QtdeFracionado, 2.75, 10.1818, 3.03},
        {"fracao zerada volta a unidade", 24.00, 1, 0, 0.0, 25.0, 2.50, TCampoPreco::QtdeFracionado, vazio, 25.0, 30.00},
        {"preco arredondado a centavos", 3.00, 1, 0, 7.0, 33.0, vazio, TCampoPreco::MgLucro, 0.4286, 32.9911, 0.57},
        {"preco vazio mantem margem", 10.00, 1, 0, vazio, 30.0, vazio, TCampoPreco::PrcVenda, vazio, 30.0, vazio},
        // A cost of 0 or less is never divided by: nothing is derived.
        {"custo zero", 0.00, 1, 0, vazio, 40.0, 5.00, TCampoPreco::PrcVenda, vazio, 40.0, 5.00},
        {"custo zero na margem", 0.00, 1, 0, vazio, 40.0, 5.00, TCampoPreco::MgLucro, vazio, 40.0, 5.00},
        {"desconto maior que o preco", 1.00, 2, 4.00, vazio, 40.0, 5.00, TCampoPreco::PrcVenda, vazio, 40.0, 5.00},
        {"quantidade zero ignora o desconto", 8.00, 0, 3.00, vazio, 25.0, vazio, TCampoPreco::MgLucro, vazio, 25.0, 10.00},
        // The product's cost margin of 10 puts the cost price of 2.50 at 2.75, as its register does.
        {"margem sobre o preco de custo", 2.50, 10, 0, vazio, 20.0, vazio, TCampoPreco::MgLucro, vazio, 20.0, 3.30, 10},
        {"preco sobre o preco de custo", 2.50, 10, 0, vazio, 20.0, 3.00, TCampoPreco::PrcVenda, vazio, 9.0909, 3.00, 10},
        {"preco abaixo do custo, margem negativa", 2.50, 10, 0, vazio, 20.0, 2.60, TCampoPreco::PrcVenda, vazio, -5.4545, 2.60, 10},
        {"margem negativa digitada", 2.50, 10, 0, vazio, -10.0, vazio, TCampoPreco::MgLucro, vazio, -9.8182, 2.48, 10},
        {"preco zero mantem margem", 2.50, 10, 0, vazio, 20.0, 0.0, TCampoPreco::PrcVenda, vazio, 20.0, 0.0, 10},
        // 3,00 typed for an item that cost 1,35 (the product selling at 2,50 before).
        {"preco digitado", 1.35, 4, 0, vazio, 85.1852, 3.00, TCampoPreco::PrcVenda, vazio, 122.2222, 3.00},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TPrecoItemCompra item;
        item.VlUnitario = c.unitario;
        item.Quantidade = c.quantidade;
        item.DescontoVlr = c.desconto;
        item.QtdeFracionado = c.fracao;
        item.MgLucro = c.margem;
        item.PrcVenda = c.preco;
        item.MgCusto = c.mgCusto;
        item.VlrFracionado = 99.0; // whatever was there before
        invoices::RecalcularItem(item, c.campo);
        igual(item.VlrFracionado, c.esperadoFracionado, "VLR_FRACIONADO");
        igual(item.MgLucro, c.esperadoMargem, "MG_LUCRO");
        igual(item.PrcVenda, c.esperadoPreco, "PRC_VENDA");
    }
}

TEST(PrecoItemCompraTest, CamposPorNome)
{
    EXPECT_EQ(invoices::CampoPrecoPorNome(QStringLiteral("QTDE_FRACIONADO")), TCampoPreco::QtdeFracionado);
    EXPECT_EQ(invoices::CampoPrecoPorNome(QStringLiteral("vlr_fracionado")), TCampoPreco::VlrFracionado);
    EXPECT_EQ(invoices::CampoPrecoPorNome(QStringLiteral("MG_LUCRO")), TCampoPreco::MgLucro);
    EXPECT_EQ(invoices::CampoPrecoPorNome(QStringLiteral("PRC_VENDA")), TCampoPreco::PrcVenda);
    EXPECT_FALSE(invoices::CampoPrecoPorNome(QStringLiteral("QUANTIDADE")).has_value());
}

} // namespace
} // namespace tolv::test
