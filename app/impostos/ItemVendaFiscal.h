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
// the product keeps the CFOP of its sales at home. For a buyer of another state who pays no ICMS
// (aNaoContribuinteOutraUF) the document's own falls back as its non-contributor counterpart
// (CFOPNaoContribuinte); the product's is then already its own for such a buyer.
int CFOPItemNFe(int aCFOPProduto, int aCFOPNota, bool aDevolucao = false, bool aNaoContribuinteOutraUF = false);
// A sale to a buyer of another state who pays no ICMS (neither a contributor nor exempt) is no
// operation with ST (the destination takes its share instead): an out-of-state sale of own
// production (6101, and under ST 6401, 6402) becomes 6107, one of goods bought or received (6102,
// and under ST 6403, 6404) 6108; any other CFOP stays as it is.
int CFOPNaoContribuinte(int aCFOP);
// The product's out-of-state CFOP for such a buyer: its own (CFOP_FORA_NAO_CONT, aProprio) where
// set, else the counterpart of its out-of-state one (CFOP_FORA_ESTADO, aForaEstado).
int CFOPProdutoNaoContribuinte(int aProprio, int aForaEstado);

// The kind of destination a CFOP is of, as the document's idDest states it: 1 inside the state
// (1xxx, 5xxx), 2 another state (2xxx, 6xxx), 3 abroad (3xxx, 7xxx); 0 for no CFOP.
int DestinoDoCFOP(int aCFOP);
// The kind of destination of a customer of state aUFDestino for a company of aUFEmpresa: 3 abroad
// ("EX"), 2 another state, 1 the company's state (or no state).
int DestinoDaUF(const QString& aUFEmpresa, const QString& aUFDestino);
// The same operation for another kind of destination, entering or leaving as aCFOP does: its first
// digit moved to that kind's group (5102 -> 6102, 1202 -> 2202, 5102 -> 7102); 0 for no CFOP.
int CFOPNoDestino(int aCFOP, int aDestino);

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

// Why an NFC-e cannot carry a product of that ICMS situation (the rule table's rejections 766 and
// 383: ST, deferral, the Simples Nacional's credit), checked when the product is entered at the
// checkout rather than after payment: under Simples Nacional or as MEI (aRegime 1 or 4) its CSOSN,
// under the other regimes its CST, as the product keeps them in text. The text naming the product
// and its situation; empty when the NFC-e takes it (or the code is missing: FaltaCodigoICMS says so).
QString RecusaSituacaoNFCe(int aRegime, const QString& aCST, const QString& aCSOSN, const QString& aDescricao);

} // namespace tolv::app
