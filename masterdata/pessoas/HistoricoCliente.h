#pragma once
// The totals of a customer's history in the session company: the quantity and value of its sales
// orders and the amounts of its receivables. Orders cancelled ('CANCELADO') and receivables
// cancelled with their sale ('CENCELADO', whose amount stays while nothing was paid) are left out
// of the totals, so they never count as sold or owed. What is still owed ("Saldo a Receber") is the
// open titles' balance: a discount granted is not owed, and the rest of a partial settlement is
// owed once, on its complementary title.
#include <QStringList>

namespace tolv::db { class Transaction; }

namespace tolv::masterdata {

struct TTotaisHistorico
{
    bool TemPedidos = false;
    double QuantidadeVendida = 0;
    double TotalVendas = 0;
    bool TemTitulos = false;
    double TotalReceber = 0;
    double TotalPago = 0;
    double Saldo = 0;
};

class THistoricoCliente
{
public:
    static TTotaisHistorico Totais(db::Transaction& ATransacao, int AEmpresa, int ACliente);
    // The five texts: "Quantidade Vendida: ", "Total Vendas: R$ ", "A Receber: R$ ", "Recebidos: R$ ",
    // "Saldo a Receber: R$ " followed by their amounts ("###,##0" and "###,##0.00").
    static QStringList Rotulos(const TTotaisHistorico& ATotais);
};

} // namespace tolv::masterdata
