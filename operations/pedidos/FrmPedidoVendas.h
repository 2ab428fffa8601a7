#pragma once
// "Cadastro de Pedido Venda": the selected company's sales orders of a period, by status tab
// ("Aberto", "Faturado", "Cancelado"), sorted by a clicked title (">> " marks the sort column,
// a second click turns it descending), searched by the sort column, with the running total. Opens
// the order editor to create (F2), change (F3) or view (F6) an order and cancels an order still
// open (F4). Thin over TListaPedidos; layout in FrmPedidoVendas.ui.
#include "app/telas/FrmUniversal.h"
#include "operations/pedidos/ListaPedidos.h"

#include <QDate>
#include <QList>
#include <memory>

namespace Ui { class FrmPedidoVendas; }

namespace tolv::operations {

// A listed order.
struct TLinhaPedidoLista
{
    int Codigo = 0;
    QDate Data;
    QString Cliente;
    core::Currency Total;
    QString Status;
};

class TFrmPedidoVendas : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmPedidoVendas(QWidget* parent = nullptr);
    ~TFrmPedidoVendas() override;

    // Reads the list again with the filters; a database error keeps the rows and shows
    // "Erro ao executar consulta: ...".
    void Carregar();
    // A title click on the column.
    void OrdenarPor(TColunaPedidos AColuna);

    void btnNovoClick();
    void btnAlterarClick();
    void btnCancelarClick();
    void btnAtualizarClick();
    void btnVisualizarClick();
    void btnImprimirClick();

    const QList<TLinhaPedidoLista>& Linhas() const { return FLinhas; }
    const TOrdemPedidos& Ordem() const { return FOrdem; }
    core::Currency Total() const { return FTotal; }
    // The selected row, null on an empty list.
    const TLinhaPedidoLista* LinhaAtual() const;

    std::unique_ptr<Ui::FrmPedidoVendas> FUi;

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PreencherGrade();
    void AjustarColunas();
    void AjustarBusca();
    void Selecionar(int ACodigo);
    void AbrirEditor(int AModo, int ACodigo);

    TOrdemPedidos FOrdem;
    QList<TLinhaPedidoLista> FLinhas;
    core::Currency FTotal;
    int FEmpresa = 0;
    bool FCarregando = false;
};

} // namespace tolv::operations
