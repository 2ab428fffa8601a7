// The toolbox's sale writers: sale items with their prices, discounts and taxes, item numbers,
// the customer and status of a sale and of a sales order, the customer's last purchase, and the
// stock of a sale.
#include "app/utilitarios/Utilitarios.h"

#include "app/banco/LeituraTravada.h"

#include "app/log/ClassificacaoErros.h"
#include "app/impostos/IBPT.h"
#include "app/impostos/ItemVendaFiscal.h"
#include "app/estoque/MovimentadorEstoque.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/log/SistemaMensagens.h"
#include "app/impostos/ClassificacaoReforma.h"
#include "app/utilitarios/UtilitariosEscrita.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QList>

#include <algorithm>

namespace tolv::app {

using core::Currency;
using escrita::percentualArredondado;
using escrita::produtoArredondado;
using escrita::relancarEmErro;

namespace {

// Flags in this code are compared with exactly this text, in capitals; the callers trim the blanks
// first, because a fixed-width column can hand its value back padded.
const QString kSim = QStringLiteral("SIM");

// aTotal over aQuantidade to ten decimals (the most a document's unit value carries), half away
// from zero, worked out on integers; the column and the document keep it as a floating-point
// number, taken from its exact decimal text.
double ValorUnitarioDoTotal(Currency aTotal, Currency aQuantidade)
{
    // Guards the division below; a quantity of zero or less has no unit value and yields 0.
    if (aQuantidade <= 0)
        return 0;
    // Both amounts are raw integers of the same scale, so the scale cancels in the division. For
    // 10.00 over 3 the quotient is 33333333333, that is 3 and 3333333333 ten-billionths. The 128
    // bits are needed because a raw total above about 922 million times this factor no longer fits
    // in 64.
    const __int128 escala = 10'000'000'000LL; // ten decimals
    const __int128 total = static_cast<__int128>(aTotal.raw()) * escala;
    // Adding half the divisor before the integer division rounds to the nearest instead of cutting
    // off.
    const __int128 unitario = (total + aQuantidade.raw() / 2) / aQuantidade.raw();
    const qint64 inteiro = qint64(unitario / escala);
    const qint64 decimais = qint64(unitario % escala);
    // The decimals are padded with zeros to ten places. For 6.15 over 3 the remainder is
    // 500000000, and the padding gives "2.0500000000"; without it the text would read 2.5.
    return QStringLiteral("%1.%2").arg(inteiro).arg(decimais, 10, 10, QLatin1Char('0')).toDouble();
}

bool ehSim(const db::Field& campo)
{
    // The comparison is case-sensitive, so any text other than the capitals counts as no.
    return campo.asString().trimmed() == kSim;
}

// The product's column as the statement gave it (NULL stays NULL).
void copiar(db::Query& destino, const QString& parametro, const db::Query& produto, const QString& coluna)
{
    destino.setParam(parametro, produto.field(coluna).asVariant());
}

// The promotion percent of a product row (PROMOCAO 'SIM' and PROMOCAODESCONTO above 0), else 0.
Currency promocaoDoProduto(const db::Query& produto)
{
    // Only the flag and the percent decide: a percent left in the column has no effect once the
    // flag is off, and the flag alone gives no discount while the percent is 0.
    const Currency percentual = produto.field(QStringLiteral("PROMOCAODESCONTO")).asCurrency();
    return ehSim(produto.field(QStringLiteral("PROMOCAO"))) && percentual > 0 ? percentual : Currency();
}

// The sale number of a document text as a whole number; 0 when it is none.
int numeroDaVenda(const QString& aNumeroVenda)
{
    // The whole text has to be a number: "45" gives 45, while "45-A", an empty text or a value
    // beyond the int range gives 0. The stock movements use the result as their link to the sale,
    // and anularSaidasVenda does nothing for 0.
    bool ok = false;
    const int numero = aNumeroVenda.trimmed().toInt(&ok);
    return ok ? numero : 0;
}

// The one way to the stock service for the exits, returns and item cancellations below. It works
// in the caller's transaction, so the movement is kept or undone together with the sale's other
// writes.
void movimentar(db::Transaction& transacao, const TMovimentoEstoqueVenda& movimento)
{
    // Holding the shared pointer in a local keeps the service alive until the call ends. Without a
    // registered service the sale must not go on as if its stock had moved, hence the exception.
    const std::shared_ptr<IMovimentadorEstoque> movimentador = MovimentadorEstoque();
    if (!movimentador)
        throw core::InvalidOperation(QStringLiteral("Serviço de estoque não registrado"));
    movimentador->Movimentar(transacao, movimento);
}

// The sale's stock exits of a product stop counting as sold (the ABC curve reads only exits not
// marked cancelled): they are marked cancelled with the day, the user and the reason, and stay in
// the stock history beside the return that brought their goods back. AQuantidade > 0 marks only
// the latest exit of that quantity (one cancelled item); otherwise every exit of the product. The
// caller holds the product's lock, so the daily totals of the exits are rewritten under it.
void anularSaidasVenda(db::Transaction& transacao, int venda, int produto, double AQuantidade, int usuario,
                       const QString& motivo)
{
    // Without a sale number there is nothing to tie the exits to.
    if (venda <= 0)
        return;
    // Rows already marked cancelled are left out. That is what lets repeated calls work: with two
    // exits of 2 units, the first cancelled item marks the newer one and the second cancelled item
    // finds the older one.
    const QString sel = QStringLiteral("REFERENCIA_ID = :VENDA AND PRODUTO_CODIGO = :PRODUTO AND TIPO_MOVIMENTO = 'S' "
                                       "AND SUBTIPO_MOVIMENTO = 'VENDA' AND CANCELADO = 'NAO'");
    // When no exit has that quantity the inner SELECT gives NULL, the comparison matches no row
    // and nothing is marked; this is not reported as an error.
    const QString onde = AQuantidade > 0
                             ? QStringLiteral("ID = (SELECT FIRST 1 ID FROM MOV_ESTOQUE WHERE %1 AND QUANTIDADE = :QUANTIDADE "
                                              "ORDER BY ID DESC)")
                                   .arg(sel)
                             : sel;
    // The condition text is the same in both shapes of the statement, so VENDA and PRODUTO are
    // bound in either case, whereas QUANTIDADE exists only in the shape with the inner SELECT.
    db::Query q(transacao.database(), transacao,
                QStringLiteral("UPDATE MOV_ESTOQUE SET CANCELADO = 'SIM', DATA_CANCELAMENTO = CURRENT_DATE, "
                               "USUARIO_CANCELAMENTO = :USUARIO, MOTIVO_CANCELAMENTO = :MOTIVO WHERE ")
                    + onde);
    q.setInt(QStringLiteral("VENDA"), venda);
    q.setInt(QStringLiteral("PRODUTO"), produto);
    // Going through Currency also drops floating-point noise: 0.30000000000000004 is compared as
    // 0.3, which an equality test needs.
    if (AQuantidade > 0) // the quantity as the stock service stored it: four decimals
        q.setDouble(QStringLiteral("QUANTIDADE"), Currency::fromDouble(AQuantidade).toDouble());
    // An unknown user is stored as NULL, not as user 0.
    if (usuario > 0)
        q.setInt(QStringLiteral("USUARIO"), usuario);
    else
        q.setNull(QStringLiteral("USUARIO"));
    q.setString(QStringLiteral("MOTIVO"), motivo);
    q.execute();
}

// Locks the sale row (the sale's company, or the selected one) in the transaction.
int travarVenda(db::Transaction& transacao, int idVenda)
{
    // The lock lasts until the transaction ends, not just until this query is closed, so
    // everything the caller does afterwards is covered by it.
    db::Query q(transacao.database(), transacao, QStringLiteral("SELECT EMPRESA FROM VENDAS WHERE CODIGO = :ID WITH LOCK"));
    q.setInt(QStringLiteral("ID"), idVenda);
    AbrirTravando(q);
    // A missing sale row, or one whose company is not above 0, falls back to the selected company.
    return !q.eof() && q.field(0).asInt() > 0 ? q.field(0).asInt() : escrita::empresaAtual();
}

} // namespace

// ---- Sale items ----

bool TUtilitarios::SQLInserirItemVenda(db::Transaction& ATransacao, int aIDEmpresa, int aIDVenda, int aItemSeq,
                                       Currency aQtde, const db::Query& aTblProduto, bool aBalanca,
                                       Currency aValorUnit, Currency aAliqDesconto,
                                       std::optional<Currency> aTotalCobrado)
{
    // The argument has no effect: the item's BALANCA column is copied from the product row below.
    Q_UNUSED(aBalanca);
    const QString operacao = QStringLiteral("SQLInserirItemVenda");
    // Every standard exception raised in here becomes a false result. The transaction is neither
    // committed nor rolled back, so the caller must check the result and decide what happens to
    // it.
    try {
        const TDadosEmpresa& empresa = SessaoEmpresa().DadosEmpresa();
        const db::Query& produto = aTblProduto;
        // The product query has to be open and standing on the product's row; it is only read
        // here, never moved.
        if (!produto.isOpen() || produto.eof())
            throw core::InvalidOperation(QStringLiteral("Produto não informado para o item da venda"));

        // Tax reform: a product without an IBS/CBS classification the NFC-e can use (none, an
        // inactive one, one the table keeps out of the NFC-e, a deferral) stops the sale here,
        // before it is paid.
        const bool reforma = empresa.GERA_REFORMA_TRIBUTARIA.trimmed() == kSim;
        // Stays 0 when the company does not use the reform; the classification is then neither
        // read nor checked.
        const int cstIbsCbs = reforma ? produto.field(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")).asInt() : 0;
        std::optional<TClassificacaoReforma> classificacao;
        if (reforma) {
            // Read in the sale's own transaction. The refusal below is also what allows the
            // classification to be dereferenced later on: a product that has none must leave the
            // method before the INSERT is bound.
            classificacao = LerClassificacaoReforma(ATransacao, cstIbsCbs);
            const QString texto =
                RecusaClassificacaoReforma(classificacao, 65, produto.field(QStringLiteral("DESCRICAO")).asString());
            // An empty text means accepted. Otherwise the operator is told why, the refusal is
            // passed on under this operation's name and nothing has been written yet.
            if (!texto.isEmpty()) {
                TSistemaMensagens::Informar(texto, TituloRecusaClassificacao());
                TratarErroSQL(operacao, core::Error(texto));
                return false;
            }
        }

        // A unit price of zero or less means that none was given, and the product's sale price is
        // used.
        const Currency preco = aValorUnit > 0 ? aValorUnit : produto.field(QStringLiteral("PRC_VENDA")).asCurrency();
        // A negative quantity is taken as 1; zero is kept as zero.
        const Currency quantidade = aQtde < 0 ? Currency(1) : aQtde;
        // What the item is charged: its gross rounded once to the cent less its discount, the
        // figures the NFC-e writes as vProd and vDesc; a label's total is charged as it stands.
        const Currency brutoCobrado = aTotalCobrado ? aTotalCobrado->rounded(2) : produtoArredondado(quantidade, preco, 2);
        // The base for percentages keeps four decimals, because rounding it first can move a cent.
        // With 0.608 at 2.00 the base is 1.2160 and the charge 1.22; a 30% discount is 0.3648, so
        // 0.36, whereas 30% of 1.22 would give 0.37.
        const Currency bruto = aTotalCobrado ? brutoCobrado : produtoArredondado(quantidade, preco, 4);
        // The price is replaced only when it does not reproduce the label's total. With 0.333 at
        // 14.99 the product is 4.99; if the label says 5.00, the unit value becomes 5.00 / 0.333 =
        // 15.0150150150. When both agree, the listed price is kept.
        const double unitario = aTotalCobrado && produtoArredondado(quantidade, preco, 2) != brutoCobrado
                                    ? ValorUnitarioDoTotal(brutoCobrado, quantidade)
                                    : preco.toDouble();

        Currency desconto;
        // The promotion is the starting discount. A percent given by the caller takes its place
        // and is not added to it: a promotion of 10% with a given 5% ends as 5%.
        // SQLUpdateDescontoItem, in contrast, adds the two.
        const Currency promocao = promocaoDoProduto(produto);
        if (promocao > 0)
            desconto = percentualArredondado(bruto, promocao, 2);
        if (aAliqDesconto > 0)
            desconto = percentualArredondado(bruto, aAliqDesconto, 2);
        // A percent above 100 would otherwise make the item's total negative.
        if (desconto > brutoCobrado)
            desconto = brutoCobrado;

        const int origem = produto.field(QStringLiteral("ID_CST_ORIGEM")).asInt();
        TIBPT ibpt;
        // Looked up by NCM, EXTIPI and origin. The three percentages it leaves in the object are
        // bound below, each beside the amount worked out from it.
        ibpt.GetIBPT(ATransacao, produto.field(QStringLiteral("ID_NCM")).asString(),
                     produto.field(QStringLiteral("EXTIPI")).asString(), origem);

        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral(
                        "INSERT INTO VENDAS_ITENS (CODIGO, EMPRESA, ITEM, STATUS, ID_PRODUTO, REFERENCIA_PRODUTO, "
                        "BALANCA, DESCRICAO, UND, QUANTIDADE, VLR_UNIT, VLR_BRUTO, DESCONTO, VLR_DESCONTO, VLR_TOTAL, "
                        "NCM, EXTIPI, CEST, CFOP, SERIE, MODELO, CODIGOBARRA, VLR_CUSTO_PRODUTO, ICMS, IPI, PPIS, "
                        "PCOFINS, IDCSTCSOSN, IDCSTORIGEM, IDCSTIPI, IDCSTPIS, IDCSTCOFINS, IN_ALIQ_MUNICIPAL, "
                        "IN_VL_MUNICIPAL, IN_ALIQ_ESTADUAL, IN_VL_ESTADUAL, IN_ALIQ_FEDERAL, IN_VL_FEDERAL, "
                        "ID_CST_IBS_CBS, CST_IBS_CBS, ALIQ_IBS_UF, ALIQ_IBS_MUN, ALIQ_CBS, ALIQ_IS, CCLASS_TRIB) "
                        "VALUES (:CODIGO, :EMPRESA, :ITEM, :STATUS, :ID_PRODUTO, :REFERENCIA_PRODUTO, "
                        ":BALANCA, :DESCRICAO, :UND, :QUANTIDADE, :VLR_UNIT, :VLR_BRUTO, :DESCONTO, :VLR_DESCONTO, "
                        ":VLR_TOTAL, :NCM, :EXTIPI, :CEST, :CFOP, :SERIE, :MODELO, :CODIGOBARRA, :VLR_CUSTO_PRODUTO, "
                        ":ICMS, :IPI, :PPIS, :PCOFINS, :IDCSTCSOSN, :IDCSTORIGEM, :IDCSTIPI, :IDCSTPIS, :IDCSTCOFINS, "
                        ":IN_ALIQ_MUNICIPAL, :IN_VL_MUNICIPAL, :IN_ALIQ_ESTADUAL, :IN_VL_ESTADUAL, :IN_ALIQ_FEDERAL, "
                        ":IN_VL_FEDERAL, :ID_CST_IBS_CBS, :CST_IBS_CBS, :ALIQ_IBS_UF, :ALIQ_IBS_MUN, :ALIQ_CBS, "
                        ":ALIQ_IS, :CCLASS_TRIB)"));
        // In this table CODIGO is the sale's code, not a key of the item; an item is found by
        // CODIGO and ITEM together, as the other methods here do.
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.setInt(QStringLiteral("EMPRESA"), aIDEmpresa);
        q.setInt(QStringLiteral("ITEM"), aItemSeq);
        q.setString(QStringLiteral("STATUS"), QString());
        // The product's data are written into the item itself, so a later change in the product
        // register does not alter what was sold.
        copiar(q, QStringLiteral("ID_PRODUTO"), produto, QStringLiteral("CODIGO"));
        copiar(q, QStringLiteral("REFERENCIA_PRODUTO"), produto, QStringLiteral("REFERENCIA"));
        copiar(q, QStringLiteral("BALANCA"), produto, QStringLiteral("BALANCA"));
        copiar(q, QStringLiteral("DESCRICAO"), produto, QStringLiteral("DESCRICAO"));
        copiar(q, QStringLiteral("UND"), produto, QStringLiteral("UNIDADE"));
        q.setCurrency(QStringLiteral("QUANTIDADE"), quantidade);
        // Bound as a double because a unit value derived from a label's total can carry ten
        // decimals, more than Currency holds.
        q.setDouble(QStringLiteral("VLR_UNIT"), unitario);
        q.setCurrency(QStringLiteral("VLR_BRUTO"), brutoCobrado);
        // Holds only the percent the caller gave. An item of 20.00 with just a 10% promotion is
        // stored with DESCONTO 0, VLR_DESCONTO 2.00 and VLR_TOTAL 18.00, so the amount cannot be
        // worked back from this column.
        q.setCurrency(QStringLiteral("DESCONTO"), aAliqDesconto);
        q.setCurrency(QStringLiteral("VLR_DESCONTO"), desconto);
        q.setCurrency(QStringLiteral("VLR_TOTAL"), brutoCobrado - desconto);
        copiar(q, QStringLiteral("NCM"), produto, QStringLiteral("ID_NCM"));
        copiar(q, QStringLiteral("EXTIPI"), produto, QStringLiteral("EXTIPI"));
        copiar(q, QStringLiteral("CEST"), produto, QStringLiteral("ID_CEST"));
        // The item starts from the product's in-state CFOP, which passes through the NFC-e's own
        // rule before it is stored.
        q.setInt(QStringLiteral("CFOP"), app::CFOPItemNFCe(produto.field(QStringLiteral("CFOP_DENTRO_ESTADO")).asInt()));
        q.setString(QStringLiteral("SERIE"), empresa.NFCE_SERIE);
        // 65 is the fiscal model of the NFC-e, the same one the classification was checked against
        // above.
        q.setString(QStringLiteral("MODELO"), QStringLiteral("65"));
        // The product's barcode; a product whose GTIN was registered among its barcodes (the
        // register's GTIN field) has none of its own, and its item keeps that GTIN so the screen
        // shows it and the item can be taken out by it.
        const QString gtin = produto.field(QStringLiteral("CODIGO_BARRA")).asString().trimmed().isEmpty()
                                 ? GTINProduto(ATransacao, produto.field(QStringLiteral("CODIGO")).asInt())
                                 : QString();
        // Copying the product's own column also carries over a NULL or blank barcode.
        // SQLCancelarItemVenda has a separate condition to find such items.
        if (gtin.isEmpty())
            copiar(q, QStringLiteral("CODIGOBARRA"), produto, QStringLiteral("CODIGO_BARRA"));
        else
            q.setString(QStringLiteral("CODIGOBARRA"), gtin);
        copiar(q, QStringLiteral("VLR_CUSTO_PRODUTO"), produto, QStringLiteral("PRC_CUSTO"));
        copiar(q, QStringLiteral("ICMS"), produto, QStringLiteral("ALIQ_ICMS"));
        copiar(q, QStringLiteral("IPI"), produto, QStringLiteral("ALIQ_IPI"));
        copiar(q, QStringLiteral("PPIS"), produto, QStringLiteral("ALIQ_PIS"));
        copiar(q, QStringLiteral("PCOFINS"), produto, QStringLiteral("ALIQ_COFINS"));
        // Regime 1 is the Simples Nacional, whose ICMS situation is given by a CSOSN code; other
        // regimes use the CST. Both share one column of the item, so its meaning depends on the
        // company's regime.
        copiar(q, QStringLiteral("IDCSTCSOSN"), produto,
               empresa.REGIME_TRIB == 1 ? QStringLiteral("ID_CSOSN_ICMS") : QStringLiteral("ID_CST_ICMS"));
        copiar(q, QStringLiteral("IDCSTORIGEM"), produto, QStringLiteral("ID_CST_ORIGEM"));
        copiar(q, QStringLiteral("IDCSTIPI"), produto, QStringLiteral("ID_CST_IPI"));
        copiar(q, QStringLiteral("IDCSTPIS"), produto, QStringLiteral("ID_CST_PIS"));
        copiar(q, QStringLiteral("IDCSTCOFINS"), produto, QStringLiteral("ID_CST_COFINS"));
        // The approximate taxes are taken from the gross, before the discount.
        q.setCurrency(QStringLiteral("IN_ALIQ_MUNICIPAL"), ibpt.AliquotaMunicipal);
        // A gross of 50.00 at 13.46% stores 6.73, whatever discount the item has. The gross used
        // is the four-decimal one, rounded only here.
        q.setCurrency(QStringLiteral("IN_VL_MUNICIPAL"), percentualArredondado(bruto, ibpt.AliquotaMunicipal, 2));
        q.setCurrency(QStringLiteral("IN_ALIQ_ESTADUAL"), ibpt.AliquotaEstadual);
        q.setCurrency(QStringLiteral("IN_VL_ESTADUAL"), percentualArredondado(bruto, ibpt.AliquotaEstadual, 2));
        q.setCurrency(QStringLiteral("IN_ALIQ_FEDERAL"), ibpt.ALiquotaFederal);
        q.setCurrency(QStringLiteral("IN_VL_FEDERAL"), percentualArredondado(bruto, ibpt.ALiquotaFederal, 2));
        if (reforma) {
            // The two codes come from the classification just read, while the rates come from the
            // product's own columns.
            q.setInt(QStringLiteral("ID_CST_IBS_CBS"), cstIbsCbs);
            q.setString(QStringLiteral("CST_IBS_CBS"), classificacao->CST);
            q.setString(QStringLiteral("CCLASS_TRIB"), classificacao->cClassTrib);
            copiar(q, QStringLiteral("ALIQ_IBS_UF"), produto, QStringLiteral("CUSTOM_ALIQ_IBS_UF"));
            copiar(q, QStringLiteral("ALIQ_IBS_MUN"), produto, QStringLiteral("CUSTOM_ALIQ_IBS_MUN"));
            copiar(q, QStringLiteral("ALIQ_CBS"), produto, QStringLiteral("CUSTOM_ALIQ_CBS"));
            copiar(q, QStringLiteral("ALIQ_IS"), produto, QStringLiteral("CUSTOM_ALIQ_IS"));
        }
        // Without the reform the IBS/CBS columns stay NULL (the parameters' initial value).
        q.execute();
        return true;
    } catch (const std::exception& e) {
        TratarErroSQL(operacao, e);
        return false;
    }
}

// Recalculates an existing item's discount from its quantity and unit value and writes gross,
// discount and total together. It starts over each time, so calling it twice with the same values
// does not pile up discounts. Product and item are found separately, by reference and by sale and
// item number.
bool TUtilitarios::SQLUpdateDescontoItem(db::Transaction& ATransacao, int mIDVenda, int mItem,
                                         const QString& mIDProduto, Currency aPercDesc,
                                         std::optional<Currency> aValorDesc)
{
    try {
        db::Query produto(ATransacao.database(), ATransacao,
                          QStringLiteral("SELECT PROMOCAO, PROMOCAODESCONTO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA"));
        produto.setString(QStringLiteral("REFERENCIA"), mIDProduto);
        produto.open();
        // An unknown reference ends in false without any message, unlike a missing item, which is
        // reported to the operator.
        if (produto.eof())
            return false;
        // Unlike the price, the promotion is the one the product has now.
        const Currency promocao = promocaoDoProduto(produto);

        db::Query item(ATransacao.database(), ATransacao,
                       QStringLiteral("SELECT QUANTIDADE, VLR_UNIT FROM VENDAS_ITENS WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
        item.setInt(QStringLiteral("CODIGO"), mIDVenda);
        item.setInt(QStringLiteral("ITEM"), mItem);
        item.open();
        if (item.eof()) {
            TSistemaMensagens::Erro(QStringLiteral("Item não encontrado na venda"));
            return false;
        }
        // The discount is worked out on the price the item was sold at, not the product's
        // current price, so the item's values stay consistent with each other.
        const Currency quantidade = item.field(0).asCurrency();
        const Currency unitario = item.field(1).asCurrency();
        const Currency bruto = produtoArredondado(quantidade, unitario, 4);
        const Currency brutoCobrado = produtoArredondado(quantidade, unitario, 2);
        // The extra discount is added to the promotion. For 2 at 10.00 with a 10% promotion the
        // start is 2.00; a further 5% makes it 3.00 and the total 17.00, while a fixed amount of
        // 4.50 makes it 6.50 and the total 13.50.
        Currency desconto = percentualArredondado(bruto, promocao, 2);
        // A given amount takes precedence over the percent even when it is zero or negative; it
        // then adds nothing and the percent is still ignored.
        if (aValorDesc)
            desconto += aValorDesc->rounded(2) > 0 ? aValorDesc->rounded(2) : Currency();
        else if (aPercDesc > 0)
            desconto += percentualArredondado(bruto, aPercDesc, 2);
        // Promotion and extra discount together can exceed the item's value; the cap keeps the
        // total from falling below zero.
        if (desconto > brutoCobrado)
            desconto = brutoCobrado;

        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE VENDAS_ITENS SET DESCONTO = :DESCONTO, VLR_BRUTO = :VLR_BRUTO, "
                                   "VLR_DESCONTO = :VLR_DESCONTO, VLR_TOTAL = :VLR_TOTAL "
                                   "WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
        // Stores the percent as it was received, also when a fixed amount decided the discount;
        // the real amount is in VLR_DESCONTO.
        q.setCurrency(QStringLiteral("DESCONTO"), aPercDesc);
        q.setCurrency(QStringLiteral("VLR_BRUTO"), brutoCobrado);
        q.setCurrency(QStringLiteral("VLR_DESCONTO"), desconto);
        q.setCurrency(QStringLiteral("VLR_TOTAL"), brutoCobrado - desconto);
        q.setInt(QStringLiteral("CODIGO"), mIDVenda);
        q.setInt(QStringLiteral("ITEM"), mItem);
        q.execute();
        return true;
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("SQLUpdateDescontoItem"), e);
        return false;
    }
}

// Gives the figures SQLUpdateDescontoItem starts from, the item's gross and its promotion
// discount, without writing anything. It has no try block, so a database error reaches the caller
// as an exception.
TUtilitarios::TBaseDescontoItem TUtilitarios::BaseDescontoItem(db::Transaction& ATransacao, int mIDVenda, int mItem,
                                                               const QString& mIDProduto)
{
    TBaseDescontoItem base;
    db::Query produto(ATransacao.database(), ATransacao,
                      QStringLiteral("SELECT PROMOCAO, PROMOCAODESCONTO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA"));
    produto.setString(QStringLiteral("REFERENCIA"), mIDProduto);
    produto.open();
    db::Query item(ATransacao.database(), ATransacao,
                   QStringLiteral("SELECT QUANTIDADE, VLR_UNIT FROM VENDAS_ITENS WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
    item.setInt(QStringLiteral("CODIGO"), mIDVenda);
    item.setInt(QStringLiteral("ITEM"), mItem);
    item.open();
    // If either the product or the item is missing, the result is left as it was
    // default-constructed, with no message.
    if (produto.eof() || item.eof())
        return base;
    const Currency bruto = produtoArredondado(item.field(0).asCurrency(), item.field(1).asCurrency(), 4);
    // The gross is returned in cents, but the promotion is taken from the four-decimal figure, as
    // in the update. For 0.608 at 2.00 with a 30% promotion the results are 1.22 and 0.36.
    base.Bruto = bruto.rounded(2);
    base.Promocao = qMin(percentualArredondado(bruto, promocaoDoProduto(produto), 2), bruto);
    return base;
}

// Removes one item row and leaves stock alone; the goods are returned by EstornarEstoque, and the
// gap left in the numbering is closed by SQLUpdateNumItem.
void TUtilitarios::SQLCancelarItemVenda(db::Transaction& ATransacao, int aID, int aItemSeq, const QString& aCodigo,
                                        const QString& aDescricao)
{
    Q_UNUSED(aDescricao);
    relancarEmErro(QStringLiteral("SQLCancelarItemVenda"), [&] {
        // An item of a product without barcode has none either: an empty code finds it.
        const bool semCodigo = aCodigo.trimmed().isEmpty();
        // The barcode has to match as well as the item number. Since items are renumbered, a
        // number kept from before could belong to another product by now; in that case no row
        // matches and nothing is deleted.
        db::Query q(ATransacao.database(), ATransacao,
                    semCodigo ? QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = :ID "
                                               "AND (CODIGOBARRA IS NULL OR TRIM(CODIGOBARRA) = '') AND ITEM = :ITEM")
                              : QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = :ID "
                                               "AND CODIGOBARRA = :CODIGOBARRA AND ITEM = :ITEM"));
        q.setInt(QStringLiteral("ID"), aID);
        q.setInt(QStringLiteral("ITEM"), aItemSeq);
        if (!semCodigo)
            q.setString(QStringLiteral("CODIGOBARRA"), aCodigo);
        q.execute();
    });
}

// Closes the gaps in a sale's item numbers, keeping the items' order. Items 1, 3 and 4 become 1, 2
// and 3 through two updates. It relies on the numbers being distinct and starting no lower than 1.
void TUtilitarios::SQLUpdateNumItem(db::Transaction& ATransacao, int aIDVenda)
{
    if (aIDVenda <= 0)
        return;
    relancarEmErro(QStringLiteral("SQLUpdateNumItem"), [&] {
        // All numbers are collected, and the reading query is gone, before the first update, so
        // the loop never walks over rows it is changing.
        QList<int> itens;
        {
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("SELECT CODIGO, ITEM FROM VENDAS_ITENS WHERE CODIGO = :ID ORDER BY ITEM"));
            q.setInt(QStringLiteral("ID"), aIDVenda);
            for (q.open(); !q.eof(); q.next())
                itens << q.field(1).asInt();
        }
        // In ascending order each new number is free when it is given: the items before it have
        // taken 1..n-1 and no later item holds a number below its own place.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE VENDAS_ITENS SET ITEM = :NOVO WHERE CODIGO = :ID AND ITEM = :ITEM"));
        // The sale's code is bound once and stays in force for every execution; only the old and
        // new numbers change in the loop.
        q.setInt(QStringLiteral("ID"), aIDVenda);
        for (int i = 0; i < itens.size(); ++i) {
            // Items already in their place cost no statement, so a sale without gaps is not
            // written to at all.
            if (itens.at(i) == i + 1)
                continue;
            q.setInt(QStringLiteral("NOVO"), i + 1);
            q.setInt(QStringLiteral("ITEM"), itens.at(i));
            q.execute();
        }
    });
}

// ---- Sale and sales-order rows ----

void TUtilitarios::SQLUpdateVendaIDCliente(db::Transaction& ATransacao, int aIDVenda, int aIDCliente, const QString& aCPF)
{
    if (aIDVenda == 0)
        return;
    relancarEmErro(QStringLiteral("SQLUpdateVendaIDCliente"), [&] {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = :IDCLIENTE, CLIENTE_CPFCNPJ = :CDOCUMENTO "
                                   "WHERE CODIGO = :IDVENDA"));
        // A parameter left unbound is NULL. Calling this with client 0 and an empty document
        // therefore clears both columns; it does not leave the old values in place.
        if (aIDCliente > 0)
            q.setInt(QStringLiteral("IDCLIENTE"), aIDCliente);
        if (!aCPF.isEmpty())
            q.setString(QStringLiteral("CDOCUMENTO"), aCPF);
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.execute();
    });
}

