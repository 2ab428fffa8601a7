#pragma once
// The fiscal codes a sale item takes from its product when it goes into a document: the CFOP,
// with the settings it falls back on, and the GTIN.
#include <QString>

namespace tolv::db {
class Transaction;
}

namespace tolv::app {

// The CFOP of a new NFC-e item: the product's when above 0, else the company's
// NFCE_CFOP_DENTRO_ET when above 0, else the current terminal's NFCE_CFOP (the session's).
int CFOPItemNFCe(int aCFOPProduto);
// The CFOP of a new NF-e item: the product's when above 0, else the document's own.
int CFOPItemNFe(int aCFOPProduto, int aCFOPNota);

// The product's GTIN: the first code with a valid check digit among its CODIGO_BARRA and the codes
// of CAD_PRODUTOS_CODBARRAS (in the order they were registered); empty when none. Errors reach the
// caller.
QString GTINProduto(db::Transaction& ATransacao, int aProduto);

} // namespace tolv::app
