#pragma once
// The sales-operation screens the main window opens by class name (see app/principal/RegistroTelas.h).
// The program calls this once at start-up, after the master-data screens.
namespace tolv::app { class TRegistroTelas; }

namespace tolv::operations {

// "TFrmCadPedidoVenda" (the order editor over a new order), the order list "TFrmPedidoVendas",
// the dashboard "TFrmDashboard" of the main window's first tab and its data module
// "TdmDashboard", and the stock reports' window "TfrmFiltrosRelatorios" (opened modally by the
// menu).
void RegistrarTelasOperacoes(app::TRegistroTelas& ARegistro);

} // namespace tolv::operations