// The statement names only the sale's row and returns no stock. CancelarEstoqueVenda reads the
// sale's items and company, so it has to run before the sale is deleted.
void TUtilitarios::SQLExcluirVenda(db::Transaction& ATransacao, int aID)
{
    if (aID == 0)
        return;
    relancarEmErro(QStringLiteral("SQLExcluirVenda"), [&] {
        db::Query q(ATransacao.database(), ATransacao, QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = :ID"));
        q.setInt(QStringLiteral("ID"), aID);
        q.execute();
    });
}

// Sets the status and, on cancelling, the sale's operation as well. The status is compared
// exactly, in capitals, and a later change to another status does not put the operation back.
void TUtilitarios::SQLUpdateVendaStatus(db::Transaction& ATransacao, int aIDVenda, const QString& aStatus)
{
    if (aIDVenda == 0)
        return;
    relancarEmErro(QStringLiteral("SQLUpdateVendaStatus"), [&] {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE VENDAS SET STATUS = :VSTATUS WHERE CODIGO = :IDVENDA"));
        q.setString(QStringLiteral("VSTATUS"), aStatus);
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.execute();
        // RecusaImportacaoPedido looks at OPERACAO and not at STATUS. Without this second update
        // the cancelled sale would go on counting as the one that imported its order, and the
        // order could not be imported again.
        if (aStatus == QLatin1String("CANCELADO")) {
            db::Query operacao(ATransacao.database(), ATransacao,
                               QStringLiteral("UPDATE VENDAS SET OPERACAO = :VOPERACAO WHERE CODIGO = :IDVENDA"));
            operacao.setString(QStringLiteral("VOPERACAO"), QStringLiteral("CANCELADO"));
            operacao.setInt(QStringLiteral("IDVENDA"), aIDVenda);
            operacao.execute();
        }
    });
}

void TUtilitarios::SQLUpdatePedidoStatus(db::Transaction& ATransacao, int aIDPedido, const QString& aStatus)
{
    if (aIDPedido == 0)
        return;
    relancarEmErro(QStringLiteral("SQLUpdatePedidoStatus"), [&] {
        // Billed: the day of the billing with it, on every road that bills an order.
        const bool faturado = aStatus == QLatin1String("FATURADO");
        // For any other status the billing date is not touched, so a date already stored stays.
        // Both dates come from the database server's clock, not from the terminal's.
        db::Query q(ATransacao.database(), ATransacao,
                    faturado ? QStringLiteral("UPDATE PEDIDOS SET STATUS = :STATUS, DATA_FATURAMENTO = CURRENT_DATE, "
                                              "DATA_ATUALIZACAO = CURRENT_TIMESTAMP WHERE CODIGO = :CODIGO")
                             : QStringLiteral("UPDATE PEDIDOS SET STATUS = :STATUS, DATA_ATUALIZACAO = CURRENT_TIMESTAMP "
                                              "WHERE CODIGO = :CODIGO"));
        q.setString(QStringLiteral("STATUS"), aStatus);
        q.setInt(QStringLiteral("CODIGO"), aIDPedido);
        q.execute();
    });
}

// Cancels the order a sale was made from, found through the sale's ID_PEDIDO, so the sale row must
// still exist. A sale without an order gives NULL there and matches nothing.
void TUtilitarios::SQLCancelarPedidoDaVenda(db::Transaction& ATransacao, int aIDVenda)
{
    relancarEmErro(QStringLiteral("SQLCancelarPedidoDaVenda"), [&] {
        // Only an order still billed is changed; one in any other status keeps its status,
        // approval and cancellation data.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE PEDIDOS SET STATUS = 'CANCELADO', APROVADO = 'NAO', DATA_CANCELAMENTO = CURRENT_DATE, "
                                   "USUARIO_CANCELAMENTO = :USUARIO, DATA_ATUALIZACAO = CURRENT_TIMESTAMP "
                                   "WHERE CODIGO = (SELECT ID_PEDIDO FROM VENDAS WHERE CODIGO = :VENDA) "
                                   "AND STATUS = 'FATURADO'"));
        q.setString(QStringLiteral("USUARIO"), SessaoUsuario().NomeUsuario().left(100));
        q.setInt(QStringLiteral("VENDA"), aIDVenda);
        q.execute();
    });
}

