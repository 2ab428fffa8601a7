#pragma once
// The point of sale's part of the program start: its screens the main window opens by class name
// (see app/principal/RegistroTelas.h) and the receipt window it gives the toolbox. The program
// calls this once at start-up, beside the other subsystems.
namespace tolv::app { class TRegistroTelas; }

namespace tolv::pos {

// Registers the sale screen "TFrmPDV" and installs TFrmPDVPrint as the toolbox's receipt window
// (TUtilitarios::PDVVisualizar).
void RegistrarTelasPDV(app::TRegistroTelas& ARegistro);

} // namespace tolv::pos
