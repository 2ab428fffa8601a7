#pragma once
// The cancellation of an authorised NF-e of the list: the refusals before the dialog, the
// justification's minimum, the cancellation event sent to SEFAZ, and, once SEFAZ registered it
// (135, 136, 155, or a duplicate 573 whose protocol query lists it), the sale row marked cancelled and then, in one transaction, its receivables cancelled,
// its card instalments deleted, its stock returned when the issue took it (its exit movements
// exist) and the sale and its order closed by SPNFE_PROCESSAR. Also the protocol query shown in
// the status window afterwards. The sale's shift lines are reversed with the row, so its cash
// leaves the drawer; the cancellation is refused first when that drawer no longer holds it.
#include "invoices/eventos/EventoSefazNFe.h"

#include <QStringList>

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

struct TNotaFiscalVenda;

enum class TRecusaCancelamento { Nenhuma, NaoTransmitida, JaCancelada };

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

    // Sends the cancellation of the sale's NF-e with the justification (trimmed, upper-cased) and,
    // once SEFAZ registered it (eventonfe::RespostaRegistrada), writes the row with that
    // registration and undoes the sale. A sale whose cash went into a drawer that no longer holds
    // it is refused before the send (TGavetaCaixa's TSaldoInsuficienteCaixa, a core::Error with the
    // withdrawal's warning). Another answer raises core::Error "Ocorreu o seguinte erro ao cancelar
    // a nota fiscal eletrônica:..." and changes nothing; a send that got no answer, or never reached
    // SEFAZ, raises fiscal::EMensagemSefaz telling whether SEFAZ may have registered it and that F4
    // again completes it. The session's company and user.
    TRespostaEvento Cancelar(int ACodigo, const QString& AJustificativa);

    // The status window's lines: the protocol query of the stored XML.
    QStringList Situacao(int ACodigo);

private:
    void DesfazerVenda(int ACodigo);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FNFe;
};

} // namespace tolv::invoices
