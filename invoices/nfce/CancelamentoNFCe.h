#pragma once
// The cancellation of a sale listed by the NFC-e screens: an NFC-e by a cancellation event at
// SEFAZ, a non-fiscal sale ('PDV') in the database alone. The row cancelled and the sale undone
// (its stock returned, its receivables and card rows deleted and its shift lines marked reversed)
// are written in one transaction, whole or not at all (an NFC-e also mails its XML to the
// accountant afterwards).
//
// The office's NFC-e list and the point of sale's list both drive it with their selected sale's
// CODIGO. The justification dialog (TFrmNFCeCancelar) and the situation window
// (TFrmInformacaoNFCe) are reached through two hooks, which tests replace.
#include "finance/caixa/GavetaCaixa.h"
#include "invoices/eventos/EventoSefazNFe.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db
namespace tolv::fiscal {
class TFiscalNFe;
}

class QWidget;

namespace tolv::invoices {

// The sale row as the cancellation reads it (VENDAS by CODIGO).
struct TVendaCancelamento
{
    int Codigo = 0;
    QString TipoNF;          // 'NFCE' or 'PDV'
    int NumeroNotaFiscal = 0;
    QString Arquivo;         // an NFC-e's document on this computer (TRegistroVenda::Documento)
    QString Transmitido;     // NFE_TRANSMITIDO
    QString Operacao;        // OPERACAO
    QString Status;          // STATUS
    QString SituacaoCodigo;  // NFE_SITUACAOCODIGO, trimmed
    QString Chave;           // NFE_CHAVEACESSO, trimmed
    QString Protocolo;       // NFE_PROTOCOLOUSO, trimmed

    // An NFC-e whose document is found nowhere here while the sale keeps what SEFAZ answered of
    // it (its 44-digit key and its authorisation's protocol; recorded from SEFAZ's answer): its
    // cancellation event needs nothing else.
    bool SemArquivo() const;

    // Denied by SEFAZ (STATUS 'DENEGADO', or the situation 110, 301 or 302): nothing to cancel.
    bool Denegada() const;
};

// The stored-XML check of the NFC-e lists: the trimmed path (or "<não encontrado>" when empty)
// must name an existing file; else the error "Arquivo XML não foi encontrado.\r\nArquivo: \r\n" +
// path is shown and false returned.
bool VerificarArquivoXMLNFCe(const QString& aArquivo);

class TCancelamentoNFCe
{
public:
    // The justification of an NFC-e cancellation for (sale CODIGO as text, document number, kind
    // 'NFCE' or 'SAT'): the trimmed text, or nothing when the user gave up. By default the modal
    // TFrmNFCeCancelar.
    using TPedirJustificativa =
        std::function<std::optional<QString>(const QString& aIDVenda, const QString& aIDNF, const QString& aTipoNF)>;
    // The situation window of the cancelled NFC-e's XML. By default the modal TFrmInformacaoNFCe
    // with Tipo 'STATUSNF' over the same component.
    using TMostrarSituacao = std::function<void(const QString& aArquivoNFe)>;

    // AParent: the screen that cancels, owner of the dialogs and of the wait for SEFAZ (TEsperaSefaz),
    // which covers the exchanges alone: the justification is asked before, the answer told after.
    TCancelamentoNFCe(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe, QWidget* AParent = nullptr);

    TPedirJustificativa PedirJustificativa;
    TMostrarSituacao MostrarSituacao;
    // Called once the row is written (the caller's list refresh); may be empty.
    std::function<void()> Atualizar;
    // What completes a cancellation whose answer never came, as the caller's screen names it.
    QString ConcluirCancelamento = QStringLiteral("cancele de novo (F2)");
    // Set: CancelarNFCe records this cancellation SEFAZ registered before (the restore's road), the
    // drawer not asked, no justification, no event sent and no situation window.
    std::optional<TCancelamentoRegistrado> JaRegistrado;

    // The justification typed for the sale's NFC-e cancellation that got no answer from SEFAZ, kept
    // until that cancellation is recorded, so the next try offers it again; empty when none.
    static QString JustificativaGuardada(int aIDVenda);

    // The sale read by CODIGO; nothing when there is no such row.
    std::optional<TVendaCancelamento> LerVenda(int aIDVenda) const;

    // "F2 | Cancelar" on the selected sale: a CODIGO not above zero is refused ("Selecione uma
    // venda válida"); 'NFCE' goes to CancelarNFCe, 'PDV' to CancelarNaoFiscal, any other type is
    // refused. When one reports done, TextoCancelada after an NFC-e's OperacoesComplementares (or,
    // when they failed and left nothing, "Venda cancelada, mas ocorreu erro nas operações
    // complementares: " + message). Answers whether the sale was cancelled.
    bool Cancelar(int aIDVenda);