namespace {

// The words naming a sale that holds an order: its document and the sale's code.
QString NomeDocumentoVenda(const QString& aTipo, int aNumero, int aVenda)
{
    // Any type other than NFE is treated as a point-of-sale document. Sale 45 reads "NF-e nº 120
    // (venda 45)" once it has number 120, "NF-e em digitação (venda 45)" before it has one, and
    // "venda 45 do PDV" for an unnumbered sale of another type.
    const bool nfe = aTipo.trimmed() == QLatin1String("NFE");
    if (aNumero > 0)
        return QStringLiteral("%1 nº %2 (venda %3)").arg(nfe ? QStringLiteral("NF-e") : QStringLiteral("NFC-e")).arg(aNumero).arg(aVenda);
    return nfe ? QStringLiteral("NF-e em digitação (venda %1)").arg(aVenda)
               : QStringLiteral("venda %1 do PDV").arg(aVenda);
}

} // namespace

// Names the document that keeps an order from being used again, or returns an empty text when the
// order is free. The sale passed as the exception is left out, so a sale does not block its own
// order.
QString TUtilitarios::DocumentoQueSeguraPedido(db::Transaction& ATransacao, int aCodigoPedido, int aVendaExceto)
{
    // COALESCE is needed because in SQL a comparison with NULL is not true: a sale whose operation
    // or status was never filled in would drop out of the search. A cancellation in either column
    // frees the order, and of several sales the lowest code is named.
    db::Query outra(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT FIRST 1 CODIGO, TIPO_NF, COALESCE(NUMERO_NOTAFISCAL, 0) FROM VENDAS "
                                   "WHERE ID_PEDIDO = :PEDIDO AND CODIGO <> :VENDA AND COALESCE(OPERACAO, '') <> 'CANCELADO' "
                                   "AND COALESCE(STATUS, '') <> 'CANCELADO' ORDER BY CODIGO"));
    outra.setInt(QStringLiteral("PEDIDO"), aCodigoPedido);
    outra.setInt(QStringLiteral("VENDA"), aVendaExceto);
    outra.open();
    if (outra.eof())
        return {};
    return NomeDocumentoVenda(outra.field(1).asString(), outra.field(2).asInt(), outra.field(0).asInt());
}

