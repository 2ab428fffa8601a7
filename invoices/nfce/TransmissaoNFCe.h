#pragma once
// The SEFAZ work of the NFC-e management list on one listed sale: the transmission of an NFC-e
// issued in offline contingency and the recovery of an authorisation by a protocol query. Both
// write their result into the sale row through VIEW_VENDAS.
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace tolv::db {
class Database;
class Transaction;
}
namespace tolv::fiscal {
class NotaFiscal;
class TFiscalNFe;
}

namespace tolv::invoices {

// The VIEW_VENDAS row as the operations read it.
struct TLinhaNFCe
{
    int Codigo = 0;
    QString NotaFiscal;
    QString Arquivo;      // the sale's document on this computer (TRegistroVenda::Documento)
    QString Transmitido;  // NFE_TRANSMITIDO
    QString Operacao;
    QString Status;
    QString Chave;        // NFE_CHAVE_ACESSO
    QString Recibo;       // NFE_RECIBO
    QDate Emissao;
};

// Sends the documents of the component's list exactly as they were loaded from their files (a
// contingency NFC-e as it was signed and printed: its XML byte for byte, its QR code and digest
// untouched), synchronously for a single one; never generated, signed or saved again before it
// leaves. A document whose signature no longer matches its content, or that fails the schema,
// cannot be sent as it is: the error says so and nothing is sent. Gives the send's result.
bool EnviarComoArmazenada(fiscal::TFiscalNFe& aFiscalNFe, const QString& aLote);

// Why a sale's NFC-e is not sent (again), or empty when it may go: "Documento já foi enviado para
// a SEFAZ." once authorised (NFE_TRANSMITIDO 'SIM'), "Documento fiscal já foi cancelado e não pode
// ser reenviado." once cancelled (OPERACAO 'CANCELADO'), and "Documento fiscal foi denegado pela
// SEFAZ e não pode ser reenviado." once denied (STATUS 'DENEGADO': SEFAZ keeps its number as
// denied, so the document can never be authorised).
QString MotivoSemReenvio(const QString& aTransmitido, const QString& aOperacao, const QString& aStatus);

// A denial SEFAZ gave on this road: recorded, its money booked, and the operator told so (no fault
// of the program, so shown as a notice, not as an error).
class TNFCeDenegada : public fiscal::ERecusaSefaz
{
public:
    using fiscal::ERecusaSefaz::ERecusaSefaz;
};

class TTransmissaoNFCe
{
public:
    TTransmissaoNFCe(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe);

    // The row by CODIGO; Codigo 0 when there is none.
    TLinhaNFCe LerLinha(int aIDVenda) const;

    // The sale's signed NFC-e as the one finder of the sale closing gives it (app::TRegistroVenda::
    // Localizar: the recorded file, the same file under this computer's folders, the text kept
    // beside the sale), whatever NFE_ARQUIVO says: the base folder moved, the books restored on
    // another computer or from Windows paths, another terminal without the file. A sale that
    // recorded nothing (an earlier version's) is read from NFE_ARQUIVO, or from the same file
    // under this computer's folders. Empty when it can be read nowhere here.
    fiscal::TDocumentoGuardado Localizar(const TLinhaNFCe& aLinha) const;
    // Whether the sale's document can be read here (Localizar); otherwise the message "Arquivo XML
    // não foi encontrado." naming the file where this computer expects it, and false. With
    // aEsperado, that file is given there and the caller tells it.
    bool VerificarDocumento(const TLinhaNFCe& aLinha, QString* aEsperado = nullptr) const;
    // The sale's document (Localizar) loaded into the component's list, emptied first: its file,
    // else its kept text, written back into this computer's document folder when no file of its
    // name is there (a file there is never overwritten). The file it is read from or kept in.
    // core::Error when it can be read nowhere.
    QString CarregarDocumento(const TLinhaNFCe& aLinha);

    // "F5 | Transmitir": the document's check (VerificarDocumento), no internet ("Não a conexão de
    // internet"), already sent, cancelled or denied (MotivoSemReenvio); then, on a fiscal terminal
    // only, TransmitirNFCe. True when a document went.
    bool Transmitir(int aIDVenda, bool aTerminalFiscal);
    // The one road of a kept NFC-e sent again, for the NFC-e management (F5) and the checkout's
    // list ("Reenviar NFCe"), under the wait box, the document read through CarregarDocumento. The
    // receipt of a lot SEFAZ received is asked first; the document of a sale still open (its closing's
    // answer lost) is asked for by its key when no receipt was kept, and an
    // authorisation SEFAZ holds is recorded without sending anything. Then the stored XML is sent
    // as it is (EnviarComoArmazenada), a lot SEFAZ receives
    // (103) keeping its receipt on the sale. A lot still processing (105) stops with the number, the
    // key and the receipt, nothing written; a duplicate (204) or the number held (539) is followed
    // by the query of the key. The answer written: authorised, the processed XML saved and
    // NFE_ARQUIVO naming it, key, protocol, reason, code, NFE_TRANSMITIDO 'SIM' and STATUS
    // 'TRANSMITIDO' with the sale's payments booked once (GravarConcluida; InformarAutorizada tells
    // where they went when this send concluded the sale), then the XML to the accountant; denied, the denial recorded and the sale's
    // payments booked (RegistrarDenegada) and what the operator is told raised; refused, the
    // answer's code and reason with NFE_TRANSMITIDO 'NAO' and STATUS untouched (the receipt of the
    // lot forgotten), and the refusal raised. A failure without an answer writes nothing. True when
    // authorised.
    bool TransmitirNFCe(const TLinhaNFCe& aLinha);
    // Tells that the NFC-e of the line just sent is authorised, with its protocol.
    void InformarAutorizada(const TLinhaNFCe& aLinha);
    // The accountant also gets the XML of a document SEFAZ refused (the checkout's list mails it
    // whatever SEFAZ answered).
    bool ContadorAposRecusa = false;
    // What sends it again, as the messages of a transmission tell it: the management's F5 by
    // default; the checkout's list names its own command.
    QString TransmitirDeNovo = QStringLiteral("transmita-a de novo (F5)");

