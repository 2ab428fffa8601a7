#pragma once
// The invoice-management screens the main window opens by class name (see app/principal/RegistroTelas.h).
// The program calls this once at start-up, after the master-data screens.
namespace tolv::app { class TRegistroTelas; }

namespace tolv::invoices {

// "TFrmAtualizarIBPT", "TFrmCadTabelaNCM", "TFrmcClassTrib", "TFrmICMSUF", "TFrmReformaTributariaNCM" and
// "TFrmCadNFe", and the NF-e data module "TdmNFe"; the NF-e issuing behind the editor's
// "F3 | Transmitir".
void RegistrarTelasNotas(app::TRegistroTelas& ARegistro);

} // namespace tolv::invoices