    // The NFC-e at SEFAZ: the stored-XML check, the refusals (denied, not transmitted, already
    // cancelled, still open), then the drawer (eventonfe::ConferirGaveta, under the shift's lock):
    // a cancellation SEFAZ already registered (an earlier send whose answer was lost) is recorded
    // at once, whatever the drawer holds; a new one is refused with the withdrawal's warning while
    // the drawer cannot give the cash back, else the justification is asked and the event sent.
    // Once SEFAZ registered it (135, 136, 155, or a duplicate 573 whose protocol query lists it or
    // says 101: eventonfe::RespostaRegistrada) the row gets OPERACAO, STATUS and NFE_SITUACAOSEFAZ
    // 'CANCELADO', the event time, reason, cStat and protocol, code '3' and the company's
    // cancelled-sale account, its shift lines are reversed (what the drawer no longer holds booked
    // as the supply it owes, DevidoPelaGaveta) and the sale undone (DesfazerVenda) in the same
    // transaction (RegistrarCancelamento), and the situation window opens. Every failure of the
    // event is told as TMensagemSefaz tells it (no answer, never reached SEFAZ, a duplicate it could
    // not confirm, a refusal with its code and reason), with what completes it; nothing is written
    // and the justification is kept (JustificativaGuardada). A recording that fails keeps nothing
    // of it and says so (eventonfe::RegistradoSemGravar; on the restore's road, JaRegistrado, no box:
    // Falha keeps the words), the next try recording it once.
    bool CancelarNFCe(const TVendaCancelamento& aVenda);
    // The non-fiscal sale: the refusals, the confirmation, then OPERACAO and NFE_SITUACAOSEFAZ
    // 'CANCELADO', CANCELAMENTO_DATA now and the cancelled-sale account, written in one
    // transaction with the sale undone (DesfazerVenda): all of it, or nothing and
    // "Erro ao cancelar venda: " + message.
    bool CancelarNaoFiscal(const TVendaCancelamento& aVenda);
    // After an NFC-e's cancellation (the sale already undone with its row): its XML to the
    // accountant. Raises on failure.
    void OperacoesComplementares(int aIDVenda);
    // Stock returned (origin 'NFCE', 'Venda cancelada'), open receivables and card rows deleted (a
    // receivable that received a payment kept cancelled, the payment on record), and the
    // sale's shift lines reversed, in the caller's transaction, in AAutor's name. A stock return
    // that fails (after the lock's retries, a product row another terminal holds) raises, so the
    // caller's rollback takes back what was already returned.
    static void DesfazerVenda(db::Transaction& t, int aIDVenda, const TAutorEvento& aAutor);

    // The event time of the last NFC-e cancellation sent.
    QDateTime DataEvento() const { return FDataEvento; }
    // What the drawers of the last NFC-e cancelled owe: the cash they no longer held when SEFAZ's
    // cancellation was recorded, booked as a supply (TGavetaCaixa::CobrirEstornoVenda); 0 when
    // they held it.
    core::Currency DevidoPelaGaveta() const { return FDevolucao.Devido; }
    // The cash of the last sale cancelled given back: what left each drawer, what they owe, what
    // this terminal owes until its next opening (no shift open here).
    const finance::TDevolucaoVenda& Devolucao() const { return FDevolucao; }
    // "Venda cancelada com sucesso.", followed by what the cashier hands back and from which
    // drawer, what the drawer owes and what this terminal owes, when there is any; for a
    // cancellation SEFAZ registered before the books' latest restore, that it was paid back then
    // and is not to be paid back again (eventonfe::TextoDevolucao).
    QString TextoCancelada() const;
    // Why the last NFC-e cancellation SEFAZ registered could not be recorded, in words; empty when it was.
    const QString& Falha() const { return FFalha; }

private:
    // The key of the document of the file, loaded into the component's emptied list.
    QString ChaveDoArquivo(const QString& aArquivo);
    // The cancellation event sent with the justification and SEFAZ's registration of it; a send
    // without an answer, a duplicate SEFAZ could not confirm and a refusal are told as
    // TMensagemSefaz tells them, and nothing is returned.
    std::optional<TRespostaEvento> EnviarCancelamento(const TVendaCancelamento& aVenda, const QString& aChave,
                                                      const QString& aJustificativa, const QString& aConcluir);

    // The cancellation SEFAZ registered (aResposta) recorded in t, whole: the row (GravarCancelamento),
    // its money given back (FDevolucao), its event kept beside it and the sale undone
    // (DesfazerVenda), in aAutor's name; false when the sale is gone.
    bool RegistrarCancelamento(db::Transaction& t, const TVendaCancelamento& aVenda, const QString& aChave,
                               const TRespostaEvento& aResposta, const TAutorEvento& aAutor);
    // Writes the cancelled row in t, its billed order cancelled with it; false when the sale is gone.
    bool GravarCancelamento(db::Transaction& t, int aIDVenda, bool aNFCe, const QDateTime& aData,
                            const QString& aMotivo, int aCStat, const QString& aProtocolo);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FFiscalNFe;
    QWidget* FParent = nullptr;
    QDateTime FDataEvento;
    finance::TDevolucaoVenda FDevolucao;
    // The last NFC-e cancelled: when SEFAZ registered it, as its query listed it, and the restore
    // of these books that came after (eventonfe::RestauracaoPosterior); invalid otherwise.
    QDateTime FRegistro;
    QDateTime FRestauracao;
    int FUF = 0; // the issuing UF of the last NFC-e cancelled: the clock its times are told on
    QString FFalha;
};

} // namespace tolv::invoices
