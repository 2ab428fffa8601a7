#pragma once
// "Contas a Receber - Recebimento de Titulos" (a tab, the main window's "Contas a Receber", F9; the
// point of sale opens it in a window of its own): the open receivables of every customer or of one
// ("Carteira", card titles left out), the chosen customer's settled titles ("Histórico") and bought
// products ("Produtos"), and the add, edit, settle, reverse and view commands over the title
// dialogs. With every customer chosen the settled and product pages keep the last customer's rows.
// Adding and editing need a specific customer; settling and reversing the user's open cash shift.
// The layout is FrmContaReceber.ui.
#include "finance/titulos/FrmTitulos.h"

#include <memory>

namespace Ui { class FrmContaReceber; }

namespace tolv::finance {

class TFrmContaReceber : public TFrmTitulos
{
    Q_OBJECT

public:
    explicit TFrmContaReceber(QWidget* AOwner = nullptr);
    ~TFrmContaReceber() override;

    // A customer code above 0 whose lookup text is not the entry for every customer.
    bool ClienteEspecifico() const;

    void AtualizarListas() override;

    void btnCarteiraClick() override;
    void btnHistoricoClick() override;
    void btnProdutosClick();
    void btnIncluirClick() override;
    void btnEditarClick() override;
    void btnBaixarClick() override;
    void btnEstornarClick() override;

    ui::DataSet QryProdutos;
    ui::DataGrid* grdProdutos = nullptr;
    QPushButton* btnProdutos = nullptr;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* AEvento) override;
    std::unique_ptr<TFrmTituloBaixas> CriarBaixa(TModoBaixa AModo) override;

private:
    // The action buttons as the page shown, the customer choice and the open titles allow.
    void AplicarBotoes();
    void Reabrir(ui::DataSet& AQry);

    std::unique_ptr<Ui::FrmContaReceber> FUi;
};

} // namespace tolv::finance
