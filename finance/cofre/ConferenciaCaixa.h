#pragma once
// The safe's conference of the company's closed cash shifts, without a window: the shifts waiting
// for it, the lines of a conference (one safe line per species of money the shift holds, its
// counted value typed afterwards), the confirmation that takes the shift's money into the safe and
// the return that drops an unconfirmed conference.
//
// A conference line is a safe line ('CREDITO', no TIPO_MOVIMENTO) of the shift with CONFERIDO
// 'NAO', "Valor Caixa" (VALOR_CAIXA) the shift's amount of its species and "Valor Conferido"
// (VL_CREDITO) the amount counted. The shift's withdrawal and supply lines also wait for the
// conference; they are shown beside it, are not edited and are confirmed with it.
//
// A card or cheque that a shift gave back for a sale of a shift closed before it is in that
// shift's species below 0 (TTotaisEspecie): its line records it given back ("Valor Conferido" =
// "Valor Caixa", below 0, nothing to count and not edited), so what an earlier shift handed over
// and a later one gave back nets to nothing in the safe's records.
//
// Starting, confirming and returning are each one transaction: any failure rolls all of it back; a
// conflict with another terminal writing the same rows (the safe's balance) runs it again. Starting
// and confirming ask the logged user's right ("Alterar" of "Cofre") and state in their transaction,
// after every question: app::EUsuarioRecusado, nothing written. Returning drops only what the user
// wrote and asks nothing.
//
// A conference belongs to the user and terminal that started it (the lines' ID_USUARIO and
// NOME_TERMINAL): another terminal is refused it in words (TConferenciaEmAndamento) unless its
// manager takes it over, which drops the first terminal's lines and writes its own. A confirmation
// takes exactly the lines of its own conference, whole (one per species the shift holds, of the
// shift's amounts as they are now) and holding every line typed on: otherwise it is refused with
// the shift still waiting and nothing written. Returning drops only its own lines.
#include "finance/caixa/ContextoCaixa.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tolv::db { class Database; }

namespace tolv::finance {

// The amount of one species of a shift, as its conference line takes it.
struct TValorEspecie
{
    QString Especie; // 'DINHEIRO', 'CARTAO', 'CHEQUE' or 'PRAZO'
    core::Currency Valor;
};

// A counted value typed on screen and not written yet: the conference line and its value (none
// when the cell was emptied).
struct TValorConferido
{
    int Codigo = 0;
    std::optional<core::Currency> Conferido;
};

// A refusal because the conference is, or became, another terminal's, or is no longer whole.
class TConferenciaEmAndamento : public core::Error
{
public:
    explicit TConferenciaEmAndamento(const QString& AMensagem);
};

class TConferenciaCaixa
{
public:
    // AContexto.Empresa is the company conferred (the screen's choice); UsuarioID, NomeUsuario and
    // Terminal are written on the lines.
    TConferenciaCaixa(db::Database& ABanco, TContextoCaixa AContexto);

    static const QString CofreFechado;  // "Cofre está fechado: Abra o Cofre"
    static const QString TituloCofre;   // "Status do Cofre"

    // The company's closed shifts not conferred yet (parameter :EMPRESA), by id, with the figures
    // their conference takes: VLR_CAIXA_DINHEIRO is the drawer's cash (as Valores gives it), the
    // card, cheque, store-credit and PIX totals the closing's, and VLR_TOTAL_CAIXA the sum of those
    // five.
    static QString SqlCaixasFechados();
    // The company's safe lines waiting for a conference (parameter :ID_EMPRESA), by shift and line.
    static QString SqlLinhasConferencia();

    // The amounts of the shift's conference lines, in their order, those of 0 left out: 'DINHEIRO'
    // the cash the drawer held at closing (TGavetaCaixa's: initial balance, plus the cash credits
    // other than the opening's, minus the cash debits, over the lines that count; shown even below
    // 0), then the closing's card, cheque and store-credit totals (below 0 when the shift gave back
    // more of it than it took). Raises core::Error when the company has no such shift.
    QList<TValorEspecie> Valores(int ACaixa) const;

    // Starts the conference of shift ACaixa: drops the lines of an earlier unconfirmed conference of
    // it and writes one line per amount of Valores on the company's open safe, a species given back
    // (Estorno) with its amount as counted. False, with nothing written, when the company's safe is
    // closed. Raises core::Error when the shift is not a closed one of the company waiting for the
    // conference, and TConferenciaEmAndamento ("O caixa N está em conferência por NOME no terminal
    // T.") when another user or terminal has it in conference, unless AAssumir takes it over.
    bool Iniciar(int ACaixa, bool AAssumir = false);

    // Confirms the conference of shift ACaixa: the shift conferred (only while it waits), the values
    // typed and not written yet (APendentes, conference lines of the shift only), every waiting
    // safe line of the shift 'SIM', and the safe's running balance raised by the counted cash of its
    // 'DINHEIRO' line. A line of a species given back keeps its amount (a value typed on it is not
    // taken). Raises core::Error, with nothing changed, when the shift is not waiting, a counted
    // value is negative, or the line's safe period is no longer open; TConferenciaEmAndamento when
    // the conference is another terminal's now, or is not whole (a line missing, a typed line gone).
    void Confirmar(int ACaixa, const QList<TValorConferido>& APendentes = {});

    // Drops this user's and terminal's unconfirmed conference lines of shift ACaixa (its withdrawal
    // and supply lines, and a conference another terminal took over, stay). Nothing for 0.
    void Voltar(int ACaixa);

    // True for an amount of species AEspecie that the shift gave back (a card, cheque or store
    // credit below 0): nothing to count, the line records it. Cash below 0 is a drawer left short,
    // whose count is typed.
    static bool Estorno(const QString& AEspecie, core::Currency AValorCaixa);
    // True for a conference line whose counted value may be typed: no TIPO_MOVIMENTO, and no
    // species given back (Estorno).
    static bool LinhaEditavel(const QVariant& ATipoMovimento, const QVariant& AEspecie = {},
                              const QVariant& AValorCaixa = {});
    // "Valor Caixa" − "Valor Conferido" to the cent; nothing when either is empty.
    static std::optional<core::Currency> Diferenca(const QVariant& AValorCaixa, const QVariant& AConferido);
    // The question asked before confirming.
    static QString TextoConfirmacao(const QString& ANomeUsuario);

private:
    db::Database& FBanco;
    TContextoCaixa FContexto;
};

} // namespace tolv::finance
