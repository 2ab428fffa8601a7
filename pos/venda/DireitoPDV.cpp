#include "pos/venda/DireitoPDV.h"

#include "app/telas/DireitosTela.h"

namespace tolv::pos {

bool UsuarioPodeVender()
{
    return app::ExigirAbrirTela(QStringLiteral("FrmPDV"), QStringLiteral("PDV"));
}

} // namespace tolv::pos
