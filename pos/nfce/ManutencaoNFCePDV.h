#pragma once
// The terminal's list of issued sales ("NFCe Emitidas") without its window: the sales the
// logged-in operator concluded in the cash shift open on this terminal, and what the list does
// with one of them through the NF-e data module's shared component (dmNFe().FiscalNFe1()): the
// check of its XML file, the reprint, the transmission of an NFC-e issued in offline contingency
// and the cancellation of a sale (through the invoice library's NFC-e cancellation) with the
// reversal of its stock and receivables.
//
// Rows are written in short transactions of their own and the list is read again afterwards,
// standing on the same sale.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::fiscal {
class TFiscalNFe;
} // namespace tolv::fiscal

namespace tolv::invoices {
class TCancelamentoNFCe;
} // namespace tolv::invoices

namespace tolv::pos {

class TModuloPDV;

class TManutencaoNFCePDV
{
public:
    // aTipoVendaFiscal: the terminal is fiscal; aNaturezaFiscal: its fiscal nature ("NFCE").
    TManutencaoNFCePDV(TModuloPDV& aModulo, bool aTipoVendaFiscal, const QString& aNaturezaFiscal);
    ~TManutencaoNFCePDV();
    TManutencaoNFCePDV(const TManutencaoNFCePDV&) = delete;
    TManutencaoNFCePDV& operator=(const TManutencaoNFCePDV&) = delete;

    // The document type listed (FTipoNF): the fiscal nature, 'PDV' on a non-fiscal terminal.
    const QString& TipoNF() const { return FTipoNF; }
    bool TerminalFiscal() const { return FTipoVendaFiscal; }
    // A fiscal terminal whose nature is "NFCE".
    bool TerminalNFCe() const;
    // The user (FIDOperador) and the id of the user's open cash shift on this terminal
    // (FIDTerminal, 0 when none), taken by Abrir.
    int IDOperador() const { return FIDOperador; }
    int IDTerminal() const { return FIDTerminal; }

    ui::DataSet& QryNFCe() const { return *FQryNFCe; }
    // The list's statement: NFC-e and SAT rows, or only 'PDV' rows, with SITUACAO ("CANCELADA",
    // "DENEGADA", else the row's STATUS); every value a parameter.
    static QString SqlNFCe(const QString& aTipoNF);

    // Takes the user and the open cash shift of the module and opens the list: the sales of the
    // type of this terminal, of that shift and user, with a transmission flag and not 'ABERTO',
    // newest first.
    void Abrir();
    // Reads the list again, standing on the sale aCodigo when it is still listed.
    void Reabrir(int aCodigo);

    // The XML check: the trimmed path must name an existing file; otherwise the message
    // "Arquivo XML não foi encontrado.\r\n" + path (title "Documento Fiscal") and false.
    static bool ChecarXML(const QString& aArquivo);

    // What a command on no sale says, headed by the command: an empty list, that it shows only the
    // sales this operator concluded in the open shift and none is there yet; a list with rows, to
    // choose one. aAcao is what the command does ("reimprimir", ...).
    static QString TextoSemVenda(bool aListaVazia, const QString& aAcao);

    // "Reimprimir Venda..." on the current row (no row: TextoSemVenda). An NFC-e terminal prints the DANFCe report of the
    // data module from the XML (as cancelled for a 'CANCELADO' row) and links the A4 DANFE to the
    // component again afterwards, also after an error (the module's DANFE_FortesReport when the
    // invoice screens made it, else FiscalNFeDANFeRL1); a non-fiscal terminal calls CupomNaoFiscal
    // with the sale's CODIGO. Errors reach the caller.
    void Reimprimir();
    // The sale screen's non-fiscal receipt of a sale, for the reprint on a non-fiscal terminal.
    std::function<void(int aCodigoVenda)> CupomNaoFiscal;

    // "Reenviar NFCe" on the current row (no row: TextoSemVenda): the document found as the closing
    // finds it (the NFC-e management's TTransmissaoNFCe::VerificarDocumento; ChecarXML's message
    // naming where this computer expects it when it is nowhere), the refusals of a row already sent,
    // cancelled or denied (invoices::MotivoSemReenvio), then, on an NFC-e terminal, the NFC-e
    // management's transmission of the stored document (invoices::TTransmissaoNFCe::TransmitirNFCe:
    // the kept receipt first, the document as it was signed and printed, a duplicate followed by
    // the query of its key, the answer written into the row), the XML mailed to the accountant
    // whatever SEFAZ answered. Refusals, stops and communication errors reach the caller; the
    // list is read again in every case. True when the document was authorised.
    bool Reenviar();
    // "Situação NFC-e" on the current row (no row: TextoSemVenda and empty lines): the XML check (empty lines when it stops), then the
    // NFC-e management's situation query (invoices::TTransmissaoNFCe::Consultar: the kept receipt
    // first, else the key; an authorisation of this very document recorded in the row); the lines
    // of the situation window (TFrmInformacaoNFCe). The component's list is emptied afterwards
    // and the list read again. A lot still processing or no answer reach the caller.
    QStringList Situacao();

    // "Cancelar Venda" on the current row through the invoice library's cancellation: an NFC-e
    // ('NFCE') after the XML check and the refusal of a document not transmitted ("Documento
    // fiscal ainda não foi transmitido."), by TCancelamentoNFCe::CancelarNFCe (a denied one is
    // refused there, the drawer checked there); a non-fiscal sale ('PDV') in the database after
    // its question. Once cancelled, the sale's stock is returned and its receivables and card rows
    // deleted in one transaction, and TCancelamentoNFCe::TextoCancelada is shown (with what the
    // drawer owes, if anything); a failing reversal is rolled back whole and reported. Every
    // refusal says why (no sale selected, the sale gone, a type it cannot cancel). The list is
    // read again. True when the sale was cancelled.
    bool CancelarVenda(invoices::TCancelamentoNFCe& aCancelamento);

    // The current row's values.
    int Codigo() const;
    QString Texto(const QString& aCampo) const;
    // NUMERO_NOTAFISCAL zero-filled to 6 digits.
    QString NumeroFormatado() const;

private:
    fiscal::TFiscalNFe& NFe() const;
    // The current sale's CODIGO, or 0 after telling TextoSemVenda under aTitulo.
    int VendaDoComando(const QString& aTitulo, const QString& aAcao) const;

    TModuloPDV& FModulo;
    bool FTipoVendaFiscal = false;
    QString FNaturezaFiscal;
    QString FTipoNF;
    int FIDOperador = 0;
    int FIDTerminal = 0;
    std::unique_ptr<ui::DataSet> FQryNFCe;
};

} // namespace tolv::pos
