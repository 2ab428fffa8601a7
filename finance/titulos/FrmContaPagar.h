#pragma once
// " Contas a Pagar - Baixar Pagamento de Fornecedor" (a tab, the main window's "Contas a Pagar",
// F10): the open payables ("Carteira", latest due date first) and the settled ones ("Histórico",
// latest payment first) of every supplier or of one, and the add, edit, settle, reverse and view
// commands over the title dialogs. The box "Todos os Fornecedores" (ticked at start) lists every
// supplier and locks the lookup and the code edit. Settling and reversing need the user's open
// cash shift. The lists are read again whenever the screen comes back into view. The layout is
// FrmContaPagar.ui.
#include "finance/titulos/FrmTitulos.h"

#include <memory>

class QCheckBox;

namespace Ui { class FrmContaPagar; }

namespace tolv::finance {

class TFrmContaPagar : public TFrmTitulos
{
    Q_OBJECT

public:
    explicit TFrmContaPagar(QWidget* AOwner = nullptr);
    ~TFrmContaPagar() override;

    // The open (AQuitado false) or settled list, of one supplier (:ID_FORNECEDOR) or of all;
    // both take :QUITADO and :EMPRESA.
    static QString SqlTitulos(bool AQuitado, bool AUmFornecedor);

    void AtualizarListas() override;
    void chkTodosClick();

    void btnCarteiraClick() override;
    void btnHistoricoClick() override;
    void btnIncluirClick() override;
    void btnEditarClick() override;
    void btnBaixarClick() override;
    void btnEstornarClick() override;

    QCheckBox* chkTodos = nullptr;

    // Opened again from the menu: the lists read again.
    void Reaberta() override;

protected:
    void FormCreate() override;
    // Back into view (its tab chosen again): the lists read again, so titles written meanwhile
    // elsewhere (a purchase's duplicates) are listed at once; the current title stays current.
    void showEvent(QShowEvent* AEvento) override;
    std::unique_ptr<TFrmTituloBaixas> CriarBaixa(TModoBaixa AModo) override;

private:
    void AbrirTitulos(ui::DataSet& AQry, bool AQuitado, bool AUmFornecedor);
    bool ConfereCaixa();

    std::unique_ptr<Ui::FrmContaPagar> FUi;
};

} // namespace tolv::finance
