#pragma once
// The master-data screens the main window opens by class name (see app/principal/RegistroTelas.h). The
// program calls this once at start-up, after the application core's own screens.
namespace tolv::app { class TRegistroTelas; }

namespace tolv::masterdata {

// "TFrmCadEmpresa" (the first-run company register, opened over a new row) and the registers and
// settings screens of master data.
void RegistrarTelasCadastros(app::TRegistroTelas& ARegistro);

} // namespace tolv::masterdata