// Returns the reason an order cannot be imported into a sale, or an empty text when it can. The
// checks go from the order's status to other sales holding it and then to its lines, and the first
// that fails gives the text.
QString TUtilitarios::RecusaImportacaoPedido(db::Transaction& ATransacao, int aCodigoPedido, int aVenda)
{
    // The order's row is locked first and stays locked until the transaction ends, so two
    // terminals importing the same order take turns and their checks cannot overlap. An order
    // without a status counts as open.
    db::Query pedido(ATransacao.database(), ATransacao,
                     QStringLiteral("SELECT COALESCE(STATUS, 'ABERTO') FROM PEDIDOS WHERE CODIGO = :PEDIDO WITH LOCK"));
    pedido.setInt(QStringLiteral("PEDIDO"), aCodigoPedido);
    pedido.open();
    // An order that does not exist gets the same answer as one that is not open.
    if (pedido.eof() || pedido.field(0).asString().trimmed() != QLatin1String("ABERTO"))
        return QStringLiteral("O pedido %1 não está aberto.").arg(aCodigoPedido);
    pedido.close();
    // The sale doing the import is left out, so importing again into the same sale is not refused
    // here.
    db::Query outra(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT FIRST 1 CODIGO FROM VENDAS WHERE ID_PEDIDO = :PEDIDO AND CODIGO <> :VENDA "
                                   "AND COALESCE(OPERACAO, '') <> 'CANCELADO'"));
    outra.setInt(QStringLiteral("PEDIDO"), aCodigoPedido);
    outra.setInt(QStringLiteral("VENDA"), aVenda);
    outra.open();
    if (!outra.eof())
        return QStringLiteral("O pedido %1 já foi importado na venda %2.").arg(aCodigoPedido).arg(outra.field(0).asInt());
    outra.close();
    // A line the order editor no longer takes (written before it refused them) is billed by no road.
    db::Query linha(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT FIRST 1 ITEM FROM PEDIDOS_ITENS WHERE CODIGO = :PEDIDO AND COALESCE(QTDE, 0) <= 0 "
                                   "ORDER BY ITEM"));
    linha.setInt(QStringLiteral("PEDIDO"), aCodigoPedido);
    linha.open();
    // A line without a quantity counts as zero. Only the first such line is named, so an order
    // with several has to be corrected and tried again for each, unless all are fixed at once.
    if (!linha.eof())
        return TextoLinhaPedidoSemQuantidade(aCodigoPedido, linha.field(0).asInt());
    return {};
}

