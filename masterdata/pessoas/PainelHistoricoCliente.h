#pragma once
// The "Históricos" tab of the customer register: the customer's receivables ("Histórico
// Financeiro") and sales orders ("Histórico de Pedidos") in the session company, read-only, with
// the five totals of THistoricoCliente beneath them.
#include "platform/ui/DataSet.h"

#include <QWidget>

class QLabel;

namespace tolv::ui { class DataGrid; }

namespace tolv::masterdata {

class TPainelHistoricoCliente : public QWidget
{
    Q_OBJECT

public:
    explicit TPainelHistoricoCliente(QWidget* parent = nullptr);
    ~TPainelHistoricoCliente() override;

    // Reads the four history queries again for the customer (AtualizarHistorico).
    void Atualizar(int AEmpresa, int ACliente);

    ui::DataSet QryHistFinanceiro;
    ui::DataSet QryHistPedidos;
    ui::DataGrid* grdHistFinanceiro;
    ui::DataGrid* grdHistPedidos;
    QLabel* lblQtdeVendida;
    QLabel* lblTotalVendas;
    QLabel* lblAReceber;
    QLabel* lblRecebidos;
    QLabel* lblSaldo;
};

} // namespace tolv::masterdata
