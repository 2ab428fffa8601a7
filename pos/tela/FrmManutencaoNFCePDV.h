#pragma once
// "NFCe Emitidas": the sale screen's list of the sales the operator concluded in the cash shift
// open on this terminal (Shift+I), borderless and modal. Its buttons reprint a sale, show the
// SEFAZ situation of an NFC-e, transmit an NFC-e issued offline and cancel a sale; the work is
// TManutencaoNFCePDV's. Esc or "Sair (Esc)" closes it.
//
// It opens for a user who may open the checkout (FrmPDV's view right); "Reenviar NFCe" asks for the
// checkout's right to change, "Cancelar Venda" for the NFC-e management's right to cancel
// (CodigoCancelamento), each button hidden from a user without it. The "Situação" column marks a
// cancelled or denied sale.
//
// On show, and before each SEFAZ operation, the NF-e data module's component takes the company's
// settings again, set for NFC-e (invoices::ComponenteNFCeAtual), the terminal's receipt printer is prepared and the list opened. A
// fiscal terminal shows the NFC-e columns and the buttons "Situação NFC-e" and "Reenviar NFCe"; a
// non-fiscal one lists its 'PDV' sales by sale number.
#include "app/telas/FrmUniversal.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tolv::ui {
class DataGrid;
} // namespace tolv::ui

namespace tolv::pos {

class TManutencaoNFCePDV;
class TModuloPDV;

class TFrmManutencaoNFCePDV : public app::TfrmUniversal
{
    Q_OBJECT

public:
    TFrmManutencaoNFCePDV(TModuloPDV& aModulo, bool aTipoVendaFiscal, const QString& aNaturezaFiscal,
                          QWidget* parent = nullptr);
    ~TFrmManutencaoNFCePDV() override;

    TManutencaoNFCePDV& Manutencao() const { return *FManutencao; }
    // The sale screen's non-fiscal receipt of a sale (the reprint of a non-fiscal terminal).
    void DefinirCupomNaoFiscal(std::function<void(int aCodigoVenda)> aCupom);

    // Cancelling a sale here asks for the right that cancels it on the NFC-e management screen, its
    // "Excluir" (code FrmManutencaoNFCe): a cashier refused the cancellation there is refused it
    // here too. The list itself opens by the checkout's view right (FrmPDV) and transmits by the
    // checkout's right to change.
    static inline const QString CodigoCancelamento = QStringLiteral("FrmManutencaoNFCe");
    static bool PodeCancelar();
    static QString TextoSemPermissaoCancelar();

    // The buttons' commands on the current row; each shows its own messages and errors (a
    // refused right says why, headed by the screen's caption, and writes nothing).
    void ReimprimirVenda();
    void SituacaoNFCe();
    void CancelarVenda();
    void ReenviarNFCe();

    QLabel* lblTitulo = nullptr;
    ui::DataGrid* grdNFCe = nullptr;
    QPushButton* btnReimprimir = nullptr;
    QPushButton* btnSituacao = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnReenviar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void FormShow() override;

private:
    template <typename F>
    void Comando(const QString& aContexto, F&& aComando);

    std::unique_ptr<TManutencaoNFCePDV> FManutencao;
    TModuloPDV& FModulo;
};

} // namespace tolv::pos
