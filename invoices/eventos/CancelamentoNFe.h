#pragma once
// The cancellation of an authorised NF-e of the list: the refusals before the dialog, the
// justification's minimum, the cancellation event sent to SEFAZ, and, once SEFAZ registered it
// (135, 136, 155, or a duplicate 573 whose protocol query lists it), the cancellation recorded in
// one transaction (GravarCancelamento): the sale row marked cancelled, its shift lines reversed (its
// cash leaves the drawer), its receivables cancelled, its card instalments deleted, its stock
// returned when the issue took it (its exit movements exist) and the sale and its order closed by
// SPNFE_PROCESSAR; all of it, or nothing and the words that say how to record it. Also the
// protocol query shown in the status window afterwards. A new cancellation is refused first when
// the sale's drawer no longer holds its cash; one SEFAZ already registered is recorded all the same.
#include "invoices/eventos/EventoSefazNFe.h"

#include <QDateTime>
#include <QStringList>

namespace tolv::db {
class Database;
class Transaction;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

struct TNotaFiscalVenda;

enum class TRecusaCancelamento { Nenhuma, NaoTransmitida, JaCancelada, Denegada };

class TCancelamentoNFe
{
public:
    TCancelamentoNFe(db::Database& ABanco, fiscal::TFiscalNFe& ANFe);

    static TRecusaCancelamento Conferir(const TNotaFiscalVenda& ANota);
    static QString TextoRecusa(TRecusaCancelamento ARecusa);

    // SEFAZ's minimum, the same on every cancellation road (NF-e and NFC-e).
    static constexpr int MinimoJustificativa = 15;
    // At least MinimoJustificativa characters once trimmed.
    static bool JustificativaValida(const QString& ATexto);
    static QString TextoJustificativaInvalida();
    // " caracteres: " + the trimmed length, the dialog's counter.
    static QString Contador(const QString& ATexto);

    // The justification as typed into the row's CANCELAMENTO_MOTIVO (the dialog's "Ok").
    void GravarMotivo(int ACodigo, const QString& AMotivo);

    // Cancels the sale's NF-e with the justification (trimmed, upper-cased): a cancellation SEFAZ
    // already registered (an earlier send whose answer was lost) is completed before anything else
    // is judged; a new one is checked against the drawer of its cash (eventonfe::ConferirGaveta:
    // refused with the withdrawal's warning, TSaldoInsuficienteCaixa, before SEFAZ hears of it) and
    // sent. Once SEFAZ registered it (eventonfe::RespostaRegistrada) the row is written with that
    // registration, the shift lines reversed (what a drawer no longer holds booked as the supply it
    // owes, TRespostaEvento::Devolucao) and the sale undone, in one transaction. Every failure of
    // the event is told by TMensagemSefaz as fiscal::EMensagemSefaz (no answer, never reached SEFAZ,
    // a duplicate it could not confirm, a refusal with its code and reason), nothing written, F4
    // again completing it. A recording that fails keeps nothing and says so
    // (eventonfe::RegistradoSemGravar), F4 again recording it once; on the restore's road
    // (JaRegistrado) the failure's own words are raised, for the restore to tell.
    // A cancellation SEFAZ registered before the books' latest restore is recorded the same, the
    // answer naming that restore (TRespostaEvento::Restauracao).
    // The session's company (for the event sent); the user logged in, else the restore
    // (eventonfe::AutorDoEvento).
    TRespostaEvento Cancelar(int ACodigo, const QString& AJustificativa);
    // Set: Cancelar records this cancellation SEFAZ registered before (the restore's road), the
    // drawer not asked and no event sent.
    std::optional<TCancelamentoRegistrado> JaRegistrado;
    // "Nota Fiscal <ANumero> cancelada com sucesso.", followed by what the cashier is told of its
    // money (eventonfe::TextoDevolucao: what to hand back; for a cancellation SEFAZ registered
    // before the books' latest restore, that it was paid back then and is not to be again).
    static QString TextoCancelada(const QString& ANumero, const TRespostaEvento& AResposta);

    // The status window's lines: the protocol query of the stored XML.
    QStringList Situacao(int ACodigo);

private:
    // The cancellation event of the NF-e sent, and SEFAZ's registration of it; a send without an
    // answer, a duplicate SEFAZ could not confirm and a refusal raise fiscal::EMensagemSefaz.
    TRespostaEvento Enviar(const TNotaFiscalVenda& ANota, const QString& AChave, const QString& AJustificativa,
                           const QDateTime& AData, const QString& AConcluir);
    // The cancellation SEFAZ registered (AResposta) recorded in ATransacao, whole: the row with the
    // registration and AAutor, the sale's money given back (AResposta.Devolucao filled), its titles
    // and card instalments, its event kept beside it, its stock and its order. Everything it reads
    // (the company's accounts, the sale's company) is read here from the books.
    void GravarCancelamento(db::Transaction& ATransacao, const TNotaFiscalVenda& ANota, const QString& AChave,
                            const QDateTime& AData, const TAutorEvento& AAutor, TRespostaEvento& AResposta);
    // Undoes, once, each stock movement the NF-e's own issue made: an exit of its sale comes back
    // in, an entry of a customer's return goes back out; each undone movement is marked cancelled
    // and its opposite written (document 'CANCEL-NFE-<sale>' or 'CANCEL-DEVOLUCAO-NFE-<sale>').
    // Movements of other roads that carry the sale's code as their reference are left alone.
    void DesfazerEstoqueDaNota(db::Transaction& ATransacao, int ACodigo, const TAutorEvento& AAutor);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FNFe;
};

} // namespace tolv::invoices