    // The situation of one row at SEFAZ: the sale's document loaded (CarregarDocumento) and its kept
    // receipt asked, else its key. An authorisation of this very document is recorded (key,
    // protocol, code '100', NFE_TRANSMITIDO 'SIM', the reason, STATUS 'TRANSMITIDO' for an offline
    // row or an open sale whose answer was lost, with its payments booked once (GravarConcluida), the
    // processed XML saved and NFE_ARQUIVO naming it); a denial of this very document is recorded and booked
    // (RegistrarDenegada, told by Denegacao). A lot still processing, another content at SEFAZ or no
    // answer raise the message that names the key and what completes it (aConcluir). The
    // component keeps the document.
    fiscal::TResultadoRegistro Consultar(const TLinhaNFCe& aLinha, const QString& aConcluir);

    // A row whose document is found nowhere here (neither its file nor its kept text) while its key
    // is recorded: SEFAZ asked about that key alone. Authorised, the sale is recorded from SEFAZ's
    // answer (app::TRegistroVenda::RegistrarAutorizadaSemDocumento: key, protocol, date and time;
    // concluded with the payments its row keeps, booked once as GravarConcluida books them) and the
    // operator told so, and where the payments went: true. A lot still processing, another content, no answer or a key SEFAZ
    // holds otherwise raise the message naming the key and what completes it (aConcluir). False
    // when the document can be read, no key is recorded, or SEFAZ does not know the key.
    bool RegistrarPelaChave(const TLinhaNFCe& aLinha, const QString& aConcluir);

    // Recovery of one row: its situation asked and an authorisation recorded (Consultar; a sale it
    // concludes is told with where its payments went), then AposRecuperar (the DANFCe PDF). Another code: "Status:\r<code>-<reason>"; for 613 the key SEFAZ holds (the 44
    // characters before the first "]" of the reason) replaces the row's when it is a valid key,
    // and NFE_ARQUIVO changes to the file named with it only when that file exists.
    // A denied row (STATUS 'DENEGADO') is refused with MotivoSemReenvio's text before anything is
    // sent.
    void Recuperar(const TLinhaNFCe& aLinha);
    // Recovery of each sale in order; the first failure ends the loop (what was done stays). Of
    // several sales, the denied ones are passed over. First the user in force with the NFC-e
    // management's right to change (app::EUsuarioRecusado raised before SEFAZ is asked anything).
    void RecuperarTodas(const QList<int>& aIDVendas);

    // After a recovered authorisation, with the sale and the component holding the document.
    std::function<void(int aIDVenda)> AposRecuperar;

    // What the operator is told of the denial the last operation learnt and recorded (the NFC-e
    // denied, its sale concluded, where its payments went); empty when it learnt none.
    const QString& Denegacao() const { return FDenegacao; }
    // Where the payments of the sale the last operation concluded went (TDestinoPagamentos::Texto);
    // empty when it concluded none.
    const QString& Pagamentos() const { return FPagamentos; }

private:
    // A denial of the sale's document (loaded in the component, read from aArquivo) learnt from
    // SEFAZ: recorded by the one rule every road uses (app::TRegistroVenda::RegistrarDenegada), the
    // document with SEFAZ's protocol written into the NFC-e folders, and the sale's payments
    // booked once into its shift (finance::TRegistraPgtPDV), in one transaction; a shift no
    // longer open, or busy past every attempt, leaves the denial recorded alone and says so.
    // Gives (and keeps in Denegacao) what the operator is told.
    QString RegistrarDenegada(const TLinhaNFCe& aLinha, const QString& aArquivo, const fiscal::TResultadoRegistro& aRegistro);
    // A sale concluded by this road (authorised or denied): aGravar writes what SEFAZ said, and in
    // the same transaction its payments are booked once (finance::TRegistraPgtPDV::
    // RegistrarConcluida: its shift while open, else an open one of its terminal, else owed to that
    // terminal's next opening); a drawer busy past every attempt leaves aGravar's work alone
    // recorded. FPagamentos tells where they went.
    void GravarConcluida(int aIDVenda, const std::function<void(db::Transaction&)>& aGravar);
    // The columns written on the sale row; with aProcessada, its document with SEFAZ's protocol
    // kept beside the sale in the same transaction. GravarEm writes them in the caller's transaction.
    void Gravar(int aIDVenda, const QList<std::pair<QString, QString>>& aColunas,
                const fiscal::NotaFiscal* aProcessada = nullptr);
    void GravarEm(db::Transaction& t, int aIDVenda, const QList<std::pair<QString, QString>>& aColunas,
                  const fiscal::NotaFiscal* aProcessada);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FFiscalNFe;
    QString FDenegacao;
    QString FPagamentos;            // where the payments of the sale concluded last went
    bool FPagamentosNovos = false;  // booked by the last operation, or owed to a later opening
};

} // namespace tolv::invoices
