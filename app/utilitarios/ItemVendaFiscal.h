#pragma once
// The fiscal codes a sale item takes from its product when it goes into a document: the CFOP,
// with the settings it falls back on, the GTIN, and the ICMS code the company's regime asks for.
#include <QString>

namespace tolv::db {
class Transaction;
}

namespace tolv::app {

// The CFOP of a new NFC-e item: the product's when above 0, else the company's
// NFCE_CFOP_DENTRO_ET when above 0, else the current terminal's NFCE_CFOP (the session's).
int CFOPItemNFCe(int aCFOPProduto);
// The CFOP of a new NF-e item: the product's when above 0, else the document's own. A return
// (aDevolucao) and an operation abroad (a document CFOP of group 3 or 7) take the document's own:
// the product keeps the CFOP of its sales at home.
int CFOPItemNFe(int aCFOPProduto, int aCFOPNota, bool aDevolucao = false);

// Whether a barcode goes into a document as the item's GTIN: a right check digit and a prefix GS1
// assigns. A shop's own code (in-store prefixes 020-029, 040-049, 200-299) scans at the checkout
// but is no GTIN: the document says "SEM GTIN" for it, as SEFAZ asks.
bool GTINDeDocumento(const QString& ACodigo);

// The product's GTIN: the first code that GTINDeDocumento takes among its CODIGO_BARRA and the codes
// of CAD_PRODUTOS_CODBARRAS (in the order they were registered); empty when none. Errors reach the
// caller.
QString GTINProduto(db::Transaction& ATransacao, int aProduto);

// The ICMS code an item must carry before its document is sent: under Simples Nacional or as MEI
// (REGIME_TRIB 1 or 4) the product's CSOSN, under the other regimes its CST (a missing one would go
// out as CST 00). aCST and aCSOSN are the product's columns as text, empty when not set. Empty when
// the code is there; else the text that names the item and the product and says what to fill in
// before issuing aDocumento ("NFC-e", "NF-e").
QString FaltaCodigoICMS(int aRegime, int aItem, const QString& aProduto, const QString& aDescricao,
                        const QString& aCST, const QString& aCSOSN, const QString& aDocumento);

} // namespace tolv::app
