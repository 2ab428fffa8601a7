#pragma once
// One item of a supplier's NF-e written as a purchase item (COMPRAS_ITENS), with the supplier's
// CFOP mapped to the company's sale CFOP, CSOSN and entry CFOP, and the automatic link to the
// product the company registered under the supplier's item code.
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

namespace tolv::db { class Transaction; }
namespace tolv::fiscal { struct TDetCollectionItem; }

namespace tolv::invoices {

struct TProduto;

// The company's CFOP, CSOSN and entry CFOP for an item the supplier sold under ACFOPFornecedor:
// 5101/5102 -> 5102/102/1102, 6101/6102 -> 5102/102/2102, 5401/5403/5405 -> 5405/500/1403,
// 6401/6403/6405 -> 5405/500/2403, anything else -> 5102/102/1102.
struct TMapeamentoCFOP
{
    int CFOP = 0;
    int CSOSN = 0;
    int CFOPEntrada = 0;
};
TMapeamentoCFOP MapearCFOPFornecedor(int ACFOPFornecedor);

// What every item of a purchase repeats from its header.
struct TCabecalhoItem
{
    int Compra = 0;         // COMPRAS.CODIGO
    int Fornecedor = 0;
    QString NotaFiscal, Modelo, Serie;
    QDate Data;             // issue date of the document
    QDate DataEntrada;
    core::Currency FreteValor;
    core::Currency TotalNF; // the products' value, the base of each unit's freight share
};

// The freight share of one unit (FRETE_VALOR × unit price ÷ TOTAL_NF) and its percentage of the
// unit price, both to four decimals; both 0 when the total or the unit price is 0.
struct TFreteItem
{
    core::Currency Valor;
    core::Currency Percentual;
};
TFreteItem CalcularFreteItem(core::Currency AFreteValor, core::Currency ATotalNF, core::Currency AValorUnitario);

// Appends the item's row in ATransacao. ACusto is what the whole line costs the shop
// (CustosDosItens): what it holds beyond the line less its discount is kept as VL_ENCARGOS, the
// share of each unit's cost that the note bills apart. AProduto is the scratch product record of
// the link: it is cleared, looked up by supplier and item code, and cleared again. An item linked
// so takes the product's sale price and the margin that price makes on this item's cost price, as
// the posting will leave it on the product. A supplier CFOP that is no whole number raises
// core::ConversionError.
void GravarItemCompra(db::Transaction& ATransacao, const TCabecalhoItem& ACabecalho,
                      const fiscal::TDetCollectionItem& AItem, core::Currency ACusto, TProduto& AProduto);

} // namespace tolv::invoices