QString TUtilitarios::TextoLinhaPedidoSemQuantidade(int aCodigoPedido, int aItem)
{
    return QStringLiteral("O pedido %1 tem a linha %2 com quantidade zero ou negativa: corrija o pedido antes de faturá-lo.")
        .arg(aCodigoPedido)
        .arg(aItem);
}

// Stores a client's last purchase by looking up the newest date among the orders or sales, not by
// taking today's. The document concerned must therefore already be written in this transaction to
// be counted.
void TUtilitarios::prcRegistrarUltimaVenda(db::Transaction& ATransacao, int lnCliente, const QString& lsOrigem)
{
    relancarEmErro(QStringLiteral("prcRegistrarUltimaVenda"), [&] {
        QString ultimaData;
        // The origin decides which table is searched and is compared exactly; "pedido" in small
        // letters reaches the exception, before anything is written.
        if (lsOrigem == QLatin1String("PEDIDO"))
            ultimaData = QStringLiteral("(SELECT MAX(PEDIDOS.DATA) FROM PEDIDOS "
                                        "WHERE PEDIDOS.EMPRESA = :NEMPRESA AND PEDIDOS.CLIENTE = :NCLIENTE)");
        else if (lsOrigem == QLatin1String("NFE"))
            ultimaData = QStringLiteral("(SELECT MAX(VENDAS.EMISSAO) FROM VENDAS "
                                        "WHERE VENDAS.EMPRESA = :NEMPRESA AND VENDAS.ID_CLIENTE = :NCLIENTE)");
        else
            throw core::ArgumentError(QStringLiteral("Origem da última venda inválida: \"%1\"").arg(lsOrigem));
        // The chosen subquery becomes part of the statement's text, while the values stay
        // parameters; the client's code appears twice in it and is bound once by name. With no
        // document for that client in the selected company, MAX gives NULL and the date is
        // cleared.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE CAD_CLIENTES SET ULTIMAVENDA_DATA = %1, ULTIMAVENDA_ORIGEM = :SORIGEM "
                                   "WHERE CODIGO = :NCLIENTE")
                        .arg(ultimaData));
        q.setInt(QStringLiteral("NEMPRESA"), escrita::empresaAtual());
        q.setInt(QStringLiteral("NCLIENTE"), lnCliente);
        q.setString(QStringLiteral("SORIGEM"), lsOrigem.toUpper());
        q.execute();
    });
}

