#pragma once
// What the two settlement dialogs share ("Contas a Pagar - Pagamento de Titulos" and "Contas a
// Receber - Recebimento de Titulos"): one title over a data set of its table, three modes set by
// the opening screen (settle, reverse, view), the amounts computed again whenever the discount, the
// interest, the fine or a cost changes, the title bar that follows the row, and the buttons
// "&Baixar (F4)", "Estornar (F6)", "&Cancelar (F5)" and "Sai&r (Esc)". The checks and the writes
// are TBaixaTitulo's; settling asks the user's state and the right "Alterar", reversing "Excluir",
// when the button is pressed.
#include "app/telas/FrmUniversal.h"
#include "finance/titulos/BaixaTitulo.h"
#include "platform/ui/DataSet.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tolv::finance {

enum class TModoBaixa { Baixar, Estornar, Visualizar };

class TFrmTituloBaixas : public app::TfrmUniversal
{
    Q_OBJECT

public:
    ~TFrmTituloBaixas() override;

    ui::DataSet& QryTitulo() { return FQry; }
    // Sets CODIGO and the company, and opens the data set.
    void Abrir(int ACodigo);
    // Sets the dialog up for a mode (after Abrir): settle puts the row in edit, paid today to
    // 'CAIXA'; reverse and view disable the field panel and the buttons they do not use.
    void DefinirModo(TModoBaixa AModo);
    TModoBaixa Modo() const { return FModo; }

    // The amounts from the percentages and the costs; the amount paid becomes what the title owes
    // unless the user typed another one since the last computation. Run whenever one of those
    // inputs changes in settle mode.
    void CalcularValores();
    void btnBaixarClick();
    void btnEstornarClick();
    void btnCancelarClick();
    void btnSairClick();

    QComboBox* cbDestino = nullptr;
    QGroupBox* gbDestinoConta = nullptr;
    QWidget* pnlCampos = nullptr;
    QLineEdit* edtDesconto = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    TFrmTituloBaixas(TTipoTitulo ATipo, QWidget* AOwner);
    // After setupUi: finds the widgets, binds them and adds the lookups.
    void Montar();
    // The customer's label of the receivable's histories (empty for payables).
    virtual QString NomeParaHistorico() const { return {}; }
    virtual void AtualizarTitulo();
    // What the destination choice does when the user picks an entry.
    virtual void DestinoEscolhido(int /*AIndice*/) {}
    // The title bar of a row: "<prefix> - [Titulo Aberto]" or "<prefix> - [Titulo já foi baixado]".
    QString Prefixo() const;
    virtual QString TituloBaixado() const;

    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void closeEvent(QCloseEvent* AEvento) override;

    TTituloBaixa TituloDoRegistro() const;
    void MostrarNomePessoa();

    TTipoTitulo FTipo;
    ui::DataSet FQry;
    TModoBaixa FModo = TModoBaixa::Visualizar;
    QLineEdit* edtNomePessoa = nullptr;

private:
    // Discount and interest percentages, fine, notary and other costs, as the row holds them.
    using TEntradasValores = std::array<core::Currency, 5>;
    TEntradasValores EntradasValores() const;
    // After any change of the row: the amounts again when one of their inputs changed.
    void ValoresAlterados();
    void Focar(TCampoBaixa ACampo);
    void MostrarErro(const QString& AAcao, const std::exception& AErro);
    // The user's open cash shift on this terminal (0 when none).
    static int CaixaAberto();

    TEntradasValores FEntradas{};
    core::Currency FPagoProposto; // the amount paid the last computation proposed
    bool FCalculando = false;
};

} // namespace tolv::finance
