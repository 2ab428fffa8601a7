#pragma once
// Linking the items of a purchase to the company's products, on the purchase screen's item data
// set (its current row): by hand from the product search, to the product that already has the
// supplier's code, or to a new product made in the product register from the item; and unlinking.
// Each write posts the item at once. A link gives the item the product's sale price, and the
// margin that price makes on the register's basis with this purchase's cost (PrecoItemCompra.h):
// what the product will show once the purchase is posted.
#include "invoices/entrada/PrecoItemCompra.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace tolv::db { class Database; }
namespace tolv::ui { class DataSet; }

namespace tolv::invoices {

// The product picked for an item, as the search dialog or the product register gives it.
struct TProdutoEscolhido
{
    int Codigo = 0;          // CAD_PRODUTOS.CODIGO
    QString Referencia;      // REFERENCIA
    std::optional<double> MgLucro;
    std::optional<double> PrcVenda;
    double MgCusto = 0;      // MG_CUSTO
    double QtdFracao = 0;    // QTD_FRACAO; 0 = none
};

// A number column's value, nothing when it is empty.
std::optional<double> ValorOpcional(const QVariant& AValor);

// The cost margin (MG_CUSTO) of product AProduto, 0 when it has none.
double MargemCustoProduto(db::Database& ABanco, int AProduto);

// Product AProduto as the register holds it now (a product just saved in the register, its
// fraction count as the user left it); nullopt when there is no such product.
std::optional<TProdutoEscolhido> ProdutoDoCadastro(db::Database& ABanco, int AProduto);

class TVinculoItemCompra
{
public:
    explicit TVinculoItemCompra(ui::DataSet& AItens) : FItens(AItens) {}

    bool Vinculado() const;

    // Links the current item to the picked product: IDPRODUTO, ASSOCIAR_AUTO 'SIM', PRODUTO (its
    // reference), the fraction count when the product has one above 0 (else the item's stays as
    // it is), its sale price (four decimals) and the margin that price makes on this item's cost
    // price (the product's margin when there is no cost or no price).
    void Vincular(const TProdutoEscolhido& AProduto);

    // The pricing columns of the current item, with the linked product's cost margin.
    TPrecoItemCompra Preco(double AMgCusto) const;
    // Writes the fraction value, margin and sale price of APreco into the current item (in edit).
    void GravarPreco(const TPrecoItemCompra& APreco);
    // Marks the current item's sale price (in edit) as typed in the grid: the one price the posting
    // gives the product. A link marks it not typed (the product's own price).
    void MarcarPrecoDigitado();
    // Empties IDPRODUTO and sets ASSOCIAR_AUTO 'NAO'; PRODUTO keeps its value.
    void Desvincular();
    // Every item, from the first; the current row is back on the first item after.
    void DesvincularTodos();

    // The product of that supplier whose CODIGO_FABRICANTE is the current item's PRODUTO.
    std::optional<TProdutoEscolhido> ProdutoExistente(db::Database& ABanco, int AFornecedor) const;

    // The CAD_PRODUTOS columns of a new product made from the current item, for the product
    // register's import mode.
    QVariantMap PreencherNovoProduto(int AEmpresa, int AFornecedor) const;

    // Moves to the next item, when there is one.
    void Proximo();

private:
    void Gravar();
    // The product's price and its margin on this item's cost, into the item being edited.
    void PrecoDoProduto(const std::optional<double>& AMgLucro, const std::optional<double>& APrcVenda, double AMgCusto);

    ui::DataSet& FItens;
};

} // namespace tolv::invoices