// ---- Stock of a sale ----

void TUtilitarios::LancarSaidaEstoqueVenda(db::Transaction& ATransacao, int aProdutoID, double aQuantidade,
                                           double aValorUnitario, const QString& aNumeroVenda, int aUsuarioID,
                                           const QString& aOrigemTela, std::optional<bool> aPermiteEstoqueNegativo)
{
    // Failures leave this method as exceptions, for callers that want the whole operation to stop;
    // MovimentarEstoqueVenda is the variant that shows a message and returns false.
    TMovimentoEstoqueVenda m;
    m.Movimento = TMovimentoVenda::mvSaidaVenda;
    m.ProdutoID = aProdutoID;
    m.Quantidade = aQuantidade;
    m.ValorUnitario = aValorUnitario;
    // The screen's name is part of the document text: "PDV" gives "VENDA-PDV".
    m.Documento = QStringLiteral("VENDA-") + aOrigemTela;
    m.NumeroDocumento = aNumeroVenda;
    m.Observacao = QStringLiteral("Venda realizada via ") + aOrigemTela;
    m.UsuarioID = aUsuarioID;
    m.LocalEstoque = QStringLiteral("LOJA");
    // This is the link by which a later cancellation finds the exit. A sale number that is not a
    // whole number is stored as 0, and the exit cannot be found through its sale.
    m.ReferenciaID = numeroDaVenda(aNumeroVenda);
    // May be without a value; whether negative stock is allowed is then left for the stock service
    // to settle.
    m.PermiteEstoqueNegativo = aPermiteEstoqueNegativo;
    movimentar(ATransacao, m);
}

