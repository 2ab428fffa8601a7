#pragma once
// The sales-order editor ("Pedido de Venda"): the header with its four lookups, the live product
// search, the lines grid and the totals, over the order rules of TPedidoVenda. Opened modally in
// one of three modes by whoever lists the orders; the view mode only leaves.
#include "app/telas/FrmUniversal.h"

#include <QList>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace tolv::masterdata {
class TIDBEditDialog;
}

namespace tolv::operations {

class TPedidoVenda;
struct TProdutoPesquisa;

enum class TModoPedido { Novo, Editar, Visualizar };

class TFrmCadPedidoVenda : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmCadPedidoVenda(QWidget* parent = nullptr);
    ~TFrmCadPedidoVenda() override;

    // Opens a new order, or the saved order of that code for editing or viewing. An opening
    // failure shows "Erro ao inicializar formulário: ..." and returns false.
    bool Abrir(TModoPedido AModo, int ACodigo = 0);
    TModoPedido Modo() const { return FModo; }
    TPedidoVenda& Pedido() { return *FPedido; }
    int nPedidoVenda() const;

    // The commands of the tool bar and of the keys.
    bool Finalizar();
    void actSairPedido();
    void Entrega();
    void RecalcularPrecos();
    void AdicionarProdutoSelecionado();
    void ExcluirItemAtual();
    // Step 2 with its messages: false (focus moved) when the header cannot be saved.
    bool SalvarCabecalho();

    QWidget* PnlFinalizar = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* btnFinalizar = nullptr;
    QPushButton* btnEntrega = nullptr;
    QPushButton* btnSair = nullptr;
    QGroupBox* grpCliente = nullptr;
    QGroupBox* grpItens = nullptr;
    QLineEdit* edtCodigo = nullptr;
    QDateEdit* edtData = nullptr;
    QDateEdit* edtDataEntrega = nullptr;
    QLineEdit* edtDocumento = nullptr;
    masterdata::TIDBEditDialog* edtCliente = nullptr;
    masterdata::TIDBEditDialog* edtVendedor = nullptr;
    masterdata::TIDBEditDialog* edtFormaPagto = nullptr;
    masterdata::TIDBEditDialog* edtTabela = nullptr;
    QPushButton* btnRecalcular = nullptr;
    QRadioButton* rbAberto = nullptr;
    QRadioButton* rbFaturado = nullptr;
    QRadioButton* rbCancelado = nullptr;
    QLineEdit* EdtProduto = nullptr;
    QTableWidget* grdItens = nullptr;
    QTableWidget* grdPesquisa = nullptr;
    QLabel* lblBruto = nullptr;
    QLabel* lblDesconto = nullptr;
    QLabel* lblLiquido = nullptr;

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriarTela();
    void CabecalhoParaTela();
    void TelaParaCabecalho();
    void ItensParaTela();
    void AtualizarTotais();
    void PesquisarProduto(const QString& ATexto);
    // Writes the line typed in the grid; false when it was refused (told to the user).
    bool GravarLinhaEditada();
    // A quantity or discount still being typed into a cell is taken as typed and its line saved,
    // before anything reads or reloads the lines; false when the line was refused.
    bool GravarEdicaoPendente();
    void Aviso(const QString& ATexto, QWidget* AFoco = nullptr);
    int ClienteDigitado() const;

    std::unique_ptr<TPedidoVenda> FPedido;
    TModoPedido FModo = TModoPedido::Novo;
    std::unique_ptr<QList<TProdutoPesquisa>> FResultados;
    int FLinhaEditada = -1;
    bool FCarregandoGrade = false;
};

} // namespace tolv::operations
