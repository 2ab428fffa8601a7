#pragma once
// What each kept document counts as in the owner's figures (the dashboard, the statements and
// their series, the income statement, the stock reports) and in the shift's (F7, the closing): one
// rule, kept in the database's views, which every figure reads instead of filtering the sales
// itself.
//
// VIEW_FIGURAS_VENDAS holds the documents that count, one row each (CODIGO, EMPRESA, EMISSAO,
// ID_CAIXA, ID_USUARIO, ID_PLANO_CONTAS, ID_FORMAPAGTO, TIPO_NF, NATUREZA, SINAL, VALOR, CUSTO,
// DESCONTO):
//  - a sale (an exit of purpose normal) is revenue once: NATUREZA 'VENDA', SINAL 1;
//  - a complementary NF-e adds its own value and no cost of goods: 'COMPLEMENTO', SINAL 1;
//  - a customer's return (an NF-e kept as ENTRADA with purpose '3') subtracts its value and its
//    cost: 'DEVOLUCAO', SINAL -1;
//  - an adjustment, a return to a supplier, a cancelled document and a denied one, however its
//    denial was learnt (status 'DENEGADO' or the codes 110, 301, 302), are in no row.
// VALOR, CUSTO and DESCONTO carry the sign already; a count of customers served counts 'VENDA'.
//
// VIEW_FIGURAS_COMPRAS holds the purchases that count (CODIGO, EMPRESA, DATA, ID_PLANO_CONTAS,
// VALOR): posted to stock, not reversed, not cancelled by their supplier at SEFAZ.
//
// VIEW_FIGURAS_TITULOS holds the settled titles that count on their own (CODIGO, EMPRESA,
// DATA_PAGTO, ID_PLANO_CONTA, TIPO 'RECEBER' or 'PAGAR', SINAL 1 or -1, VALOR what was paid, without
// the sign): a title that stands for a document (a sale's receivable, IDVENDA; a purchase's payable,
// IDCOMPRA; the remainder of a partial settlement carries its parent's) is counted by its document,
// never again when it is paid; a receivable cancelled with its sale received nothing.
//
// VIEW_DRE_VENDAS_CANCELADAS holds the cancelled sales the income statement shows issued (the
// company's sales account, CONTA_VENDAS) and deducted (the account the cancellation moved it to,
// CONTA_CANCELADA): only where both accounts differ and reach a line, so that they net to zero; a
// cancelled sale is otherwise in no figure.
#include <QString>

namespace tolv::app::FigurasDocumentos {

inline const QString Vendas = QStringLiteral("VIEW_FIGURAS_VENDAS");
inline const QString Compras = QStringLiteral("VIEW_FIGURAS_COMPRAS");
inline const QString Titulos = QStringLiteral("VIEW_FIGURAS_TITULOS");
inline const QString CanceladasDRE = QStringLiteral("VIEW_DRE_VENDAS_CANCELADAS");

inline const QString Venda = QStringLiteral("VENDA");
inline const QString Complemento = QStringLiteral("COMPLEMENTO");
inline const QString Devolucao = QStringLiteral("DEVOLUCAO");

} // namespace tolv::app::FigurasDocumentos
