#pragma once
// Turns the NF-e a supplier issued to the company into a purchase: the header (COMPRAS), one item
// per document item (COMPRAS_ITENS), one payable per duplicate and the freight payable to the
// carrier (FIN_CTAPAGAR). The supplier is found in the supplier register by CNPJ and inserted when
// missing; the carrier is found in the carrier register by the document's transporter CNPJ.
//
// Two roads lead there: a file the user picked (ImportarXMLArquivo) and a document the
// distribution downloads saved under <base>/ENTRADA (ImportarXMLDistribuicao). On both the
// document passes every check of TConferenciaNFeFornecedor (size, signature, protocol, emitter,
// recipient, lines) before anything is written, the supplier included; then the purchase, its
// items and its payables are written in one transaction: a failing row leaves nothing behind.
// Documents are read with the caller's NF-e component, whose parser refuses a DOCTYPE and expands
// no entity.
#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "invoices/entrada/FornecedorRecord.h"
#include "invoices/entrada/Produto.h"

#include <QString>
#include <functional>

namespace tolv::db { class Database; class Transaction; }
namespace tolv::fiscal { class TFiscalNFe; class TNFe; }

namespace tolv::invoices {

class TImportacaoCompraXML
{
public:
    TImportacaoCompraXML(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe);

    // The file road. Returns the new purchase's key, or 0 when the import stopped after its
    // message (a refused document, supplier not identified, note already imported, a row that
    // failed). A file that does not read raises "Arquivo XML Inválido".
    int ImportarXMLArquivo(const QString& AArquivo);

    // The download road, for a file named <44-digit key>-nfe.xml, looked for under
    // ENTRADA/<emitter CNPJ>/20<yy>/<mm>/ and then ENTRADA/ in the base folder. False after the
    // not-found, refusal, supplier and duplicate messages (a refused file stays where it is); a failure raises "Erro ao importar XML: ..."
    // and writes nothing (a bad file name or file raises "Arquivo NF-e Inválido").
    bool ImportarXMLDistribuicao(const QString& ANomeArquivo);

    // The purchase the last import wrote (0 when none).
    int CompraImportada() const { return FCompra; }
    // The supplier of the last import, with its carrier.
    const TFornecedorRecord& FornecedorRec() const { return FFornecedorRec; }

    // True when the supplier already has a purchase of this note number and series (in any
    // company, posted or not).
    bool NotaJaImportada(int AIDFornecedor, int ANota, int ASerie);

    // Receives the lines of the import's log ("Caminho do Arquivo: ...", "Transação ...").
    std::function<void(const QString&)> OnLog;

private:
    // Reads the file into the document list; false after the refusal of a file too large. A file
    // that does not read raises AErro.
    bool CarregarDocumento(const QString& ACaminho, const QString& AErro);
    // The supplier-document checks on the first document read; false after the refusal, with the
    // list cleared.
    bool DocumentoAceito(TRoteiroEntrada ARoteiro);
    // Fills FornecedorRec from the document, inserting the supplier when missing. False (after
    // its message) when the supplier stays unidentified.
    bool IdentificarFornecedor(const fiscal::TNFe& ANFe, TRoteiroEntrada ARoteiro);
    void CarregarFornecedorXML(const fiscal::TNFe& ANFe);
    int InserirFornecedor();
    int TransportadoraPorCNPJ(db::Transaction& ATransacao, const QString& ACNPJ);
    // Writes the purchase in ATransacao; on the file road a failing row is logged and shown with
    // its message and raises TFalhaMostrada.
    int GravarCompra(db::Transaction& ATransacao, const fiscal::TNFe& ANFe, TRoteiroEntrada ARoteiro);
    void Logar(const QString& ALinha);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FFiscalNFe;
    TFornecedorRecord FFornecedorRec;
    TProduto FProduto;
    int FCompra = 0;
};

} // namespace tolv::invoices