bool TUtilitarios::MovimentarEstoqueVenda(db::Transaction& ATransacao, int aProdutoID, double aQuantidade,
                                          double aValorUnitario, const QString& aNumeroVenda, int aUsuarioID,
                                          const QString& aOrigemTela, std::optional<bool> aPermiteEstoqueNegativo)
{
    try {
        LancarSaidaEstoqueVenda(ATransacao, aProdutoID, aQuantidade, aValorUnitario, aNumeroVenda, aUsuarioID,
                                aOrigemTela, aPermiteEstoqueNegativo);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao movimentar estoque: ") + MensagemDoErro(e));
        // The operator has seen the error, but the transaction is still open; undoing the sale's
        // other writes is up to the caller.
        return false;
    }
}

bool TUtilitarios::MovimentarEstoqueDevolucao(db::Transaction& ATransacao, int aProdutoID, double aQuantidade,
                                              double aValorUnitario, const QString& aNumeroVenda, int aUsuarioID)
{
    try {
        TMovimentoEstoqueVenda m;
        // The same kind of movement as a cancelled item, but the sale's exits are not marked
        // cancelled here: the goods come back while the original sale still counts as sold.
        m.Movimento = TMovimentoVenda::mvEstornoItem;
        m.ProdutoID = aProdutoID;
        m.Quantidade = aQuantidade;
        m.ValorUnitario = aValorUnitario;
        m.Documento = QStringLiteral("DEVOLUCAO-NFE");
        m.NumeroDocumento = aNumeroVenda;
        m.Observacao = QStringLiteral("Devolução de cliente pela NF-e da venda %1").arg(aNumeroVenda);
        m.UsuarioID = aUsuarioID;
        m.LocalEstoque = QStringLiteral("LOJA");
        m.ReferenciaID = numeroDaVenda(aNumeroVenda);
        // Goods coming in must not be refused because the product's balance is below zero,
        // whatever the company's setting says.
        m.PermiteEstoqueNegativo = true;
        movimentar(ATransacao, m);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao movimentar estoque: ") + MensagemDoErro(e));
        return false;
    }
}

bool TUtilitarios::EstornarEstoque(db::Transaction& ATransacao, int aProdutoID, double aQuantidade, double aValorUnitario,
                                   const QString& aNumeroVenda, int aItemVenda, int aUsuarioID)
{
    try {
        TMovimentoEstoqueVenda m;
        m.Movimento = TMovimentoVenda::mvEstornoItem;
        m.ProdutoID = aProdutoID;
        m.Quantidade = aQuantidade;
        m.ValorUnitario = aValorUnitario;
        m.Documento = QStringLiteral("CANCELAMENTO-ITEM");
        // Sale 45 and item 3 give "45-ITEM-3". The link to the sale further down is therefore
        // taken from the sale number itself, since this text is not a number and would give 0.
        m.NumeroDocumento = aNumeroVenda + QStringLiteral("-ITEM-") + QString::number(aItemVenda);
        m.Observacao = QStringLiteral("Cancelamento do item %1 da venda %2").arg(QString::number(aItemVenda), aNumeroVenda);
        m.UsuarioID = aUsuarioID;
        m.LocalEstoque = QStringLiteral("LOJA");
        m.ReferenciaID = numeroDaVenda(aNumeroVenda);
        m.PermiteEstoqueNegativo = SessaoEmpresa().DadosEmpresa().CONF_ESTOQUENEGATIVO.trimmed() == kSim;
        // The order matters: the movement takes the product's lock, and marking the exits needs
        // that lock to be held already.
        movimentar(ATransacao, m); // locks the product
        // The quantity limits the marking to one exit, so other items of the same product in the
        // sale still count as sold. A quantity of zero would mark all of them.
        anularSaidasVenda(ATransacao, m.ReferenciaID, aProdutoID, aQuantidade, aUsuarioID, m.Observacao);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao estornar estoque: ") + MensagemDoErro(e));
        return false;
    }
}

// COUNT gives one row even for a sale that does not exist, so the field can be read without
// testing for the end; the answer is then 0.
int TUtilitarios::ItensDaVenda(db::Transaction& ATransacao, int aIDVenda)
{
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :ID"));
    q.setInt(QStringLiteral("ID"), aIDVenda);
    q.open();
    return q.field(0).asInt();
}

