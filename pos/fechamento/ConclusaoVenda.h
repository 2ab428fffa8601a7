#pragma once
// Concluding the open sale of a sale screen (F5), without the window: the NFC-e number of a fiscal
// sale, the payment screen (not for a sale whose NFC-e may be at SEFAZ: its payments are those of
// that document), the payments written into the sale, the NFC-e (fiscal terminal) or the
// non-fiscal receipt, then the final steps: the payments booked in the operator's shift, the
// customer kept in the sale, the e-mails, the imported order billed, the sale ended and the cash
// drawer opened.
//
// The user's state and right are asked at the start and again when the payment screen concludes
// (UsuarioPodeVender): a refusal leaves the sale open with what the payment screen kept, and
// nothing is numbered, written, sent or booked by the closing.
//
// A sale another road concluded (its NFC-e completed by another terminal's NFC-e management or by
// the opening's recovery) is concluded from its record: no payment screen, no document composed.
//
// A sale whose document fails stays open with its payments (and its number). Once the document is
// issued or the receipt shown, the sale always ends on the screen and the drawer opens: a failing
// final step is logged ("PDV_FINAL_STEP", critical) and shown, and the others still run.
#include "platform/core/Currency.h"
#include "pos/pagamento/PagamentosVenda.h"

#include <functional>

class QWidget;

namespace tolv::pos {

class TVendaPDV;
class TFrmPgtoPDV;

class TConclusaoVenda
{
public:
    // aPai: the window the payment screen belongs to (the sale screen).
    explicit TConclusaoVenda(TVendaPDV& aVenda, QWidget* aPai = nullptr);

    // Shows the payment screen modally (the presenter's execDialog by default); returns its
    // result. Tests and the screen may replace it.
    std::function<int(TFrmPgtoPDV&)> ExibirPagamento;

    // F5. True when the sale was concluded and ended (the screen then has no sale).
    bool ConcluirVenda();

    // The sale row's payment columns (VALORDINHEIRO net of change) and its TOTAL_NF, in one
    // transaction.
    static void GravarPagamentos(int aIDVenda, core::Currency aTotalNF, const TPagamentosVenda& aPagamentos);

    // The warning of a concluded sale whose payments another terminal kept out of the shift (its
    // row busy past every attempt): "Outro terminal está movimentando este caixa ...".
    static QString TextoPagamentosAdiados();

private:
    bool ObterNumeroNFCe(int aIDVenda);
    // The payment screen over the sale's payments, and what it gave written into the sale; false
    // when it was left or gave nothing (the sale's payments then discarded).
    bool InformarPagamentos(int aIDVenda);
    bool EmitirDocumento(int aIDVenda);
    // A sale another road concluded (app::TGuardaVenda::Concluida), concluded from its record: the
    // cashier told what was recorded, its DANFCe printed from the kept document, its payments (the
    // row's, which its document carries) booked once into its shift, and the final steps. A
    // cancelled one is only ended on the screen.
    bool ConcluirRegistrada(int aIDVenda);
    void EtapasFinais(int aIDVenda);
    template <typename F>
    void EtapaFinal(F&& aEtapa);

    TVendaPDV& FVenda;
    QWidget* FPai = nullptr;
    bool FFalhaInformada = false; // the document's failure was already shown to the cashier
};

} // namespace tolv::pos
