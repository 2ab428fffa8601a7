/*
 * Links purchase items to registered products and keeps the item's prices in step. The methods
 * work on the current row of FItens, so the caller positions it first. Vincular fills in the
 * product's data, has the margin recomputed through PrecoDoProduto and posts through Gravar;
 * Desvincular clears the link and posts the same way. ProdutoExistente and PreencherNovoProduto
 * only read the row, the one to find a product, the other to prepare the values of a new one.
 */
#include "invoices/entrada/VinculoItemCompra.h"

#include "app/telas/GuardaUsuario.h"
#include "invoices/entrada/MensagensEntrada.h"
#include "platform/db/Rows.h"
#include "platform/ui/DataSet.h"

#include <algorithm>
#include <cmath>

namespace tolv::invoices {

namespace {

const QString kIdProduto = QStringLiteral("IDPRODUTO");
const QString kAssociar = QStringLiteral("ASSOCIAR_AUTO");
const QString kProduto = QStringLiteral("PRODUTO");
const QString kDigitado = QStringLiteral("PRC_VENDA_DIGITADO");

// An absent value becomes a null of type double, so the column is emptied instead of set to 0.
// Otherwise four decimals are kept: 12.34567 becomes 123456.7, rounds to 123457 and gives 12.3457.
QVariant QuatroCasas(const std::optional<double>& AValor)
{
    if (!AValor)
        return QVariant(QMetaType(QMetaType::Double));
    return std::round(*AValor * 10000.0) / 10000.0;
}


// What a link takes from a product: its key, its reference, its prices, its fraction count.
const QString kColunasProduto = QStringLiteral("CODIGO, REFERENCIA, MG_LUCRO, PRC_VENDA, MG_CUSTO, QTD_FRACAO");

} // namespace

std::optional<double> ValorOpcional(const QVariant& AValor)
{
    if (AValor.isNull() || !AValor.isValid())
        return std::nullopt;
    return AValor.toDouble();
}

// A product that does not exist and one with an empty margin both give 0.
double MargemCustoProduto(db::Database& ABanco, int AProduto)
{
    const QList<db::Row> linhas = db::readRows(ABanco, QStringLiteral("SELECT MG_CUSTO FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"),
                                               {{QStringLiteral("CODIGO"), AProduto}});
    return linhas.isEmpty() ? 0 : linhas.first().value(QStringLiteral("MG_CUSTO")).toDouble();
}

namespace {

// Reads the columns named in kColunasProduto, which both product queries select; a column added
// here must be added there too.
TProdutoEscolhido ProdutoDaLinha(const db::Row& ALinha)
{
    TProdutoEscolhido produto;
    produto.Codigo = ALinha.value(QStringLiteral("CODIGO")).toInt();
    produto.Referencia = ALinha.value(QStringLiteral("REFERENCIA")).toString();
    produto.MgLucro = ValorOpcional(ALinha.value(QStringLiteral("MG_LUCRO")));
    produto.PrcVenda = ValorOpcional(ALinha.value(QStringLiteral("PRC_VENDA")));
    produto.MgCusto = ALinha.value(QStringLiteral("MG_CUSTO")).toDouble();
    // A negative count is raised to 0, which Vincular treats as no count.
    produto.QtdFracao = std::max(0.0, ALinha.value(QStringLiteral("QTD_FRACAO")).toDouble());
    return produto;
}

} // namespace

std::optional<TProdutoEscolhido> ProdutoDoCadastro(db::Database& ABanco, int AProduto)
{
    const QList<db::Row> linhas =
        db::readRows(ABanco, QStringLiteral("SELECT ") + kColunasProduto + QStringLiteral(" FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"),
                     {{QStringLiteral("CODIGO"), AProduto}});
    if (linhas.isEmpty())
        return std::nullopt;
    return ProdutoDaLinha(linhas.first());
}

// Builds the input of RecalcularItem from the current row. The cost margin is a parameter because
// it comes from the product register and not from the item.
TPrecoItemCompra TVinculoItemCompra::Preco(double AMgCusto) const
{
    auto v = [this](const char* ANome) { return FItens.value(QLatin1String(ANome)); };
    TPrecoItemCompra item;
    item.VlUnitario = v("VL_UNITARIO").toDouble();
    item.Quantidade = v("QUANTIDADE").toDouble();
    item.VlTotal = v("VL_TOTAL").toDouble();
    item.DescontoVlr = v("DESCONTO_VLR").toDouble();
    // A purchase imported before the charges were kept has none.
    if (FItens.fieldIndex(QStringLiteral("VL_ENCARGOS")) >= 0)
        item.VlEncargos = v("VL_ENCARGOS").toDouble();
    item.QtdeFracionado = ValorOpcional(v("QTDE_FRACIONADO"));
    item.VlrFracionado = ValorOpcional(v("VLR_FRACIONADO"));
    item.MgLucro = ValorOpcional(v("MG_LUCRO"));
    item.PrcVenda = ValorOpcional(v("PRC_VENDA"));
    item.MgCusto = AMgCusto;
    return item;
}

// Changes the row's field without posting it; the row must already be in edit mode if the dataset
// demands it.
void TVinculoItemCompra::MarcarPrecoDigitado()
{
    FItens.setValue(kDigitado, QStringLiteral("SIM"));
}

// QTDE_FRACIONADO is not written back, since it is an input of the calculation and not a result.
void TVinculoItemCompra::GravarPreco(const TPrecoItemCompra& APreco)
{
    FItens.setValue(QStringLiteral("VLR_FRACIONADO"), QuatroCasas(APreco.VlrFracionado));
    FItens.setValue(QStringLiteral("MG_LUCRO"), QuatroCasas(APreco.MgLucro));
    FItens.setValue(QStringLiteral("PRC_VENDA"), QuatroCasas(APreco.PrcVenda));
}

void TVinculoItemCompra::PrecoDoProduto(const std::optional<double>& AMgLucro, const std::optional<double>& APrcVenda,
                                        double AMgCusto)
{
    // The product's own price: nothing typed, so the posting leaves the register's price as it is.
    FItens.setValue(kDigitado, QStringLiteral("NAO"));
    // Written to the row first because Preco reads them back from there. Recalculating by the sale
    // price then replaces the margin: with a cost price of 10, a price of 15 and a registered
    // margin of 30, the row ends with 50. With an empty or zero price the 30 stays.
    FItens.setValue(QStringLiteral("MG_LUCRO"), QuatroCasas(AMgLucro));
    FItens.setValue(QStringLiteral("PRC_VENDA"), QuatroCasas(APrcVenda));
    TPrecoItemCompra preco = Preco(AMgCusto);
    RecalcularItem(preco, TCampoPreco::PrcVenda);
    GravarPreco(preco);
}

// Both conditions are needed: the flag alone, without a product key, does not count as a link.
bool TVinculoItemCompra::Vinculado() const
{
    return FItens.value(kAssociar).toString().trimmed().toUpper() == QLatin1String("SIM")
           && !FItens.isNull(kIdProduto);
}

// Expects the row to be in edit mode with its values set. If the write fails, the pending edit is
// cancelled so the dataset is not left in edit mode, and the error still reaches the caller.
void TVinculoItemCompra::Gravar()
{
    try {
        app::EscreverComGuarda(*FItens.transaction(), QStringLiteral("FrmNfeEntrada"), QStringLiteral("ALTERAR"),
                               QStringLiteral("vincular os produtos da compra"), TituloEntrada(),
                               [this](db::Transaction&) { FItens.post(); });
    } catch (...) {
        if (FItens.isEditing())
            FItens.cancel();
        throw;
    }
}

void TVinculoItemCompra::Vincular(const TProdutoEscolhido& AProduto)
{
    if (!FItens.isEditing())
        FItens.edit();
    FItens.setValue(kIdProduto, AProduto.Codigo);
    FItens.setValue(kAssociar, QStringLiteral("SIM"));
    FItens.setValue(kProduto, AProduto.Referencia);
    // Must come before PrecoDoProduto, which divides the cost by this count: a unit price of 120
    // with a count of 12, without discount or charges, costs 10 per sale unit. A product without a
    // count leaves the item's own.
    if (AProduto.QtdFracao > 0)
        FItens.setValue(QStringLiteral("QTDE_FRACIONADO"), AProduto.QtdFracao);
    PrecoDoProduto(AProduto.MgLucro, AProduto.PrcVenda, AProduto.MgCusto);
    Gravar();
}

// Only the key and the flag change; the reference, fraction count and prices taken from the
// product stay in the row.
void TVinculoItemCompra::Desvincular()
{
    if (!FItens.isEditing())
        FItens.edit();
    FItens.setValue(kIdProduto, QVariant());
    FItens.setValue(kAssociar, QStringLiteral("NAO"));
    Gravar();
}

void TVinculoItemCompra::DesvincularTodos()
{
    const int linhas = FItens.rowCount();
    for (int linha = 0; linha < linhas; ++linha) {
        // Desvincular acts on the current row, so the cursor has to move first. Each row is posted
        // on its own, and a failure ends the loop with the cursor on the failing row.
        FItens.setCurrentRow(linha);
        Desvincular();
    }
    if (linhas > 0)
        FItens.setCurrentRow(0);
}

// Searches by the PRODUTO of the current row. Vincular overwrites that column with the product's
// own reference, so the search belongs before the link. Among duplicates the lowest CODIGO wins.
std::optional<TProdutoEscolhido> TVinculoItemCompra::ProdutoExistente(db::Database& ABanco, int AFornecedor) const
{
    const QList<db::Row> linhas = db::readRows(
        ABanco,
        QStringLiteral("SELECT ") + kColunasProduto
            + QStringLiteral(" FROM CAD_PRODUTOS WHERE CODIGO_FABRICANTE = :CODIGO_FABRICANTE AND FORNECEDOR = :FORNECEDOR "
                             "ORDER BY CODIGO"),
        {{QStringLiteral("CODIGO_FABRICANTE"), FItens.value(kProduto).toString()},
         {QStringLiteral("FORNECEDOR"), AFornecedor}});
    if (linhas.isEmpty())
        return std::nullopt;
    return ProdutoDaLinha(linhas.first());
}

// Returns column values for a new CAD_PRODUTOS row and writes nothing itself.
QVariantMap TVinculoItemCompra::PreencherNovoProduto(int AEmpresa, int AFornecedor) const
{
    auto v = [&](const char* ACampo) { return FItens.value(QLatin1String(ACampo)); };
    QVariantMap p;
    p.insert(QStringLiteral("EMPRESA"), AEmpresa);
    p.insert(QStringLiteral("REFERENCIA"), v("PRODUTO").toString());
    p.insert(QStringLiteral("CODIGO_FABRICANTE"), v("PRODUTO").toString());
    p.insert(QStringLiteral("DESCRICAO"), v("DESCRICAO").toString());
    p.insert(QStringLiteral("UNIDADE"), v("UND").toString());
    p.insert(QStringLiteral("BALANCA"), QStringLiteral("NAO"));
    p.insert(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    p.insert(QStringLiteral("ID_NCM"), v("IDNCM").toString());
    p.insert(QStringLiteral("ID_CEST"), v("IDCEST"));
    p.insert(QStringLiteral("ID_CST_ORIGEM"), v("IDCSTORIGEM"));
    p.insert(QStringLiteral("ID_CST_ICMS"), v("IDCSTICMS"));
    p.insert(QStringLiteral("ID_CSOSN_ICMS"), v("IDCSOSNICMS"));
    p.insert(QStringLiteral("FORNECEDOR"), AFornecedor);
    p.insert(QStringLiteral("ID_CST_IPI"), v("IDCSTIPI"));
    p.insert(QStringLiteral("ID_CST_PIS"), v("IDCSTPIS"));
    p.insert(QStringLiteral("ID_CST_COFINS"), v("IDCSTCOFINS"));
    const double fracionado = v("VLR_FRACIONADO").toDouble();
    // The cost is per sale unit when a fraction value exists: with VL_UNITARIO 120 and
    // VLR_FRACIONADO 10 it is 10. An empty or zero fraction value falls back to the unit price.
    const QVariant custo = fracionado > 0 ? QVariant(fracionado) : v("VL_UNITARIO");
    p.insert(QStringLiteral("PRC_COMPRAS"), custo);
    p.insert(QStringLiteral("PRC_CUSTO"), custo);
    const int cfop = v("CFOP").toInt();
    p.insert(QStringLiteral("CFOP_DENTRO_ESTADO"), v("CFOP"));
    // Any CFOP other than 5405 gives 6102, including an empty one, which reads as 0.
    p.insert(QStringLiteral("CFOP_FORA_ESTADO"), cfop == 5405 ? 6403 : 6102);
    p.insert(QStringLiteral("MG_CUSTO"), 0);
    p.insert(QStringLiteral("MG_LUCRO"), v("MG_LUCRO"));
    p.insert(QStringLiteral("PRC_VENDA"), v("PRC_VENDA"));
    // Without a fraction count the register's own default stays.
    if (v("QTDE_FRACIONADO").toDouble() > 0)
        p.insert(QStringLiteral("QTD_FRACAO"), v("QTDE_FRACIONADO"));
    const QString gtin = v("CEAN").toString().trimmed();
    // "SEM GTIN" is the NF-e's wording for an item without a barcode. It is stored as null, so
    // that such products do not all share the same text as their code.
    if (!gtin.isEmpty() && gtin.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) != 0)
        p.insert(QStringLiteral("CODIGO_BARRA"), gtin);
    else
        p.insert(QStringLiteral("CODIGO_BARRA"), QVariant(QMetaType(QMetaType::QString)));
    return p;
}

void TVinculoItemCompra::Proximo()
{
    const int linha = FItens.currentRow();
    // On the last row, or with no current row, the cursor stays where it is.
    if (linha >= 0 && linha + 1 < FItens.rowCount())
        FItens.setCurrentRow(linha + 1);
}

} // namespace tolv::invoices
