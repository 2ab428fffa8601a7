#pragma once
// Turns the NF-e a supplier issued to the company into a purchase: the header (COMPRAS), one item
// per document item (COMPRAS_ITENS) and one payable per duplicate (FIN_CTAPAGAR); the freight is
// inside the document's total and owed once, in the duplicates. The purchase's total (TOTAL_NF) is
// what the note charges, its vNF (products with IPI, ST, FCP-ST, freight, insurance and other costs,
// less the discount): what its titles and its stock add up to, and what the owner's figures count. The supplier is found in the supplier register by CNPJ and inserted when
// missing; the carrier is found in the carrier register by the document's transporter CNPJ.
//
// Two roads lead there: a file the user picked (ImportarXMLArquivo) and a document the
// distribution downloads saved under <base>/ENTRADA (ImportarXMLDistribuicao). On both the
// document passes every check of TConferenciaNFeFornecedor (size, key, signature and signer,
// protocol, emitter, recipient, lines) and then SEFAZ's protocol query (ConsultarSefaz, one
// confirmation for every road: a document downloaded may have been cancelled or denied since it
// was listed) before anything is written, the supplier included; then the purchase, its items and
// its payables are written in one transaction: a failing row leaves nothing behind. A note already
// entered is told as a duplicate before SEFAZ is asked anything; a downloaded document the user
// chose not to import (SEFAZ out of reach) is named with the place of its XML. Every box of the
// import goes through MensagensEntrada.h (the screen's caption, keys grouped, also in the log).
// The parser refuses a DOCTYPE and expands no entity. Both roads read, parse and check their file on
// a thread of its own, into a component of its own, while the caller's thread goes on with its
// events (the screen repaints), and then identify the supplier and write on the caller's thread.
#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "invoices/entrada/FornecedorRecord.h"
#include "invoices/entrada/Produto.h"

#include <QString>
#include <functional>
#include <optional>

namespace tolv::app { struct TDadosEmpresa; }
namespace tolv::db { class Database; class Transaction; }
namespace tolv::fiscal { class TFiscalNFe; class TNFe; class TNotasFiscais; }

namespace tolv::invoices {

class TImportacaoCompraXML
{
public:
    explicit TImportacaoCompraXML(db::Database& ABanco);

    // The file road. Returns the new purchase's key, or 0 when the import stopped after its
    // message (a refused document, supplier not identified, note already imported, a row that
    // failed). A file that does not read raises "Arquivo XML Inválido".
    int ImportarXMLArquivo(const QString& AArquivo);

    // The download road, for a file named <44-digit key>-nfe.xml, looked for under
    // ENTRADA/<emitter CNPJ>/20<yy>/<mm>/ and then ENTRADA/ in the base folder. False after the
    // not-found, refusal, SEFAZ, supplier and duplicate messages (a refused file stays where it
    // is); a failure raises "Erro ao importar XML: ..." and writes nothing (a bad file name or file
    // raises "Arquivo NF-e Inválido"). ADocumento, when given, ends every message shown (the lines
    // that name the document among others, as "\r\nNSU: ...\r\nChave: ...").
    bool ImportarXMLDistribuicao(const QString& ANomeArquivo, const QString& ADocumento = {});

    // The purchase the last import wrote (0 when none).
    int CompraImportada() const { return FCompra; }
    // Whether the last import refused its document for what it is (a check of
    // TConferenciaNFeFornecedor, or SEFAZ not confirming it): the same document never becomes a
    // purchase. False after an import that stopped for anything that may pass (SEFAZ out of reach
    // and the user's No, the file not found, the supplier not identified, a failure).
    bool Recusada() const { return FRecusada; }
    // The supplier of the last import, with its carrier.
    const TFornecedorRecord& FornecedorRec() const { return FFornecedorRec; }

    // True when the supplier already has a purchase of this note number and series (in any
    // company, posted or not).
    bool NotaJaImportada(int AIDFornecedor, int ANota, int ASerie);
    // The same for the note a 44-digit access key names (its emitter's CNPJ, or a CPF padded to 14
    // digits, its series and number), with nothing read but the key: what the key road tells
    // before SEFAZ is asked anything. False for anything that is not such a key.
    bool ChaveJaImportada(const QString& AChave);
    // What a road into purchases tells of a note already entered.
    static QString TextoNotaJaImportada();

    // Receives the lines of the import's log ("Caminho do Arquivo: ...", "Transação ...").
    std::function<void(const QString&)> OnLog;
    // Told true when either road starts reading its file away from the caller's thread, and
    // false once that is over, before any message of the import.
    std::function<void(bool ALendo)> OnLeituraArquivo;

    // SEFAZ's protocol query, asked by every road: what SEFAZ says of a key, through an NF-e
    // component set up for the company (TDistribuicaoEntrada sets it to the screen's component,
    // TConferenciaNFeFornecedor::ConsultarSefaz). A document SEFAZ does not confirm is refused;
    // one SEFAZ could not be asked about is imported only when the user says so, and the answer is
    // logged. Unset (the tests of the import alone), no road asks SEFAZ anything.
    using TConsultaSefaz = std::function<TConferenciaNFeFornecedor::TConsultaSefaz(const QString& AChave)>;
    TConsultaSefaz ConsultarSefaz;

    // Reads a file's bytes for the checks: TConferenciaNFeFornecedor::LerArquivo. Both roads
    // call it on their reading thread.
    using TLeitorArquivo = std::function<std::optional<TRecusaEntrada>(const QString&, QByteArray&)>;
    TLeitorArquivo LerArquivo = &TConferenciaNFeFornecedor::LerArquivo;

private:
    // Reads the file into ANotas and passes its first document through the checks for AEmpresa:
    // the refusal to show (with ANotas cleared), or nothing when accepted. A file that does not
    // read raises AErro. Touches only its arguments and the reader, so it may run on any thread.
    std::optional<TRecusaEntrada> LerDocumento(fiscal::TNotasFiscais& ANotas, const QString& ACaminho,
                                               const QString& AErro, TRoteiroEntrada ARoteiro,
                                               const app::TDadosEmpresa& AEmpresa) const;
    // LerDocumento into AComponente on a thread of its own, for the company of the session, while
    // this thread goes on with its events; OnLeituraArquivo is told before and after.
    std::optional<TRecusaEntrada> LerForaDaLinha(fiscal::TFiscalNFe& AComponente, const QString& ACaminho,
                                                 const QString& AErro, TRoteiroEntrada ARoteiro);
    enum class TConfirmacaoSefaz { Confirmada, Recusada, NaoImportar };
    // The confirmation by SEFAZ (ConsultarSefaz) of every road: Recusada after the refusal shown,
    // NaoImportar after the user's No to the question asked when SEFAZ could not be asked.
    TConfirmacaoSefaz ConfirmarNaSefaz(const fiscal::TNFe& ANFe);
    // Whether the document's supplier, found by the emitter's CNPJ (none is inserted), already has
    // a purchase of its number and series: asked before SEFAZ, so a duplicate raises no question.
    bool NotaDuplicada(const fiscal::TNFe& ANFe);
    // A message box of the import (MensagensEntrada.h), ended by the lines naming the document
    // (FDocumento), its text also in the log.
    void Mostrar(ui::MessageIcon AIcone, const QString& ATexto) const;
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
    TFornecedorRecord FFornecedorRec;
    TProduto FProduto;
    int FCompra = 0;
    bool FRecusada = false;
    QString FDocumento; // the lines that end each message of the download road under way
};

} // namespace tolv::invoices
