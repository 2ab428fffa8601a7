/*
 * Connects the point of sale to the application: a screen class goes into the caller's registry, a
 * viewer function into the toolbox.
 */
#include "pos/RegistroTelasPDV.h"

#include "app/impressao/FrmPDVPrint.h"
#include "app/principal/RegistroTelas.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "pos/tela/FrmPDV.h"

namespace tolv::pos {

void RegistrarTelasPDV(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar<TFrmPDV>(QStringLiteral("TFrmPDV"));
    app::DefinirVisualizadorPDV(&app::TFrmPDVPrint::Visualizar);
}

} // namespace tolv::pos
