/*
 * Turns one item of a supplier's NF-e into a COMPRAS_ITENS row. GravarItemCompra binds the header
 * values, derives line total and charges, and looks the supplier's item code up in the product
 * register to decide between a linked and an unlinked row. CalcularFreteItem and
 * MapearCFOPFornecedor are pure calculations that supply its freight and CFOP columns. The
 * parameters are bound piecemeal and the insert runs once at the end, so an error on the way
 * leaves no row. The caller's transaction is neither committed nor rolled back here.
 */
#include "invoices/entrada/ItemCompraXML.h"

#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/NFeItens.h"
#include "invoices/entrada/PrecoItemCompra.h"
#include "invoices/entrada/Produto.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::invoices {

using core::Currency;

namespace {

// A layout code read as a number; ASemValor when the code is empty or no number.
int codigo(const QString& ATexto, int ASemValor)
{
    bool ok = false;
    // Leading zeros are dropped, so "060" gives 60 and "00" gives 0, which a fallback of -1 keeps
    // apart from a missing code. An empty text leaves ok false.
    const int valor = ATexto.trimmed().toInt(&ok);
    return ok ? valor : ASemValor;
}

// The strict counterpart of codigo: surrounding blanks are tolerated, but an empty text or one
// such as "6.102" raises instead of yielding a fallback.
int inteiroObrigatorio(const QString& ATexto)
{
    bool ok = false;
    const int valor = ATexto.trimmed().toInt(&ok);
    if (!ok)
        throw core::ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(ATexto));
    return valor;
}

// Returns a QVariant because a QDate alone has no way to be bound as "no value"; the time of day
// is dropped.
QVariant dataOuNulo(const QDateTime& AData)
{
    return AData.isValid() ? QVariant(AData.date()) : QVariant();
}

} // namespace

// For the listed codes the leading digit picks the entry side, 5 giving a 1xxx entry CFOP and 6 a
// 2xxx one, while the sale CFOP and CSOSN depend on the group: 6403 gives 5405/500/2403 and 5403
// gives 5405/500/1403.
TMapeamentoCFOP MapearCFOPFornecedor(int ACFOPFornecedor)
{
    switch (ACFOPFornecedor) {
    case 6101:
    case 6102:
        // The braces fill CFOP, CSOSN and CFOPEntrada by position; all three are int, so a swapped
        // order would still compile.
        return {5102, 102, 2102};
    case 5401:
    case 5403:
    case 5405:
        return {5405, 500, 1403};
    case 6401:
    case 6403:
    case 6405:
        return {5405, 500, 2403};
    // 5101 and 5102 have no case of their own and are answered here, so changing this result
    // changes theirs too.
    default:
        return {5102, 102, 1102};
    }
}

TFreteItem CalcularFreteItem(Currency AFreteValor, Currency ATotalNF, Currency AValorUnitario)
{
    TFreteItem frete;
    // Both values are divisors below; returning early leaves the share and the percentage at zero.
    if (ATotalNF.isZero() || AValorUnitario.isZero())
        return frete;
    // With freight 50, total 1000 and unit price 20 the share is 50 × 20 ÷ 1000 = 1.0000, and the
    // percentage 1 ÷ 20 × 100 = 5.0000.
    frete.Valor = Currency::fromDouble(AFreteValor.toDouble() * AValorUnitario.toDouble() / ATotalNF.toDouble());
    // Worked out from the share already rounded: freight 10, total 300 and unit price 1 give
    // 0.0333 and so 3.33, not 3.3333.
    frete.Percentual = Currency::fromDouble(frete.Valor.toDouble() / AValorUnitario.toDouble() * 100.0);
    return frete;
}

