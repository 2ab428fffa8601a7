#include "pos/RegistroTelasPDV.h"

#include "app/impressao/FrmPDVPrint.h"
#include "app/principal/RegistroTelas.h"
#include "app/utilitarios/VisualizadorPDV.h"

namespace tolv::pos {

void RegistrarTelasPDV(app::TRegistroTelas&)
{
    app::DefinirVisualizadorPDV(&app::TFrmPDVPrint::Visualizar);
}

} // namespace tolv::pos
