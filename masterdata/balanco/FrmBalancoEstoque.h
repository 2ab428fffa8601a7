#pragma once
// The inventory count screen ("Balanço de Estoque"), thin over TBalancoEstoque: the count's header
// and the selected company (read-only: products and balances are that company's), the commands
// "F2 | Novo", "Del | Excluir", "F5 | Finalizar", "F8 | Procurar", "F6 | Estornar" and
// "Sair | Esc.", and two pages without tabs: "Lançamento" (the product search box, the product
// list and the counted items) for an open count and "Consulta" (the items) for a closed one.
//
// Keys: Esc, F2, F5, F6, F8 and Del press their buttons wherever the focus is. In the search box,
// while the product list shows rows, Page Up / Page Down go to the first / last product, Up / Down
// move one row, and Enter (or a double click on the list) asks the quantity of the product and
// adds it to the count.
#include "app/telas/FrmUniversal.h"

#include <memory>

namespace Ui {
class FrmBalancoEstoque;
}

namespace tolv::ui {
class DataSet;
}

namespace tolv::masterdata {

class TBalancoEstoque;
class TIDBEditDialog;

class TFrmBalancoEstoque : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmBalancoEstoque(QWidget* parent = nullptr);
    ~TFrmBalancoEstoque() override;

    // The commands of the buttons and keys; each shows its own messages and errors.
    void Novo();
    void Excluir();
    void Finalizar();
    void Procurar();
    void Estornar();
    // Loads the company's open count, else its last closed one, and shows the fitting page.
    void CarregarBalanco();
    // Asks the quantity of the product selected in the list and adds it to the open count.
    void LancarContagem();
    // Shows the quantity box; the quantity accepted, or 0 when cancelled.
    double InformarQuantidade();

    TBalancoEstoque& Balanco() { return *FBalanco; }
    ui::DataSet& QryGridItens() { return *FQryGridItens; }
    ui::DataSet& QryPesqProd() { return *FQryPesqProd; }
    // The hidden lookup edit whose search dialog lists the company's closed counts.
    TIDBEditDialog* BalancoProcurar = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PesquisarProduto();
    bool TeclaDaPesquisa(int ATecla);
    void MostrarCabecalho();
    void AbrirItens();
    void EsticarDescricao();
    void EsconderPesquisa();
    QString NomeUsuario() const;
    QString EmpresaSelecionada() const;
    // The wait box with a progress bar over the operation's steps.
    void Progresso(int AFeitos, int ATotal);
    // Runs a posting (closing or reversal) with the wait box; false after an error, shown.
    template <typename F>
    bool Postar(const QString& AMensagemEspera, F&& APostagem, const QString& AMensagemFalha);

    std::unique_ptr<Ui::FrmBalancoEstoque> FUi;
    std::unique_ptr<TBalancoEstoque> FBalanco;
    std::unique_ptr<ui::DataSet> FQryGridItens;
    std::unique_ptr<ui::DataSet> FQryPesqProd;
    double QTD = 0; // the last quantity entered
};

} // namespace tolv::masterdata