void GravarItemCompra(db::Transaction& ATransacao, const TCabecalhoItem& ACabecalho,
                      const fiscal::TDetCollectionItem& AItem, Currency ACusto, TProduto& AProduto)
{
    const fiscal::TProd& prod = AItem.Prod;
    const fiscal::TICMS& icms = AItem.Imposto.ICMS;
    const fiscal::TIPI& ipi = AItem.Imposto.IPI;

    // PRC_VENDA_DIGITADO starts as 'NAO' because nobody has typed a price yet. Until it is 'SIM',
    // PrecosDoCadastro may refresh the item's price from the register, and the posting does not
    // take the item's price as the product's new one.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral(
                    "INSERT INTO COMPRAS_ITENS (CODIGO, FORNECEDOR, NOTAFISCAL, MODELO, SERIE, DATA, DATAENTRADA, "
                    "IDPRODUTO, ASSOCIAR_AUTO, PRODUTO, CODPRODFOR, MG_LUCRO, PRC_VENDA, QTDE_FRACIONADO, VLR_FRACIONADO, "
                    "DESCRICAO, DESCPRODFOR, UND, QUANTIDADE, CEAN, VL_UNITARIO, DESCONTO_VLR, VL_TOTAL, PFRETE_VALOR, "
                    "PFRETE, "
                    "LOTE, LOTE_QTD, VALIDADE, LOT_FAB, ICMS_BASECALCULO, ICMS, ICMS_VALOR, IPI_BASECALCULO, IPI, "
                    "IPI_VALOR, PICMS, VICMS, PREDBCST, VBCST, PICMSST, VICMSST, PST, VBCSTRET, VICMSSTRET, "
                    "VICMSSUBSTITUTO, PREDBCEFET, VBCEFET, PICMSEFET, VICMSEFET, IDNCM, IDCEST, IDCSTORIGEM, IDCSTICMS, "
                    "IDCSOSNICMS, IDANP, IDCSTIPI, IDCSTPIS, IDCSTCOFINS, INDESCALA, CFOP, CFOP_ENTRADA, VL_ENCARGOS, "
                    "PRC_VENDA_DIGITADO) VALUES ("
                    ":CODIGO, :FORNECEDOR, :NOTAFISCAL, :MODELO, :SERIE, :DATA, :DATAENTRADA, "
                    ":IDPRODUTO, :ASSOCIAR_AUTO, :PRODUTO, :CODPRODFOR, :MG_LUCRO, :PRC_VENDA, :QTDE_FRACIONADO, "
                    ":VLR_FRACIONADO, :DESCRICAO, :DESCPRODFOR, :UND, :QUANTIDADE, :CEAN, :VL_UNITARIO, :DESCONTO_VLR, "
                    ":VL_TOTAL, :PFRETE_VALOR, :PFRETE, "
                    ":LOTE, :LOTE_QTD, :VALIDADE, :LOT_FAB, :ICMS_BASECALCULO, :ICMS, :ICMS_VALOR, :IPI_BASECALCULO, :IPI, "
                    ":IPI_VALOR, :PICMS, :VICMS, :PREDBCST, :VBCST, :PICMSST, :VICMSST, :PST, :VBCSTRET, :VICMSSTRET, "
                    ":VICMSSUBSTITUTO, :PREDBCEFET, :VBCEFET, :PICMSEFET, :VICMSEFET, :IDNCM, :IDCEST, :IDCSTORIGEM, "
                    ":IDCSTICMS, :IDCSOSNICMS, :IDANP, :IDCSTIPI, :IDCSTPIS, :IDCSTCOFINS, :INDESCALA, :CFOP, :CFOP_ENTRADA, "
                    ":VL_ENCARGOS, 'NAO')"));
    auto valor = [&q](const char* nome, Currency v) { q.setCurrency(QLatin1String(nome), v); };

    q.setInt(QStringLiteral("CODIGO"), ACabecalho.Compra);
    q.setInt(QStringLiteral("FORNECEDOR"), ACabecalho.Fornecedor);
    q.setString(QStringLiteral("NOTAFISCAL"), ACabecalho.NotaFiscal);
    q.setString(QStringLiteral("MODELO"), ACabecalho.Modelo);
    q.setString(QStringLiteral("SERIE"), ACabecalho.Serie);
    q.setDate(QStringLiteral("DATA"), ACabecalho.Data);
    q.setDate(QStringLiteral("DATAENTRADA"), ACabecalho.DataEntrada);

    const Currency unitario = Currency::fromDouble(prod.vUnCom);
    // Multiplies the unrounded unit price and rounds once: 1000 units at 0.123456 total 123.456,
    // where the rounded 0.1235 would give 123.5.
    const Currency total = Currency::fromDouble(prod.vUnCom * prod.qCom.toDouble());
    // What the note bills for the line beyond its value less its discount.
    const Currency encargos = ACusto - (total - prod.vDesc);

    // The automatic link: the product this supplier's item code was registered under.
    AProduto.Limpar();
    // The lookup runs in the same transaction as the insert and fills AProduto, which the whole
    // linked branch reads.
    if (AProduto.GetByCodFornecedor(ATransacao, ACabecalho.Fornecedor, prod.cProd)) {
        q.setInt(QStringLiteral("IDPRODUTO"), AProduto.IDProduto);
        q.setString(QStringLiteral("ASSOCIAR_AUTO"), QStringLiteral("SIM"));
        q.setString(QStringLiteral("PRODUTO"), AProduto.CodProprio);
        q.setString(QStringLiteral("CODPRODFOR"), AProduto.CodProprio);
        // The product's price, and the margin it makes on this item's cost price: what the product
        // shows once the purchase is posted (a product without a price keeps its margin).
        TPrecoItemCompra preco;
        // The quantities, discount and charges must all be in place before the margin is
        // recalculated, since they make up the cost price it is measured against.
        preco.VlUnitario = unitario.toDouble();
        preco.Quantidade = prod.qCom.toDouble();
        preco.VlTotal = total.toDouble();
        preco.DescontoVlr = prod.vDesc.toDouble();
        preco.VlEncargos = encargos.toDouble();
        if (AProduto.QtdFracao > 0)
            preco.QtdeFracionado = AProduto.QtdFracao.toDouble();
        preco.MgLucro = AProduto.MG_LUCRO.toDouble();
        preco.PrcVenda = AProduto.PRC_VENDA.toDouble();
        preco.MgCusto = AProduto.MG_CUSTO.toDouble();
        if (AProduto.PRC_VENDA > Currency())
            RecalcularItem(preco, TCampoPreco::PrcVenda);
        valor("MG_LUCRO", Currency::fromDouble(preco.MgLucro.value_or(0)));
        // Written from the product itself, not from the recalculated record, so the register's
        // price reaches the item unchanged.
        valor("PRC_VENDA", AProduto.PRC_VENDA);
        if (AProduto.QtdFracao > 0) {
            // SaldoDosItens later multiplies the quantity by this count: 2 boxes of 12 become 24
            // units of stock.
            valor("QTDE_FRACIONADO", AProduto.QtdFracao);
            // What one unit of the fraction costs, in view from the start.
            valor("VLR_FRACIONADO", Currency::fromDouble(CustoUnidadeVenda(preco)));
        }
    } else {
        // PrimeiroNaoVinculado finds items marked this way, so Gravar and the posting stop until
        // the item is linked. The supplier's code is kept in CODPRODFOR, from where
        // EnsinarProdutos can teach it to the product chosen.
        q.setString(QStringLiteral("ASSOCIAR_AUTO"), QStringLiteral("NAO"));
        q.setString(QStringLiteral("PRODUTO"), prod.cProd);
        q.setString(QStringLiteral("CODPRODFOR"), prod.cProd);
    }

    q.setString(QStringLiteral("DESCRICAO"), prod.xProd);
    q.setString(QStringLiteral("DESCPRODFOR"), prod.xProd);
    q.setString(QStringLiteral("UND"), prod.uCom);
    valor("QUANTIDADE", prod.qCom);
    q.setString(QStringLiteral("CEAN"), prod.cEAN);
    valor("VL_UNITARIO", unitario);
    valor("DESCONTO_VLR", prod.vDesc);
    valor("VL_TOTAL", total);
    valor("VL_ENCARGOS", encargos);
    const TFreteItem frete = CalcularFreteItem(ACabecalho.FreteValor, ACabecalho.TotalNF, unitario);
    // The share of one unit, not of the line: a line of 10 units with a share of 1.00 carries
    // 10.00 of freight.
    valor("PFRETE_VALOR", frete.Valor);
    valor("PFRETE", frete.Percentual);

    // The row holds a single lot, so an item with several records its first one.
    if (prod.rastro.Count() > 0) {
        const fiscal::TRastroCollectionItem& rastro = prod.rastro[0];
        q.setString(QStringLiteral("LOTE"), rastro.nLote);
        valor("LOTE_QTD", rastro.qLote);
        q.setParam(QStringLiteral("VALIDADE"), dataOuNulo(rastro.dVal));
        q.setParam(QStringLiteral("LOT_FAB"), dataOuNulo(rastro.dFab));
    }

    valor("ICMS_BASECALCULO", icms.vBC);
    valor("ICMS", icms.pICMS);
    valor("ICMS_VALOR", icms.vICMS);
    valor("IPI_BASECALCULO", ipi.vBC);
    valor("IPI", ipi.pIPI);
    valor("IPI_VALOR", ipi.vIPI);
    // The ICMS rate and value fill two pairs of columns, ICMS with ICMS_VALOR and PICMS with
    // VICMS; a change to one pair has to be made in the other.
    valor("PICMS", icms.pICMS);
    valor("VICMS", icms.vICMS);
    valor("PREDBCST", icms.pRedBCST);
    valor("VBCST", icms.vBCST);
    valor("PICMSST", icms.pICMSST);
    valor("VICMSST", icms.vICMSST);
    valor("PST", icms.pST);
    valor("VBCSTRET", icms.vBCSTRet);
    valor("VICMSSTRET", icms.vICMSSTRet);
    valor("VICMSSUBSTITUTO", icms.vICMSSubstituto);
    valor("PREDBCEFET", icms.pRedBCEfet);
    valor("VBCEFET", icms.vBCEfet);
    valor("PICMSEFET", icms.pICMSEfet);
    valor("VICMSEFET", icms.vICMSEfet);

    q.setString(QStringLiteral("IDNCM"), prod.NCM);
    q.setString(QStringLiteral("IDCEST"), prod.CEST);
    q.setInt(QStringLiteral("IDCSTORIGEM"), codigo(fiscal::OrigemMercadoriaToStr(icms.orig), -1));
    q.setInt(QStringLiteral("IDCSTICMS"), codigo(fiscal::CSTIcmsToStr(icms.CST), -1));
    q.setString(QStringLiteral("IDANP"), QString::number(prod.comb.cProdANP));
    // Without an IPI group (whose cEnq is required) the item has no IPI CST.
    q.setInt(QStringLiteral("IDCSTIPI"), ipi.cEnq.isEmpty() ? -1 : codigo(fiscal::CstIpiToStr(ipi.CST), -1));
    q.setInt(QStringLiteral("IDCSTPIS"), codigo(fiscal::CSTPisToStr(AItem.Imposto.PIS.CST), 0));
    q.setInt(QStringLiteral("IDCSTCOFINS"), codigo(fiscal::CSTCofinsToStr(AItem.Imposto.COFINS.CST), -1));
    q.setString(QStringLiteral("INDESCALA"), fiscal::IndEscalaToStr(prod.indEscala));

    // Unlike the tax codes above, the CFOP has no fallback: a text that is no whole number raises
    // here, before the insert.
    const TMapeamentoCFOP cfop = MapearCFOPFornecedor(inteiroObrigatorio(prod.CFOP));
    q.setInt(QStringLiteral("CFOP"), cfop.CFOP);
    q.setInt(QStringLiteral("IDCSOSNICMS"), cfop.CSOSN);
    q.setInt(QStringLiteral("CFOP_ENTRADA"), cfop.CFOPEntrada);

    q.execute();
    // Not reached when something above raises; the clearing ahead of the lookup keeps the next
    // item from seeing this product's data even then.
    AProduto.Limpar();
}

} // namespace tolv::invoices
