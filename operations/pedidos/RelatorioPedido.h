#pragma once
// The printout of one sales order on an A4 page: the page header with the company (name, phone,
// site), "PEDIDO DE VENDAS", the print date and "Página: n de m"; the order and customer boxes;
// one row per line (reference, description, quantity, unit price, discount, total); the sums
// (gross value, discount, quantity, order total) with the payment form, and the observations.
// The header comes from the order's row of VIEW_PEDIDOSVENDAS, the lines from PEDIDOS_ITENS and
// the company from VIEW_EMPRESA.
namespace tolv::db { class Database; }
namespace tolv::report { struct Document; }

namespace tolv::operations {

class TFrmRelatorioPedido
{
public:
    TFrmRelatorioPedido(db::Database& ABanco, int AEmpresa);

    // The laid-out pages of the order. core::InvalidOperation when the order is not found.
    report::Document Preparar(int ACodigo);
    // Prepares the order and shows it in the preview (print, save as PDF).
    void Visualizar(int ACodigo);

private:
    db::Database& FBanco;
    int FEmpresa;
};

} // namespace tolv::operations
