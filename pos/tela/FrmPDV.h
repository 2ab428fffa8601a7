#pragma once
// The sale screen of one terminal ("TFrmPDV"): full screen without border, keyboard-driven. It
// owns the terminal's point-of-sale data module and a TVendaPDV that holds the open sale; its
// handlers gather input, call the sale's operations and refresh the labels, boxes and grids. The
// layout is FrmPDV.ui.
//
// Keys (AcaoDaTecla): F2 seller, F3 new sale, F4 cancel an item by number, F5 conclude the sale,
// F6 cancel the sale, F7 the cash summary, F8 detailed search, F9 customer by CPF/CNPJ, F10 cash
// supply, F11 remove an item by barcode, F12 sales-order import (the hidden lookup edit
// PedidoProcurar is its order search), Esc leave (through the leave question), and Shift+A
// (shift open or close), Shift+C (customer register), Shift+D (item discount), Shift+I (the issued
// sales' list, also the button "Reimprimir NFCe"), Shift+L (price look-up), Shift+R (receivables)
// whatever other modifiers are down, only while the product field is empty (a letter typed into
// text is text).
// In the product field: Enter adds the product of the search's current row, "*" makes the typed
// text the quantity of the next item (a 13-character code typed without one sells one), "+" the
// unit price, "-" clears both, "/" weighs the current item again, Up and Down move in the search
// grid (or the items when it is hidden). The cash dialogs, the receivables screen and the customer
// register are opened through the screen registry by class name. The minimise button minimises
// the whole program.
#include "app/telas/FrmUniversal.h"

#include "pos/venda/VendaPDV.h"

#include <memory>
#include <optional>

class QTimer;

namespace Ui {
class FrmPDV;
}

namespace tolv::masterdata {
class TIDBEditDialog;
} // namespace tolv::masterdata

namespace tolv::pos {

class TModuloPDV;
class TVendaPDV;

class TFrmPDV : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmPDV(QWidget* parent = nullptr);
    ~TFrmPDV() override;

    Ui::FrmPDV& Tela() const { return *FUi; }
    TModuloPDV& Modulo() const { return *FModulo; }
    TVendaPDV& Venda() const { return *FVenda; }

    // The commands (keys and buttons); each shows its own messages and errors.
    void NovaVenda();
    void CancelarVendaAtual();
    void InformarCPF();
    void Vendedor();
    void AbrirFecharCaixa();
    void Suprimento();
    void Sangria();
    void AbrirGaveta();
    void AjustarLarguraMenu();
    void CadastroClientes();
    void ContasReceber();
    void BuscaPreco();
    void CancelarItem();
    void RemoverItemLeitor();
    void DescontoItem();
    void BuscaAvancada();
    // Shift+I: the list of the sales issued in the operator's open shift ("NFCe Emitidas").
    void NFCeEmitidas();
    // F5: the sale concluded (TConclusaoVenda); a concluded sale leaves the screen without a sale.
    void ConcluirVenda();
    // F7: the cash summary of the user's shift here, in the receipt preview.
    void ResumoCaixa();
    // F12: an open sales order, chosen in PedidoProcurar, as a new sale.
    void ImportarPedido();
    // The product field's commands.
    void AdicionarItem();
    void PesquisarProduto(const QString& aTexto);
    void TeclaProduto(int aTecla);
    void Repesar();
    // Esc, "Sair" and the close button: with a sale row current asks whether to leave and cancel
    // it; No keeps the screen and the sale. Any other close (the window manager's, the main
    // window's) asks the same there and then, and closes the screen on Yes.
    void SairPDV();

    // The screen's part of the sale's operations.
    void CalcularTotaisVenda();
    void EncerrarVenda(bool aPedidoVenda = false);
    void HabilitarCampoCodigo(bool aValue);
    void AtualizarCaixas();
    void GetInformacoes();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose();
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Timer1Timer();
    // Once, a second after showing: the certificate's expiry warning.
    void Timer2Timer();
    // The leave question of SairPDV (the open sale cancelled on Yes); true when the screen may go.
    bool ConfirmarSaida();
    // The open sale held by its record (TVendaPDV::GuardaVenda) released without being given up:
    // one whose NFC-e may be at SEFAZ set aside after the question aPergunta (titled aTitulo), one
    // another road concluded concluded from its record. False for a sale that is not held.
    bool LiberarVendaRetida(const QString& aTitulo, const QString& aPergunta);
    double PedirPeso();
    void MostrarStatus(const QString& aTexto);
    void AposItens();
    // Clears the product field and the typed price; the next item takes quantity 1.
    void LimparDigitacao();
    void AlternarSubPainel(QWidget* aPainel);
    void CriarPedidoProcurar();
    // PedidoProcurar shown as a dialog: the order chosen, or nothing.
    std::optional<TPedidoEscolhido> ProcurarPedido();
    void EsconderSubPaineis();
    // Runs a registered screen modally; true when it was accepted. A screen not registered shows
    // the registry's "Tela não disponível".
    bool ExecutarTela(const QString& aClasse);
    template <typename F>
    void Comando(const QString& aContexto, F&& aComando);

    std::unique_ptr<Ui::FrmPDV> FUi;
    std::unique_ptr<TModuloPDV> FModulo;
    std::unique_ptr<TVendaPDV> FVenda;
    masterdata::TIDBEditDialog* PedidoProcurar = nullptr;
    QTimer* Timer1 = nullptr;
    bool FSaindo = false;
    bool FFechado = false;
    // The quantity in EditQtde was typed with "*" for the next item.
    bool FQuantidadeDigitada = false;
};

} // namespace tolv::pos