// Returns the stock of a whole sale by writing the return movements itself, without the stock
// service the other methods use. True means the stock is back, now or from an earlier call; false
// means that the sale has no items or that an error was shown.
bool TUtilitarios::CancelarEstoqueVenda(db::Transaction& ATransacao, int aIDVenda, const QString& aOrigemCancelamento,
                                        const QString& aMotivoCancelamento, int aUsuarioID, const QString& aNomeUsuario)
{
    // Code and name are taken from the same source, so a given user is never paired with the
    // session user's name.
    const int usuario = aUsuarioID > 0 ? aUsuarioID : SessaoUsuario().UsuarioID();
    const QString nomeUsuario = aUsuarioID > 0 ? aNomeUsuario : SessaoUsuario().NomeUsuario();
    try {
        const QString origem = aOrigemCancelamento.toUpper();
        // Origin "PDV" and sale 45 give "CANCEL-PDV-45". The search for an earlier return relies
        // on this prefix, so the two have to change together.
        const QString documento = QStringLiteral("CANCEL-%1-%2").arg(origem, QString::number(aIDVenda));
        db::Database& banco = ATransacao.database();

        struct Item
        {
            int produto = 0;
            Currency quantidade;
            Currency unitario;
        };
        // The items are read into memory so that they can be sorted and the query closed before
        // any locking starts.
        QList<Item> itens;
        {
            db::Query q(banco, ATransacao,
                        QStringLiteral("SELECT ID_PRODUTO, QUANTIDADE, VLR_UNIT FROM VENDAS_ITENS "
                                       "WHERE CODIGO = :ID ORDER BY ITEM"));
            q.setInt(QStringLiteral("ID"), aIDVenda);
            for (q.open(); !q.eof(); q.next())
                itens.append({q.field(0).asInt(), q.field(1).asCurrency(), q.field(2).asCurrency()});
        }
        if (itens.isEmpty())
            return false;
        // The products are locked in one order (by code) whatever the items' order, so two
        // terminals returning sales of the same products at once wait for each other instead of
        // each holding a product the other waits for.
        std::stable_sort(itens.begin(), itens.end(), [](const Item& a, const Item& b) { return a.produto < b.produto; });

        // The sale row is locked before the check: a second terminal cancelling the same sale
        // waits here until the first one ends, and then finds its return. The return is booked
        // to the sale's own company.
        const int empresa = travarVenda(ATransacao, aIDVenda);

        // A sale's stock comes back once, whichever screen cancels it (the point of sale, then
        // the NFC-e list, say).
        {
            // Any origin matches, since only the prefix is compared. The "CANCELAMENTO-ITEM" text
            // of EstornarEstoque does not begin with "CANCEL-", so an item cancelled earlier on
            // its own does not keep the rest of the sale from being returned.
            db::Query q(banco, ATransacao,
                        QStringLiteral("SELECT FIRST 1 ID FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :ID "
                                       "AND TIPO_MOVIMENTO = 'E' AND SUBTIPO_MOVIMENTO = 'DEVOLUCAO' "
                                       "AND DOCUMENTO STARTING WITH 'CANCEL-'"));
            q.setInt(QStringLiteral("ID"), aIDVenda);
            q.open();
            // A return already made counts as success: the caller's cancellation can go on, and no
            // goods are added twice.
            if (!q.eof())
                return true;
        }

        // The texts are filled in by a single call, so a percent sign followed by a digit in the
        // typed reason is kept as text and not taken for a placeholder.
        const QString observacao =
            QStringLiteral("%1 - %2 (ID: %3) - Terminal: %4 - Usuario: %5 - Data: %6")
                .arg(aMotivoCancelamento, aOrigemCancelamento, QString::number(aIDVenda),
                     SessaoEmpresa().TerminalAtual().NOME, nomeUsuario,
                     QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));

        // The product row is locked before its balance is read, so a movement committed meanwhile
        // by another terminal cannot be overwritten by a balance read before it.
        db::Query saldo(banco, ATransacao,
                        QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :ID WITH LOCK"));
        // One statement serves all items, with every parameter bound again in each round. The
        // return is inserted with CANCELADO already 'SIM', like the exits it undoes, so readings
        // that skip cancelled rows see neither side of the sale.
        db::Query insere(banco, ATransacao,
                         QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, "
                                        "SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, "
                                        "VALOR_TOTAL, DOCUMENTO, NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_ID, "
                                        "ORIGEM_MOVIMENTO, REFERENCIA_ID, CANCELADO) "
                                        "VALUES (:EMPRESA, :PRODUTO, 'E', 'DEVOLUCAO', :QUANTIDADE, :SALDO_ANTERIOR, "
                                        ":SALDO_ATUAL, :VALOR_UNITARIO, :VALOR_TOTAL, :DOCUMENTO, :NUMERO_DOCUMENTO, "
                                        ":OBSERVACAO, :USUARIO_ID, :ORIGEM, :REFERENCIA_ID, 'SIM')"));
        for (const Item& item : itens) {
            // An item of no quantity took nothing from the stock.
            if (item.quantidade <= 0)
                continue;
            // The query is closed before it gets the next product's code. Closing it does not
            // release the row locked before, which stays locked until the transaction ends.
            saldo.close();
            saldo.setInt(QStringLiteral("ID"), item.produto);
            AbrirTravando(saldo);
            if (saldo.eof())
                continue; // the product no longer exists
            const Currency anterior = saldo.field(0).asCurrency();
            saldo.close();
            insere.setInt(QStringLiteral("EMPRESA"), empresa);
            insere.setInt(QStringLiteral("PRODUTO"), item.produto);
            insere.setCurrency(QStringLiteral("QUANTIDADE"), item.quantidade);
            insere.setCurrency(QStringLiteral("SALDO_ANTERIOR"), anterior);
            // With a balance of 7 and 3 units returned, the movement records 7 before and 10
            // after.
            insere.setCurrency(QStringLiteral("SALDO_ATUAL"), anterior + item.quantidade);
            insere.setCurrency(QStringLiteral("VALOR_UNITARIO"), item.unitario);
            // The unit value times the quantity, without the item's discount: 3 at 9.99 is
            // recorded as 29.97.
            insere.setDouble(QStringLiteral("VALOR_TOTAL"), item.unitario.toDouble() * item.quantidade.toDouble());
            insere.setString(QStringLiteral("DOCUMENTO"), documento);
            insere.setString(QStringLiteral("NUMERO_DOCUMENTO"), QString::number(aIDVenda));
            insere.setString(QStringLiteral("OBSERVACAO"), observacao);
            insere.setInt(QStringLiteral("USUARIO_ID"), usuario);
            insere.setString(QStringLiteral("ORIGEM"), origem);
            insere.setInt(QStringLiteral("REFERENCIA_ID"), aIDVenda);
            insere.execute();
            // Quantity 0 asks for every exit of this product in the sale to be marked. When the
            // sale has the product in two items, the first round marks them all and the second
            // finds none left.
            anularSaidasVenda(ATransacao, aIDVenda, item.produto, 0, usuario, observacao);
        }
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao cancelar estoque: ") + MensagemDoErro(e),
                                    QStringLiteral("Erro"));
        // Movements inserted before the error are still pending in the transaction, so the caller
        // has to roll it back or a partly returned sale would be kept.
        return false;
    }
}

} // namespace tolv::app
