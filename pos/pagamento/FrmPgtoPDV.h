#pragma once
// "Fechamento da Venda": the payment of the open sale, an 800 x 500 window without border. The
// caller sets the sale, its amounts and the species already paid (Totais()), shows it modally and
// reads the species back after OK (fully paid); Cancel means abandoned. Keys: F1 cash, F2 debit
// card, F3 credit card, F4 store credit, F5 conclude, F6 cheques, F7 PIX, F11 clears the payments
// at once (its button asks first), Esc and "Sair" ask whether to cancel the payment and leave with
// Cancel only on Yes ("Não" changes nothing). Clearing drops what can be handed back across the
// counter (cash, cards, store credit, cheques) and says what it keeps: a PIX confirmed as received
// stays with the sale until it ends. Card, store-credit and cheque payments are written by their
// dialogs at once; cash and PIX are written into the sale's row as they are received. The layout
// is FrmPgtoPDV.ui; the totals and the summary memo are TTotaisPagamento.
#include "app/telas/FrmUniversal.h"
#include "pos/modulo/AjusteFormasPagamento.h"
#include "pos/pagamento/TotaisPagamento.h"

#include <memory>

namespace Ui {
class FrmPgtoPDV;
}

namespace tolv::pos {

class TFrmPgtoPDV : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmPgtoPDV(QWidget* parent = nullptr);
    ~TFrmPgtoPDV() override;

    Ui::FrmPgtoPDV& Tela() const { return *FUi; }
    TTotaisPagamento& Totais() { return FTotais; }

    int FIDVenda = 0;
    QString FFormaPagtoParcela; // the payment form of the store credit
    int NumeroNotaFiscal = 0;

    // Totals, boxes and memo refreshed.
    void AtualizarTotais();
    void ZerarPagamentos();
    // Zeroes the species and drops the sale's payments (card rows, titles and the sale's payment
    // columns) in one transaction; a confirmed PIX stays, and the cashier is told so. The totals
    // are refreshed.
    void LimparPagamentos();
    // "O PIX de R$ <pix> já recebido não foi limpo: ..."
    static QString TextoPIXMantido(core::Currency aPIX);
    void ReceberDinheiro();
    void ReceberCartaoDebito();
    void ReceberCartaoCredito();
    // F4: the store-credit dialog for what remains; an instalment due today (written settled) is
    // cash the cashier is told to take now, so it counts as cash and the rest as store credit.
    void ReceberCrediario();
    void ReceberCheque();
    // F7: refused without the company's PIX bank account (PIX_IDBANCO); the amount typed must fit
    // in what remains, its QR code is shown and, confirmed there, it adds to the PIX total; then
    // the totals and the conclusion.
    void ReceberPIX();
    // Closes with OK when fully paid, else "Valor pago é insuficiente para concluir venda.".
    void ConcluirPagamento();
    // The amount typed in the "Recebimento" dialog titled aTitulo; 0 when it was left, and
    // "Não há valor a receber." with 0 when nothing remains.
    core::Currency InformarValor(const QString& aTitulo);
    // "Sair" and Esc: asks; Yes clears the payments (LimparPagamentos) and closes with Cancel, No
    // leaves everything as it was and the screen open.
    void Sair(bool aEsc = false);
    // The F11 button: asks first.
    void LimparComPergunta();

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void reject() override;

private:
    // A dialog of the screen, after which the keyboard comes back to the screen: the system may
    // hand the activation to another window, which this modal screen blocks, and the next F-key
    // would be lost.
    int ExecutarDialogo(QDialog& aDialogo);
    void RetomarTeclado();
    // The payments the screen holds written into the sale's row, before they are shown as
    // received: cash and PIX live nowhere else, and a checkout that stops finds them with the sale.
    void GuardarRecebidos();
    void ReceberCartao(bool aDebito);
    bool Recusar(const QString& aMensagem, const QString& aTitulo);
    // After a dialog that writes or deletes card rows or store-credit titles: the sale's totals
    // written again with what their forms add or take (TAjusteFormasPagamento), and the amount to
    // pay and the discount shown follow the change from aAntes.
    void SeguirFormas(const TAjusteFormas& aAntes);
    // A clearing question, with the PIX it keeps named when there is one.
    QString ComPIXMantido(const QString& aPergunta) const;

    std::unique_ptr<Ui::FrmPgtoPDV> FUi;
    TTotaisPagamento FTotais;
    bool FFechando = false;
};

} // namespace tolv::pos
